// Tests of what the measuring windows show: the time between two bars, the
// dates before and after a bar, and two primary swings compared.
#include "swings/swing_measures.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>

using namespace swing_fixtures;

namespace {

// Twelve bars two calendar days apart, so calendar days are twice the bars.
std::unique_ptr<TChart> TwoDayChart() {
    std::vector<HLC> prices;
    for (int i = 0; i < 12; ++i) prices.push_back({110.0f + i, 90.0f + i, 100.0f + i});
    return ChartOf(prices, 'D', 2);
}

}  // namespace

TEST(SwingMeasures, TimeBetweenTwoBarsEitherWayRound) {
    const auto chart = TwoDayChart();
    struct Case {
        int first, second;
        bool calendar;
        TTimeBetween want;
    };
    const Case cases[] = {
        {2, 9, true, {"7", "14", "2.0", "0.5"}},
        {9, 2, true, {"-7", "-14", "-2.0", "-0.5"}},  // the later bar clicked first
        {5, 2, true, {"-3", "-6", "-0.9", "-0.2"}},
        {2, 9, false, {"7", "", "", ""}},               // counting bars: only "Bars"
    };
    for (const Case& c : cases) {
        const TTimeBetween t = MeasureTimeBetween(*chart, c.first, c.second, c.calendar);
        EXPECT_EQ(t.Bars, c.want.Bars) << c.first << "->" << c.second;
        EXPECT_EQ(t.CDs, c.want.CDs) << c.first << "->" << c.second;
        EXPECT_EQ(t.Weeks, c.want.Weeks) << c.first << "->" << c.second;
        EXPECT_EQ(t.Months, c.want.Months) << c.first << "->" << c.second;
    }
}

TEST(SwingMeasures, TimeUnitsByInterval) {
    EXPECT_EQ(TimeUnitsLabel('D', true), "CDs");
    EXPECT_EQ(TimeUnitsLabel('D', false), "Bars");
    EXPECT_EQ(TimeUnitsLabel('I', true), "Bars");
    EXPECT_EQ(TimeUnitsLabel('M', false), "Months");
    EXPECT_EQ(TimeUnitsLabel('W', true), "Weeks");
}

TEST(SwingMeasures, FutureAndPastDatesAtBothEndsOfTheBars) {
    const auto chart = TwoDayChart();
    const int total = chart->TotalBarCount();
    // Bar mode: the bars n before and after, empty beyond either end.
    TFuturePastDates d = MeasureFuturePastDates(*chart, 4, 0, 2, false);
    EXPECT_EQ(d.Reference, chart->FormatBarLongDate(4));
    EXPECT_EQ(d.Before, chart->FormatBarLongDate(2));
    EXPECT_EQ(d.After, chart->FormatBarLongDate(6));
    d = MeasureFuturePastDates(*chart, 4, 0, 4, false);
    EXPECT_EQ(d.Before, "") << "n equal to the reference bar";
    EXPECT_EQ(d.After, chart->FormatBarLongDate(8));
    d = MeasureFuturePastDates(*chart, 4, 0, total - 4 + 1, false);
    EXPECT_EQ(d.After, "") << "beyond the real and future bars";
    d = MeasureFuturePastDates(*chart, 4, 0, total - 4, false);
    EXPECT_EQ(d.After, chart->FormatBarLongDate(total));
    // Calendar days: the x value (the bar's date) plus and minus n days.
    d = MeasureFuturePastDates(*chart, 1, chart->GetBar(1).Date, 3, true);  // Mon 2 Jan 2023
    EXPECT_EQ(d.After, "Thu 5-Jan-23");
    EXPECT_EQ(d.Before, "Fri 30-Dec-22");
}

TEST(SwingMeasures, TwoPrimarySwingsAndTheirRatios) {
    const auto chart = TwoDayChart();
    TListManager swings;
    swings.AttachToChart(chart.get());
    swings.lists[1] = PivotsAt(*chart, {2, 5, 9, 12}, true);
    swings.PrimaryDegree = 1;

    // From the high of bar 2 (111) down to the low of bar 5 (94).
    const TSwingMeasure down = MeasurePrimarySwing(swings, *chart, 3, false);
    ASSERT_TRUE(down.Found);
    EXPECT_EQ(down.StartLabel, chart->FormatBarDateLabel(2));
    EXPECT_EQ(down.EndLabel, chart->FormatBarDateLabel(5));
    EXPECT_EQ(down.Time, "3");
    EXPECT_EQ(down.StartPrice, chart->FormatPrice(false, false, 111.0f));
    EXPECT_EQ(down.EndPrice, chart->FormatPrice(false, false, 94.0f));
    EXPECT_EQ(down.Range, chart->FormatPrice(false, false, -17.0f));
    EXPECT_EQ(down.Percent, "-15.32%");
    EXPECT_EQ(MeasurePrimarySwing(swings, *chart, 3, true).Time, "6") << "calendar days";

    // From the low of bar 5 (94) up to the high of bar 9 (118).
    const TSwingMeasure up = MeasurePrimarySwing(swings, *chart, 7, false);
    ASSERT_TRUE(up.Found);
    EXPECT_EQ(up.Time, "4");
    EXPECT_EQ(up.Percent, "25.53%");
    const TSwingRatios r = CompareSwings(down, up);
    EXPECT_EQ(r.Time, "1.333");
    EXPECT_EQ(r.Range, "-1.412");
    EXPECT_EQ(r.Percent, "-1.667");

    // After the last pivot the swing is not finished.
    swings.lists[1] = PivotsAt(*chart, {2, 5, 9}, true);
    EXPECT_FALSE(MeasurePrimarySwing(swings, *chart, 11, false).Found);
    swings.lists[1] = PivotsAt(*chart, {2}, true);
    EXPECT_FALSE(MeasurePrimarySwing(swings, *chart, 3, false).Found) << "a single pivot";
    swings.AttachToChart(nullptr);
}

TEST(SwingMeasures, AZeroFirstRangeLeavesThePriceRatiosEmpty) {
    TSwingMeasure flat, other;
    flat.TimeValue = 4;
    other.TimeValue = 2;
    other.RangeValue = 3;
    other.PercentValue = 1.5f;
    const TSwingRatios r = CompareSwings(flat, other);
    EXPECT_EQ(r.Time, "0.500");
    EXPECT_EQ(r.Range, "");
    EXPECT_EQ(r.Percent, "");
    EXPECT_EQ(CompareSwings(TSwingMeasure{}, other).Time, "") << "a first swing of no time";
}
