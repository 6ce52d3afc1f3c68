// Tests of the anniversary counting: bin counts of the trading day, the
// weekday and month bins, the labels with closing bars and the click text.
#include "core/tests/chart_fixtures.h"
#include "swings/anniversary_stats.h"
#include "swings/pivot_info.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>

// Minutes count from midnight, so 570 is 9 x 60 + 30. The cases ending at 631 and 632 pin the
// exact leftover that opens another bin: rounding up would give 3 bins for 61 minutes, and
// rounding down would give 2 for 62.
TEST(AnnDatesCounter, TimeOfDayBinCounts) {
    struct Case {
        int first, last, minutes, bins;
    } cases[] = {
        {570, 960, 30, 13},  // 9:30 to 16:00
        {570, 960, 7, 56},   // 390 = 55 x 7 + 5
        {570, 631, 30, 2},   // a remainder of 1 minute adds none
        {570, 632, 30, 3},   // 2 minutes add one
        {570, 570, 30, 0},
        {570, 960, 0, 0},    // no bin width: no bins
    };
    for (const Case& c : cases) {
        TAnnDatesCounter counter;
        counter.Mode = TAnnGrouping::kTimeOfDay;
        counter.FirstMinute = c.first;
        counter.LastMinute = c.last;
        counter.BinMinutes = c.minutes;
        EXPECT_EQ(counter.BinCount(), c.bins) << c.first << ".." << c.last << " by " << c.minutes;
    }
}

// One counter goes through three groupings, so each Count must start from zero. If totals carried
// over, January would show 6 (2 from Monday's bin plus 4) instead of 4.
TEST(AnnDatesCounter, CountsByWeekdayMonthAndTime) {
    using fixtures::Day;
    using fixtures::At;
    // 7 Jan 2023 was a Saturday, 8 Jan a Sunday.
    const std::vector<TAnnPivot> pivots = {
        {Day(2023, 1, 7), true},  {Day(2023, 1, 8), false}, {Day(2023, 1, 9), true},
        {Day(2023, 1, 11), false}, {Day(2023, 3, 15), true},
    };
    TAnnDatesCounter counter;
    counter.Mode = TAnnGrouping::kDayOfWeek;
    counter.Count(pivots);
    EXPECT_EQ(counter.BinCount(), 5);
    EXPECT_EQ(counter.All(1), 2) << "Sunday counts on Monday";
    EXPECT_EQ(counter.Highs(1), 1);
    EXPECT_EQ(counter.Lows(1), 1);
    EXPECT_EQ(counter.All(5), 1) << "Saturday counts on Friday";
    EXPECT_EQ(counter.All(3), 2) << "the two Wednesdays";
    EXPECT_EQ(counter.TotalHighs(), 3);
    EXPECT_EQ(counter.TotalLows(), 2);
    // Five pivots over the five weekday bins.
    EXPECT_DOUBLE_EQ(counter.Average(), 1.0);
    EXPECT_EQ(counter.AverageTitle(), "Ave. 1.00");
    EXPECT_EQ(counter.Label(1, false), "Mon");
    EXPECT_EQ(counter.Label(5, false), "Fri");

    counter.Mode = TAnnGrouping::kMonth;
    counter.Count(pivots);
    EXPECT_EQ(counter.All(1), 4);
    EXPECT_EQ(counter.All(3), 1);
    EXPECT_EQ(counter.Label(3, false), "Mar");
    // The average divides by all twelve months, including empty ones: 5 / 12 = 0.4167, shown as
    // 0.42.
    EXPECT_EQ(counter.AverageTitle(), "Ave. 0.42");

    counter.Mode = TAnnGrouping::kTimeOfDay;
    counter.FirstMinute = 570;
    counter.LastMinute = 960;
    counter.BinMinutes = 30;
    // Bins are numbered from 1 by minutes since the first minute: 9:59 is 29 minutes in and stays
    // in bin 1, 10:00 is 30 minutes in and opens bin 2, and 16:00 is 390 minutes in, 13 full bins,
    // so it lands in bin 14.
    counter.Count({{At(2023, 1, 9, 9, 30), true},
                   {At(2023, 1, 9, 9, 59), false},
                   {At(2023, 1, 9, 10, 0), true},
                   {At(2023, 1, 9, 16, 0), false}});
    EXPECT_EQ(counter.All(1), 2);
    EXPECT_EQ(counter.All(2), 1);
    EXPECT_EQ(counter.All(14), 1) << "16:00 starts bin 14, counted though not shown";
}

// Bin n starts at 570 + (n - 1) x 30 minutes, so bin 13 starts at 930, which is 15:30, and its
// label ends one minute before the next bin. With closing bars both ends move back by BarMinutes -
// 1.
TEST(AnnDatesCounter, LabelsAndTheClickText) {
    TAnnDatesCounter counter;
    counter.Mode = TAnnGrouping::kTimeOfDay;
    counter.FirstMinute = 570;
    counter.LastMinute = 960;
    counter.BinMinutes = 30;
    counter.BarMinutes = 5;
    EXPECT_EQ(counter.Label(1, false), "9:30\r9:59");
    EXPECT_EQ(counter.Label(1, true), "9:26\r9:55") << "closing 5-minute bars open 4 minutes earlier";
    EXPECT_EQ(counter.Label(13, false), "15:30\r15:59");

    // No pivots at all: every share is 0.0 % instead of a division by zero.
    counter.Count({});
    EXPECT_EQ(counter.ClickText(2, false),
              "  low: 0, 0.0% of 0\n\r high: 0, 0.0% of 0\n\rtotal: 0, 0.0% of 0\n\r10:00 - 10:29");
    // Only 10:05 falls in bin 2; the other two pivots are in bin 4. Each share is taken of the
    // total of its own kind, so the one high is 1 of 2 highs, and the last line is 1 of all 3
    // pivots.
    counter.Count({{fixtures::At(2023, 1, 9, 10, 5), true},
                   {fixtures::At(2023, 1, 9, 11, 0), true},
                   {fixtures::At(2023, 1, 9, 11, 5), false}});
    EXPECT_EQ(counter.ClickText(2, false),
              "  low: 0, 0.0% of 1\n\r high: 1, 50.0% of 2\n\rtotal: 1, 33.3% of 3\n\r10:00 - 10:29");
    // Grouped by month, the same pivots all fall in January, and the text ends without the line of
    // times.
    counter.Mode = TAnnGrouping::kMonth;
    counter.Count({{fixtures::At(2023, 1, 9, 10, 5), true},
                   {fixtures::At(2023, 1, 9, 11, 0), true},
                   {fixtures::At(2023, 1, 9, 11, 5), false}});
    EXPECT_EQ(counter.ClickText(1, false),
              "  low: 1, 100.0% of 1\n\r high: 2, 100.0% of 2\n\rtotal: 3, 100.0% of 3");
}

TEST(AnnDatesCounter, RowsOfTheTable) {
    using namespace swing_fixtures;
    // The vector counts from 0 and the chart's bars from 1, so bars[2] is bar 3, where the high
    // pivot sits.
    std::vector<HLC> bars(12, HLC{110, 90, 100});
    bars[2] = {125.5f, 90, 100};
    auto chart = ChartOf(bars);
    TListManager m;
    m.lists[1] = PivotsAt(*chart, {1, 3, 7}, false);
    m.AttachToChart(chart.get());
    auto list = TPivotInfoList::Create(1, 3, m, 1);
    // Item 0 is pivot 2, the first one with a swing leading into it.
    const std::vector<std::string> row = AnnDatesRow(list->Item(0), *chart);
    ASSERT_EQ(row.size(), AnnDatesHeaders().size());
    EXPECT_EQ(row[0], "2 ");
    EXPECT_EQ(row[1], " Jan-04-23 (Wed)");
    EXPECT_EQ(row[2], "125.50 ");
    EXPECT_EQ(row[3], "High");
    // The swing from the low of 90 to the high of 125.5 is 35.5 / 90 = 39.44 %.
    EXPECT_EQ(row[5], "   39.44% ");
}
