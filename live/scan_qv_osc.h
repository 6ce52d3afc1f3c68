// scan_qv_osc.h — the dual-time-frame momentum reversal scan: the QV
// oscillator's state on a chart's weekly bars at the scan date against the
// signed crossover of the oscillator's averages on the daily bar of that
// date; a bullish crossover in a "Bull" or "BearOS" week, or a bearish one in
// a "BullOB" or "Bear" week, makes a row. Settings in [QVOscScan] of QV.INI.
// The crossover is a formula evaluated on a formula table of the scan's own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

class TChart;
class TStringTable;
namespace formula {
class TVariables;
}

struct TQVOscScanSettings {
    int32_t rsi = 13, stoch = 8, ma1 = 5, ma2 = 5, upper = 80, lower = 20;
    int32_t x_rsi = 13, x_stoch = 8, x_ma1 = 5, x_ma2 = 5, x_upper = 80, x_lower = 20;
    int32_t portfolio = -1;
    bool assume_weekly_complete = false;  // not stored
};

TQVOscScanSettings ReadQVOscScanSettings();
void WriteQVOscScanSettings(const TQVOscScanSettings& s);

// "QVOscCrossover1(SIGNED,rsi,stoch,ma1,ma2,avg1,avg2,lower,upper,0,0)" of the crossover settings.
std::string QVOscCrossoverFormula(const TQVOscScanSettings& s);

// The formula's value at 1-based `bar` of `chart`: the table is bound to the
// chart, the formulas folder's files are loaded, and "formulaX = text" is
// compiled. Raises on a formula that does not compile.
double EvaluateFormulaAt(formula::TVariables& table, const TChart& chart, const std::string& text, int bar);

// The scan's formula table, made on first use and kept for the program's run.
formula::TVariables& QVOscScanFormulas();

// The signed crossover at `bar`, rounded: 1 bullish, -1 bearish, else 0.
int EvaluateCrossover(formula::TVariables& table, const TChart& daily, int bar, const TQVOscScanSettings& s);

struct TQVOscScanRow {
    std::string name, date, state, crossover;
    int32_t chart_no = 0;
};

// The crossover answer as the scan uses it (tests give their own).
using TCrossoverFn = int (*)(const TChart& daily, int bar, const TQVOscScanSettings& s);
int ScanCrossover(const TChart& daily, int bar, const TQVOscScanSettings& s);

// The row of one chart, or none. Without a weekly chart there is none.
std::optional<TQVOscScanRow> ScanChart(const TChart& daily, const TChart* weekly, double scan_date,
                                       const TQVOscScanSettings& s, TCrossoverFn crossover = &ScanCrossover);
// The crossover text of a weekly state and a crossover value.
std::string QVOscCrossoverText(const std::string& state, int crossover);

// Cell colours of the 4-column grid.
int32_t QVOscCellColor(const TStringTable& grid, int col, int row);
