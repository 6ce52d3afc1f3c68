// Tests of the drawn objects on an in-memory chart of 100 daily bars shown
// in a fake pane: label and hint texts, shape copying and moving, the
// outside-the-chart test, snapping, span texts, hit tests, XOR figures, the
// tool point helpers, alert texts through recording clause encoders, and
// bad input that must give no exception and no "inf" or "nan" text.
#include "chart/clause_encoders.h"
#include "chart/line.h"
#include "chart/point_tools.h"
#include "chart/price_line.h"
#include "chart/tests/fake_pane.h"
#include "chart/tests/fake_swings.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "core/global_options.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pins down exact results of the drawn lines: label texts, pixels, dates, prices and alert
// formulas, worked out by hand from bars with simple prices. A fixture builds the chart and a
// fixed scale. Lines are constructed on its view, their points and settings are changed directly,
// and the results are read back as strings, distances or the figures that the pane records.
// Scrolling or swapping the chart needs the price scale set again, or the hand-worked rows no
// longer hold. The alert fixture adds encoders that turn clause calls into readable text. Global
// options and installed encoders outlive a test, so the fixtures undo them.
const double kDrawnObjectsMonday = fixtures::Day(2024, 1, 1);

// Bars 11..30 shown 10 pixels apart (bar n at x = (n - 10) * 10) in a pane
// 210 wide and 100 high whose rows are y = 199 - price. Bar n opens at
// 99 + n, its high is 101 + n, its low 98 + n and its close 100 + n.
class LinesTest : public ::testing::Test {
protected:
    // Snapping is turned off before any line is made, because it would move the first points of
    // new trends and time lines off the prices given. The old setting is saved first, since the
    // option is global and shared with other tests.
    explicit LinesTest(char interval = 'D', int32_t price_type = 2) : pane(210, 100) {
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        pane.chart = TChart::CreateFromBars(interval, price_type, fixtures::Weekdays(kDrawnObjectsMonday, 100));
        pane.view.SetRange(11, 30);
        SetPrices();
    }
    // Runs even when an ASSERT leaves the test early, so a test may turn snapping on without
    // putting it back itself.
    ~LinesTest() override { GlobalOptions().UseSnap = saved_snap_; }

    // Fixes the linear and the logarithmic scale to the same prices, 200 at the top and 100 at the
    // bottom, so a test can switch log_scale without touching the view. It has to follow SetRange,
    // which is why the tests call the two together.
    void SetPrices() {
        pane.view.TopPrice = 200;
        pane.view.PriceSpan = 100;
        pane.view.LogTop = std::log(200.0f);
        pane.view.LogSpan = std::log(200.0f) - std::log(100.0f);
    }
    // Replaces the chart with one of the same dates and bar prices but another interval or price
    // format. The former chart is released, so a pointer taken from pane.chart.get() before the
    // call must not be used after it.
    void UseInterval(char interval, int32_t price_type = 2) {
        pane.chart = TChart::CreateFromBars(interval, price_type, fixtures::Weekdays(kDrawnObjectsMonday, 100));
        pane.view.SetRange(11, 30);
        SetPrices();
    }
    // Bars count from 1, and bar 1 is Monday 1 January 2024. With five bars a week, bar 15 is
    // Friday 19 January and bar 20 is Friday 26 January. Numbers above 100 give the dates of
    // future bars, up to TotalBarCount().
    double Date(int bar) const { return pane.chart->GetBar(bar).Date; }
    // Fills only the date and the price. Tests that care about the pixel fields X and Y set them
    // themselves.
    TChartPoint At(int bar, float price) const {
        TChartPoint p;
        p.Date = Date(bar);
        p.Price = price;
        return p;
    }
    TChartView& View() { return pane.view; }

    TFakePane pane;

private:
    // The global snap option as it was before the test, written back by the destructor.
    bool saved_snap_ = true;
};

// ---- price labels ----

struct PriceLabelCase {
    int label;
    float value;
    bool percent, close;
    int wave;
    const char* text;
};

// The rows fix the spaces as well as the words, as some texts begin with a space and others do
// not. Values from 1 up read "EX Ret" and smaller ones "Ret", waves 6 and 7 print as C and G, and
// bar counts round halves to even: 3.5 gives "4BH" and 2.5 gives "2BL". A label type without a
// text gives three spaces.
TEST_F(LinesTest, PriceLabelTextOfEveryLabelType) {
    const PriceLabelCase cases[] = {
        {1, 0, false, false, 0, " 123.50"},
        {2, 0, false, false, 0, " C 123.50 19Jan24"},
        {3, 0, false, false, 0, " H 123.50 19Jan24"},
        {4, 0, false, false, 0, " L 123.50 19Jan24"},
        {14, 12, false, false, 0, " 123.50,  12"},
        {14, 12.5f, false, false, 0, " 123.50,  12.5"},
        {15, 61.8f, false, false, 0, " 123.50,  61.800%"},
        {17, 0.618f, false, false, 0, "123.50 App 0.618"},
        {19, 1.618f, true, false, 0, "123.50 Exp% 1.618"},
        {21, 1.272f, false, true, 0, "123.50 EX RetC 1.272"},
        {21, 0.5f, false, false, 0, "123.50 Ret 0.500"},
        {21, 1.272f, false, false, 3, "W3 123.50 EX Ret 1.272"},
        {21, 0.5f, true, true, 6, "WC 123.50 Ret%C 0.500"},
        {34, 1, false, false, 7, "WG 123.50 LLexp 1.000"},
        {35, 1, false, false, 1, "W1 123.50 LHexp 1.000"},
        {36, 1, false, false, 5, "W5 123.50 HLexp 1.000"},
        {37, 12.25f, false, false, 0, "123.50 HHexp12.250"},
        {22, 0, false, false, 0, " H 123.50"},
        {23, 0, false, false, 0, " L 123.50"},
        {24, 0, false, false, 0, " O 123.50"},
        {25, 0, false, false, 0, " C 123.50"},
        {26, 0, false, false, 0, " PH 123.50"},
        {27, 0, false, false, 0, " PL 123.50"},
        {28, 0, false, false, 0, " PO 123.50"},
        {29, 0, false, false, 0, " PC 123.50"},
        {30, 3.5f, false, false, 0, "4BH 123.50"},
        {31, 2.5f, false, false, 0, "2BL 123.50"},
        {39, 0, false, false, 0, " S1 123.50"},
        {40, 0, false, false, 0, " R1 123.50"},
        {41, 0, false, false, 0, " S2 123.50"},
        {42, 0, false, false, 0, " R2 123.50"},
        {43, 0, false, false, 0, " O 123.50 19Jan24"},
        {0, 0, false, false, 0, "   "},
        {99, 5, false, false, 0, "   "},
    };
    for (const auto& c : cases) {
        // A new object for each row, so that no flag or value carries over from the row before.
        TPrice p(View(), At(15, 123.5f));
        p.LabelType = static_cast<uint8_t>(c.label);
        p.Value = c.value;
        p.UsePercent = c.percent;
        p.UseClose = c.close;
        p.EndOfWave = static_cast<uint8_t>(c.wave);
        EXPECT_EQ(p.LabelText(), c.text) << "label type " << c.label << " value " << c.value;
        // For price lines the hint is the label unchanged, leading spaces included, unlike the
        // time lines, whose hints are trimmed.
        EXPECT_EQ(p.HintText(), c.text) << "label type " << c.label;
    }
}

// ---- time labels ----

struct TimeLabelCase {
    int label;
    char interval;
    const char* line1;
    const char* line2;
    const char* hint;
};

// The hint is built from the two label lines: leading spaces go and a blank line is dropped, so "
// 21CD" over "19Jan24" becomes "21CD\n19Jan24", and two blank lines give an empty hint. Label type
// 13 takes its unit from the chart's interval, and label type 32 leaves out the year on a daily
// chart but not on a weekly one.
TEST_F(LinesTest, TimeLabelLinesByLabelTypeAndInterval) {
    const TimeLabelCase cases[] = {
        {5, 'D', "19Jan24", "   ", "19Jan24"},
        {8, 'D', "19Jan24", "ATP", "19Jan24\nATP"},
        {9, 'D', "19Jan24", "TCR", "19Jan24\nTCR"},
        {38, 'D', "19Jan24", "note", "19Jan24\nnote"},
        {10, 'D', "1.618", "19Jan24", "1.618\n19Jan24"},
        {11, 'D', "1.618", "   ", "1.618"},
        {32, 'D', "1.618", "19Jan", "1.618\n19Jan"},
        {32, 'W', "1.618", "19Jan24", "1.618\n19Jan24"},
        {12, 'D', " 21CD", "19Jan24", "21CD\n19Jan24"},
        {13, 'D', " 21TB", "19Jan24", "21TB\n19Jan24"},
        {13, 'W', " 21 Wk", "19Jan24", "21 Wk\n19Jan24"},
        {13, 'M', " 21 Mn", "19Jan24", "21 Mn\n19Jan24"},
        {13, 'A', " 21 Yr", "19Jan24", "21 Yr\n19Jan24"},
        {0, 'D', "   ", "   ", ""},
        {77, 'D', "   ", "   ", ""},
    };
    for (const auto& c : cases) {
        UseInterval(c.interval);
        // The two points lie on different days on purpose. The expected 19Jan24 is bar 15, so the
        // date in the label comes from Point2 and not from the point given to the constructor,
        // which is 3 January.
        TTime t(View(), At(3, 110));
        t.Point2 = At(15, 120);
        t.LabelType = static_cast<uint8_t>(c.label);
        // Label types 12 and 13 show a whole count, so 21.2 must come out as 21. The others show
        // the value with three decimals.
        t.Value = c.label == 12 || c.label == 13 ? 21.2f : 1.618f;
        t.Text = "note";
        std::string line1, line2;
        t.LabelLines(line1, line2);
        EXPECT_EQ(line1, c.line1) << "label " << c.label << " interval " << c.interval;
        EXPECT_EQ(line2, c.line2) << "label " << c.label << " interval " << c.interval;
        EXPECT_EQ(t.HintText(), c.hint) << "label " << c.label << " interval " << c.interval;
    }
    // Intraday: bars, and the date label with its time.
    UseInterval('I');
    TTime t(View(), At(3, 110));
    t.LabelType = 13;
    t.Value = 7;
    std::string line1, line2;
    t.LabelLines(line1, line2);
    // The count is padded to three characters, which gives two spaces before 7 where the daily
    // rows have one before 21.
    EXPECT_EQ(line1, "  7 Bars");
}

// ---- shapes ----

TEST_F(LinesTest, CopyShapeInCalendarDaysKeepsTheDayAndPriceSpan) {
    // In this mode the length of a shape is a difference of dates rather than a number of bars.
    pane.state.SetCountMode(TQvState::kCalendarDays);
    TTrend model(View(), At(12, 110));
    model.Point2 = At(16, 120);  // Tue 16 Jan .. Mon 22 Jan: 6 days
    TTrend copy(View(), At(40, 130));
    copy.CopyShape(model, At(40, 130));
    EXPECT_DOUBLE_EQ(copy.Point1.Date, Date(40));
    // Bar 40 is Friday 23 February, so the second point falls on Thursday 29 February. The price
    // difference of 10 is carried over unchanged, from 130 to 140.
    EXPECT_DOUBLE_EQ(copy.Point2.Date, Date(40) + 6);
    EXPECT_FLOAT_EQ(copy.Point2.Price, 140);
}

TEST_F(LinesTest, CopyShapeInBarsCutsAtTheLastFutureBar) {
    const int total = pane.chart->TotalBarCount();
    // The cut cases need future bars after the 100 real ones. Without them there would be nothing
    // for a copy to run into.
    ASSERT_GT(total, 100);
    struct Case {
        bool log;
        int at;          // bar of the new first point
        int end_bar;     // bar of the second point
        float price2;
    };
    // The model rises from 100 at bar 20 to 121 at bar 30 (10 bars).
    const Case cases[] = {
        {false, 40, 50, 171},                     // whole: +21
        {false, total - 5, total, 150 + 10.5f},   // half the length: half the rise
        {true, 40, 50, 150 * 1.21f},              // whole: the ratio
        {true, total - 5, total, 150 * 1.1f},     // half the length: the square root of the ratio
    };
    for (const auto& c : cases) {
        // The scale decides how the rise is carried over. On a linear scale the difference is
        // kept, 150 + 21 = 171, and on a log scale the ratio, 150 * 1.21 = 181.5. Cut to 5 of its
        // 10 bars, the copy ends at 160.5 or at 150 * 1.1 = 165.
        pane.log_scale = c.log;
        TTrend model(View(), At(20, 100));
        model.Point2 = At(30, 121);
        TTrend copy(View(), At(c.at, 150));
        copy.CopyShape(model, At(c.at, 150));
        EXPECT_DOUBLE_EQ(copy.Point2.Date, Date(c.end_bar)) << "log " << c.log << " at " << c.at;
        EXPECT_NEAR(copy.Point2.Price, c.price2, 1e-3) << "log " << c.log << " at " << c.at;
    }
}

// MoveTo carries the line's own span along: 5 bars and 10 in price, from bar 40 to bar 45 and from
// 150 to 160. MoveLike drops that span and takes the model's 2 bars and fall of 5, so the line
// ends at bar 52 and 115.
TEST_F(LinesTest, MoveToKeepsTheShapeAndMoveLikeTakesTheModels) {
    TTrend t(View(), At(20, 100));
    t.Point2 = At(25, 110);
    t.MoveTo(At(40, 150));
    EXPECT_DOUBLE_EQ(t.Point2.Date, Date(45));
    EXPECT_FLOAT_EQ(t.Point2.Price, 160);
    EXPECT_EQ(pane.figures.size(), 2u) << "erased and drawn again in XOR";
    TTrend model(View(), At(1, 10));
    model.Point2 = At(3, 5);
    t.MoveLike(model, At(50, 120));
    EXPECT_DOUBLE_EQ(t.Point2.Date, Date(52));
    EXPECT_FLOAT_EQ(t.Point2.Price, 115);
}

TEST_F(LinesTest, MoveByStepsFivePixelsOrWholeBarsWhenBarsAreWider) {
    // 10 pixels a bar: 200 and 205 lie on one bar, so a step is a bar interval (1 day here).
    TTrend t(View(), At(15, 120));
    t.Point2 = At(18, 125);
    t.MoveBy(2, -1);
    // The step is added to the date itself and not to the bar number. Friday 19 January plus 2 is
    // a Sunday, so a moved point can lie on a day without a bar.
    EXPECT_DOUBLE_EQ(t.Point1.Date, Date(15) + 2);
    EXPECT_DOUBLE_EQ(t.Point2.Date, Date(18) + 2);
    EXPECT_FLOAT_EQ(t.Point1.Price, 115) << "5 pixels of a 100-price, 100-pixel pane, down";
    // 100 bars in 210 pixels: 5 pixels span the dates of bars 96 and 99.
    pane.view.SetRange(1, 100);
    // The new range must not change the price scale, or 5 pixels would no longer be 5 in price.
    SetPrices();
    TTrend u(View(), At(15, 120));
    u.MoveBy(1, 2);
    // Bar 96 is a Monday and bar 99 the Thursday after it, so one step is 3 days here. Two steps
    // up are 10 pixels, which takes the price from 120 to 130.
    EXPECT_DOUBLE_EQ(u.Point1.Date, Date(15) + (Date(99) - Date(96)));
    EXPECT_FLOAT_EQ(u.Point1.Price, 130);
}

TEST_F(LinesTest, ShiftByMovesByBarsUpToTheLastFutureBar) {
    TTrend t(View(), At(15, 120));
    t.Point2 = At(20, 125);
    // Unlike MoveBy, this counts in bars and in price units: 3 bars and 2 in price, whatever the
    // pixel size.
    t.ShiftBy(3, 2);
    EXPECT_DOUBLE_EQ(t.Point1.Date, Date(18));
    EXPECT_DOUBLE_EQ(t.Point2.Date, Date(23));
    EXPECT_FLOAT_EQ(t.Point2.Price, 127);
    const int total = pane.chart->TotalBarCount();
    // Ten bars on from the last but two would pass the end of the future bars, so the date stops
    // at the last of them.
    EXPECT_DOUBLE_EQ(ShiftDateByBars(Date(total - 2), 10, View()), Date(total));
}

// ---- outside the chart ----

TEST_F(LinesTest, OutsideTheChartByKindWithAndWithoutFutureDates) {
    const int total = pane.chart->TotalBarCount();
    struct Case {
        const char* kind;
        int label;
        int bar2;       // bar of date 2; 0 before the first bar, -1 after the last future bar
        bool outside;
    };
    // What counts as outside depends on the kind and, for time lines, on the label. A trend may
    // end on a future bar, but price levels and regressions are outside from bar 101 on, the first
    // bar after the real ones. A time line with label 0 or 38 may lie in the future, and one with
    // label 5 or 8 may not.
    const Case cases[] = {
        {"trend", 0, 50, false},          {"trend", 0, 150, false},       {"trend", 0, -1, true},
        {"trend", 0, 0, true},            {"price", 1, 100, false},       {"price", 1, 101, true},
        {"regression", 1, 101, true},     {"time", 0, total, false},      {"time", 5, 101, true},
        {"time", 8, 101, true},           {"time", 9, 100, false},        {"time", 38, 101, false},
        {"ldProjPrice", 1, 101, true},    {"pdl", 1, 101, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TLine> line;
        const std::string kind = c.kind;
        if (kind == "trend") line = std::make_unique<TTrend>(View(), At(10, 100));
        if (kind == "price") line = std::make_unique<TPrice>(View(), At(10, 100));
        if (kind == "regression") line = std::make_unique<TRegression>(View(), At(10, 100));
        if (kind == "time") line = std::make_unique<TTime>(View(), At(10, 100));
        if (kind == "ldProjPrice") line = std::make_unique<TLastDayProjectionPrice>(View(), At(10, 100));
        if (kind == "pdl") line = std::make_unique<TPreviousDayLevelsPrice>(View(), At(10, 100));
        // Stops the test on a kind that none of the lines above creates, before the null pointer
        // is used.
        ASSERT_TRUE(line) << kind;
        EXPECT_EQ(line->ElementName(), kind);
        line->LabelType = static_cast<uint8_t>(c.label);
        // The two special numbers give dates beyond both ends: the day before bar 1, and the day
        // after the last future bar.
        const double d = c.bar2 == 0 ? Date(1) - 1 : c.bar2 == -1 ? Date(total) + 1 : Date(c.bar2);
        // The level kinds lie at one date; the others have a second point.
        if (kind == "price" || kind == "ldProjPrice" || kind == "pdl" || kind == "time")
            line->SetTime(d);
        else
            line->Point2.Date = d;
        EXPECT_EQ(line->IsOutsideChart(), c.outside) << kind << " label " << c.label << " bar " << c.bar2;
    }
}

// ---- snapping and the tool helpers ----

TEST_F(LinesTest, SnapPointToBarWithinTheTolerance) {
    // Bar 15: high 116, low 113, close 115; the tolerance is 5 % of 100.
    struct Case { float price; float snapped; };
    // The high, low and close attract a price but the open does not: 114 is the open of bar 15 and
    // still goes to 115. It is 1 away from both the low and the close, and the close wins. 121.5
    // is 5.5 above the high and 107 is 6 below the low, so both stay as they are.
    const Case cases[] = {{118, 116}, {116, 116}, {111, 113}, {113, 113}, {114, 115},
                          {121.5f, 121.5f}, {107, 107}};
    for (const auto& c : cases) {
        TChartPoint p = At(15, c.price);
        // Marker values that show that snapping changes the price alone and leaves the pixel
        // fields as they were.
        p.X = 7;
        p.Y = 9;
        SnapPointToBar(p, View(), 5);
        EXPECT_FLOAT_EQ(p.Price, c.snapped) << "price " << c.price;
        EXPECT_DOUBLE_EQ(p.Date, Date(15));
        EXPECT_EQ(p.X, 7);
        EXPECT_EQ(p.Y, 9);
    }
}

TEST_F(LinesTest, NewTrendsAndTimeLinesSnapTheirFirstPointWhenSnappingIsOn) {
    // The fixture turned snapping off, so it is turned on here before the lines are made, as the
    // snap happens in their constructors. At 118 the high of bar 15, 116, is the nearest price in
    // reach.
    GlobalOptions().UseSnap = true;
    SetLineSnapWeight(5);
    const TTrend trend(View(), At(15, 118));
    EXPECT_FLOAT_EQ(trend.Point1.Price, 116);
    EXPECT_FLOAT_EQ(trend.Point2.Price, 118) << "the second point stays the mouse's";
    EXPECT_EQ(trend.Color, 0x0000FF);
    EXPECT_EQ(trend.Extension, 1);
    const TTime time(View(), At(15, 118));
    EXPECT_FLOAT_EQ(time.Point2.Price, 116) << "the second point is the snapped first";
    EXPECT_EQ(time.Color, 0xFF0000);
    const TPrice price(View(), At(15, 118));
    EXPECT_FLOAT_EQ(price.Point1.Price, 118) << "levels do not snap";
    EXPECT_EQ(price.LabelType, 1);
    const TRegression regression(View(), At(15, 118));
    EXPECT_FLOAT_EQ(regression.Point1.Price, 118);
    // A regression gets its second point XSpan after the first as soon as it is made, so it has a
    // length before the user drags it.
    EXPECT_DOUBLE_EQ(regression.Point2.Date, Date(15) + pane.view.XSpan);
    EXPECT_EQ(regression.Color, 0xC0C0C0);
    const auto like = TTrend::CreateLike(trend, At(40, 150));
    EXPECT_EQ(like->Extension, 0) << "a trend made like another has no extension";
    EXPECT_FLOAT_EQ(like->Point1.Price, 150) << "and is not snapped";
}

TEST_F(LinesTest, PointToolFromTheMouseSnapsToThePrimaryPivotWhenAsked) {
    // Pivots on bars 14 and 22. The mouse is over bar 26, so bar 22 is the nearer one, 4 bars away
    // against 12.
    TFakeSwings swings({14, 22});
    swings.AttachChart(pane.chart.get());
    pane.swings = &swings;
    const int x = 163;  // bar 26.3: bar 26
    const auto plain = TSPointTool::CreateFromMouse(View(), false, x, 69);
    EXPECT_DOUBLE_EQ(plain.Point.Date, Date(26));
    EXPECT_NEAR(plain.Point.Price, 130, 1e-4);
    EXPECT_EQ(plain.Point.X, x);
    EXPECT_EQ(plain.Point.Y, 69);
    const auto snapped = TSPointTool::CreateFromMouse(View(), true, x, 69);
    EXPECT_DOUBLE_EQ(snapped.Point.Date, Date(22));
    EXPECT_NEAR(snapped.Point.Price, 130, 1e-4) << "the price stays the mouse's";
    // Without swings the request to snap is ignored and the mouse's own bar is used. It also
    // clears the pane's pointer to the local swings object, which is destroyed before the pane is.
    pane.swings = nullptr;
    EXPECT_DOUBLE_EQ(TSPointTool::CreateFromMouse(View(), true, x, 69).Point.Date, Date(26));
}

TEST_F(LinesTest, DisplacementsBetweenPointsScaleAndApply) {
    // The displacement is the first point minus the second: bar 20 less bar 15, and 130 less 120.
    TDisplacement d = TDisplacement::Create(pane.chart.get(), At(20, 130), At(15, 120));
    EXPECT_EQ(d.BarDiff, 5);
    EXPECT_FLOAT_EQ(d.PriceDiff, 10);
    // Scale changes the displacement in place and returns the new bar count. The lines below
    // therefore work with 2 bars and 5 in price, not with the original 5 and 10.
    EXPECT_EQ(d.Scale(0.5), 2) << "2.5 rounds to even";
    EXPECT_FLOAT_EQ(d.PriceDiff, 5);
    TSPointTool p(pane.chart.get(), At(30, 100));
    p.ApplyDisplacement(d);
    EXPECT_DOUBLE_EQ(p.Point.Date, Date(32));
    EXPECT_FLOAT_EQ(p.Point.Price, 105);
    // A displacement can be made without a chart and then take its numbers from another one.
    TDisplacement e(nullptr, 0, 0);
    e.Copy(d);
    EXPECT_EQ(e.BarDiff, 2);
    EXPECT_EQ(PointToX(At(20, 0), View()), 100);
    EXPECT_EQ(FormatPointDate(At(15, 0), View()), "19Jan24");
    EXPECT_EQ(FormatPointDateShort(At(15, 0), View()), "19Jan");
}

// ---- span texts ----

TEST_F(LinesTest, SpanTextCountsBarsOrDaysAndWritesThePriceDifference) {
    TTrend t(View(), At(12, 110));
    t.Point2 = At(16, 112.25f);
    EXPECT_EQ(t.SpanText(false), "4, 2.25");
    pane.state.SetCountMode(TQvState::kCalendarDays);
    // The same two points are 4 bars but 6 days apart, because a weekend lies between Tuesday 16
    // and Monday 22 January.
    EXPECT_EQ(t.SpanText(false), "6, 2.25");
    // Any mode other than calendar days is enough here to count bars again.
    pane.state.SetCountMode(TQvState::kCalendarDays + 1);
    UseInterval('D', -3);  // eighths
    TTrend e(View(), At(12, 110));
    e.Point2 = At(16, 112.25f);
    // 2.25 is 2 whole and 2 eighths. Counted in ticks it is 2.25 * 8 = 18, with nothing before the
    // mark.
    EXPECT_EQ(e.SpanText(false), "4, 2`2");
    EXPECT_EQ(e.SpanText(true), "4, 0`18") << "in whole ticks";
    UseInterval('D', -7);  // 1/128: the spaces stay
    TTrend f(View(), At(12, 110));
    f.Point2 = At(16, 112.25f);
    EXPECT_EQ(f.SpanText(false), "4, " + pane.chart->FormatPrice(false, false, 2.25f));
    // The search starts at index 3 to pass the space after the comma, so it finds only a space
    // inside the price.
    EXPECT_NE(f.SpanText(false).find(' ', 3), std::string::npos);
}

// ---- hit tests ----

// The walk of a set: the last object returned is the nearest.
TLine* HitOf(const std::vector<TLine*>& lines, int x, int y, int& best) {
    TLine* hit = nullptr;
    for (TLine* l : lines)
        if (TLine* h = l->HitTest(x, y, best)) hit = h;
    return hit;
}

TEST_F(LinesTest, StrictlyNearerWinsAndEqualDistanceKeepsTheEarlierObject) {
    TTrend a(View(), At(15, 120));  // y 79
    a.Point2 = At(20, 120);
    TTrend b(View(), At(15, 116));  // y 83
    b.Point2 = At(20, 116);
    TTrend c(View(), At(15, 118));  // y 81
    c.Point2 = At(20, 118);
    int best = 11;
    EXPECT_EQ(HitOf({&a, &b}, 70, 81, best), &a) << "2 pixels from both";
    EXPECT_EQ(best, 2);
    best = 11;
    EXPECT_EQ(HitOf({&a, &b, &c}, 70, 81, best), &c);
    EXPECT_EQ(best, 0);
    best = 11;
    // The limit itself is not a hit: from row 79 to row 90 is 11, so 10 pixels is the furthest
    // that counts. A miss must leave best alone, since the next object in a walk is measured
    // against it.
    EXPECT_EQ(HitOf({&a}, 70, 90, best), nullptr) << "11 pixels away";
    EXPECT_EQ(best, 11);
}

TEST_F(LinesTest, TrendHitsFollowTheExtension) {
    // From (50, 79) to (100, 69): rising by 1 pixel in 5.
    struct Case { int extension; int x, y; bool hit; int distance; };
    // Distances are in rows at the mouse's column: at x 75 the line is at row 74, so row 76 is 2
    // away. Extension 0 ends at both points, 1 goes on to the right and 2 both ways, so (150, 59)
    // and (30, 83), which lie exactly on the longer line, hit or miss by extension alone.
    // Extension 5 is hit like 0.
    const Case cases[] = {
        {0, 75, 76, true, 2},    {0, 150, 59, false, 0}, {0, 30, 83, false, 0}, {0, 100, 72, true, 3},
        {0, 104, 68, false, 0},
        {1, 150, 59, true, 0},   {1, 30, 83, false, 0},
        {2, 150, 59, true, 0},   {2, 30, 83, true, 0},
        {5, 150, 59, false, 0},  {5, 75, 74, true, 0},
    };
    for (const auto& c : cases) {
        TTrend t(View(), At(15, 120));
        t.Point2 = At(20, 130);
        t.Extension = static_cast<uint8_t>(c.extension);
        int best = 11;
        EXPECT_EQ(t.HitTest(c.x, c.y, best) != nullptr, c.hit) << "extension " << c.extension << " at " << c.x;
        // After a miss best is still 11, so there is no distance to compare.
        if (c.hit) {
            EXPECT_EQ(best, c.distance) << "extension " << c.extension << " at " << c.x;
        }
    }
}

TEST_F(LinesTest, VerticalTrendHitsWithinItsPricesWhateverItsExtension) {
    TTrend t(View(), At(15, 110));  // x 50, y 89 .. 69
    t.Point2 = At(15, 130);
    // The dates differ while the column is the same, so the slope in pixels has no width to divide
    // by. The distance is then taken across: column 53 is 3 from column 50.
    t.Point2.Date += 0.25;          // same bar
    for (int extension : {0, 1, 2}) {
        t.Extension = static_cast<uint8_t>(extension);
        int best = 11;
        EXPECT_EQ(t.HitTest(53, 80, best), &t);
        EXPECT_EQ(best, 3);
        best = 11;
        EXPECT_EQ(t.HitTest(52, 66, best), nullptr) << "3 rows above, 2 columns off";
        best = 11;
        EXPECT_EQ(t.HitTest(52, 91, best), &t) << "2 rows below, 2 columns off";
    }
}

// The line runs from its date to the right edge. One column left of it is a miss even on the exact
// row, while far to the right only the rows count. PixelDistance ignores the date: 110 is row 89,
// 10 below row 79.
TEST_F(LinesTest, PriceLineIsNotHitLeftOfItsDate) {
    TPrice p(View(), At(15, 120));  // x 50, y 79
    int best = 11;
    EXPECT_EQ(p.HitTest(49, 79, best), nullptr);
    EXPECT_EQ(p.HitTest(200, 81, best), &p);
    EXPECT_EQ(best, 2);
    EXPECT_EQ(p.PixelDistance(At(40, 110)), 10);
}

TEST_F(LinesTest, TimeLineIsHitOnlyWithinItsPricesWidenedByTheHitDistance) {
    TTime t(View(), At(15, 110));  // x 50, y 89 .. 79
    t.Point2 = At(15, 120);
    t.Extension = 2;               // drawn over the whole height
    struct Case { int x, y; bool hit; };
    // The rows 79 to 89 are widened by 11 at both ends, so 68 and 100 still hit while 67 and 101
    // do not. Across, the limit stays strict: column 61 is 11 away and misses. Extension 2 changes
    // only what is drawn, as the recorded line at the end shows.
    const Case cases[] = {{52, 85, true}, {52, 99, true}, {52, 100, true}, {52, 101, false},
                          {52, 68, true}, {52, 67, false}, {61, 85, false}};
    for (const auto& c : cases) {
        int best = 11;
        EXPECT_EQ(t.HitTest(c.x, c.y, best) != nullptr, c.hit) << c.x << "," << c.y;
    }
    EXPECT_EQ(t.PixelDistance(At(18, 0)), 30);
    pane.figures.clear();
    t.XorDraw();
    ASSERT_EQ(pane.figures.size(), 1u);
    EXPECT_EQ(pane.figures[0], "line 50,0,50,100");
}

// ---- drawing through the XOR figures ----

TEST_F(LinesTest, XorDrawingFollowsTheExtensionAndTheBox) {
    struct Case { int extension; bool box; std::vector<std::string> figures; };
    // The line rises 1 row in 5 columns. From x 50 to the right edge at 210 that is 32 rows, 79 to
    // 47, and back to x 0 it is 10 rows, 79 to 89. Extension 5 adds two short strokes that meet at
    // the second point. A box is drawn between the two points even with extension 1.
    const std::vector<Case> cases = {
        {0, false, {"line 50,79,100,69"}},
        {1, false, {"line 50,79,210,47"}},
        {2, false, {"line 0,89,210,47"}},
        {5, false, {"line 50,79,100,69", "line 88,76,100,69", "line 86,67,100,69"}},
        {1, true, {"rect 50,79,100,69"}},
    };
    for (const auto& c : cases) {
        TTrend t(View(), At(15, 120));
        t.Point2 = At(20, 130);
        t.Extension = static_cast<uint8_t>(c.extension);
        t.AsBox = c.box;
        // The pane collects figures until they are cleared, so the comparison would otherwise
        // include those of earlier rows.
        pane.figures.clear();
        t.XorDraw();
        EXPECT_EQ(pane.figures, c.figures) << "extension " << c.extension;
    }
}

TEST_F(LinesTest, PriceLineDrawsFromItsDateOrTheLeftEdgeAndNotAfterTheLastVisibleBar) {
    struct Case { int bar; std::vector<std::string> figures; };
    // The visible bars are 11 to 30. A level that begins at bar 5 is drawn from the left edge, and
    // one that begins at bar 31 is not drawn at all.
    const std::vector<Case> cases = {
        {15, {"line 50,79,210,79"}},
        {5, {"line 0,79,210,79"}},
        {31, {}},
    };
    for (const auto& c : cases) {
        TPrice p(View(), At(c.bar, 120));
        pane.figures.clear();
        p.XorDraw();
        EXPECT_EQ(pane.figures, c.figures) << "bar " << c.bar;
    }
}

// ---- alerts ----

class TRecordingEncoders : public TClauseEncoders {
public:
    // Each encoder wraps its arguments in brackets with a tag, so a formula shows which clauses
    // were asked for, in which order and with what values.
    std::string EncodeBarPriceClause(const std::string& name) override { return "[bar " + name + "]"; }
    std::string EncodeCompareClause(const std::string& op) override { return "[cmp " + op + "]"; }
    std::string EncodeFixedStringClause(const std::string& text, const std::string& label) override {
        return "[fixed " + text + " | " + label + "]";
    }
    std::string EncodePriceClause(int type, double price) override {
        // std::to_string writes six decimals, which is why the expected formulas contain
        // 250.000000. It would also write an infinite price as "inf", which the bad input tests
        // look for.
        return "[price " + std::to_string(type) + " " + std::to_string(price) + "]";
    }
    std::string EncodeTimeClause(bool intraday, double date) override {
        return std::string("[time ") + (intraday ? "T " : "F ") + std::to_string(date) + "]";
    }
    std::string EncodeFixedTimeTypeClause(bool intraday) override {
        return std::string("[time type ") + (intraday ? "T" : "F") + "]";
    }
    std::string FormatClauseDateTime(bool with_time, double date) override {
        return std::string("<") + (with_time ? "T " : "F ") + std::to_string(date) + ">";
    }
};

class AlertsTest : public LinesTest {
protected:
    AlertsTest() { InstallClauseEncoders(&encoders); }
    // The installed pointer leads to a member of this fixture, so it is taken out before that
    // member is destroyed.
    ~AlertsTest() override { InstallClauseEncoders(nullptr); }
    TRecordingEncoders encoders;
};

TEST_F(AlertsTest, TrendAlertTestsTheCloseAgainstTheLineAtEachBar) {
    // 1 a bar from 110 at bar 20 to 120 at bar 30; at bar 100 the line is at 190
    // and the last close is 200, above it.
    TTrend t(View(), At(20, 110));
    t.Point2 = At(30, 120);
    EXPECT_TRUE(t.CanMakeAlert());
    EXPECT_EQ(t.AlertKind(), 4);
    EXPECT_EQ(t.AlertCaption(), "Trend line");
    EXPECT_EQ(t.AlertCondition(), "Close rises above trend line");
    // The line is written from its second point: 120 plus a slope of (120 - 110) / 10 bars = 1 for
    // each bar since bar 30. Seven decimals are written for both numbers.
    const std::string formula = "[bar close][cmp <][fixed (120.0000000+(1.0000000 * (BarNumber(dt()) - BarNumber(<F " +
                                std::to_string(Date(30)) + ">)))) | trendline]";
    EXPECT_EQ(t.AlertFormula(), formula);
    TRegression r(View(), At(20, 110));
    r.Point2 = At(30, 120);
    EXPECT_EQ(r.AlertCaption(), "Trend line");
    EXPECT_EQ(r.AlertFormula(), formula);
    // The slope is now 190 in 10 bars, so at bar 100 the line is at 300 + 70 * 19 = 1630, above
    // the close of 200, and the comparison sign turns round.
    t.Point2.Price = 300;  // the line runs above the last close
    EXPECT_NE(t.AlertFormula().find("[cmp >]"), std::string::npos);
}

TEST_F(AlertsTest, TrendOnOneBarOffersNoAlertAndNoPriceDistance) {
    TTrend t(View(), At(20, 110));
    t.Point2 = At(20, 120);
    // Both points are on bar 20 although their dates differ. A slope per bar would divide by 0
    // bars, so no alert is offered.
    t.Point2.Date += 0.5;  // another time of the same bar
    EXPECT_FALSE(t.CanMakeAlert());
    EXPECT_EQ(t.AlertFormula(), "");
    t.Point2.Date = t.Point1.Date;
    EXPECT_FALSE(t.CanMakeAlert());
    EXPECT_EQ(t.PriceDistance(At(25, 150)), 0);
    t.Point2 = At(30, 120);  // 1 a day over 14 days
    // The price distance is measured along the dates and not the bars: bar 25 is 7 of the 14 days
    // on, the line is at 115 there, and 150 is 35 above it.
    EXPECT_FLOAT_EQ(static_cast<float>(t.PriceDistance(At(25, 150))), 150 - (110 + 7 * 10.0f / 14));
}

TEST_F(AlertsTest, PriceAlertTestsTheBarPriceItsConditionNames) {
    // The last bar: high 201, low 198, close 200.
    struct Case { int label; float level; const char* condition; const char* formula; };
    // The sign depends on which side of the level the chosen bar price lies. The levels for label
    // types 3 and 4 are picked to tell the prices apart: 200.5 is under the high of 201 but over
    // the close of 200, and 198.5 is over the low of 198 but under the close, so testing the close
    // would give the opposite sign.
    const Case cases[] = {
        {1, 250, "close > 250.00", "[bar close][cmp  > ][price 2 250.000000]"},
        {1, 150, "close < 150.00", "[bar close][cmp  < ][price 2 150.000000]"},
        {3, 200.5f, "high < 200.50", "[bar high][cmp  < ][price 2 200.500000]"},
        {4, 198.5f, "low > 198.50", "[bar low][cmp  > ][price 2 198.500000]"},
        {2, 150, "close < 150.00", "[bar close][cmp  < ][price 2 150.000000]"},
    };
    for (const auto& c : cases) {
        TPrice p(View(), At(90, c.level));
        p.LabelType = static_cast<uint8_t>(c.label);
        EXPECT_TRUE(p.CanMakeAlert());
        EXPECT_EQ(p.AlertKind(), 1);
        EXPECT_EQ(p.AlertCaption(), "Price");
        EXPECT_EQ(p.AlertCondition(), c.condition) << "label " << c.label;
        EXPECT_EQ(p.AlertFormula(), c.formula) << "label " << c.label;
    }
    TPreviousDayLevelsPrice pdl(View(), At(90, 250));
    EXPECT_EQ(pdl.AlertCondition(), "close > 250.00");
    EXPECT_FALSE(pdl.CanErase());
    EXPECT_FALSE(pdl.CanRecolor());
    EXPECT_FALSE(pdl.CanThicken());
    TPrice bars_label(View(), At(90, 250));
    // The same class can normally be erased. It is the label type that forbids it here.
    bars_label.LabelType = 30;
    EXPECT_FALSE(bars_label.CanErase());
}

TEST_F(AlertsTest, TimeAlertComparesTheBarsTime) {
    TTime t(View(), At(15, 110));
    EXPECT_TRUE(t.CanMakeAlert());
    EXPECT_EQ(t.AlertKind(), 1);
    EXPECT_EQ(t.AlertCaption(), "Time");
    EXPECT_EQ(t.AlertCondition(), "time >19Jan24");
    EXPECT_EQ(t.AlertFormula(), "[time type F][cmp >][time F " + std::to_string(Date(15)) + "]");
    UseInterval('I');
    TTime i(View(), At(15, 110));
    // The first 13 characters are the whole type clause, where T marks an intraday chart and F the
    // daily one above.
    EXPECT_EQ(i.AlertFormula().substr(0, 13), "[time type T]");
}

TEST_F(AlertsTest, OtherObjectsOfferNoAlertAndNoEncodersGiveNoFormula) {
    TLine base(View(), At(15, 110));
    EXPECT_FALSE(base.CanMakeAlert());
    EXPECT_EQ(base.AlertKind(), 1);
    EXPECT_EQ(base.AlertCaption() + base.AlertCondition() + base.AlertFormula(), "");
    EXPECT_FALSE(base.AlertFlagA() || base.AlertFlagB());
    // The condition text is made without the encoders and so survives, while the formula is left
    // empty. The fixture's destructor installs null once more, which changes nothing.
    InstallClauseEncoders(nullptr);
    TPrice p(View(), At(90, 250));
    EXPECT_EQ(p.AlertFormula(), "");
    EXPECT_EQ(p.AlertCondition(), "close > 250.00");
}

// ---- copies ----

TEST_F(LinesTest, ClonesOfEveryTrendKindAreTrendsWithTheSameShape) {
    TPrice p(View(), At(15, 110));
    p.Point2 = At(20, 120);
    p.Color = 0x123456;
    p.PenStyle = 2;
    p.Extension = 5;
    p.LabelType = 14;
    p.Text = "x";
    p.Width = 3;
    // A price line holds two fields called Value, its own and the one inherited from the trend,
    // and its own hides the other. They get different numbers here to show which one the clone
    // receives.
    p.TTrend::Value = 2.5f;
    p.Value = 7;
    const auto c = p.Clone();
    ASSERT_TRUE(c);
    EXPECT_STREQ(c->ElementName(), "trend");
    // Checks the real type of the copy: cloning a price line yields a plain trend, so the price
    // line's own fields are lost.
    auto* t = dynamic_cast<TTrend*>(c.get());
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->Value, 2.5f) << "the trend's value, not the price label's";
    EXPECT_EQ(t->Color, 0x123456);
    EXPECT_EQ(t->PenStyle, 2);
    EXPECT_EQ(t->Extension, 5);
    EXPECT_EQ(t->LabelType, 14);
    EXPECT_EQ(t->Text, "x");
    EXPECT_EQ(t->Width, 3);
    EXPECT_DOUBLE_EQ(t->Point2.Date, Date(20));
    const auto plain = TLine(View(), At(1, 1)).Clone();
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->ElementName(), "line");
}

TEST_F(LinesTest, IsAboveComparesWithTheLineThroughBothPoints) {
    TTrend t(View(), At(20, 110));
    t.Point2 = At(30, 124);  // 14 days: 1 a day
    // Bar 25 is 7 of 14 days after bar 20, which puts the line at 110 + 7 = 117, between the two
    // prices tried.
    EXPECT_TRUE(t.IsAbove(At(25, 118)));   // line at 117 on day 7
    EXPECT_FALSE(t.IsAbove(At(25, 116)));
    t.Point2.Date = t.Point1.Date;
    // With equal dates there is no slope, and the answer is true whatever the price, even for 0.
    EXPECT_TRUE(t.IsAbove(At(25, 0)));
}

// ---- bad input ----

bool Clean(const std::string& s) {
    // Looks for both spellings, since number formatting can write these words in either case. It
    // is a plain search, so a label word that contains one of them would fail as well.
    return s.find("inf") == std::string::npos && s.find("nan") == std::string::npos &&
           s.find("INF") == std::string::npos && s.find("NAN") == std::string::npos;
}

// Joins the texts a line can produce, so that one search covers them all. The label texts are not
// virtual calls on TLine here, hence the casts to the two kinds that have them.
std::string AllTexts(TLine& l) {
    std::string s = l.SpanText(false) + "|" + l.SpanText(true) + "|" + l.HintText() + "|" + l.AlertCondition() + "|" +
                    l.AlertFormula();
    if (auto* p = dynamic_cast<TPrice*>(&l)) s += "|" + p->LabelText();
    if (auto* t = dynamic_cast<TTime*>(&l)) {
        std::string a, b;
        t->LabelLines(a, b);
        s += "|" + a + "|" + b;
    }
    return s;
}

TEST_F(AlertsTest, BadInputRaisesNothingAndWritesNoInfOrNan) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A trend whose two points are equal.
    TTrend same(View(), At(20, 110));
    same.Extension = 2;
    int best = 11;
    EXPECT_NO_THROW(same.HitTest(50, 50, best));
    EXPECT_NO_THROW(same.XorDraw());
    EXPECT_EQ(same.SpanText(false), "0, 0.00");
    EXPECT_FALSE(same.CanMakeAlert());
    EXPECT_TRUE(Clean(AllTexts(same)));
    // A log-scale copy from a zero price keeps the level.
    pane.log_scale = true;
    TTrend zero(View(), At(20, 0));
    zero.Point2 = At(30, 120);
    TTrend copy(View(), At(40, 150));
    copy.CopyShape(zero, At(40, 150));
    // The ratio 120 / 0 has no value, so the copy stays level at 150. The call below repeats this
    // for a copy that is cut at the last future bar, where a power of the ratio would be needed.
    EXPECT_FLOAT_EQ(copy.Point2.Price, 150);
    copy.CopyShape(zero, At(pane.chart->TotalBarCount() - 5, 150));
    EXPECT_FLOAT_EQ(copy.Point2.Price, 150);
    pane.log_scale = false;
    // Prices and values that are no numbers, in every kind and label type.
    for (float bad : {inf, -inf, nan}) {
        std::vector<std::unique_ptr<TLine>> lines;
        lines.push_back(std::make_unique<TTrend>(View(), At(20, bad)));
        lines.push_back(std::make_unique<TRegression>(View(), At(20, bad)));
        lines.push_back(std::make_unique<TTime>(View(), At(20, bad)));
        // Runs one past 43, the highest label type in the price table above, so a type without a
        // text is tried too. The price lines get a bad price and a bad value, and the time lines a
        // good price with a bad value.
        for (int label = 0; label <= 44; ++label) {
            auto p = std::make_unique<TPrice>(View(), At(20, bad));
            p->LabelType = static_cast<uint8_t>(label);
            p->Value = bad;
            lines.push_back(std::move(p));
            auto t = std::make_unique<TTime>(View(), At(20, 110));
            t->LabelType = static_cast<uint8_t>(label);
            t->Value = bad;
            lines.push_back(std::move(t));
        }
        for (auto& l : lines) {
            // Leaves one end of the line finite and the other not, so that slopes and differences
            // mix the two.
            l->Point2.Price = 120;
            EXPECT_TRUE(Clean(AllTexts(*l))) << l->ElementName() << " label " << int(l->LabelType) << ": "
                                              << AllTexts(*l);
            int b = 11;
            EXPECT_NO_THROW(l->HitTest(60, 60, b));
            EXPECT_NO_THROW(l->XorDraw());
            // Changes the points, so it comes after the texts and drawing have been tried on the
            // original values.
            EXPECT_NO_THROW(l->MoveBy(1, 1));
            EXPECT_NO_THROW(l->PriceDistance(At(25, 100)));
        }
    }
    // A trend with extension 1 whose slope reaches far outside the pane.
    TTrend steep(View(), At(20, 110));
    steep.Point2 = At(20, 1e30f);
    // The second point is a thousandth of a day later, so the dates are not equal and a slope can
    // be computed, but it is enormous.
    steep.Point2.Date += 0.001;
    pane.state.SetCountMode(TQvState::kCalendarDays);
    pane.view.Recalculate();
    SetPrices();
    // Drops the figures of the loop above, so that only the steep line's are searched.
    pane.figures.clear();
    EXPECT_NO_THROW(steep.XorDraw());
    for (const auto& f : pane.figures) EXPECT_TRUE(Clean(f)) << f;
}

TEST_F(AlertsTest, AViewWhoseConversionsFailGivesZerosAndNoFailure) {
    // Spans of zero are what the pixel conversions would divide by. Hit tests, drawing and moves
    // must still return.
    pane.view.XSpan = 0;
    pane.view.PriceSpan = 0;
    pane.view.LogSpan = 0;
    TTrend t(View(), At(20, 110));
    t.Point2 = At(30, 120);
    TPrice p(View(), At(20, 110));
    TTime m(View(), At(20, 110));
    for (TLine* l : std::vector<TLine*>{&t, &p, &m}) {
        int best = 11;
        EXPECT_NO_THROW(l->HitTest(5, 5, best)) << l->ElementName();
        EXPECT_NO_THROW(l->XorDraw());
        EXPECT_NO_THROW(l->MoveBy(3, 3));
        EXPECT_TRUE(Clean(AllTexts(*l))) << AllTexts(*l);
    }
    // A pane without a chart.
    pane.chart.reset();
    const TChartPoint nowhere;
    TTrend none(View(), nowhere);
    EXPECT_TRUE(none.IsOutsideChart());
    int best = 11;
    EXPECT_NO_THROW(none.HitTest(5, 5, best));
    // Empty, unlike the "0, 0.00" of two equal points on a chart, because nothing can be counted
    // or formatted.
    EXPECT_EQ(none.SpanText(false), "");
    EXPECT_EQ(none.AlertFormula(), "");
    EXPECT_FALSE(none.CanMakeAlert());
    TPrice np(View(), nowhere);
    EXPECT_EQ(np.AlertCondition(), "");
    // New price lines have label type 1, a space followed by the price. The price text is empty
    // without a chart, which leaves the space.
    EXPECT_EQ(np.LabelText(), " ");
    EXPECT_NO_THROW(TSPointTool::CreateFromMouse(View(), true, 5, 5));
}

}  // namespace

namespace {

// A line may keep its pixels between calls, so each change below must make it work them out again:
// the visible range, the pane's size, its own points and the kind of scale. A stale value would
// give the distance from before the change.
TEST_F(LinesTest, KeptPixelsFollowScrollingResizingAndMovedPoints) {
    TTrend t(View(), At(15, 120));  // (50, 79) .. (100, 79)
    t.Point2 = At(20, 120);
    EXPECT_EQ(t.DistanceTo(75, 81), 2);
    pane.view.SetRange(13, 32);     // two bars on: x 30 .. 80
    SetPrices();
    int best = 11;
    // The line now starts at x 30, so x 25 lies to its left and misses. The default extension of 1
    // goes only to the right.
    EXPECT_EQ(t.HitTest(25, 79, best), nullptr);
    EXPECT_EQ(t.HitTest(30, 79, best), &t);
    pane.SetControlSize(420, 200);  // twice as wide and high
    // At 20 pixels a bar and 2 a price unit, bar 15 is at x 60 and 120 is at row 80 * 2 - 1 = 159.
    EXPECT_EQ(t.DistanceTo(60, 159), 0);
    t.Point1.Price = t.Point2.Price = 110;
    EXPECT_EQ(t.DistanceTo(60, 179), 0);
    pane.log_scale = true;
    // On the log scale 110 lies about 86 % of the way down the 200 rows, so it is no longer on row
    // 179.
    EXPECT_NE(t.DistanceTo(60, 179), 0);
    {
        // A walk over many objects takes the stamp once.
        const TChartView::TGeometryScope scope(View());
        const int d = t.DistanceTo(60, 179);
        EXPECT_EQ(t.DistanceTo(60, 179), d);
    }
}

}  // namespace
