// report_fixture.h — charts and set tables for the time projection report's
// tests: weekday daily bars or weekly bars from a known Monday, with primary
// pivots at chosen bars, and sets held in memory.
#pragma once
#include "core/chart.h"
#include "tools/report_engine.h"
#include "tools/report_rows.h"

#include <algorithm>
#include <map>
#include <stdexcept>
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
    std::map<std::string, TStringTable> files;
    bool internal = false;
    int loads = 0;
    std::string LastSetFile(TSetKind kind) override { return "k" + std::to_string(static_cast<int>(kind)); }
    const TStringTable& Load(const std::string& path) override {
        ++loads;
        auto it = files.find(path);
        if (it == files.end()) throw std::runtime_error("Cannot open file " + path);
        return it->second;
    }
    bool Ct2UseInternal() override { return internal; }
    void Set(TSetKind kind, TStringTable cells) { files[LastSetFile(kind)] = std::move(cells); }
};

// A set: titles, then rows {label, value, dist, weights...}.
inline TStringTable Table(std::vector<std::string> titles, std::vector<std::vector<std::string>> rows) {
    size_t cols = titles.size();
    for (const auto& r : rows) cols = std::max(cols, r.size());
    TStringTable t(1, static_cast<int>(cols), 1);
    for (size_t c = 0; c < titles.size(); ++c) t.SetCell(static_cast<int>(c), 0, titles[c]);
    for (auto& r : rows) t.AddRow(std::move(r));
    return t;
}

inline std::vector<std::string> TcrTitles() {
    return {"", "Ratio", "Dist", "TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C"};
}

}  // namespace report_fixture
