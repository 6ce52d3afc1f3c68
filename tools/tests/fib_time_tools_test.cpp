// The Fibonacci time tools on a fake pane: the two-anchor projection in
// both click orders and both count modes, its internal lines, the 4-pixel
// rubber band; the three-anchor tool's refused click and backward run; the
// fast tool's three sets from the last primary pivots; and the custom-report
// variants, which hand their anchors to the builder and leave the chart alone.
#include "tools/fib_time_tools.h"

#include "chart/tests/fake_swings.h"
#include "core/scripted_prompt.h"
#include "tools/custom_time_projection_builder.h"
#include "tools/fib_time_projection.h"
#include "tools/tests/time_tools_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives the Fibonacci time tools with clicks and moves on a fake pane and reads the result back
// from the chart's set of lines. A test first sets the count mode or the pivots, then builds a
// tool, cuts its ratio lists down with Rows and clicks its anchors. The committed set holds the
// anchor lines first and the projected lines after them, so the tests index it by that order. The
// fast tool takes its anchors from fake swings instead of from clicks, and the custom-report
// variants commit into a recording builder. After most gestures the XOR figures must balance,
// which shows that the rubber band was erased.
class FibTimeToolsTest : public TimeToolTest {
protected:
    // Only the rows given, each (row index, ratio).
    static void Rows(TRatioList& list, std::vector<std::pair<int, float>> rows) {
        // Switching all rows off first keeps the rows a list starts with from adding lines, so a
        // test can count on two or three anchors plus the rows it named.
        for (int i = 0; i < list.Count(); ++i) list.Row(i).Enabled = false;
        for (auto [i, r] : rows) {
            list.Row(i).Enabled = true;
            list.Row(i).Ratio = r;
        }
    }
    // Two clicks with a move between them; the committed set.
    const TTimeLineSet* Draw2(TLineTool& tool, double a, double b) {
        // The two clicks use different prices, 120 and 190, so a test can tell which click gave a
        // line its price.
        EXPECT_EQ(Click(tool, a, 120), TLineTool::kWaitClick2);
        Move(tool, b, 190);
        EXPECT_EQ(Click(tool, b, 190), TLineTool::kFinished);
        EXPECT_TRUE(XorBalanced());
        // The newest set is the last one, so this also holds in a loop that leaves the sets of
        // earlier rounds on the chart.
        return SetAt(Lines().Count() - 1);
    }
};

TEST_F(FibTimeToolsTest, TwoAnchorsProjectTheSwingInEitherClickOrder) {
    struct Case {
        bool calendar;
        double a, b;        // first and second click
        double want;        // the 1.618 line
        double internal;    // the 0.5 internal line
    };
    const double mar1 = Ymd(2024, 3, 1), mar11 = Ymd(2024, 3, 11);
    const int b1 = Bar(mar1);
    // The swing is 10 units in all cases. In days, 1.618 * 10 = 16.18 after March 11 rounds to
    // March 27, and 0.5 * 10 = 5 after March 1 is March 6. In bars the same 16 and 5 are added to
    // b1 + 10 and b1, giving b1 + 26 and b1 + 5. With the clicks reversed they are added to b1 and
    // b1 + 10, giving b1 + 16 and b1 + 15.
    const Case cases[] = {
        {true, mar1, mar11, Ymd(2024, 3, 27), Ymd(2024, 3, 6)},
        // The ordinary lines still run from the later anchor; the internal
        // line stays inside the swing, as in date order.
        {true, mar11, mar1, Ymd(2024, 3, 27), Ymd(2024, 3, 6)},
        {false, Date(b1), Date(b1 + 10), Date(b1 + 26), Date(b1 + 5)},
        // Bars run from the second anchor clicked, here the earlier one;
        // the internal line from the first.
        {false, Date(b1 + 10), Date(b1), Date(b1 + 16), Date(b1 + 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "calendar " << c.calendar << " from " << c.a << " to " << c.b);
        pane.state.SetCountMode(c.calendar ? TQvState::kCalendarDays : TQvState::kCountBars);
        ShowBars(30, 90);
        TFibTime2Tool tool(pane.view, services);
        EXPECT_EQ(services.cursor, 10);
        // Row 0 is an ordinary ratio and row 12 an internal one, which is drawn because
        // UseInternal is set below. Two anchors and one line of each sort make the four lines
        // expected.
        Rows(tool.Ratios, {{0, 1.618f}, {12, 0.5f}});
        tool.Ratios.UseInternal = true;
        tool.Ratios.Row(0).Color = 0x1234;
        const TTimeLineSet& set = *Draw2(tool, c.a, c.b);
        ASSERT_EQ(set.Count(), 4);
        // The anchor lines are stored in date order even in the bar cases, where the projection
        // itself depends on the click order.
        EXPECT_EQ(set.GetLine(0)->GetDate1(), std::min(c.a, c.b)) << "the earlier anchor first";
        EXPECT_EQ(set.GetLine(1)->GetDate1(), std::max(c.a, c.b));
        EXPECT_EQ(TimeAt(set, 2).GetDate1(), c.want);
        EXPECT_EQ(TimeAt(set, 2).LabelType, 32);
        EXPECT_EQ(TimeAt(set, 2).Color, 0x1234);
        EXPECT_EQ(TimeAt(set, 2).Extension, 3) << "short lines unless UseLongLines";
        EXPECT_EQ(TimeAt(set, 3).GetDate1(), c.internal);
        EXPECT_EQ(TimeAt(set, 3).LabelType, 11);
        // Anchors and projections alike end at the price of the second click; the 120 of the first
        // click leaves no trace here.
        for (int i = 0; i < set.Count(); ++i) EXPECT_FLOAT_EQ(set.GetLine(i)->Point2.Price, 190) << i;
        // The date functions the combined tools use agree with the set.
        const std::vector<double> dates = FibTime2Dates(tool, c.a, c.b, {{1.618, false}, {0.5, true}});
        // The flag in each pair marks an internal ratio, and the dates come back in the order of
        // the pairs. The anchors go in as clicked, since in bars their order changes the result.
        EXPECT_EQ(dates, (std::vector<double>{c.want, c.internal}));
    }
    // One snapshot for each of the four cases: a set of four lines is a single undo step.
    EXPECT_EQ(services.undo_snapshots, 4);
}

TEST_F(FibTimeToolsTest, TwoAnchorsShowOnlyTheFirstWithinFourPixels) {
    TFibTime2Tool tool(pane.view, services);
    Rows(tool.Ratios, {{0, 1.0f}});
    ASSERT_EQ(ClickBar(tool, 20), TLineTool::kWaitClick2);
    const int x = X(Date(20));
    // A distance of exactly 4 pixels still counts as within the limit, on either side of the
    // anchor.
    for (int dx : {-4, 4}) {
        tool.MouseMove(x + dx, Y(150), false);
        EXPECT_FALSE(tool.Shown) << dx;
    }
    MoveBar(tool, 21);
    EXPECT_TRUE(tool.Shown) << "one bar is 15 pixels here";
    // Labels are switched off between the two clicks, and the set committed by the second click
    // must already follow that: its lines, anchors included, carry label type 0.
    tool.Ratios.ShowLabels = false;
    EXPECT_EQ(ClickBar(tool, 21), TLineTool::kFinished);
    for (const auto& line : SetAt(0)->Items()) EXPECT_EQ(line->LabelType, 0);
    EXPECT_TRUE(XorBalanced());
}

TEST_F(FibTimeToolsTest, ProjectionsInBarsStopAtTheLastFutureBar) {
    TFibTime2Tool tool(pane.view, services);
    Rows(tool.Ratios, {{0, 50.0f}});
    const TTimeLineSet& set = *Draw2(tool, Date(40), Date(50));
    EXPECT_EQ(set.GetLine(2)->GetDate1(), LastFuture());
}

TEST_F(FibTimeToolsTest, ThreeAnchorsRefuseALateSecondClickAndRunBackwardsInDays) {
    CalendarDays();
    TFibTime3Tool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 11);
    Rows(tool.Ratios, {{0, 1.0f}, {1, 0.5f}});
    const double last_bar = Date(pane.chart->LastBarIndex());
    ShowBars(60, 110);
    ASSERT_EQ(Click(tool, Date(80)), TLineTool::kWaitClick2);
    // A refused click leaves the state as it was, so the same tool can go on to take a valid
    // second anchor.
    EXPECT_EQ(Click(tool, last_bar + 3), TLineTool::kWaitClick2) << "after the last bar: still waiting";
    Move(tool, Date(70));
    EXPECT_FALSE(tool.Shown) << "left of the first anchor the second is not shown";
    // The band is hidden for a second anchor to the left, yet the click there is accepted and
    // later yields a negative span.
    EXPECT_EQ(Click(tool, Date(70)), TLineTool::kWaitClick3);
    Move(tool, Date(95), 210);
    // The third anchor is held to the same limit as the second: past the last bar the tool keeps
    // waiting for it.
    EXPECT_EQ(Click(tool, last_bar + 3), TLineTool::kWaitClick3);
    EXPECT_EQ(Click(tool, Date(95), 210), TLineTool::kFinished);
    const TTimeLineSet& set = *SetAt(0);
    // Three anchors and the two enabled ratios; index 2 is the third anchor, and the projections
    // start at index 3.
    ASSERT_EQ(set.Count(), 5);
    EXPECT_EQ(TimeAt(set, 2).LabelType, 8);
    const double span = Date(70) - Date(80);  // negative: the second anchor is earlier
    EXPECT_EQ(set.GetLine(3)->GetDate1(), Date(95) + span);
    // Half of the span may end in half a day, so the expected date is rounded to a whole one, as
    // the tool's date must be.
    EXPECT_EQ(set.GetLine(4)->GetDate1(), std::nearbyint(Date(95) + 0.5 * span));
    EXPECT_FLOAT_EQ(set.GetLine(4)->Point2.Price, 210);
    EXPECT_TRUE(XorBalanced());
}

// Adds what the fast tool needs: pivots at bars of the test's choosing, and a prompt that collects
// messages. The prompt is not passed to the tool; the tests read from it what the tool reported.
class FastFibTimeTest : public FibTimeToolsTest {
protected:
    void UseSwings(std::vector<int> bars) {
        swings = std::make_unique<TFakeSwings>(std::move(bars));
        swings->AttachChart(pane.chart.get());
        // The pane gets a plain pointer while the fixture keeps ownership, so the swings must
        // outlive the use of the pane by a tool.
        pane.swings = swings.get();
    }
    std::unique_ptr<TFakeSwings> swings;
    TScriptedPrompt prompt;
};

TEST_F(FastFibTimeTest, FivePivotsMakeThreeSetsWithSteppedLabels) {
    UseSwings({10, 20, 26, 40, 44});
    TAutoFibTimeTool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 46);
    // One ratio of 1.0 in each list leaves one projected line a set, exactly one swing length from
    // its origin.
    for (TRatioList* list : {&tool.APPRatios, &tool.HHLLRatios, &tool.RETRatios}) Rows(*list, {{0, 1.0f}});
    // Above the last close: the label rows step upwards, away from it.
    EXPECT_EQ(ClickBar(tool, 50, 250), TLineTool::kFinished);
    ASSERT_EQ(Lines().Count(), 3);
    EXPECT_EQ(services.snapshot_counts, (std::vector<int>{0, 1, 2})) << "one undo step a set";
    // APP: pivots e-3, e-2, origin e-1; HHLL: e-4, e-2 (origin e-2, no third
    // line); RET: e-2, e-1, origin e-1 — e-4 being bar 10.
    struct Want {
        std::vector<int> anchors;
        int projected;
    };
    // With a ratio of 1.0, the first set gives 40 + (26 - 20) = 46, the second 26 + (26 - 10) = 42
    // and the third 40 + (40 - 26) = 54. The last pivot, bar 44, is an anchor of none of them.
    const Want want[] = {{{20, 26, 40}, 46}, {{10, 26}, 42}, {{26, 40}, 54}};
    float previous = 0;
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const TTimeLineSet& set = *SetAt(s);
        const size_t n = want[s].anchors.size();
        ASSERT_EQ(set.Count(), static_cast<int>(n) + 1);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(Bar(set.GetLine(static_cast<int>(i))->GetDate1()), want[s].anchors[i]);
        EXPECT_EQ(Bar(set.GetLine(static_cast<int>(n))->GetDate1()), want[s].projected);
        EXPECT_EQ(TimeAt(set, static_cast<int>(n)).LabelType, 32);
        EXPECT_EQ(set.GetLine(0)->Extension, 3);
        const float label = set.GetLine(0)->Point2.Price;
        if (s == 0) {
            EXPECT_FLOAT_EQ(label, 250);
        } else {
            EXPECT_GT(label, previous) << "further from the last close";
        }
        previous = label;
    }
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(FastFibTimeTest, FourPivotsAreNotEnough) {
    // The second set needs the fifth pivot from the end, which four pivots cannot supply. The tool
    // then reports this, ends on the click and draws none of the sets.
    UseSwings({10, 20, 26, 40});
    TAutoFibTimeTool tool(pane.view, services);
    EXPECT_EQ(ClickBar(tool, 50), TLineTool::kFinished);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Not enough pivots for Fast Fib Time"});
    EXPECT_EQ(Lines().Count(), 0);
}

// A builder that records what the tools hand it.
class TRecordingBuilder : public ICustomTimeProjectionBuilder {
public:
    explicit TRecordingBuilder(TChartView& view) : set(view) {}
    TLineSet& ProjectionSet(TChartView&) override { return set; }
    // The numbers are kept in the order first, second, kind, origin, which is how the expected
    // offers are written. The object is kept by address, to compare it with the line in the set.
    void OfferToolResult(int first_bar, int second_bar, int kind, TLine& object, int origin_bar) override {
        offers.push_back({first_bar, second_bar, kind, origin_bar});
        objects.push_back(&object);
    }
    TLineSet set;
    std::vector<std::vector<int>> offers;
    std::vector<TLine*> objects;
};

TEST_F(FibTimeToolsTest, CustomReportVariantsHandTheirAnchorsToTheBuilder) {
    TRecordingBuilder builder(pane.view);
    {
        TTimeLineForCustomPriceReportTool tool(pane.view, services, builder, 9);
        Draw2(tool, Date(12), Date(14));
        EXPECT_EQ(builder.set.GetLine(0)->Color, 0xFF0000) << "kind 9 is red";
    }
    {
        TTime2ForCustomPriceReportTool tool(pane.view, services, builder);
        Rows(tool.Ratios, {{0, 1.618f}, {12, 0.5f}});
        tool.Ratios.UseInternal = true;
        Draw2(tool, Date(30), Date(20));
        // The builder is shared by the three blocks, so its set grows from one to the next: this
        // tool's result is at index 1, the following one at index 2.
        const auto& set = dynamic_cast<const TLineSet&>(*builder.set.GetLine(1));
        ASSERT_EQ(set.Count(), 3) << "two anchors and the internal line only";
        EXPECT_EQ(TimeAt(set, 2).LabelType, 11);
        EXPECT_EQ(TimeAt(set, 0).Color, 0x0000FF);
    }
    {
        TTime3ForCustomPriceReportTool tool(pane.view, services, builder);
        ClickBar(tool, 20);
        MoveBar(tool, 25);
        EXPECT_EQ(ClickBar(tool, 25), TLineTool::kWaitClick3);
        MoveBar(tool, 35);
        EXPECT_EQ(ClickBar(tool, 35), TLineTool::kFinished);
        EXPECT_EQ(dynamic_cast<const TLineSet&>(*builder.set.GetLine(2)).Count(), 3) << "no ratio lines";
    }
    // Bars are offered in click order, so 30 stays before 20. The origin is the last anchor
    // clicked: 14, 20 and 35. The single-line tool repeats its one bar in all three places.
    EXPECT_EQ(builder.offers, (std::vector<std::vector<int>>{{14, 14, 9, 14}, {30, 20, 6, 20}, {20, 25, 7, 35}}));
    EXPECT_EQ(builder.objects[0], builder.set.GetLine(0));
    EXPECT_EQ(Lines().Count(), 0) << "nothing on the chart's own set";
    EXPECT_EQ(services.undo_snapshots, 0);
    EXPECT_TRUE(XorBalanced());
}

}  // namespace
