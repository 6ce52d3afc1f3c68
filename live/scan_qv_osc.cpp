// scan_qv_osc.cpp — see scan_qv_osc.h.
#include "live/scan_qv_osc.h"

#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/text_utils.h"
#include "live/scan_utilities.h"
#include "studies/formula_table.h"
#include "studies/qv_oscillator_state.h"
#include "tools/string_table.h"

#include <cmath>
#include <cstdio>

namespace {

// A scan pairs two readings of one chart: the oscillator state on its weekly bars and a signed
// crossover on its daily bar of the scan date. ScanChart takes the weekly state first and gives up
// early without one, then asks for the crossover through a function pointer, so a caller can
// supply another source. By default that leads through ScanCrossover to a formula text built from
// the x_ settings and evaluated on one table shared by the whole run. QVOscCellColor later works
// from the finished cell texts alone.
constexpr const char* kQVOscSection = "QVOscScan";

// Reading and writing both walk this table, so a setting added here is loaded and saved under the
// same key. The member pointer takes int32_t fields only.
struct TQVOscKey {
    const char* key;
    int32_t TQVOscScanSettings::*field;
};
constexpr TQVOscKey kQVOscKeys[] = {
    {"RSILength", &TQVOscScanSettings::rsi},
    {"StochLength", &TQVOscScanSettings::stoch},
    {"MA1Length", &TQVOscScanSettings::ma1},
    {"MA2Length", &TQVOscScanSettings::ma2},
    {"UpperPct", &TQVOscScanSettings::upper},
    {"LowerPct", &TQVOscScanSettings::lower},
    {"CrossoverRSILength", &TQVOscScanSettings::x_rsi},
    {"CrossoverStochLength", &TQVOscScanSettings::x_stoch},
    {"CrossoverMA1Length", &TQVOscScanSettings::x_ma1},
    {"CrossoverMA2Length", &TQVOscScanSettings::x_ma2},
    {"CrossoverUpperPct", &TQVOscScanSettings::x_upper},
    {"CrossoverLowerPct", &TQVOscScanSettings::x_lower},
    {"Portfolio", &TQVOscScanSettings::portfolio},
};

}  // namespace

TQVOscScanSettings ReadQVOscScanSettings() {
    TQVOscScanSettings s;
    // The field's initial value goes in as the default, so a missing RSILength leaves rsi at 13.
    for (const TQVOscKey& k : kQVOscKeys) s.*k.field = ReadMainIniInteger(kQVOscSection, k.key, s.*k.field);
    return s;
}

void WriteQVOscScanSettings(const TQVOscScanSettings& s) {
    for (const TQVOscKey& k : kQVOscKeys) WriteMainIniInteger(kQVOscSection, k.key, s.*k.field);
}

std::string QVOscCrossoverFormula(const TQVOscScanSettings& s) {
    char text[160];
    // The lower bound goes before the upper one, the reverse of the settings' order: the defaults
    // give "QVOscCrossover1(SIGNED,13,8,5,5,avg1,avg2,20,80,0,0)". Six numbers of up to 11
    // characters still fit the buffer.
    std::snprintf(text, sizeof text, "QVOscCrossover1(SIGNED,%d,%d,%d,%d,avg1,avg2,%d,%d,0,0)", s.x_rsi, s.x_stoch,
                  s.x_ma1, s.x_ma2, s.x_lower, s.x_upper);
    return text;
}

double EvaluateFormulaAt(formula::TVariables& table, const TChart& chart, const std::string& text, int bar) {
    table.SetChart(&chart);
    table.LoadFormulaFolder(GetFormulasFolder());
    // Callers count bars from 1 and the table is given one less, so bar 1 becomes 0.
    table.SetCurrentBar(bar - 1);
    formula::TFormula* f = table.AddFormula("formulaX = " + text);
    return f ? f->GetValue() : 0;
}

formula::TVariables& QVOscScanFormulas() {
    static formula::TVariables table;
    return table;
}

int EvaluateCrossover(formula::TVariables& table, const TChart& daily, int bar, const TQVOscScanSettings& s) {
    const double v = EvaluateFormulaAt(table, daily, QVOscCrossoverFormula(s), bar);
    // Rounding a NaN or an infinity has no defined result, so those count as no crossover. A value
    // of 0.6 becomes 1 and -0.4 becomes 0.
    return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
}

int ScanCrossover(const TChart& daily, int bar, const TQVOscScanSettings& s) {
    return EvaluateCrossover(QVOscScanFormulas(), daily, bar, s);
}

std::string QVOscCrossoverText(const std::string& state, int crossover) {
    // Only exactly 1 or -1 can match. "Bull" with -1 gives an empty text, which ScanChart takes as
    // no row.
    if (crossover == 1 && (state == "Bull" || state == "BearOS")) return "Bullish Reversal";
    if (crossover == -1 && (state == "BullOB" || state == "Bear")) return "Bearish Reversal";
    return std::string();
}

std::optional<TQVOscScanRow> ScanChart(const TChart& daily, const TChart* weekly, double scan_date,
                                       const TQVOscScanSettings& s, TCrossoverFn crossover) {
    if (!weekly) return std::nullopt;
    // A date past the weekly chart has no state ("NA"), and so no row.
    if (scan_date > weekly->GetLastBar().Date) return std::nullopt;
    // This can be the bar before an unfinished last week, so the row's date, taken from this bar,
    // may lie before the scan date.
    const int w = FindBarIndexForDate(*weekly, s.assume_weekly_complete, scan_date);
    if (w < 0) return std::nullopt;
    TQVOscScanRow row;
    const double row_date = weekly->GetBar(w).Date;
    GetQVOscillatorState(*weekly, w, s.rsi, s.stoch, s.ma1, s.ma2, s.upper, s.lower, row.state);
    if (row.state == "NA") return std::nullopt;
    // Outside the daily bars the crossover is "NA", which is not empty, so the chart still gets a
    // row. Flooring the first date lets a scan date of 45000 match a first bar at 45000.4.
    if (scan_date > daily.GetLastBar().Date || scan_date < std::floor(daily.GetFirstBarDate())) {
        row.crossover = "NA";
    } else {
        const int d = daily.FindBarIndex(scan_date);
        // The bar found may belong to another day, for example when the chart has none on the scan
        // date; whole days are compared so a time of day does not matter.
        if (std::floor(daily.GetBar(d).Date) != std::floor(scan_date)) row.crossover = "NA";
        else row.crossover = QVOscCrossoverText(row.state, crossover(daily, d, s));
    }
    if (row.crossover.empty()) return std::nullopt;
    row.name = daily.GetName();
    row.date = FormatDatePattern("ddd m/d/yy", row_date);
    row.chart_no = daily.ChartNumber();
    return row;
}

int32_t QVOscCellColor(const TStringTable& grid, int col, int row) {
    if (row == 0 || col == 0) return kScanButtonFace;
    const std::string& text = grid.Cell(col, row);
    if (text.empty()) return kScanWhite;
    if (col == 2) {
        const std::string up = UpperCase(text);
        // "BULLOB" is red and "BEAROS" lime because QVOscCrossoverText pairs them with the bearish
        // and the bullish reversal.
        if (up == "BEAR" || up == "BEAROB" || up == "BULLOB") return kScanRed;
        if (up == "BULL" || up == "BEAROS" || up == "BULLOS") return kScanLime;
        return kScanYellow;
    }
    if (col == 3) {
        if (text.find("Bullish Reversal") != std::string::npos) return kScanLime;
        if (text.find("Bearish Reversal") != std::string::npos) return kScanRed;
    }
    return kScanWhite;
}
