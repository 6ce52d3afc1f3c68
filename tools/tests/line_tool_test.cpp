// Tests of the line tool base and the trend, parallel and regression tools,
// driven through MouseDown and MouseMove on a fake pane of 100 weekday bars
// with a base folder of its own (QvDesk.Ini holds the tools' options).
// Bars 11..30 are shown 10 pixels apart; the rows are y = 199 - price.
#include "chart/line_set.h"
#include "chart/regression_set.h"
#include "chart/tests/fake_pane.h"
#include "chart/trend.h"
#include "core/global_options.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/desk_fixture.h"
#include "tools/line_tool.h"
#include "tools/line_tool_factory.h"
#include "tools/tests/fake_tool_services.h"
#include "tools/trend_tools.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Drives the line tools with clicks and mouse moves and checks the state each click returns, the
// lines committed and the undo copies taken. The fixture lays out the bars so that bars and prices
// map to known pixels; Click and Move do that conversion. Start makes a tool through the factory
// and installs it as the current one in the fake services, after WriteDesk has stored the options
// it should use. A tool is cancelled or released through the services, and the recorded XOR
// figures then show whether its rubber band is gone.
const double kLineToolMonday = fixtures::Day(2024, 1, 1);

class LineToolTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        // The options are global to the process, so the snap setting is saved here and put back in
        // TearDown. It is off by default in these tests, because snapping would move clicked
        // prices to a bar's high, low or close.
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        // Bar n closes at 100 + n - 11 + base offset: bar 11 closes at 100.
        UseBars(fixtures::Weekdays(kLineToolMonday, 100, 89));
        InstallLineTools();
    }
    void TearDown() override {
        // The current tool is released first, while the pane and the desk it was working with are
        // still there.
        services.current.reset();
        GlobalOptions().UseSnap = saved_snap_;
        DeskTest::TearDown();
    }
    // The range and the price scale are set again with each new chart. A span of 100 on a pane 100
    // pixels high makes one row one price unit, so whole prices survive the trip to pixels and
    // back.
    void UseBars(std::vector<TBar> bars) {
        pane.chart = TChart::CreateFromBars('D', 2, std::move(bars));
        pane.view.SetRange(11, 30);
        pane.view.TopPrice = 200;
        pane.view.PriceSpan = 100;
    }
    double Date(int bar) const { return pane.chart->GetBar(bar).Date; }
    int X(int bar) const { return pane.view.BarToX(bar); }
    int Y(float price) const { return pane.view.PriceToY(price); }
    int Click(TLineTool& tool, int bar, float price) { return tool.MouseDown(X(bar), Y(price), false); }
    void Move(TLineTool& tool, int bar, float price) { tool.MouseMove(X(bar), Y(price), false); }
    // Carries the exact price and not that of a pixel row, which is what lets the snap test tell
    // 104.9 from 105.0.
    TChartPoint At(int bar, float price) const { return TChartPoint{Date(bar), price, X(bar), Y(price)}; }

    // Every XOR figure drawn an even number of times: nothing left on the pane.
    bool FiguresBalanced() const {
        // Drawing a figure twice in XOR mode erases it, so a figure with an odd count is still
        // visible. The order of drawing does not matter to this check.
        std::map<std::string, int> n;
        for (const auto& f : pane.figures) ++n[f];
        for (const auto& [f, k] : n)
            if (k % 2) return false;
        return true;
    }
    // Returns null if the factory made a tool of another type, which the tests assert against. The
    // services hold the tool, so the pointer must not be used after the next Start, a cancel or a
    // reset of the current tool.
    template <class T>
    T* Start(TLineToolKind kind) {
        services.SetupForNewTool(CreateLineTool(kind, pane.view, services));
        return dynamic_cast<T*>(services.CurrentTool());
    }

    TFakePane pane{210, 100};
    // Declared after the pane it is bound to, and so destroyed before it.
    TFakeToolServices services{pane};
    bool saved_snap_ = true;
};

// ---- the base ----

TEST_F(LineToolTest, SnapToBarTakesHighLowOrCloseWithinTheWeight) {
    // Bar 20 ranges from 80 to 120 and closes at 100; the pane spans 100, so
    // a weight of 5 snaps within 5 price units.
    std::vector<TBar> bars = fixtures::Weekdays(kLineToolMonday, 100, 89);
    // The vector counts from 0 and the chart from 1, so element 19 is bar 20.
    bars[19] = fixtures::Bar(bars[19].Date, 100, 120, 80, 100);
    UseBars(std::move(bars));
    TLineTool tool(pane.view, services);
    ASSERT_EQ(tool.SnapWeight, 5);
    GlobalOptions().UseSnap = true;
    const struct {
        float price, expected;
        const char* why;
    } cases[] = {
        {104.9f, 100, "4.9 above the close, inside the range: the close"},
        {105.0f, 105.0f, "5.0 away is not strictly inside the weight"},
        {95.5f, 100, "below the close"},
        {120, 120, "at the high: the high"},
        {123, 120, "above the high"},
        {80, 80, "at the low: the low"},
        {76, 80, "below the low"},
        {130, 130, "far above"},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(tool.SnapToBar(At(20, c.price)).Price, c.expected) << c.why;
    const TChartPoint p = tool.SnapToBar(At(20, 104.9f));
    EXPECT_EQ(p.Date, Date(20));
    EXPECT_EQ(p.X, X(20)) << "date and pixels stay";
    GlobalOptions().UseSnap = false;
    EXPECT_FLOAT_EQ(tool.SnapToBar(At(20, 104.9f)).Price, 104.9f) << "snapping off";

    // The OHLC helpers take the bar's price whatever the distance.
    EXPECT_FLOAT_EQ(tool.HighAt(At(20, 0)).Price, 120);
    EXPECT_FLOAT_EQ(tool.LowAt(At(20, 0)).Price, 80);
    EXPECT_FLOAT_EQ(tool.CloseAt(At(20, 0)).Price, 100);
    EXPECT_FLOAT_EQ(tool.OpenAt(At(20, 0)).Price, 100);

    // Here the nearer end wins whatever the distance, without a snap weight. At 100.5 the high is
    // 19.5 away and the low 20.5, so the high is taken; at 95 it is 25 against 15, so the low.
    const struct {
        float price, expected;
        char which;
    } near[] = {{100, 80, 'L'}, {100.5f, 120, 'H'}, {95, 80, 'L'}, {120, 120, 'H'}, {125, 120, 'H'}, {70, 80, 'L'}};
    for (const auto& c : near) {
        // Starts from a value that is neither H nor L, so the check below proves that the call
        // sets it.
        char which = '?';
        EXPECT_FLOAT_EQ(tool.NearestHighLow(At(20, c.price), which).Price, c.expected) << c.price;
        EXPECT_EQ(which, c.which) << c.price << (c.price == 100 ? " exactly midway takes the low" : "");
    }
}

TEST_F(LineToolTest, TimeSpanAndProjectTimeInBarsAndInCalendarDays) {
    TLineTool tool(pane.view, services);
    EXPECT_EQ(tool.TimeSpan(Date(20), Date(20) + 0.25), 0) << "two dates on the same bar";
    EXPECT_EQ(tool.TimeSpan(Date(25), Date(20)), 5);
    EXPECT_EQ(tool.TimeSpan(Date(20), Date(25)), 5) << "bars carry no sign";
    EXPECT_EQ(tool.ProjectTime(1.5, 5, Date(20)), Date(28)) << "7.5 bars round half to even: 8";
    EXPECT_EQ(tool.ProjectTime(0.5, 5, Date(20)), Date(22)) << "2.5 bars: 2";
    // TotalBarCount takes in the future bars, LastBarIndex stops at the last real one; projections
    // in bars may go as far as the former.
    const double last_future = pane.view.GetBarDate(pane.chart->TotalBarCount());
    EXPECT_GT(last_future, Date(pane.chart->LastBarIndex())) << "the chart has future bars";
    EXPECT_EQ(tool.ProjectTime(1, 100000, Date(20)), last_future) << "clamped to the last future bar";

    pane.state.SetCountMode(TQvState::kCalendarDays);
    // In days the span is the first date minus the second, 40000 - 40003 = -3, so the order of the
    // arguments matters here as it does not in bars.
    EXPECT_EQ(tool.TimeSpan(40000, 40003), -3) << "days keep their sign";
    EXPECT_EQ(tool.TimeSpan(40003.5, 40000), 3.5);
    // The sum is rounded, not the distance: 40000 + 2.5 gives 40002 and 40001 + 2.5 = 40003.5
    // gives 40004, both halves going to the even day. Rounding 2.5 to 2 beforehand would make the
    // second 40003.
    EXPECT_EQ(tool.ProjectTime(1, 2.5, 40000), 40002);
    EXPECT_EQ(tool.ProjectTime(1, 2.5, 40001), 40004);
    EXPECT_EQ(tool.ProjectTime(0.5, 3, 40000.25), 40002) << "a time of day counts in the sum";
}

TEST_F(LineToolTest, TheBaseToolDrawsOnePlainLineAndEnds) {
    TLineTool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 5);
    EXPECT_EQ(Click(tool, 12, 110), TLineTool::kWaitClick2);
    ASSERT_TRUE(tool.Line);
    Move(tool, 15, 120);
    EXPECT_EQ(tool.Line->Point2.Date, Date(15)) << "the second point follows the mouse";
    EXPECT_EQ(Click(tool, 16, 130), TLineTool::kFinished);
    // Once the line is committed the tool no longer holds it; the set has it from then on.
    EXPECT_FALSE(tool.Line);
    ASSERT_EQ(services.lines->Count(), 1);
    EXPECT_EQ(services.snapshot_counts, std::vector<int>{0}) << "the undo copy is taken before the line is added";
    EXPECT_EQ(tool.MouseDown(X(20), Y(100), false), TLineTool::kFinished) << "a finished tool takes no more clicks";
}

// ---- trend ----

TEST_F(LineToolTest, TheTrendToolCommitsEachLineAsOneUndoStepAndWaitsAgain) {
    WriteDesk("[TrendOptions]\nExtension=Right\nLine Color=65280\n");
    auto* tool = Start<TTrendTool>(TLineToolKind::kTrend);
    ASSERT_TRUE(tool);
    EXPECT_EQ(services.cursor, 7);
    EXPECT_EQ(services.mouse_mode, 2);
    // The second round shows that a commit leaves the tool ready to start over, with a plain
    // segment again while dragging and an undo step of its own.
    for (int n = 1; n <= 2; ++n) {
        Move(*tool, 12, 105);
        EXPECT_FALSE(tool->StatusText1.empty()) << "the price under the mouse";
        ASSERT_EQ(Click(*tool, 12, 105), TLineTool::kWaitClick2);
        EXPECT_EQ(tool->Line->Extension, 0) << "a plain segment while dragged";
        Move(*tool, 18, 115);
        Move(*tool, 20, 120);
        // The click is at bar 22 although the last move was to bar 20. The line must end at the
        // click, and the band drawn at bar 20 must still be erased.
        EXPECT_EQ(Click(*tool, 22, 125), TLineTool::kWaitClick1) << "the tool draws the next line";
        EXPECT_EQ(services.lines->Count(), n);
        EXPECT_EQ(services.undo_snapshots, n);
        EXPECT_TRUE(FiguresBalanced()) << "no rubber band left after commit " << n;
        const TLine& line = *services.lines->GetLine(n - 1);
        EXPECT_EQ(line.Extension, 1) << "extended to the right once committed";
        EXPECT_EQ(line.Color, 65280);
        EXPECT_EQ(line.Point2.Date, Date(22));
        // The clicked price has been through a pixel row, so it is compared within half a price
        // unit.
        EXPECT_NEAR(line.Point2.Price, 125, 0.5) << "the price of the mouse row";
    }
    EXPECT_GE(services.repaints, 2);

    WriteDesk("[TrendOptions]\nExtension=Arrow\n");
    tool = Start<TTrendTool>(TLineToolKind::kTrend);
    Click(*tool, 12, 105);
    // An arrow differs from the Right option above, which leaves the extension at 0 until the line
    // is committed.
    EXPECT_EQ(tool->Line->Extension, 5) << "the arrow head shows while dragging";
}

TEST_F(LineToolTest, ARightClickInAnyStateLeavesTheSetAndFreesTheRubberBand) {
    const struct {
        TLineToolKind kind;
        int clicks;
    } cases[] = {{TLineToolKind::kTrend, 0},      {TLineToolKind::kTrend, 1},      {TLineToolKind::kParallel, 1},
                 {TLineToolKind::kParallel, 2},   {TLineToolKind::kRegression, 1}, {TLineToolKind::kRegression, 2}};
    for (const auto& c : cases) {
        // The cases share one set and one counter, so both are cleared to make the zero checks
        // below speak for the current case.
        services.lines->Clear();
        services.undo_snapshots = 0;
        auto* tool = Start<TLineTool>(c.kind);
        ASSERT_TRUE(tool);
        // Click k goes to bar 12 + 5k, and the move after it leaves a rubber band on the pane for
        // the cancel to deal with.
        for (int k = 0; k < c.clicks; ++k) {
            Click(*tool, 12 + 5 * k, 100 + 5 * k);
            Move(*tool, 14 + 5 * k, 104 + 5 * k);
        }
        // Were the tool already finished, cancelling it would test nothing.
        EXPECT_NE(tool->State, TLineTool::kFinished);
        services.CancelCurrentTool();  // the chart window's right click
        EXPECT_EQ(services.lines->Count(), 0) << static_cast<int>(c.kind) << " after " << c.clicks;
        EXPECT_EQ(services.undo_snapshots, 0);
        EXPECT_EQ(services.mouse_mode, 0);
    }
}

// ---- parallel ----

TEST_F(LineToolTest, AParallelKeepsTheFirstLinesSlopeAndLength) {
    auto* tool = Start<TParallelTool>(TLineToolKind::kParallel);
    ASSERT_TRUE(tool);
    EXPECT_EQ(services.cursor, 6);
    Click(*tool, 12, 110);
    Move(*tool, 14, 112);
    EXPECT_EQ(Click(*tool, 16, 114), TLineTool::kWaitClick3);
    Move(*tool, 22, 140);
    tool->RedrawRubberBand();  // a repaint wiped the pane; the bands come back
    // The fake pane keeps its list of figures and is not really wiped, so a single redraw would
    // leave odd counts. The second call evens them out for the balance check at the end.
    tool->RedrawRubberBand();
    EXPECT_EQ(Click(*tool, 20, 100), TLineTool::kFinished) << "through a point below the first line";
    ASSERT_EQ(services.lines->Count(), 2);
    // Both lines are committed together: one undo copy, taken while the set was still empty.
    EXPECT_EQ(services.snapshot_counts, std::vector<int>{0});
    const TLine& first = *services.lines->GetLine(0);
    const TLine& parallel = *services.lines->GetLine(1);
    EXPECT_EQ(first.Point1.Date, Date(12));
    EXPECT_FLOAT_EQ(first.Point1.Price, 110);
    EXPECT_EQ(first.Point2.Date, Date(16));
    EXPECT_FLOAT_EQ(first.Point2.Price, 114);
    EXPECT_EQ(parallel.Point1.Date, Date(20));
    EXPECT_FLOAT_EQ(parallel.Point1.Price, 100);
    // The first line covers 4 bars and rises by 4, from bar 12 to 16 and from 110 to 114. Started
    // at bar 20 and 100, the parallel has to end at bar 24 with the same rise.
    EXPECT_EQ(pane.view.DateToBar(parallel.Point2.Date), 24);
    EXPECT_FLOAT_EQ(parallel.GetPriceDelta(), 4);
    EXPECT_EQ(first.Extension, 1);
    EXPECT_EQ(parallel.Extension, 1);
    EXPECT_EQ(parallel.Color, 0xFF0000);
    // The tool is released before the count, so that anything it draws or erases on its way out is
    // included.
    services.current.reset();
    EXPECT_TRUE(FiguresBalanced());
}

TEST_F(LineToolTest, CopyingAnExistingObjectPutsItsFirstPointAtTheClick) {
    auto original = std::make_unique<TTrend>(pane.view, At(12, 110));
    original->Point2 = At(15, 104);
    original->Color = 0x123456;
    // The set owns the line; the pointer it returns serves as the model for the copy.
    TLine* object = services.lines->Add(std::move(original));
    services.SetupForNewTool(TParallelTool::CreateForLine(pane.view, services, *object));
    TLineTool* tool = services.CurrentTool();
    EXPECT_EQ(services.cursor, 49);
    // Slope and length come from the existing object, so the tool skips the first two clicks and
    // waits for the one that places the copy.
    EXPECT_EQ(tool->State, TLineTool::kWaitClick3);
    ASSERT_EQ(services.lines->Count(), 2) << "the copy is in the set at once";
    Move(*tool, 20, 130);
    EXPECT_EQ(Click(*tool, 25, 140), TLineTool::kFinished);
    services.current.reset();
    // The final click moves the copy that is already in the set and does not add another.
    ASSERT_EQ(services.lines->Count(), 2);
    const TLine& copy = *services.lines->GetLine(1);
    EXPECT_EQ(copy.Point1.Date, Date(25));
    EXPECT_FLOAT_EQ(copy.Point1.Price, 140);
    EXPECT_EQ(pane.view.DateToBar(copy.Point2.Date), 28);
    // The model runs from bar 12 to 15 and falls from 110 to 104. Placed at bar 25, the copy ends
    // 3 bars later, at bar 28, with the same change of -6.
    EXPECT_FLOAT_EQ(copy.GetPriceDelta(), -6);
    EXPECT_EQ(copy.Color, 0x123456);
    EXPECT_EQ(services.undo_snapshots, 0) << "the chart window took the undo copy";
    EXPECT_TRUE(FiguresBalanced());
}

// ---- regression ----

#ifdef QV_HAVE_INDICALC4
TEST_F(LineToolTest, ARegressionOverPricesRisingByOneRunsThroughThem) {
    WriteDesk("[RegressionOptions]\nPriceType=3\nUpperSDs=2\n");
    auto* tool = Start<TRegressionLineTool>(TLineToolKind::kRegression);
    ASSERT_TRUE(tool);
    EXPECT_EQ(services.cursor, 27);
    // Closes 100 at bar 11 up to 110 at bar 21.
    ASSERT_FLOAT_EQ(pane.chart->GetClose(11), 100);
    // The clicks choose the bars alone. Their price of 150 does not enter the fit, which runs over
    // the closes from 100 to 110.
    ASSERT_EQ(Click(*tool, 11, 150), TLineTool::kWaitClick2);
    Move(*tool, 10, 150);
    EXPECT_EQ(tool->Line->Point2.Date, Date(10)) << "the band follows the mouse before the first point too";
    Move(*tool, 18, 150);
    EXPECT_EQ(Click(*tool, 21, 150), TLineTool::kWaitClick3);
    EXPECT_FLOAT_EQ(tool->Slope, 1);
    // The closes lie exactly on a line, so the deviation is 0 and the bands, set off by multiples
    // of it, fall on the line itself.
    EXPECT_FLOAT_EQ(tool->Deviation, 0);
    ASSERT_TRUE(tool->RegressionLine);
    EXPECT_NEAR(tool->RegressionLine->Point1.Price, 100, 1e-3) << "the price at the first bar";
    EXPECT_NEAR(tool->RegressionLine->Point2.Price, 110, 1e-3) << "the price at the last bar";
    EXPECT_EQ(tool->RegressionLine->Point2.Date, Date(21));
    Move(*tool, 25, 150);
    EXPECT_EQ(Click(*tool, 25, 150), TLineTool::kFinished);
    ASSERT_EQ(services.lines->Count(), 1);
    EXPECT_EQ(services.snapshot_counts, std::vector<int>{0});
    // The whole channel enters the chart as one set, which makes it one object and one undo step.
    const auto& set = static_cast<const TLineSet&>(*services.lines->GetLine(0));
    ASSERT_EQ(set.Count(), 3) << "the line and both bands, which coincide with it";
    for (const auto& line : set.Items()) {
        EXPECT_NEAR(line->Point1.Price, 100, 1e-3);
        EXPECT_NEAR(line->Point2.Price, 110, 1e-3);
        EXPECT_EQ(line->Extension, 1) << "extended to the right";
        EXPECT_EQ(line->Color, 0x808000);
    }
    services.current.reset();
    EXPECT_TRUE(FiguresBalanced());

    // Drawn right to left: the same fit over the same bars, its points where
    // they were clicked.
    tool = Start<TRegressionLineTool>(TLineToolKind::kRegression);
    ASSERT_EQ(Click(*tool, 21, 150), TLineTool::kWaitClick2);
    Move(*tool, 15, 150);
    EXPECT_EQ(tool->Line->Point2.Date, Date(15));
    ASSERT_EQ(Click(*tool, 11, 150), TLineTool::kWaitClick3);
    // The slope is taken in bar order and stays +1, although the line's first point is now the
    // later bar with the higher price.
    EXPECT_FLOAT_EQ(tool->Slope, 1);
    ASSERT_TRUE(tool->RegressionLine);
    EXPECT_NEAR(tool->RegressionLine->Point1.Price, 110, 1e-3);
    EXPECT_NEAR(tool->RegressionLine->Point2.Price, 100, 1e-3);
    EXPECT_EQ(Click(*tool, 25, 150), TLineTool::kFinished);
    services.current.reset();
    EXPECT_TRUE(FiguresBalanced());

    // Bands only.
    WriteDesk("[RegressionOptions]\nPriceType=3\nShowTrendLine=0\n");
    tool = Start<TRegressionLineTool>(TLineToolKind::kRegression);
    Click(*tool, 11, 150);
    Click(*tool, 21, 150);
    Click(*tool, 21, 150);
    // The two channels drawn before are still in the set, so this one is at index 2. Without the
    // middle line it holds just the two bands.
    ASSERT_EQ(services.lines->Count(), 3);
    EXPECT_EQ(static_cast<const TLineSet&>(*services.lines->GetLine(2)).Count(), 2);
}

TEST_F(LineToolTest, ARegressionIgnoresClicksPastTheLastBarAndAFailedFit) {
    WriteDesk("[RegressionOptions]\nPriceType=3\n");
    auto* tool = Start<TRegressionLineTool>(TLineToolKind::kRegression);
    // The point is made by hand and given to Click1 directly, because bar 100 and the days after
    // it lie outside the bars shown, 11 to 30.
    TChartPoint future = At(100, 150);
    future.Date += 3;
    EXPECT_EQ(tool->Click1(future), TLineTool::kWaitClick1) << "after the last real bar";
    EXPECT_FALSE(tool->Line);

    ASSERT_EQ(Click(*tool, 15, 150), TLineTool::kWaitClick2);
    // A fit over one bar fails: reported, and the tool waits for another second click.
    EXPECT_EQ(Click(*tool, 15, 150), TLineTool::kWaitClick2);
    EXPECT_FALSE(tool->TempSet);
    EXPECT_EQ(services.lines->Count(), 0);
    // The first anchor at bar 15 survives the failed fit, so one more click on another bar is
    // enough to go on.
    EXPECT_EQ(Click(*tool, 20, 150), TLineTool::kWaitClick3);
    EXPECT_EQ(Click(*tool, 20, 150), TLineTool::kFinished);
    EXPECT_EQ(services.lines->Count(), 1);

    // Auto-update: one click commits a channel that refits itself.
    WriteDesk("[RegressionOptions]\nPriceType=3\nAutoUpdate=1\n");
    tool = Start<TRegressionLineTool>(TLineToolKind::kRegression);
    EXPECT_EQ(Click(*tool, 11, 150), TLineTool::kFinished);
    ASSERT_EQ(services.lines->Count(), 2);
    EXPECT_TRUE(dynamic_cast<const TRegressionLineSet*>(services.lines->GetLine(1)));
    // One undo step for the channel before and one for this; the failed fit took none.
    EXPECT_EQ(services.undo_snapshots, 2);
}
#endif

// ---- the factory ----

TEST_F(LineToolTest, TheFactoryMakesToolsByFlyoutCode) {
    EXPECT_TRUE(dynamic_cast<TTrendTool*>(CreateFlyoutTool(6, pane.view, services).get()));
    EXPECT_TRUE(dynamic_cast<TParallelTool*>(CreateFlyoutTool(7, pane.view, services).get()));
    EXPECT_TRUE(dynamic_cast<TRegressionLineTool*>(CreateFlyoutTool(12, pane.view, services).get()));
    // Codes on either side of the known range give a null result and no exception, so a caller has
    // to check for it.
    EXPECT_FALSE(CreateFlyoutTool(13, pane.view, services)) << "beyond the flyout codes";
    EXPECT_FALSE(CreateFlyoutTool(-1, pane.view, services));
    EXPECT_FALSE(CreateEraseTool(2, pane.view, services)) << "erase-all makes no tool";
}

}  // namespace
