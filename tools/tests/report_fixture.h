// report_fixture.h — charts and set tables for the time projection report's
// tests: weekday daily bars or weekly bars from a known Monday, with primary
// pivots at chosen bars, and sets held in memory.
#pragma once
#include "tools/report_engine.h"
#include "tools/report_rows.h"

#include <map>
#include <string>
#include <vector>

namespace report_fixture {

// Monday 1 January 2024.
inline constexpr double kMonday = 45292;

// Bars 1..count: weekdays from kMonday (daily) or Mondays (weekly).
inline std::vector<double> BarDates(char interval, int count) {
    std::vector<double> dates;
    double d = kMonday;
    for (int b = 0; b < count; ++b) {
        dates.push_back(d);
        if (interval == 'W') d += 7;
        else d += (b % 5 == 4) ? 3 : 1;  // Friday to Monday
    }
    return dates;
}

// Pivots at the bars (ascending), alternating from the given first type.
inline TReportChart MakeChart(char interval, bool calendar, int bars, const std::vector<int>& pivot_bars,
                              char first = 'H') {
    std::vector<double> dates = BarDates(interval, bars);
    std::vector<TReportPivot> pivots;
    char t = first;
    for (int b : pivot_bars) {
        pivots.push_back({dates[static_cast<size_t>(b - 1)], b, t});
        t = t == 'H' ? 'L' : 'H';
    }
    return TReportChart(interval, calendar, std::move(dates), std::move(pivots));
}

// Sets in memory under their paths; the last-used file of kind k is "k<k>".
class FakeSets : public IReportSets {
public:
    std::map<std::string, TSetCells> files;
    bool internal = false;
    int loads = 0;
    std::string LastSetFile(TReportSetKind kind) override { return "k" + std::to_string(static_cast<int>(kind)); }
    const TSetCells& Load(const std::string& path) override {
        ++loads;
        auto it = files.find(path);
        if (it == files.end()) throw EReportError("Cannot open file " + path);
        return it->second;
    }
    bool Ct2UseInternal() override { return internal; }
    void Set(TReportSetKind kind, TSetCells cells) { files[LastSetFile(kind)] = std::move(cells); }
};

// A set of `cols` columns: titles, then rows {label, value, dist, weights...}.
inline TSetCells Table(std::vector<std::string> titles, std::vector<std::vector<std::string>> rows) {
    TSetCells t;
    t.push_back(std::move(titles));
    for (auto& r : rows) t.push_back(std::move(r));
    return t;
}

inline std::vector<std::string> TcrTitles() {
    return {"", "Ratio", "Dist", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"};
}

}  // namespace report_fixture
