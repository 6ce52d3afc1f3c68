// Tests of the rows and labels of the "Bars" window: the listed range cut
// to the real bars, the change's leading blank, the count line and the
// chart-wide high and low.
#include "chart/bar_browse_rows.h"

#include "core/chart.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

namespace bar_browse_test {

// Five daily bars, 2 decimals; highs 12 at bars 2 and 4 (a tie), lows 9 at
// bars 3 and 5 (a tie).
std::unique_ptr<TChart> TieChart() {
    using fixtures::Bar;
    using fixtures::Day;
    return TChart::CreateFromBars('D', 2,
                                  {Bar(Day(2024, 3, 4), 10, 11, 9.5f, 10.5f, 1234567, 0),
                                   Bar(Day(2024, 3, 5), 10.5f, 12, 10, 11, 10, 0),
                                   Bar(Day(2024, 3, 6), 11, 11.5f, 9, 10, 10, 0),
                                   Bar(Day(2024, 3, 7), 10, 12, 9.5f, 10, 10, 0),
                                   Bar(Day(2024, 3, 8), 10, 11, 9, 10.25f, 999, 1000)});
}

}  // namespace bar_browse_test

TEST(BarBrowseRows, RowsStopAtTheLastRealBar) {
    auto chart = bar_browse_test::TieChart();
    // A view scrolled into the future bars (the chart has them past bar 5).
    ASSERT_GT(chart->TotalBarCount(), 5);
    const TBarBrowseList list = BuildBarBrowseList(*chart, 4, 40);
    EXPECT_EQ(list.first, 4);
    EXPECT_EQ(list.last, 5);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.count_text, "5 bars, 2 visible");
    const TBarBrowseRow want{chart->FormatBarLongDate(5), "10.00", "11.00", "9.00", "10.25", " 0.25", "2.00",
                             "999", "1,000"};
    EXPECT_EQ(list.rows[1], want);

    const TBarBrowseList none = BuildBarBrowseList(*chart, 0, 0);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.count_text, "5 bars, 0 visible");
}

TEST(BarBrowseRows, OnlyAPositiveChangeGetsALeadingBlank) {
    auto chart = bar_browse_test::TieChart();
    const TBarBrowseList list = BuildBarBrowseList(*chart, 1, 5);
    ASSERT_EQ(list.rows.size(), 5u);
    EXPECT_EQ(list.rows[0][5], " 0.50");   // first bar: close - open
    EXPECT_EQ(list.rows[2][5], "-1.00");
    EXPECT_EQ(list.rows[0][7], "1,234,567");
}

TEST(BarBrowseRows, HighAndLowCoverTheWholeChartKeepingTheEarliestTie) {
    auto chart = bar_browse_test::TieChart();
    const TBarBrowseList list = BuildBarBrowseList(*chart, 5, 5);
    EXPECT_EQ(list.high_text, "high 12.00  " + chart->FormatBarLongDate(2));
    EXPECT_EQ(list.low_text, "low 9.00  " + chart->FormatBarLongDate(3));
}

TEST(BarBrowseRows, WholeNumbersGroupThousands) {
    const std::pair<double, const char*> cases[] = {{0, "0"}, {999.6, "1,000"}, {-1234567, "-1,234,567"}, {12, "12"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatWholeThousands(value), text) << value;
}
