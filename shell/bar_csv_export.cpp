// bar_csv_export.cpp — see bar_csv_export.h.
#include "shell/bar_csv_export.h"

#include "core/chart.h"
#include "core/date_locale.h"
#include "platform/file_replace.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TCsvBarRange CsvBarRange(const TChart& chart, int first, int last) {
    const int real = chart.LastBarIndex();
    TCsvBarRange r;
    r.first = first == -1 ? 1 : std::max(first, 1);
    r.last = last == -1 ? real : std::min(last, real);
    return r;
}

void AppendCsvDecimal(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    auto end = fmt::format_to_n(buffer, sizeof buffer, "{:.5f}", value).out;
    char* begin = buffer;
    // Trailing zeros and a bare decimal point go.
    while (end > begin && end[-1] == '0') --end;
    if (end > begin && end[-1] == '.') --end;
    // What rounds to zero is written "0", never "-0".
    if (end - begin == 2 && begin[0] == '-' && begin[1] == '0') ++begin;
    out.append(begin, end);
}

void AppendCsvGeneral(std::string& out, float value) {
    if (!std::isfinite(value)) value = 0;
    fmt::format_to(std::back_inserter(out), "{}", value);
}

namespace {

// The value a single-precision price stands for: its shortest decimal text,
// read back as a double. 140.26 is held as 140.2599945...; written to five
// places straight from the float it would read 140.25999, not the 140.26 the
// chart shows.
double PriceValue(float price) {
    if (!std::isfinite(price)) return 0;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, price);
    double value = 0;
    std::from_chars(text, written.ptr, value);
    return value;
}

// The date field in the user's short date format (whole days), and for
// intraday charts a second field with the time of day "h:nn".
void AppendCsvDate(std::string& out, const std::string& short_date, double date_time, bool intraday) {
    out += FormatDatePattern(short_date, std::floor(date_time));
    if (intraday) {
        out += ',';
        out += FormatDatePattern("h:nn", date_time);
    }
}

}  // namespace

std::string BarsCsvText(const TChart& chart, int first, int last) {
    const bool intraday = chart.GetIntervalCode() == 'I';
    std::string out = intraday ? "Date,Time" : "Date";
    out += ",Open,High,Low,Close,Change,Range,Volume,Op Int\r\n";
    const TCsvBarRange r = CsvBarRange(chart, first, last);
    if (r.first > r.last) return out;
    out.reserve(out.size() + static_cast<std::size_t>(r.last - r.first + 1) * 72);
    const std::string short_date = CurrentDateLocale().ShortDateFormat;
    for (int i = r.first; i <= r.last; ++i) {
        const TBar& b = chart.GetBar(i);
        AppendCsvDate(out, short_date, b.Date, intraday);
        // Change and range from the prices as shown, so 140.26 - 139.5 is 0.76.
        const double high = PriceValue(b.High), low = PriceValue(b.Low), close = PriceValue(b.Close);
        const double change = close - PriceValue(chart.GetNetChangeBase(i));
        for (double value : {PriceValue(b.Open), high, low, close, change, high - low}) {
            out += ',';
            AppendCsvDecimal(out, value);
        }
        out += ',';
        AppendCsvGeneral(out, b.Volume);
        out += ',';
        AppendCsvGeneral(out, b.OpenInterest);
        out += "\r\n";
    }
    return out;
}

void SaveBarsCsv(const TChart& chart, int first, int last, const std::string& path) {
    const std::string text = BarsCsvText(chart, first, last);
    // Written beside the target first, so a failed write never leaves a
    // half file in place of one that was there.
    std::string why;
    if (!platform::ReplaceFileContents(path, text, &why)) throw std::runtime_error("Unable to write " + path + ": " + why);
}
