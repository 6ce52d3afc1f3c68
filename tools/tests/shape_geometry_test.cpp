// The arithmetic of the channel, fan and square tools with plain numbers:
// the pitchfork's median end (whole and half-bar middles), its ratio and
// cell lines in their order, the prongs' orientation, the Babson channel
// both ways round, the Gann slopes, the retracement targets, a square's
// segments and the repeat over the visible chart with its degenerate cases.
#include "tools/shape_geometry.h"

#include <gtest/gtest.h>

namespace {

void ExpectPoint(const TBarPoint& p, int bar, double price, const char* what) {
    EXPECT_EQ(p.Bar, bar) << what;
    EXPECT_NEAR(p.Price, price, 1e-9) << what;
}

TEST(ForkGeometry, MedianEndsOnTheMiddleOrHalfABarNearerTheStart) {
    // Whole middle: (20,120) and (30,90) give (25,105).
    ExpectPoint(ForkMedianEnd({10, 100}, {20, 120}, {30, 90}), 25, 105, "even sum");
    // Half-bar middle 25.5: bar 25, on the line from (10,100) to (25.5,105).
    ExpectPoint(ForkMedianEnd({10, 100}, {20, 120}, {31, 90}), 25, 100 + 5 * 15 / 15.5, "odd sum");
    // A first point after the prongs' points: the end rounds up to bar 25,
    // half a bar past the middle, still on the line through it.
    ExpectPoint(ForkMedianEnd({40, 100}, {20, 120}, {31, 90}), 25, 100 + 5 * 15 / 14.5, "leftward");
}

TEST(ForkGeometry, LerpMovesOntoAWholeBarAlongTheMedian) {
    // 0.25 of (20,120)->(30,90) is bar 22.5, rounded to 22 (halves to even);
    // half a bar back along a median rising 5 over 15 bars.
    ExpectPoint(ForkLerp({20, 120}, {30, 90}, 0.25, 5, 15), 22, 112.5 - 0.5 * 5 / 15.0, "corrected");
    // A vertical median has no slope to follow: the price stays the fraction's.
    ExpectPoint(ForkLerp({20, 120}, {30, 90}, 0.25, 5, 0), 22, 112.5, "vertical median");
    ExpectPoint(ForkLerp({20, 120}, {30, 90}, 0.2, 5, 15), 22, 114, "on a whole bar");
}

TEST(ForkGeometry, ProngsSwapByTheTurnAroundTheFirstPoint) {
    EXPECT_TRUE(ForkSwapsProngs(10, 100, 20, 120, 30, 90));
    EXPECT_FALSE(ForkSwapsProngs(10, 100, 30, 90, 20, 120));
}

TEST(ForkGeometry, ExtraLinesComeInTheirOrder) {
    // R (20,120), Q (30,90): D = (10 bars, -30). Rows: 0.2, a 0 that is skipped.
    const std::vector<TRatioRow> rows = {{0, 0.2}, {1, 0}};
    const auto lines = ForkExtraLines({20, 120}, {30, 90}, rows, /*lower=*/1, /*upper=*/3, 5, 15);
    struct Want { int bar; double price; int row; };
    const Want want[] = {
        {22, 114, 0},                 // ratio line between the prongs
        {15, 135, -1}, {12, 144, 0},  // lower cell: middle line, its ratio line
        {35, 75, -1},  {32, 84, 0},   // upper cell 1: middle line, its ratio line
        {40, 60, -1},                 // upper cell 1: far boundary
        {45, 45, -1},  {42, 54, 0},   // upper cell 2: middle line, its ratio line
    };
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        ExpectPoint(lines[i].At, want[i].bar, want[i].price, ("line " + std::to_string(i)).c_str());
        EXPECT_EQ(lines[i].Row, want[i].row) << "line " << i;
    }
}

TEST(ForkGeometry, LowerBoundaryLiesBeyondR) {
    const auto lines = ForkExtraLines({20, 120}, {30, 90}, {}, 2, 0, 5, 15);
    ASSERT_EQ(lines.size(), 2u);
    ExpectPoint(lines[0].At, 15, 135, "middle");
    ExpectPoint(lines[1].At, 10, 150, "boundary");
}

TEST(BabsonGeometry, ChannelRunsFromLowestToHighestWithTheModelFirst) {
    // Two lines 10 apart, one copy below and above, a 0.5 row: four parallels
    // 10 apart and three division lines half-way, whichever line is on top.
    const std::vector<TRatioRow> rows = {{2, 0.5}, {3, 0}};
    struct Case { TBarPoint model, parallel; bool above; std::vector<double> prices; };
    const Case cases[] = {
        {{10, 100}, {10, 110}, true, {100, 90, 110, 120, 95, 105, 115}},
        {{10, 110}, {10, 100}, false, {110, 90, 100, 120, 95, 105, 115}},
    };
    const TBabsonLine::TKind kinds[] = {TBabsonLine::kModel,    TBabsonLine::kCopy,     TBabsonLine::kParallel,
                                        TBabsonLine::kCopy,     TBabsonLine::kDivision, TBabsonLine::kDivision,
                                        TBabsonLine::kDivision};
    for (const auto& c : cases) {
        const auto lines = BabsonChannel(c.model, c.parallel, c.above, 1, 1, rows);
        ASSERT_EQ(lines.size(), 7u) << "above " << c.above;
        std::vector<double> prices;
        for (size_t i = 0; i < lines.size(); ++i) {
            prices.push_back(lines[i].At.Price);
            EXPECT_EQ(lines[i].Kind, kinds[i]) << "line " << i << " above " << c.above;
            EXPECT_EQ(lines[i].Row, i >= 4 ? 2 : -1) << "line " << i << " above " << c.above;
        }
        EXPECT_EQ(prices, c.prices) << "above " << c.above;
    }
}

TEST(BabsonGeometry, SlantedSpacingKeepsItsBarsAndRoundsTheDivisions) {
    // Parallel 3 bars later and 10 higher: copies step 3 bars, the half-way
    // division 1.5 bars rounded to 2 (halves to even).
    const auto lines = BabsonChannel({10, 100}, {13, 110}, true, 1, 0, {{0, 0.5}});
    ASSERT_EQ(lines.size(), 5u);
    ExpectPoint(lines[0].At, 10, 100, "model");
    ExpectPoint(lines[1].At, 7, 90, "copy below");
    ExpectPoint(lines[3].At, 9, 95, "division above the copy");
}

TEST(GannGeometry, AnglesEndAtMultiplesOfTheBaseRise) {
    // Base from (bar 100, 50) to (bar 110, 60): 1x1, 1x2 and 2x1.
    EXPECT_DOUBLE_EQ(GannAngleEndPrice(50, 60, 1), 60);
    EXPECT_DOUBLE_EQ(GannAngleEndPrice(50, 60, 0.5), 55);
    EXPECT_DOUBLE_EQ(GannAngleEndPrice(50, 60, 2), 70);
}

TEST(GannGeometry, UseTicsRisesTicksPerBarWhateverTheMouse) {
    EXPECT_NEAR(GannTicsPrice(50, 10, 0.01, 10, true), 51.0, 1e-9);
    EXPECT_NEAR(GannTicsPrice(50, 1, 0.01, 10, true), 50.1, 1e-9);
    EXPECT_NEAR(GannTicsPrice(50, 10, 0.01, 10, false), 49.0, 1e-9);
    EXPECT_NEAR(GannTicsPrice(50, -5, 0.01, 10, true), 49.5, 1e-9);
}

TEST(RetAngleGeometry, TargetsRetraceInPriceAndBars) {
    ExpectPoint(RetAngleTarget({10, 100}, {20, 150}, 0.5), 15, 125, "0.5");
    ExpectPoint(RetAngleTarget({10, 100}, {20, 150}, 1), 20, 150, "1");
    ExpectPoint(RetAngleTarget({10, 100}, {20, 150}, 0), 10, 100, "0");
    ExpectPoint(RetAngleTarget({10, 100}, {20, 150}, 0.25), 12, 112.5, "halves to even");
}

TEST(SquareGeometry, SegmentsInRowOrderWithTheirColours) {
    TSquareRows rows;
    rows.horizontal = {{0, 0.5}, {1, 0}};
    rows.vertical = {{0, 0.5}};
    rows.angle = {{3, 0}, {4, 1}};
    const auto segs = SquareSegments(0, 100, 10, 110, rows, [](double r) { return 0 + r * 10; });
    ASSERT_EQ(segs.size(), 7u);  // 2 horizontal, 1 vertical, 4 for the one non-zero angle
    const TSquareSegment want[] = {
        {0, 105, 10, 105, 0, -1}, {0, 100, 10, 100, 1, -1}, {5, 100, 5, 110, 0, -1},
        {0, 100, 10, 110, 4, kSquareAngleFromLow},  {0, 100, 10, 110, 4, kSquareAngleFromLow},
        {0, 110, 10, 110, 4, kSquareAngleFromHigh}, {0, 110, 10, 100, 4, kSquareAngleFromHigh},
    };
    for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_DOUBLE_EQ(segs[i].X1, want[i].X1) << i;
        EXPECT_DOUBLE_EQ(segs[i].Price1, want[i].Price1) << i;
        EXPECT_DOUBLE_EQ(segs[i].X2, want[i].X2) << i;
        EXPECT_DOUBLE_EQ(segs[i].Price2, want[i].Price2) << i;
        EXPECT_EQ(segs[i].Row, want[i].Row) << i;
        EXPECT_EQ(segs[i].FixedColor, want[i].FixedColor) << i;
    }
}

TEST(SquareGeometry, RepeatFillsTheVisibleChartRowByRow) {
    // 10 x 10 square at (10..20, 100..110); visible prices 95..125, up to x 35.
    const TSquareRepeat r = RepeatSquares(10, 100, 20, 110, 125, 95, 35, 10, kMaxRepeatedSquares);
    ASSERT_TRUE(r.Repeated);
    ASSERT_EQ(r.Squares.size(), 12u);  // tops 130, 120, 110, 100; columns at 10, 20, 30
    EXPECT_DOUBLE_EQ(r.Squares[0].Price1, 130);
    EXPECT_DOUBLE_EQ(r.Squares[0].Price2, 120);
    EXPECT_DOUBLE_EQ(r.Squares[2].X1, 30);
    EXPECT_DOUBLE_EQ(r.Squares[2].X2, 40);
    EXPECT_DOUBLE_EQ(r.Squares[11].Price1, 100);
    EXPECT_DOUBLE_EQ(r.Squares[11].Price2, 90);
}

TEST(SquareGeometry, DegenerateSquaresAreDrawnOnceAndLimitsHold) {
    struct Case { const char* what; double xb, pb, step; };
    const Case once[] = {
        {"no height", 20, 100, 10},
        {"no width", 10, 110, 0},
    };
    for (const auto& c : once) {
        const TSquareRepeat r = RepeatSquares(10, 100, c.xb, c.pb, 125, 95, 35, c.step, kMaxRepeatedSquares);
        EXPECT_FALSE(r.Repeated) << c.what;
        ASSERT_EQ(r.Squares.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(r.Squares[0].X2, c.xb) << c.what;
        EXPECT_DOUBLE_EQ(r.Squares[0].Price2, c.pb) << c.what;
    }
    // Starting after the last visible bar places nothing.
    EXPECT_TRUE(RepeatSquares(40, 100, 50, 110, 125, 95, 35, 10, kMaxRepeatedSquares).Squares.empty());
    // A tiny square over a wide range stops at the limit.
    EXPECT_EQ(RepeatSquares(0, 100, 1, 100.001, 1e6, 0, 1e6, 1, 500).Squares.size(), 500u);
}

}  // namespace
