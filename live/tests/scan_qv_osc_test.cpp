// The dual-time-frame momentum reversal scan: rows from the weekly state and
// the daily crossover, its failures, the formula text and the colours.
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "live/scan_qv_osc.h"
#include "live/scan_utilities.h"
#include "studies/formula_table.h"
#include "studies/qv_oscillator_state.h"
#include "tools/string_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace scan_qv_osc_test {

using fixtures::Day;

// Closes that swing up and down so the oscillator moves.
float QVOscWave(int i) { return 100.0f + 20.0f * static_cast<float>(std::sin(i / 6.0)); }

// The first bar's date should be a Monday: each run of five weekday bars then shares one wave
// value, and from 1 January 2024 the days of week k close where bar k of QVOscWeekly closes.
std::unique_ptr<TChart> QVOscDaily(double first, int count) {
    auto bars = fixtures::Weekdays(first, count);
    for (size_t i = 0; i < bars.size(); ++i) {
        // The cast applies before the division, so this divides integers: bars 0 to 4 take the
        // wave at 0, which is 100, and bars 5 to 9 the wave at 1, about 103.3.
        const float c = QVOscWave(static_cast<int>(i) / 5);
        bars[i].Open = c;
        bars[i].High = c + 1;
        bars[i].Low = c - 1;
        bars[i].Close = c;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

// Weekly bars dated Fridays from 5 January 2024.
std::unique_ptr<TChart> QVOscWeekly(int count) {
    std::vector<TBar> bars;
    for (int i = 0; i < count; ++i) {
        const float c = QVOscWave(i);
        bars.push_back(fixtures::Bar(Day(2024, 1, 5) + 7.0 * i, c, c + 1, c - 1, c));
    }
    return TChart::CreateFromBars('W', 2, bars);
}

// These three stand in for the daily crossover that ScanChart is handed, with a fixed 1, -1 or 0,
// so the rows below depend on the weekly state alone.
int QVOscBullish(const TChart&, int, const TQVOscScanSettings&) { return 1; }
int QVOscBearish(const TChart&, int, const TQVOscScanSettings&) { return -1; }
int QVOscNone(const TChart&, int, const TQVOscScanSettings&) { return 0; }

TEST(QVOscScan, CrossoverTextOfStateAndCrossover) {
    struct TCase {
        const char* state;
        int crossover;
        const char* text;
    };
    // An upward crossover gives a text only with Bull or BearOS, a downward one only with BullOB
    // or Bear. No crossover and an empty state both give the empty text.
    const TCase cases[] = {
        {"Bull", 1, "Bullish Reversal"}, {"BearOS", 1, "Bullish Reversal"}, {"Bear", 1, ""},
        {"BullOB", 1, ""},               {"BullOB", -1, "Bearish Reversal"}, {"Bear", -1, "Bearish Reversal"},
        {"Bull", -1, ""},                {"BearOS", -1, ""},                 {"Bull", 0, ""},
        {"", 1, ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(QVOscCrossoverText(c.state, c.crossover), c.text) << c.state << c.crossover;
}

TEST(QVOscScan, ScanChartGivesARowOnlyForAReversal) {
    auto weekly = QVOscWeekly(60);
    // Both charts cover 60 weeks and end on 21 February 2025, so the September date lies well
    // inside them.
    auto daily = QVOscDaily(Day(2024, 1, 1), 300);
    TQVOscScanSettings s;
    const double date = Day(2024, 9, 11);  // a Wednesday
    // With the flag false the running week does not count: from Wednesday 11 September the lookup
    // goes back to the bar of Friday 6 September.
    const int w = FindBarIndexForDate(*weekly, false, date);
    ASSERT_GT(w, 0);
    std::string state;
    GetQVOscillatorState(*weekly, w, s.rsi, s.stoch, s.ma1, s.ma2, s.upper, s.lower, state);
    // A state of "NA" would mean too little was computed to say anything about reversals, so the
    // loop below needs a real one.
    ASSERT_NE(state, "NA");
    for (auto fn : {&QVOscBullish, &QVOscBearish, &QVOscNone}) {
        const int x = fn(*daily, 0, s);
        const auto row = ScanChart(*daily, weekly.get(), date, s, fn);
        // The expected text is worked out from the state just computed, so the test holds
        // whichever state the wave happens to give on that date.
        const std::string expected = QVOscCrossoverText(state, x);
        ASSERT_EQ(row.has_value(), !expected.empty()) << state << " " << x;
        // With no row there is nothing more to compare, and the optional must not be dereferenced.
        if (!row) continue;
        EXPECT_EQ(row->state, state);
        EXPECT_EQ(row->crossover, expected);
        EXPECT_EQ(row->date, "Fri 9/6/24") << "the last complete week's bar";
    }
    // No weekly chart, or a date past it: no row.
    EXPECT_FALSE(ScanChart(*daily, nullptr, date, s, &QVOscBullish));
    // The weekly bars stop in February 2025, so 1 June finds no bar.
    EXPECT_FALSE(ScanChart(*daily, weekly.get(), Day(2025, 6, 1), s, &QVOscBullish));
    // A Saturday has no daily bar: a row with "NA" whatever the state.
    const auto holiday = ScanChart(*daily, weekly.get(), Day(2024, 9, 14), s, &QVOscNone);
    // QVOscNone reports no crossover, so this row can only come from the missing daily bar. The
    // assertion guards the access on the next line.
    ASSERT_TRUE(holiday);
    EXPECT_EQ(holiday->crossover, "NA");
}

TEST(QVOscScan, FormulaTextAndItsEvaluation) {
    TQVOscScanSettings s;
    // The formula takes the lower bound before the upper one: 20, then 80.
    EXPECT_EQ(QVOscCrossoverFormula(s), "QVOscCrossover1(SIGNED,13,8,5,5,avg1,avg2,20,80,0,0)");
    s.x_rsi = 21;
    s.x_stoch = 13;
    s.x_ma1 = 8;
    s.x_ma2 = 3;
    s.x_lower = 25;
    s.x_upper = 75;
    // Apart from the 13 and 8, which move one place along, the values are new, so two arguments
    // swapped in the formula would show up here.
    EXPECT_EQ(QVOscCrossoverFormula(s), "QVOscCrossover1(SIGNED,21,13,8,3,avg1,avg2,25,75,0,0)");

    auto daily = QVOscDaily(Day(2024, 1, 1), 200);
    formula::TVariables table;
    EXPECT_DOUBLE_EQ(EvaluateFormulaAt(table, *daily, "CL", 7), daily->GetClose(7));
    // Counts the results by x + 1: -1 goes to slot 0, 0 to slot 1 and 1 to slot 2.
    int seen[3] = {0, 0, 0};
    // Bars are numbered from 1, so 200 is the last one. The start at 40 is past the default
    // periods 13, 8, 5 and 5 even when added up.
    for (int bar = 40; bar <= 200; ++bar) {
        const int x = EvaluateCrossover(table, *daily, bar, TQVOscScanSettings{});
        // This has to be an assertion that stops the test, because x is used as an array index on
        // the next line.
        ASSERT_TRUE(x >= -1 && x <= 1) << bar;
        ++seen[x + 1];
    }
    EXPECT_GT(seen[0] + seen[2], 0) << "the wave crosses its averages somewhere";
}

TEST(QVOscScan, CellColours) {
    // The table is made with rows first, 2 rows by 4 columns, while SetCell and QVOscCellColor
    // take the column first.
    TStringTable grid(2, 4);
    struct TCase {
        int col;
        const char* text;
        int32_t color;
    };
    // The state column ignores case, as "bearob" shows, and gives yellow to a text it does not
    // know but white to an empty one. Column 0 has the fixed cells' colour whatever its text.
    const TCase cases[] = {
        {2, "Bear", kScanRed},     {2, "BullOB", kScanRed},      {2, "bearob", kScanRed},
        {2, "Bull", kScanLime},    {2, "BearOS", kScanLime},     {2, "BullOS", kScanLime},
        {2, "odd", kScanYellow},   {2, "", kScanWhite},          {3, "Bullish Reversal", kScanLime},
        {3, "Bearish Reversal", kScanRed}, {3, "NA", kScanWhite}, {1, "Fri 9/6/24", kScanWhite},
        {0, "Gamma", kScanButtonFace},
    };
    for (const TCase& c : cases) {
        grid.SetCell(c.col, 1, c.text);
        EXPECT_EQ(QVOscCellColor(grid, c.col, 1), c.color) << c.col << " " << c.text;
    }
    // Row 0 is the header, so the fixed colour wins even in the state column.
    EXPECT_EQ(QVOscCellColor(grid, 2, 0), kScanButtonFace);
}

}  // namespace scan_qv_osc_test
