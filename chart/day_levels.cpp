// day_levels.cpp — see day_levels.h.
#include "chart/day_levels.h"

#include "core/chart.h"
#include "core/qv_desk_ini.h"

#include <cmath>

namespace {

// Dropping the time of day leaves whole numbers, so two bars of one day compare equal exactly with
// ==.
double DayOf(const TChart& chart, int bar) { return std::floor(chart.GetBar(bar).Date); }

uint8_t Label(const TDayLevelSettings& s, uint8_t type) { return s.print_labels ? type : 0; }

}  // namespace

bool FindPreviousDay(const TChart& chart, TPreviousDay& day) {
    const int last_bar = chart.LastBarIndex();
    // Bars are counted from 1 here, so two days need at least two bars.
    if (last_bar < 2) return false;
    const double today = DayOf(chart, last_bar);
    // Walks back over the current day's bars; reaching 0 means that day fills the whole chart.
    int last = last_bar - 1;
    while (last >= 1 && DayOf(chart, last) == today) --last;
    if (last < 1) return false;
    const double previous = DayOf(chart, last);
    // Written only once a previous day is found, so a false return leaves the caller's value
    // untouched.
    day = {};
    day.first = day.last = day.high_bar = day.low_bar = last;
    day.high = chart.GetHigh(last);
    day.low = chart.GetLow(last);
    // Runs from late to early, so the strict comparisons let an earlier bar win only with a more
    // extreme price.
    for (int i = last - 1; i >= 1 && DayOf(chart, i) == previous; --i) {
        if (chart.GetLow(i) < day.low) {
            day.low = chart.GetLow(i);
            day.low_bar = i;
        }
        if (chart.GetHigh(i) > day.high) {
            day.high = chart.GetHigh(i);
            day.high_bar = i;
        }
        day.first = i;
    }
    return true;
}

const TDayLevelKeys& PreviousDayLineKeys() {
    // The order must match the enabled[] indexes that PreviousDayLines tests: 0 open, 1 close, 2
    // low, 3 high.
    static const TDayLevelKeys keys{"Last Day Projection", {"open", "close", "low", "high"}, false};
    return keys;
}

const TDayLevelKeys& DailyPivotKeys() {
    static const TDayLevelKeys keys{"Daily Pivot Levels", {"R1", "S1", "R2", "S2"}, true};
    return keys;
}

TDayLevelSettings ReadDayLevelSettings(const TDayLevelKeys& keys) {
    const TQvDeskIni ini;
    TDayLevelSettings s;
    s.print_labels = ini.ReadBool(keys.section, "PrintLabels", true);
    for (int i = 0; i < 4; ++i) s.enabled[i] = ini.ReadBool(keys.section, keys.levels[i], true);
    s.color = ini.ReadInteger(keys.section, "Line Color", 0xC0C0C0);
    // Where the section has no "Thick", the key is not even read and the result stays false.
    s.thick = keys.with_thick && ini.ReadBool(keys.section, "Thick", false);
    return s;
}

void WriteDayLevelSettings(const TDayLevelKeys& keys, const TDayLevelSettings& s) {
    const TQvDeskIni ini;
    ini.WriteBool(keys.section, "PrintLabels", s.print_labels);
    for (int i = 0; i < 4; ++i) ini.WriteBool(keys.section, keys.levels[i], s.enabled[i]);
    ini.WriteInteger(keys.section, "Line Color", s.color);
    if (keys.with_thick) ini.WriteBool(keys.section, "Thick", s.thick);
}

TDayLevelSettings ReadPreviousDayLineSettings() { return ReadDayLevelSettings(PreviousDayLineKeys()); }

TDayLevelSettings ReadDailyPivotSettings() { return ReadDayLevelSettings(DailyPivotKeys()); }

// High 12, low 9 and close 12 give p = 11, R1 = 13, S1 = 10, R2 = 14 and S2 = 8.
TPivotLevels DailyPivots(float high, float low, float close) {
    const float p = (high + low + close) / 3;
    return {p, 2 * p - low, 2 * p - high, p + (high - low), p - (high - low)};
}

// Needs a day that FindPreviousDay filled, since its bar numbers go straight to the chart.
std::vector<TDayLevel> PreviousDayLines(const TChart& chart, const TPreviousDay& day, const TDayLevelSettings& s) {
    std::vector<TDayLevel> out;
    if (s.enabled[0]) out.push_back({Label(s, 28), day.first, chart.GetOpen(day.first)});
    if (s.enabled[1]) out.push_back({Label(s, 29), day.last, chart.GetClose(day.last)});
    if (s.enabled[2]) out.push_back({Label(s, 27), day.low_bar, day.low});
    if (s.enabled[3]) out.push_back({Label(s, 26), day.high_bar, day.high});
    return out;
}

std::vector<TDayLevel> DailyPivotLevels(const TChart& chart, const TPreviousDay& day, const TDayLevelSettings& s) {
    const TPivotLevels p = DailyPivots(day.high, day.low, chart.GetClose(day.last));
    // This bar exists, because FindPreviousDay starts its search below the last bar.
    const int bar = day.last + 1;
    // Prices, types and enabled[] share one index, so a reordering must change all three and the
    // key names.
    const float prices[4] = {p.r1, p.s1, p.r2, p.s2};
    static const uint8_t types[4] = {40, 39, 42, 41};
    std::vector<TDayLevel> out;
    for (int i = 0; i < 4; ++i)
        if (s.enabled[i]) out.push_back({Label(s, types[i]), bar, prices[i]});
    return out;
}
