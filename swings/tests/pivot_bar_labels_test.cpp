#include "swings/pivot_bar_labels.h"

#include "chart/line_set.h"
#include "chart/tests/fake_pane.h"
#include "chart/text_objects.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Bar n (1-based) has high 101 + n, low 98 + n and close 100 + n.
TEST(PivotBarLabels, HighsStandAboveAndLowsBelowInDateOrderShowingTheirSidesPrice) {
    TFakePane pane(210, 100);
    pane.chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2024, 1, 1), 40));
    pane.view.SetRange(1, 40);
    TBarLabelSet labels(pane.view);
    TBarLabelSetSink sink(pane.view, labels);

    // A high pivot of swings found on closes lies below its bar's high; it
    // still stands above the bar and shows the high.
    sink.AddBarLabel(true, pane.chart->GetBar(20).Date, 120);
    sink.AddBarLabel(false, pane.chart->GetBar(10).Date, 108);

    ASSERT_EQ(labels.Count(), 2);
    const auto& first = static_cast<const TBarLabel&>(*labels.GetLine(0));
    const auto& second = static_cast<const TBarLabel&>(*labels.GetLine(1));
    EXPECT_EQ(first.LabelType, 7);
    EXPECT_EQ(second.LabelType, 6);
    ASSERT_FALSE(first.Options.ShowClose);  // no settings file here
    EXPECT_FLOAT_EQ(first.BarPrice, 108);
    EXPECT_FLOAT_EQ(second.BarPrice, 121);
}

}  // namespace
