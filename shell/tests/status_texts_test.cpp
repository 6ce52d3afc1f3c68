// The status panels' texts: the bar panels for real and future bars, and the
// swing ratios at the marker.
#include "shell/status_texts.h"

#include "core/chart.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

// The spaces are part of the contract: the a part keeps a trailing space, while an r part on its
// own ends right after its letter. Zero and negative ratios both drop their part, so {-1, -2}
// gives an empty text.
TEST(StatusTexts, SwingRatioShowsOnlyThePartsAboveZero) {
    struct Case { double r, a; const char* text; };
    const Case cases[] = {
        {0.618, 1.618, "0.618r, 1.618a "},
        {0, 1.5, "1.500a "},
        {0.5, 0, "0.500r"},
        {0, 0, ""},
        {-1, -2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwingRatioText(c.r, c.a), c.text) << "r " << c.r << " a " << c.a;
}

TEST(StatusTexts, BarNumberCountsFromTheLastBar) {
    auto chart = TChart::CreateFromBars('D', 2, Weekdays(Day(2009, 3, 2), 10));
    // Bars count from 1 here, so the expected numbers are 10 minus the index: bar 10 gives 0, bar
    // 9 gives 1, bar 1 gives 9.
    ASSERT_EQ(chart->LastBarIndex(), 10);
    const TBarInfoTexts last = BarInfoTexts(*chart, 10, "30 bars");
    EXPECT_EQ(last.bar_number, "0");
    // The caller's phrase goes into the hint unchanged, so singular or plural is the caller's
    // choice.
    EXPECT_EQ(last.bar_number_hint, "Bar Number (30 bars visible)");
    EXPECT_EQ(BarInfoTexts(*chart, 9, "1 bar").bar_number, "1");
    EXPECT_EQ(BarInfoTexts(*chart, 9, "1 bar").bar_number_hint, "Bar Number (1 bar visible)");

    // Each panel carries the chart's own text of the bar.
    const TBarInfoTexts first = BarInfoTexts(*chart, 1, "30 bars");
    EXPECT_EQ(first.date, chart->FormatBarLongDate(1));
    EXPECT_EQ(first.open, chart->FormatOpenText(1));
    EXPECT_EQ(first.high, chart->FormatHighText(1));
    EXPECT_EQ(first.low, chart->FormatLowText(1));
    EXPECT_EQ(first.close, chart->FormatCloseText(1));
    EXPECT_EQ(first.range, chart->FormatRangeText(1));
    EXPECT_EQ(first.change, chart->FormatNetChange(1));
    EXPECT_EQ(first.bar_number, "9");
    // Searching back from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(first.high.rfind("H ", 0), 0u);
}

TEST(StatusTexts, FutureAreaKeepsOnlyTheDate) {
    auto chart = TChart::CreateFromBars('D', 2, Weekdays(Day(2009, 3, 2), 10));
    // Index 12 lies past last bar 10, so the total must reach at least 12 before it is used.
    ASSERT_GT(chart->TotalBarCount(), 11);
    const TBarInfoTexts t = BarInfoTexts(*chart, 12, "10 bars");
    EXPECT_EQ(t.date, chart->FormatBarLongDate(12));
    EXPECT_FALSE(t.date.empty());
    for (const std::string* s : {&t.open, &t.high, &t.low, &t.close, &t.change, &t.range, &t.bar_number})
        EXPECT_TRUE(s->empty()) << *s;
    // The "10 bars" passed in is left out when there is no bar to number.
    EXPECT_EQ(t.bar_number_hint, "Bar Number");
}
