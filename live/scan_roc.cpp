// scan_roc.cpp — see scan_roc.h.
#include "live/scan_roc.h"

#include "common/number_text.h"

#include "core/chart.h"
#include "core/ini_access.h"
#include "core/text_utils.h"
#include "studies/qv_oscillator_state.h"
#include "tools/string_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Each chart becomes one row of eight cells: the name, the monthly, weekly and daily oscillator
// states, then four look-back changes. RocScanHeaders and RocScanRow fill the same positions from
// the same settings, and a column that is not wanted stays empty instead of closing up. RocText
// finds the end bar for the scan date, lets RocStartBar walk back to the start bar and formats the
// change between the two closes. RocCellColor reads those texts back as numbers to compare them
// with the standard chart in row 1.
constexpr const char* kRocSection = "ROCScan";
// Each name is both the key of a group's on/off switch and the prefix of its other keys, as in
// "Weekly" and "WeeklyRSILength". The order must follow TRocInterval, since the position is used
// as the index into the oscillators.
constexpr const char* kRocIntervalNames[] = {"Daily", "Weekly", "Monthly"};

// The text without its percent sign must be a number to its last character, or the result is 0:
// "5.0%" gives 5, while "NA" and "12x" give 0.
double RocCellNumber(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '%') digits += c;
    double v = 0;
    const size_t used = numtext::ReadPrefix(digits, v);
    return used != 0 && used == digits.size() ? v : 0;
}

}  // namespace

TRocScanSettings ReadRocScanSettings() {
    TRocScanSettings s;
    for (int i = 0; i < 4; ++i) {
        TRocLookBack& l = s.look_backs[static_cast<size_t>(i)];
        // Keys count from 1 and the array from 0, so look_backs[0] is stored as "Show1",
        // "Barsback1" and "Interval1".
        const std::string n = std::to_string(i + 1);
        l.show = ReadMainIniBool(kRocSection, "Show" + n, l.show);
        l.count = ReadMainIniInteger(kRocSection, "Barsback" + n, l.count);
        l.unit = ReadMainIniInteger(kRocSection, "Interval" + n, l.unit);
        // A unit outside the enum, such as 7 in an edited INI file, falls back to days, so the
        // settings read here hold a known unit.
        if (l.unit < kRocDays || l.unit > kRocMonths) l.unit = kRocDays;
    }
    for (int k = 0; k < 3; ++k) {
        TRocOscillator& o = s.oscillators[static_cast<size_t>(k)];
        const std::string p = kRocIntervalNames[k];
        o.wanted = ReadMainIniBool(kRocSection, p, o.wanted);
        o.rsi = ReadMainIniInteger(kRocSection, p + "RSILength", o.rsi);
        o.stoch = ReadMainIniInteger(kRocSection, p + "StochLength", o.stoch);
        o.ma1 = ReadMainIniInteger(kRocSection, p + "MA1Length", o.ma1);
        o.ma2 = ReadMainIniInteger(kRocSection, p + "MA2Length", o.ma2);
        o.upper = ReadMainIniInteger(kRocSection, p + "UpperPct", o.upper);
        o.lower = ReadMainIniInteger(kRocSection, p + "LowerPct", o.lower);
    }
    s.portfolio = ReadMainIniInteger(kRocSection, "Portfolio", s.portfolio);
    return s;
}

// The key names are built here a second time, so a key changed in ReadRocScanSettings must change
// here too, or the saved value is not found again.
void WriteRocScanSettings(const TRocScanSettings& s) {
    for (int i = 0; i < 4; ++i) {
        const TRocLookBack& l = s.look_backs[static_cast<size_t>(i)];
        const std::string n = std::to_string(i + 1);
        WriteMainIniBool(kRocSection, "Show" + n, l.show);
        WriteMainIniInteger(kRocSection, "Barsback" + n, l.count);
        WriteMainIniInteger(kRocSection, "Interval" + n, l.unit);
    }
    for (int k = 0; k < 3; ++k) {
        const TRocOscillator& o = s.oscillators[static_cast<size_t>(k)];
        const std::string p = kRocIntervalNames[k];
        WriteMainIniBool(kRocSection, p, o.wanted);
        WriteMainIniInteger(kRocSection, p + "RSILength", o.rsi);
        WriteMainIniInteger(kRocSection, p + "StochLength", o.stoch);
        WriteMainIniInteger(kRocSection, p + "MA1Length", o.ma1);
        WriteMainIniInteger(kRocSection, p + "MA2Length", o.ma2);
        WriteMainIniInteger(kRocSection, p + "UpperPct", o.upper);
        WriteMainIniInteger(kRocSection, p + "LowerPct", o.lower);
    }
    WriteMainIniInteger(kRocSection, "Portfolio", s.portfolio);
}

const char* RocUnitWord(int unit) {
    switch (unit) {
    case kRocDays: return "Days";
    case kRocMonths: return "Months";
    default: return "Weeks";
    }
}

std::vector<std::string> RocScanHeaders(const TRocScanSettings& s) {
    // All eight texts start empty and the positions are fixed. The oscillator columns run monthly,
    // weekly, daily, the reverse of their index order. The third look-back, when shown with its
    // defaults, puts "3 Weeks" in h[6].
    std::vector<std::string> h(kRocColumns);
    if (s.oscillators[kRocMonthly].wanted) h[1] = "Monthly Osc";
    if (s.oscillators[kRocWeekly].wanted) h[2] = "Weekly Osc";
    if (s.oscillators[kRocDaily].wanted) h[3] = "Daily Osc";
    for (size_t i = 0; i < 4; ++i) {
        const TRocLookBack& l = s.look_backs[i];
        if (l.show) h[4 + i] = std::to_string(l.count) + " " + RocUnitWord(l.unit);
    }
    return h;
}

int RocStartBar(const TChart& daily, int e, int count, int unit) {
    if (count <= 0) return e;
    // Days are counted as bars, not calendar days: from bar 10 a count of 3 gives bar 7, and from
    // bar 2 it stops at bar 1.
    if (unit == kRocDays) return std::max(1, e - count);
    auto period = [&](int b) {
        const double d = daily.GetBar(b).Date;
        // Months are numbered across years, so December 2023 is 24288 and January 2024 is 24289;
        // the month alone would confuse the same month of two years.
        return unit == kRocWeeks ? WeekIndex(d) : YearOfDate(d) * 12 + MonthOfDate(d);
    };
    int differences = 0;
    for (int b = e - 1; b >= 1; --b) {
        // The counter goes up only where two neighbouring bars lie in different periods. The bar
        // returned is thus the last one of the earlier period: one week back from a Wednesday bar
        // gives the last bar of the week before. A period without bars is not counted.
        if (period(b) != period(b + 1) && ++differences == count) return b;
    }
    return -1;
}

std::string FormatRocPercent(double value) {
    return numtext::Fixed(value, 1) + "%";
}

std::string RocText(const TChart& daily, double scan_date, const TRocLookBack& look_back) {
    const int e = daily.FindBarIndex(scan_date);
    if (e < 1 || e > daily.LastBarIndex()) return "NA";  // date out of range
    const int s = RocStartBar(daily, e, look_back.count, look_back.unit);
    if (s < 1) return "NA";  // not found
    const double start = daily.GetClose(s);
    // A zero start close would divide by zero. With a start of 50 and an end of 52.5 the change
    // below is 5.0%.
    if (start == 0) return "NA";
    const double change = 100.0 * (static_cast<double>(daily.GetClose(e)) - start) / start;
    if (!std::isfinite(change)) return "NA";
    return FormatRocPercent(change);
}

std::string RocDailyState(const TChart& daily, double scan_date, const TRocOscillator& o) {
    const int d = daily.FindBarIndex(scan_date);
    if (d < 1 || d > daily.LastBarIndex()) return "NA";
    // The state must come from a bar of the scan day itself, whereas RocText accepts whichever bar
    // the lookup gives. Flooring drops the time of day.
    if (std::floor(daily.GetBar(d).Date) != std::floor(scan_date)) return "NA";
    std::string state;
    GetQVOscillatorState(daily, d, o.rsi, o.stoch, o.ma1, o.ma2, o.upper, o.lower, state);
    return state;
}

std::string RocPeriodState(const TChart* chart, bool monthly, bool assume_complete, double scan_date,
                           const TRocOscillator& o) {
    // No chart gives an empty cell, while a chart without a usable bar for the date gives "NA".
    if (!chart) return std::string();
    const int b = monthly ? FindMonthlyBarIndexForDate(*chart, assume_complete, scan_date)
                          : FindBarIndexForDate(*chart, assume_complete, scan_date);
    if (b < 0) return "NA";
    std::string state;
    GetQVOscillatorState(*chart, b, o.rsi, o.stoch, o.ma1, o.ma2, o.upper, o.lower, state);
    return state;
}

std::vector<std::string> RocScanRow(const TChart& daily, const TChart* weekly, const TChart* monthly,
                                    double scan_date, const TRocScanSettings& s) {
    std::vector<std::string> row(kRocColumns);
    row[0] = daily.GetName();
    for (size_t i = 0; i < 4; ++i)
        if (s.look_backs[i].show) row[4 + i] = RocText(daily, scan_date, s.look_backs[i]);
    const auto& osc = s.oscillators;
    if (osc[kRocDaily].wanted) row[3] = RocDailyState(daily, scan_date, osc[kRocDaily]);
    if (osc[kRocWeekly].wanted && weekly)
        row[2] = RocPeriodState(weekly, false, s.assume_weekly_complete, scan_date, osc[kRocWeekly]);
    if (osc[kRocMonthly].wanted && monthly)
        row[1] = RocPeriodState(monthly, true, s.assume_monthly_complete, scan_date, osc[kRocMonthly]);
    return row;
}

int32_t RocCellColor(const TStringTable& grid, int col, int row, bool has_standard) {
    if (row == 0 || col == 0) return kScanButtonFace;
    const std::string& text = grid.Cell(col, row);
    if (text.empty() || col < 4) return kScanWhite;
    // Row 1 is read only when there is a standard, as otherwise it may hold an ordinary chart or
    // not exist.
    if (!has_standard || grid.Cell(col, 1).empty()) return kScanWhite;
    // A tie is lime, so the standard's own cells are lime too. Against a standard of 5.0%, a cell
    // of 4.9% is red.
    return RocCellNumber(text) >= RocCellNumber(grid.Cell(col, 1)) ? kScanLime : kScanRed;
}
