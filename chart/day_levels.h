// day_levels.h — the previous trading day of an intraday chart and the
// levels drawn from it: its open, close, low and high as price lines, and
// the daily pivot levels R1, S1, R2 and S2 at the first bar of the current
// day. A "day" is the whole-number part of a bar's date. Settings come from
// QvDesk.Ini and are read each time the levels are built.
#pragma once
#include <cstdint>
#include <vector>

class TChart;

// The bars and extremes of the day before the last real bar's day.
struct TPreviousDay {
    int first = 0, last = 0;
    int high_bar = 0, low_bar = 0;
    float high = 0, low = 0;
};

// False when no bar lies on a day before the last real bar's day: a chart
// of a single day has no previous day, and taking today's bars for it would
// label today's prices as yesterday's. Ties of the high or low keep the later bar.
bool FindPreviousDay(const TChart& chart, TPreviousDay& day);

// One level to draw: its label type (0 for none), bar and price.
struct TDayLevel {
    uint8_t label_type = 0;
    int bar = 0;
    float price = 0;
};

// The settings of one kind of level: whether labels are printed, which of the
// four levels are drawn (open, close, low, high or R1, S1, R2, S2), colour and width.
struct TDayLevelSettings {
    bool print_labels = true;
    bool enabled[4] = {true, true, true, true};
    int32_t color = 0xC0C0C0;   // 0x00BBGGRR
    bool thick = false;
};
// Where one kind's settings live in QvDesk.Ini: the section, the keys of the
// four levels in the order of `enabled`, and whether "Thick" belongs to it.
struct TDayLevelKeys {
    const char* section;
    const char* levels[4];
    bool with_thick;
};
// [Last Day Projection]: "open", "close", "low", "high".
const TDayLevelKeys& PreviousDayLineKeys();
// [Daily Pivot Levels]: "R1", "S1", "R2", "S2" and "Thick".
const TDayLevelKeys& DailyPivotKeys();

TDayLevelSettings ReadDayLevelSettings(const TDayLevelKeys& keys);
// Writes every key of the section; "Thick" only where it belongs.
void WriteDayLevelSettings(const TDayLevelKeys& keys, const TDayLevelSettings& s);
TDayLevelSettings ReadPreviousDayLineSettings();
TDayLevelSettings ReadDailyPivotSettings();

// The daily pivots of a day's high, low and close.
struct TPivotLevels {
    float p, r1, s1, r2, s2;
};
TPivotLevels DailyPivots(float high, float low, float close);

// Open (label type 28) at the first bar, close (29) at the last, low (27) at
// the low bar and high (26) at the high bar, as enabled.
std::vector<TDayLevel> PreviousDayLines(const TChart& chart, const TPreviousDay& day, const TDayLevelSettings& s);
// R1 (40), S1 (39), R2 (42), S2 (41) at the bar after the previous day, as enabled.
std::vector<TDayLevel> DailyPivotLevels(const TChart& chart, const TPreviousDay& day, const TDayLevelSettings& s);
