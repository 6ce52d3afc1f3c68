// tc4_file.cpp — see tc4_file.h.
#include "libs/marketdata/tc4_file.h"

#include "libs/marketdata/tc2000_link.h"
#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace mkt {

namespace {

template <class T>
T At(const std::vector<T>& values, int64_t index) {
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : T{};
}

}  // namespace

int32_t TC4File::GetItemList(std::string_view) {
    // The items are the symbols of the chart list chosen in TC2000: without
    // TC2000, or a list, there are none, and the user learns which.
    if (!TC2000Open()) {
        SetOpenFailureText("TC2000 does not answer: its automation server cannot be reached");
        return MKT_ERR_NO_READER;
    }
    if (TC2000ListNumber() <= 0) {
        SetOpenFailureText("No chart list of TC2000 is chosen: its symbols are the items");
        return MKT_ERR_NO_READER;
    }
    std::vector<std::string> symbols;
    std::vector<int32_t> numbers;
    if (!TC2000Server()->GetSymbolsForChartList(TC2000ListNumber(), symbols, numbers)) {
        SetOpenFailureText("TC2000 does not give the symbols of chart list " + std::to_string(TC2000ListNumber()));
        return 0;
    }
    // Every symbol is reported even after the caller asked to stop.
    int32_t result = 0;
    for (const std::string& symbol : symbols)
        if (!Report(symbol, symbol)) result = MKT_ERR_LIST_STOPPED;
    return result;
}

int32_t TC4File::Open(std::string_view, std::string_view name) {
    if (!TC2000Open()) return MKT_ERR_BAD_TYPE;
    ITC2000Server& server = *TC2000Server();
    int32_t number = 0;
    if (!server.WordenNumFromSymbol(std::string(name), number)) return MKT_ERR_OPEN;
    TC2000Prices& p = TC2000PriceArrays();
    if (!server.GetPrices(number, p.opens, p.highs, p.lows, p.closes, p.volumes, p.dates)) return MKT_ERR_OPEN;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(p.dates.size(), INT32_MAX));
    count_ = n;
    next_ = 1;
    if (n <= 0) return n;
    MktFileInfo& info = Info();
    info.BarCount = n;
    SetFieldFlags(true, false, true, true, true, true, true, false);
    info.PriceFormat = 2;
    info.Periodicity = 'D';
    info.FirstDate = static_cast<float>(YmdToDayWindowed(p.dates[static_cast<size_t>(n - 1)]));
    info.LastDate = static_cast<float>(YmdToDayWindowed(p.dates[0]));
    return n;
}

bool TC4File::ReadBar(MktBarRec& bar) {
    if (next_ > count_) return false;
    const TC2000Prices& p = TC2000PriceArrays();
    // The arrays are newest first; an element the server left out reads 0.
    const int64_t i = static_cast<int64_t>(count_) - next_;
    bar.DateTime = YmdToDayWindowed(At(p.dates, i));
    bar.Open = At(p.opens, i);
    bar.High = At(p.highs, i);
    bar.Low = At(p.lows, i);
    bar.Close = At(p.closes, i);
    bar.Volume = static_cast<float>(At(p.volumes, i));
    bar.OpenInterest = 0;
    ++next_;
    return true;
}

}  // namespace mkt
