// Tests of the chart view: bar and calendar-day mapping both ways, scrolling
// and zooming at the ends of the chart, the price scale (frozen, flat, too
// small a pane, log), margins and the zoom tool.
#include "chart/chart_view.h"
#include "chart/zoom_tool.h"
#include "chart/tests/fake_pane.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// 1 January 2024 is a Monday, so bars 1 to 5 fill the first week and bar 6 falls on the following
// Monday. The calendar-day cases below depend on that start.
const double kMonday = static_cast<double>(civil::SerialFromYmd(2024, 1, 1));

// Gives the pane its chart but sets no visible range, so a test calls SetRange before it maps
// columns. Tests that need only margins or the price scale build a TFakePane directly and go
// without a chart.
std::unique_ptr<TFakePane> PaneWithBars(int width, int height, int bars) {
    auto p = std::make_unique<TFakePane>(width, height);
    p->chart = TChart::CreateFromBars('D', 2, MakeBars(bars, kMonday));
    return p;
}

TEST(ChartView, BarModeMapsBarsToColumnsAndBack) {
    auto p = PaneWithBars(210, 200, 100);
    // One empty slot is kept on either side of the range: 20 bars make a span of 21 starting at
    // 10. Over 210 pixels that is 10 per bar, so bar 11 sits at (11 - 10) * 10 = 10 and bar 30 at
    // 200.
    p->view.SetRange(11, 30);
    EXPECT_FLOAT_EQ(p->view.XOrigin, 10);
    EXPECT_FLOAT_EQ(p->view.XSpan, 21);
    struct Case { int bar; int x; };
    for (const Case c : {Case{11, 10}, Case{20, 100}, Case{30, 200}}) {
        EXPECT_EQ(p->view.BarToX(c.bar), c.x) << "bar " << c.bar;
        EXPECT_EQ(p->view.XToBar(c.x, 0, 'H'), c.bar) << "x " << c.x;
    }
    // Columns between bars round halves to even; outside the range they clamp.
    struct Back { int x; int bar; };
    // Column 105 is bar 20.5 and goes to the even 20, while 115 is 21.5 and goes to 22. Column 0
    // works out as bar 10 and column 209 as about 31, both outside the range, so they come back as
    // 11 and 30.
    for (const Back c : {Back{104, 20}, Back{105, 20}, Back{115, 22}, Back{0, 11}, Back{209, 30}})
        EXPECT_EQ(p->view.XToBar(c.x, 0, ' '), c.bar) << "x " << c.x;
    EXPECT_EQ(p->XToPixel(0.05), 0) << "x values below 0.1 map to column 0";
}

TEST(ChartView, BarModeWithMoreBarsThanColumnsPicksByKind) {
    auto p = PaneWithBars(50, 200, 300);
    // The span is 201 bars over 50 columns, about 4 bars a column. Bar 99 lands at 24.6 and bar
    // 102 at 25.4, both rounding to 25, while 98 and 103 round to the neighbouring columns.
    p->view.SetRange(1, 200);
    // Bars 99..102 share column 25; highs and lows rise with the bar.
    struct Case { char kind; int y; int bar; };
    // For 'H' the highest high wins and for 'L' the lowest low, which on rising bars are the last
    // and first of the column. For 'C' the row decides: the top row is nearest the highest close,
    // bar 102, and the bottom row nearest the lowest, bar 99.
    const Case cases[] = {{'H', 100, 102}, {'L', 100, 99}, {'C', 0, 102}, {'C', 199, 99}, {' ', 0, 102}};
    for (const Case& c : cases)
        EXPECT_EQ(p->view.XToBar(25, c.y, c.kind), c.bar) << "kind '" << c.kind << "' row " << c.y;
}

TEST(ChartView, CalendarDaysMapDatesToColumnsAndWeekendsToTheNearestBar) {
    auto p = PaneWithBars(130, 200, 30);
    // The count mode is set before the range because the span depends on it: the same ten bars
    // would span 11 in bar mode, but take 13 here, at 10 pixels a day.
    p->state.SetCountMode(TQvState::kCalendarDays);
    p->view.SetRange(1, 10);  // Mon 1 Jan .. Fri 12 Jan: 13 days with the edges
    EXPECT_FLOAT_EQ(p->view.XSpan, 13);
    EXPECT_EQ(p->view.BarToX(1), 10);
    EXPECT_EQ(p->view.BarToX(6), 80) << "Monday 8 Jan lies after the weekend's gap";
    EXPECT_DOUBLE_EQ(p->view.XToDate(80), kMonday + 7);
    struct Case { int x; int bar; };
    // Column 60 is Saturday 6 January, one day after Friday's bar 5 and two before Monday's bar 6.
    // Column 70 is the Sunday, where the distances are reversed.
    const Case cases[] = {{10, 1}, {80, 6}, {60, 5} /* Saturday: Friday nearer */, {70, 6} /* Sunday */,
                          {50, 5}, {120, 10}};
    for (const Case& c : cases) EXPECT_EQ(p->view.XToBar(c.x, 0, ' '), c.bar) << "x " << c.x;
    EXPECT_FLOAT_EQ(p->view.DateToXValue(kMonday + 7), static_cast<float>(kMonday + 7));
    EXPECT_EQ(p->view.DateToX(kMonday + 7), 80);
}

TEST(ChartView, CalendarDaysWithMoreDaysThanColumnsComparesBarsInAColumn) {
    auto p = PaneWithBars(20, 200, 60);
    p->state.SetCountMode(TQvState::kCalendarDays);
    // Sixty weekday bars cover 82 days, so the span of 83 over 20 columns puts about four days in
    // each. Bar 30 is Friday 9 February, day 40, and shares column 10 with Monday's bar 31, day
    // 43.
    p->view.SetRange(1, 60);
    const int x = p->view.BarToX(30);
    const int hi = p->view.XToBar(x, 0, 'H');
    const int lo = p->view.XToBar(x, 0, 'L');
    // Whichever bar is picked must map back to the column asked for; a bar from a neighbouring
    // column would put a marker or drawing off the pointer.
    EXPECT_EQ(p->view.BarToX(hi), x);
    EXPECT_EQ(p->view.BarToX(lo), x);
    EXPECT_GT(hi, lo) << "rising bars: the highest high is the latest bar of the column";
}

// One command applied to a starting range, with the range expected afterwards. The command is a
// function so that calls with and without a step size fit in the same table.
struct RangeCase {
    const char* name;
    int first, last;
    std::function<void(TChartView&)> op;
    int want_first, want_last;
};

// A scroll that would take the first bar below 1 or past the last real bar is refused whole, not
// cut short: from 495 a step of 10 would reach 505, beyond 500. ShowMoreBars and ZoomOut do stop
// at bar 1. ZoomIn moves the first bar to the middle, (1 + 500) / 2 = 250, and is refused once the
// middle lies 8 bars past the last real one. ZoomOut doubles the distance: 300 - 200 = 100.
TEST(ChartView, ScrollingAndZoomingAtTheEnds) {
    // 500 real bars and 300 future bars.
    const RangeCase cases[] = {
        {"back past bar 1", 5, 104, [](TChartView& v) { v.ScrollBack(10); }, 5, 104},
        {"back", 20, 119, [](TChartView& v) { v.ScrollBack(10); }, 10, 109},
        {"forward", 485, 500, [](TChartView& v) { v.ScrollForward(10); }, 495, 510},
        {"forward past the last bar", 495, 510, [](TChartView& v) { v.ScrollForward(10); }, 495, 510},
        {"to end", 100, 199, [](TChartView& v) { v.ScrollToEnd(); }, 401, 500},
        {"to end when there", 450, 520, [](TChartView& v) { v.ScrollToEnd(); }, 450, 520},
        {"to end from the future", 510, 560, [](TChartView& v) { v.ScrollToEnd(); }, 450, 500},
        {"more bars at bar 1", 5, 104, [](TChartView& v) { v.ShowMoreBars(10); }, 1, 104},
        {"fewer bars of 8", 93, 100, [](TChartView& v) { v.ShowFewerBars(10); }, 95, 100},
        {"zoom in", 1, 500, [](TChartView& v) { v.ZoomIn(); }, 250, 500},
        {"zoom in, mid at last + 7", 214, 800, [](TChartView& v) { v.ZoomIn(); }, 507, 800},
        {"zoom in, mid at last + 8", 216, 800, [](TChartView& v) { v.ZoomIn(); }, 216, 800},
        {"zoom out", 300, 500, [](TChartView& v) { v.ZoomOut(); }, 100, 500},
        {"zoom out at bar 1", 100, 500, [](TChartView& v) { v.ZoomOut(); }, 1, 500},
    };
    for (const RangeCase& c : cases) {
        // A fresh pane for each case, so that no range, zoom or margin left by one command reaches
        // the next.
        auto p = PaneWithBars(500, 200, 500);
        p->view.SetRange(c.first, c.last);
        c.op(p->view);
        EXPECT_EQ(p->view.FirstVisibleBar, c.want_first) << c.name;
        EXPECT_EQ(p->view.LastVisibleBar, c.want_last) << c.name;
    }
}

TEST(ChartView, CycleRangeGoesThroughAllLast150Last30AndTheFuture) {
    auto p = PaneWithBars(500, 200, 500);
    p->view.SetRange(1, 500);
    // The steps show the last 150 bars, the last 30, everything with the 300 future bars, and the
    // real bars alone. The fifth entry repeats the first to prove that the cycle closes.
    const std::pair<int, int> want[] = {{351, 500}, {471, 500}, {1, 800}, {1, 500}, {351, 500}};
    for (const auto& w : want) {
        p->view.CycleRange();
        EXPECT_EQ(p->view.FirstVisibleBar, w.first);
        EXPECT_EQ(p->view.LastVisibleBar, w.second);
    }
}

TEST(ChartView, ZoomToKeepsOneLevelAndUnZoomReturns) {
    auto p = PaneWithBars(500, 200, 500);
    p->view.SetRange(1, 500);
    p->view.ZoomTo(10, 50);
    EXPECT_TRUE(p->state.IsZoomed());
    // UnZoom therefore returns to 10..50, the range shown just before this call, and not to the
    // 1..500 from before the first zoom.
    p->view.ZoomTo(20, 30);  // overwrites the saved range
    p->view.UnZoom();
    EXPECT_FALSE(p->state.IsZoomed());
    EXPECT_EQ(p->view.FirstVisibleBar, 10);
    EXPECT_EQ(p->view.LastVisibleBar, 50);
}

TEST(ChartView, ResizingKeepsTheLastBarAndScalesTheCount) {
    auto p = PaneWithBars(500, 200, 500);
    p->view.SetRange(301, 500);
    p->SetControlSize(250, 200);
    // The width went from 500 to 250, a factor of 0.5. The 199 steps between first and last bar
    // become 99.5, rounded to 100, and 500 - 100 = 400.
    p->view.AdjustToWidth();
    EXPECT_EQ(p->view.LastVisibleBar, 500);
    EXPECT_EQ(p->view.FirstVisibleBar, 400) << "500 - Round(199 * 0.5), halves to even";
    // Far wider than remembered: the range starts at bar 1, never before it.
    p->view.SetRange(401, 500);
    p->SetControlSize(2500, 200);
    // The remembered width is now 250, so the factor is 10 and the 99 steps would become 990, far
    // before bar 1.
    p->view.AdjustToWidth();
    EXPECT_EQ(p->view.FirstVisibleBar, 1);
    EXPECT_EQ(p->view.LastVisibleBar, 500);
}

// A range read before the window's layout (a workspace's, whose drawings
// then add a column) is the range shown through every layout while the
// window opens, at whatever sizes it passes; once it stands, the layouts
// after scale the count again. A window laid out by none of them (hidden)
// keeps it at its first layout.
TEST(ChartView, AKeptRangeSurvivesTheLayoutsOfTheOpeningOnly) {
    // The second pass skips the layouts during the opening, so the kept range has to outlast
    // EndKeepingRange until one layout has used it.
    for (const bool laid_out_while_opening : {true, false}) {
        SCOPED_TRACE(laid_out_while_opening ? "laid out while opening" : "hidden while opening");
        auto p = PaneWithBars(500, 200, 500);
        p->view.SetRange(301, 500);
        p->view.KeepRange();
        if (laid_out_while_opening) {
            for (const int width : {100, 597, 382, 440}) {   // not yet maximized, no labels, ...
                p->SetControlSize(width, 200);
                p->view.AdjustToWidth();
                EXPECT_EQ(p->view.FirstVisibleBar, 301) << width;
                EXPECT_EQ(p->view.LastVisibleBar, 500) << width;
            }
        }
        p->view.EndKeepingRange();
        p->SetControlSize(440, 200);   // a column of labels took 60 pixels
        // In the hidden case the last known width is still 500; scaling by 440 / 500 would move
        // the first bar to 325. This layout must only take 440 as the new reference width, which
        // the halving to 220 below then relies on.
        p->view.AdjustToWidth();
        EXPECT_EQ(p->view.FirstVisibleBar, 301);
        EXPECT_EQ(p->view.LastVisibleBar, 500);
        p->view.AdjustToWidth();   // laid out again at that width: nothing moves
        EXPECT_EQ(p->view.FirstVisibleBar, 301);
        p->SetControlSize(220, 200);   // the user halves the window
        p->view.AdjustToWidth();
        EXPECT_EQ(p->view.FirstVisibleBar, 400) << "500 - Round(199 * 0.5), halves to even";
        EXPECT_EQ(p->view.LastVisibleBar, 500);
    }
}

TEST(ChartView, MarkerBecomesFirstOrLastVisibleBar) {
    auto p = PaneWithBars(500, 200, 500);
    p->view.SetRange(100, 200);
    p->marker_bar = 150;
    p->view.SetFirstToMarker();
    EXPECT_EQ(p->view.FirstVisibleBar, 150);
    p->marker_bar = 180;
    p->view.SetLastToMarker();
    EXPECT_EQ(p->view.LastVisibleBar, 180);
    // The first visible bar is 150 by now, so a last bar of 120 is refused and the range stays
    // 150..180.
    p->marker_bar = 120;  // before the first bar: the range would turn round
    p->view.SetLastToMarker();
    EXPECT_EQ(p->view.LastVisibleBar, 180);
}

// One price mapped through a scale made from a height, a high and a low; `row` is the pixel row
// expected, counted from the top.
struct ScaleCase {
    const char* name;
    int height;
    float high, low;
    bool log;
    double price;
    int row;
};

TEST(ChartView, PriceScalePutsExtremesInsideTheMargins) {
    // The default margins are 7 rows above and 4 below, so a height of 211 leaves 200 rows for
    // prices: the high on row 6 and the low on row 206. A height of 11 leaves none. Equal prices
    // would give a span of zero to divide by, so 50 is widened to 0..100, and a log scale has no
    // value for a low of 0.
    const ScaleCase cases[] = {
        {"high at the top margin", 211, 200, 100, false, 200, 6},
        {"low at the bottom margin", 211, 200, 100, false, 100, 206},
        {"flat prices span 0 to 100", 211, 50, 50, false, 100, 6},
        {"flat prices, 0 at the bottom margin", 211, 50, 50, false, 0, 206},
        {"11 rows leave no room: every price on row 0", 11, 200, 100, false, 150, 0},
        {"log high", 211, 200, 100, true, 200, 6},
        {"log low", 211, 200, 100, true, 100, 206},
        {"log of a price at 0 fails to row 0", 211, 200, 0, true, 100, 0},
    };
    for (const ScaleCase& c : cases) {
        TFakePane p(100, c.height);
        p.log_scale = c.log;
        p.view.SetPriceScale(c.height, c.high, c.low);
        EXPECT_EQ(p.PriceToPixel(c.price), c.row) << c.name;
    }
    TFakePane p(100, 211);
    p.view.SetPriceScale(211, 200, 100);
    // The way back from row to price is checked with a tolerance, since the scale is kept in
    // floats.
    EXPECT_NEAR(p.YToPrice(6), 200, 1e-3);
    EXPECT_NEAR(p.YToPrice(206), 100, 1e-3);
}

TEST(ChartView, FrozenScaleKeepsTheRangeWhileScrolling) {
    auto p = PaneWithBars(500, 211, 500);
    p->view.SetRange(1, 100);
    const float top = p->view.TopPrice, span = p->view.PriceSpan;
    // Freezing comes after SetRange, so the range held is the one bars 1 to 100 gave.
    p->frozen = true;
    p->view.ScrollTo(301);
    EXPECT_FLOAT_EQ(p->view.TopPrice, top);
    EXPECT_FLOAT_EQ(p->view.PriceSpan, span);
    p->frozen = false;  // unfrozen: the bars' own range
    p->view.ScrollTo(302);
    EXPECT_GT(p->view.TopPrice, top + 150);
    // A range not taken yet takes the bars' range and keeps it from then on.
    float fl = -1, fh = -1, low = 0, high = 0;
    bool taken = false;
    // `taken` is false, so even a frozen call has to read the bars: the low of bar 1 is 99 and the
    // high of bar 10 is 110. The later call for bars 400 to 410 must still give 110.
    TakePriceRange(*p->chart, 1, 10, true, fl, fh, taken, low, high);
    EXPECT_FLOAT_EQ(low, 99);
    EXPECT_FLOAT_EQ(high, 110);
    EXPECT_TRUE(taken);
    TakePriceRange(*p->chart, 400, 410, true, fl, fh, taken, low, high);
    EXPECT_FLOAT_EQ(high, 110);
}

// Bars whose prices lie at -1 and below (a spread's) freeze like any others:
// the range taken is held whatever its prices.
TEST(ChartView, FrozenRangeBelowMinusOneIsHeld) {
    struct Case { const char* name; float base; };   // bar i closes at base + i
    const Case cases[] = {{"all below -1", -90}, {"lowest low at -1", 0}, {"across zero", -30}};
    for (const Case& c : cases) {
        auto chart = TChart::CreateFromBars('D', 2, MakeBars(60, kMonday, 1, c.base));
        // The stored range starts at -1, which is also a possible price here. Only the `taken`
        // flag tells whether a range has been stored, so it must be passed along with the two
        // values.
        float fl = -1, fh = -1, low = 0, high = 0;
        bool taken = false;
        // This call is not frozen but still records the range it shows; the frozen call after it
        // finds that range and ignores bars 50 to 52.
        TakePriceRange(*chart, 1, 7, false, fl, fh, taken, low, high);
        const float shown_low = low, shown_high = high;
        TakePriceRange(*chart, 50, 52, true, fl, fh, taken, low, high);
        EXPECT_FLOAT_EQ(low, shown_low) << c.name;
        EXPECT_FLOAT_EQ(high, shown_high) << c.name;
    }
}

TEST(ChartView, MarginCommands) {
    TFakePane p(100, 200);
    // The margins would grow from 7 and 4 to 11 and 8, whose sum of 19 is not below 21 - 2. The
    // command beeps and changes neither margin.
    p.view.ShorterBars(21);  // 11 + 8 would reach 21 - 2
    EXPECT_EQ(p.beeps, 1);
    EXPECT_EQ(p.view.TopMargin, 7);
    p.view.ShorterBars(100);
    EXPECT_EQ(p.view.TopMargin, 11);
    EXPECT_EQ(p.view.BottomMargin, 8);
    p.view.TallerBars();  // 6 + 4 < 11 but 3 + 4 < 8 too: shrinks
    EXPECT_EQ(p.view.TopMargin, 7);
    p.view.TallerBars();  // no longer above the defaults by 4
    EXPECT_EQ(p.view.TopMargin, 7);
    // Four rows move from the top margin to the bottom one, 7 to 3 and 4 to 8, so the bars shift
    // without changing height.
    p.view.ShiftBarsUp();
    EXPECT_EQ(p.view.TopMargin, 3);
    EXPECT_EQ(p.view.BottomMargin, 8);
}

TEST(ChartView, MarginRequestsOnlyGrowAndAskForOneMorePaint) {
    TFakePane p(100, 200);
    p.view.ClearMarginRequests();
    // The first argument numbers the request and the other two are the rows wanted above and
    // below. Top requests add up, 20 + 5 = 25, and replace the margin of 7 because they exceed it;
    // the bottom sum of 2 does not exceed 4.
    p.view.RequestMargins(0, 20, 0);
    p.view.RequestMargins(1, 5, 2);
    EXPECT_EQ(p.view.TopMargin, 25);
    EXPECT_EQ(p.view.BottomMargin, 4) << "a sum below the margin leaves it";
    // Request 1's own 5 rows are left out, which gives the offset at which its rows start after
    // those of request 0.
    EXPECT_EQ(p.view.SumTopRequests(1), 20);
    p.view.InvalidateIfMarginsGrew();
    EXPECT_EQ(p.invalidations, 1);
    // Clearing drops the requests but not the margins. The new request for 3 rows leaves 25
    // standing, so no second repaint is asked for; margins that shrank and grew again would keep
    // the pane repainting.
    p.view.ClearMarginRequests();
    p.view.RequestMargins(0, 3, 3);
    EXPECT_EQ(p.view.TopMargin, 25);
    p.view.InvalidateIfMarginsGrew();
    EXPECT_EQ(p.invalidations, 1);
}

TEST(ChartView, VisibleBarsText) {
    auto p = PaneWithBars(500, 200, 50);
    // Only real bars count: of 50..60 just bar 50 exists, which also tests the singular, and of
    // 41..60 ten do.
    p->view.SetRange(50, 60);  // beyond the last real bar
    EXPECT_EQ(p->view.GetVisibleBarsText(), "1 bar");
    p->view.SetRange(41, 60);
    EXPECT_EQ(p->view.GetVisibleBarsText(), "10 bars");
}

TEST(ZoomTool, ZoomsOnlyOverMoreThanTwoBarsAndItsFrameErasesItself) {
    auto p = PaneWithBars(500, 200, 200);
    p->view.SetRange(1, 100);
    TZoomTool short_drag(p->view);
    EXPECT_EQ(short_drag.MouseDown(p->view.BarToX(10), 5), TZoomTool::kDragging);
    EXPECT_EQ(short_drag.StartBar, 10);
    // The tool works by two presses: the first sets the start bar, the second ends the drag. It
    // finishes here even though 12 - 10 = 2 bars is too few to zoom.
    EXPECT_EQ(short_drag.MouseDown(p->view.BarToX(12), 5), TZoomTool::kFinished);
    EXPECT_EQ(p->view.FirstVisibleBar, 1) << "two bars apart: no zoom";

    TZoomTool tool(p->view);
    tool.MouseDown(p->view.BarToX(10), 5);
    tool.MouseMove(p->view.BarToX(30), 5);
    ASSERT_EQ(p->figures.size(), 2u) << "the old frame drawn again, then the new";
    // The frame spans the prices of the bars dragged over. These rise, so the highest high is at
    // bar 30 and the lowest low at bar 10.
    EXPECT_EQ(tool.FrameTop, p->view.PriceToY(p->chart->GetHigh(30)));
    EXPECT_EQ(tool.FrameBottom, p->view.PriceToY(p->chart->GetLow(10)));
    // The second press takes its own position as the end, so the zoom runs to bar 40 and not to
    // bar 30 of the last move.
    tool.MouseDown(p->view.BarToX(40), 5);
    EXPECT_EQ(p->view.FirstVisibleBar, 10);
    EXPECT_EQ(p->view.LastVisibleBar, 40);
    EXPECT_TRUE(p->state.IsZoomed());
}

}  // namespace
