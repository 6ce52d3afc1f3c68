/*
 * Checks when a pivot counts as broken, how it is made from a bar and moved, and how it is placed
 * on a chart from a stored row. The basis picked at creation, extreme or close, decides which
 * price is used from then on. Pivots read from rows keep the row's own prices, while the chart
 * supplies the bar number.
 */
#include "core/pivot.h"

#include "core/chart.h"
#include "core/pivots_rec.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
TBar B(float o, float h, float l, float c, double date = 40000) { return fixtures::Bar(date, o, h, l, c); }
}  // namespace

TEST(Pivot, BreakTests) {
    const TPivot low_extreme = TPivot::CreateLow(B(100.5f, 102, 100, 101), false);
    const TPivot high_close = TPivot::CreateHigh(B(99, 102, 98, 100), true);
    const TPivot high_extreme = TPivot::CreateHigh(B(99, 102, 98, 100), false);
    const TPivot low_close = TPivot::CreateLow(B(99, 102, 98, 100), true);
    struct Case { const TPivot* p; bool below; TBar bar; bool broken; };
    // A price past the level breaks it; on an exact touch the other price of the pivot bar
    // decides. With the low pivot at 100, a low of 100 breaks it when the close is 101, the pivot
    // bar's own close, but not at 101.5. On a close basis the close of 100 is the level and the
    // high or low settles ties: 100 with a high of 102 breaks, with 101 it does not.
    const Case cases[] = {
        {&low_extreme, true, B(0, 101, 99.99f, 100.5f), true},
        {&low_extreme, true, B(0, 101, 100.01f, 100.5f), false},
        {&low_extreme, true, B(0, 101, 100, 101), true},
        {&low_extreme, true, B(0, 101, 100, 101.5f), false},
        {&high_close, false, B(0, 102, 99, 100), true},
        {&high_close, false, B(0, 101, 99, 100), false},
        {&high_close, false, B(0, 103, 99, 100), true},
        {&high_close, false, B(0, 103, 99, 99.9f), false},
        {&high_extreme, false, B(0, 102, 99, 100), true},
        {&high_extreme, false, B(0, 102, 99, 99), false},
        {&high_extreme, false, B(0, 102.5f, 99, 99), true},
        {&low_close, true, B(0, 101, 97, 100), true},
        {&low_close, true, B(0, 101, 98.5f, 100), false},
        {&low_close, true, B(0, 101, 99, 99.5f), true},
    };
    int row = 0;
    for (const auto& c : cases) {
        const bool got = c.below ? c.p->IsBrokenBelow(c.bar) : c.p->IsBrokenAbove(c.bar);
        EXPECT_EQ(got, c.broken) << "row " << row;
        ++row;
    }
}

TEST(Pivot, MakingAndMoving) {
    TBar bar = B(10, 14, 8, 12);
    bar.Number = 5;
    TPivot h = TPivot::CreateHigh(bar, false);
    EXPECT_TRUE(h.IsHigh());
    EXPECT_FALSE(h.UsesClose());
    EXPECT_EQ(h.Price(), 14);
    EXPECT_EQ(h.GetBarNumber(), 5);
    // Moving takes the price from the new bar by the pivot's own basis: its high of 15 here, and
    // further down its close of 13 and its low of 9.
    h.MoveToBar(B(11, 15, 9, 13));
    EXPECT_EQ(h.Price(), 15);
    TPivot lc = TPivot::CreateLow(bar, true);
    EXPECT_EQ(lc.PriceBasis(), 'C');
    lc.MoveToBar(B(11, 15, 9, 13));
    EXPECT_EQ(lc.Price(), 13);
    TPivot l = TPivot::CreateLow(bar, false);
    l.MoveToBar(B(11, 15, 9, 13));
    EXPECT_EQ(l.Price(), 9);
}

TEST(Pivot, FromARowTakesTheNearestChartBar) {
    std::vector<TBar> bars;
    for (int i = 0; i < 10; ++i) bars.push_back(B(10, 11, 9, 10, 40000 + i));
    auto chart = TChart::CreateFromBars('A', 2, bars);  // future bars one year apart
    // Bar numbers start at 1, so 40003, three days after the first bar, is bar 4.
    const TPivot inside = TPivot::CreateFromRow(40003, 1, 2, 0.5f, 1.5f, 'L', 'L', 0.5f, *chart);
    EXPECT_EQ(inside.GetBarNumber(), 4);
    EXPECT_EQ(inside.Bar().Volume, 0);
    EXPECT_TRUE(inside.IsLow());
    EXPECT_EQ(inside.Price(), 0.5f);
    // Far past the last bar, so the final one is taken, future bars included.
    const TPivot beyond = TPivot::CreateFromRow(40000 + 5000, 1, 2, 0.5f, 1.5f, 'H', 'C', 1.5f, *chart);
    EXPECT_EQ(beyond.GetBarNumber(), chart->TotalBarCount());
    EXPECT_TRUE(beyond.UsesClose());
}

// A pivot row of a damaged table: the date is held inside the calendar and
// the pivot lies at the nearest chart bar.
TEST(Pivot, FromARowDatedOutsideTheCalendar) {
    std::vector<TBar> bars;
    for (int i = 0; i < 10; ++i) bars.push_back(B(10, 11, 9, 10, 40000 + i));
    auto chart = TChart::CreateFromBars('D', 2, bars);
    struct Case { double date; double held; int bar; };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0, 1},
        {-1e300, -693593, 1},
        {1e300, 2958465, chart->TotalBarCount()},
        {std::numeric_limits<double>::infinity(), 2958465, chart->TotalBarCount()},
    };
    for (const auto& c : cases) {
        // The held date is kept apart from the bar's: NaN gives date 0 yet lies at bar 1, which is
        // dated 40000.
        const TPivot p = TPivot::CreateFromRow(c.date, 1, 2, 0.5f, 1.5f, 'H', 'H', 2, *chart);
        EXPECT_DOUBLE_EQ(p.GetDate(), c.held) << c.date;
        EXPECT_EQ(p.GetBarNumber(), c.bar) << c.date;
    }
}

TEST(Pivot, FromAPivotRecord) {
    std::vector<TBar> bars;
    for (int i = 0; i < 10; ++i) bars.push_back(B(10, 11, 9, 10, 40000 + i));
    auto chart = TChart::CreateFromBars('D', 2, bars);
    TPivotsRec row;
    row.Date = 40006;
    row.Open = 1;
    row.High = 3;
    row.Low = 0.5f;
    row.Close = 2;
    row.Type = 'H';
    row.PriceType = 'H';
    row.Price = 3;
    const TPivot p = TPivot::CreateFromRecord(row, *chart);
    EXPECT_EQ(p.GetBarNumber(), 7);
    // The row's high of 3 is kept, not the 11 of chart bar 7.
    EXPECT_EQ(p.Bar().High, 3);
    EXPECT_TRUE(p.IsHigh());
    EXPECT_EQ(p.Price(), 3);
}
