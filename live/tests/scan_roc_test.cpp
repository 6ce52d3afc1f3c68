// The rate-of-change and oscillator scan on synthetic daily charts: the
// look-backs' start bars, their texts and failures, the headers and the
// cell colours against a standard chart.
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "live/scan_roc.h"
#include "tools/string_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scan_roc_test {

using fixtures::Day;

// Weekday bars from Monday 1 January 2024, closes 100, 101, ... unless given.
std::unique_ptr<TChart> RocDailyChart(int count, std::vector<float> closes = {}) {
    std::vector<TBar> bars = fixtures::Weekdays(Day(2024, 1, 1), count);
    for (size_t i = 0; i < bars.size(); ++i) {
        // Bars count from 1 and i from 0, so without given closes bar n closes at 99 + n: bar 10
        // at 109 and bar 13 at 112. A list shorter than the chart is continued by the same rule.
        const float c = i < closes.size() ? closes[i] : 100.0f + static_cast<float>(i);
        // Only the close is replaced; the other prices stay as the fixture made them.
        bars[i].Close = c;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

TEST(RocScan, StartBarsOfTheLookBacks) {
    auto chart = RocDailyChart(40);
    // 17 January 2024 is a Wednesday, bar 13; 12 January the Friday before, bar 10.
    ASSERT_EQ(chart->FindBarIndex(Day(2024, 1, 17)), 13);
    // A week back means the last bar of the week before, not five bars back: from Wednesday, bar
    // 13, that is Friday, bar 10, where five bars would give bar 8.
    EXPECT_EQ(RocStartBar(*chart, 13, 1, kRocWeeks), 10);
    EXPECT_EQ(RocStartBar(*chart, 13, 2, kRocWeeks), 5);
    EXPECT_EQ(RocStartBar(*chart, 13, 3, kRocWeeks), -1) << "too few weeks";
    // Zero weeks back is the bar itself, not the end of a week.
    EXPECT_EQ(RocStartBar(*chart, 13, 0, kRocWeeks), 13);
    // Days are counted in bars, and 3 - 10 = -7 is raised to the first bar. Weeks and months that
    // reach before the chart give -1 instead.
    EXPECT_EQ(RocStartBar(*chart, 3, 10, kRocDays), 1) << "days clamp to bar 1";
    EXPECT_EQ(RocStartBar(*chart, 13, 4, kRocDays), 9);
    // 14 February is bar 33; 31 January, the last bar of January, bar 23.
    ASSERT_EQ(chart->FindBarIndex(Day(2024, 2, 14)), 33);
    // Months work like weeks: one back from mid-February is the last bar of January, and two back
    // would need a bar of December 2023, which the chart does not have.
    EXPECT_EQ(RocStartBar(*chart, 33, 1, kRocMonths), 23);
    EXPECT_EQ(RocStartBar(*chart, 33, 2, kRocMonths), -1);
}

TEST(RocScan, TextsAndNotAvailable) {
    struct TCase {
        const char* what;
        std::vector<float> closes;
        double date;
        TRocLookBack look_back;
        const char* text;
    };
    // The text is the change from the start bar's close in percent, with one decimal: 195 against
    // 200 gives -2.5%. A date without a bar, a start bar of -1 and a start close of 0, which
    // cannot be divided by, all give "NA".
    const TCase cases[] = {
        {"up 5 percent over 5 days", {100, 101, 102, 103, 104, 105}, Day(2024, 1, 8), {true, 5, kRocDays}, "5.0%"},
        {"down 2.5 percent", {200, 195}, Day(2024, 1, 2), {true, 1, kRocDays}, "-2.5%"},
        {"a date past the last bar", {100, 101, 102}, Day(2024, 3, 1), {true, 1, kRocDays}, "NA"},
        {"three months on a chart of two", {}, Day(2024, 2, 14), {true, 3, kRocMonths}, "NA"},
        {"a start close of 0", {0, 101, 102}, Day(2024, 1, 3), {true, 2, kRocDays}, "NA"},
        {"one week back from a Wednesday", {}, Day(2024, 1, 17), {true, 1, kRocWeeks}, "2.8%"},  // 112 / 109
    };
    for (const TCase& c : cases) {
        // A case with its own closes gets a chart of just that length, so that a date can lie past
        // its end; an empty list stands for the 40 rising bars.
        auto chart = RocDailyChart(c.closes.empty() ? 40 : static_cast<int>(c.closes.size()), c.closes);
        EXPECT_EQ(RocText(*chart, c.date, c.look_back), c.text) << c.what;
    }
}

TEST(RocScan, RowOfAChartWithoutOtherIntervals) {
    auto chart = RocDailyChart(40);
    TRocScanSettings s;
    s.oscillators[kRocDaily].wanted = true;
    s.oscillators[kRocWeekly].wanted = true;
    // A Saturday: the daily state is "NA"; without a weekly chart its cell stays empty.
    const auto row = RocScanRow(*chart, nullptr, nullptr, Day(2024, 1, 13), s);
    // The cells are the name, the monthly, weekly and daily oscillator in 1 to 3, and the four
    // look-backs in 4 to 7.
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row[3], "NA");
    EXPECT_EQ(row[2], "");
    // The monthly oscillator was not asked for, so its cell is empty for another reason than the
    // weekly one.
    EXPECT_EQ(row[1], "");
    // Unlike the daily state, the look-back accepts a Saturday and starts from the Friday before:
    // 109 / 104 is 1.048.
    EXPECT_EQ(row[4], "4.8%");  // 12 January (bar 10, close 109) against 5 January (close 104)
    EXPECT_EQ(row[5], "");
}

TEST(RocScan, HeadersNameTheirOwnCountAndUnit) {
    TRocScanSettings s;
    auto h = RocScanHeaders(s);
    // By default only the first look-back is shown and no oscillator is wanted.
    EXPECT_EQ(h, (std::vector<std::string>{"", "", "", "", "1 Weeks", "", "", ""}));
    // Look-back k has its header in cell 4 + k, so 3 and 1 land in cells 7 and 5 while cell 6
    // stays empty. Changing the unit of look-back 1 leaves its count of 2.
    s.look_backs[3].show = true;
    s.look_backs[1].show = true;
    s.look_backs[1].unit = kRocDays;
    s.oscillators[kRocMonthly].wanted = true;
    h = RocScanHeaders(s);
    EXPECT_EQ(h[1], "Monthly Osc");
    EXPECT_EQ(h[5], "2 Days");
    EXPECT_EQ(h[6], "");
    EXPECT_EQ(h[7], "1 Months");
}

TEST(RocScan, CellColoursAgainstTheStandard) {
    // Five rows by eight columns; row 1 holds the standard that the other rows are measured
    // against.
    TStringTable grid(5, 8);
    grid.SetCell(0, 1, "Standard");
    grid.SetCell(4, 1, "5.0%");
    grid.SetCell(4, 3, "6.0%");
    grid.SetCell(4, 4, "-2.5%");
    grid.SetCell(5, 3, "1.0%");  // no standard value in this column
    grid.SetCell(2, 3, "Bull");
    struct TCase {
        int col, row;
        bool standard;
        int32_t color;
    };
    // Against the standard's 5.0%, 6.0% is lime and -2.5% red, and the standard's own cell is
    // lime. White is left for an empty cell, a column where the standard has no value, an
    // oscillator column, and any value when the comparison is off.
    const TCase cases[] = {
        {4, 0, true, kScanButtonFace}, {0, 3, true, kScanButtonFace}, {4, 1, true, kScanLime},
        {4, 3, true, kScanLime},       {4, 4, true, kScanRed},         {4, 2, true, kScanWhite},
        {5, 3, true, kScanWhite},      {2, 3, true, kScanWhite},       {4, 3, false, kScanWhite},
        {4, 4, false, kScanWhite},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RocCellColor(grid, c.col, c.row, c.standard), c.color) << c.col << "," << c.row;
}

}  // namespace scan_roc_test
