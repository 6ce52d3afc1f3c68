// scan_roc.h — the rate-of-change and oscillator scan of a portfolio's daily
// charts: per chart the percentage change of the close over up to four
// look-backs (days, weeks or months) and the QV oscillator's state on
// monthly, weekly and daily bars at the scan date, as one row of an
// 8-column grid; the settings of section [ROCScan] of QV.INI; and the cell
// colours against an optional standard chart in row 1.
#pragma once
#include "live/scan_utilities.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TChart;
class TStringTable;

enum TRocUnit : int { kRocDays = 0, kRocWeeks = 1, kRocMonths = 2 };

struct TRocLookBack {
    bool show = false;
    int32_t count = 1;     // 1 .. 999
    int32_t unit = kRocWeeks;
};

struct TRocOscillator {
    bool wanted = false;
    int32_t rsi = 13, stoch = 8, ma1 = 5, ma2 = 5, upper = 80, lower = 20;
};

// Index of the oscillator groups.
enum TRocInterval : int { kRocDaily = 0, kRocWeekly = 1, kRocMonthly = 2 };

struct TRocScanSettings {
    std::array<TRocLookBack, 4> look_backs{{{true, 1, kRocWeeks}, {false, 2, kRocWeeks}, {false, 3, kRocWeeks},
                                            {false, 1, kRocMonths}}};
    std::array<TRocOscillator, 3> oscillators{};  // daily, weekly, monthly
    int32_t portfolio = -1;
    bool assume_weekly_complete = false;   // not stored
    bool assume_monthly_complete = false;  // not stored
};

// [ROCScan] of QV.INI: every key read with its default, and all written.
TRocScanSettings ReadRocScanSettings();
void WriteRocScanSettings(const TRocScanSettings& s);

inline constexpr int kRocColumns = 8;
// "Days", "Weeks", "Months".
const char* RocUnitWord(int unit);
// The header row: empty, "Monthly Osc", "Weekly Osc", "Daily Osc" (each
// empty when not wanted), then "<count> <unit>" of each shown look-back.
std::vector<std::string> RocScanHeaders(const TRocScanSettings& s);

// The start bar of a look-back from end bar `e`; -1 when too few weeks or
// months lie before it. Days below bar 1 read bar 1.
int RocStartBar(const TChart& daily, int e, int count, int unit);
// "5.0%" of the look-back's change to the scan date, or "NA".
std::string RocText(const TChart& daily, double scan_date, const TRocLookBack& look_back);
// The oscillator states: the daily one "NA" when the chart has no bar on
// the scan date; weekly and monthly through the complete-bar lookups.
std::string RocDailyState(const TChart& daily, double scan_date, const TRocOscillator& o);
std::string RocPeriodState(const TChart* chart, bool monthly, bool assume_complete, double scan_date,
                           const TRocOscillator& o);

// One grid row for the daily chart and its optional weekly and monthly charts.
std::vector<std::string> RocScanRow(const TChart& daily, const TChart* weekly, const TChart* monthly,
                                    double scan_date, const TRocScanSettings& s);

// The cell colour of the grid (screen and spreadsheet alike).
int32_t RocCellColor(const TStringTable& grid, int col, int row, bool has_standard);
// "0.0%" of a value: one decimal, at least one integer digit.
std::string FormatRocPercent(double value);
