// Tests of the pane scale: the price grid, the out-of-range limit of drawn
// points and the free-standing overlay scale.
#include "chart/chart_scale_context.h"
#include "chart/graph_scale.h"
#include "core/price_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the arithmetic between prices and pixels with numbers small enough to follow by hand. In
// the grid tests ComputePriceGrid fills a TPriceGrid, GridPrices lists the prices to be labelled
// and FormatPrice turns them into the text a reader would see. The scale tests set a range and a
// pixel size, then compare the mapped pixels. Each test builds its own grid or scale, so they
// share no state and may run in any order.
struct GridCase {
    const char* name;
    float top, span;
    int price_type;
    float step, first;
};

TEST(PriceGrid, StepAndFirstPriceFollowTheSpan) {
    // The step is the unit over the divisor, then coarsened to what the price type can show: 10 /
    // 2 = 5 for span 37.5, but 1 / 5 = 0.2 becomes 0.25 in eighths. `first` is the bottom rounded
    // down to a whole unit, not to a step, so it may lie below the pane: 12.7 - 2.2 = 10.5 gives
    // 10, and -1.7 - 2 = -3.7 gives -4.
    const GridCase cases[] = {
        {"span 60: unit 10, divisor 1", 160, 60, 2, 10, 100},
        {"span 37.5: divisor 2", 137.5f, 37.5f, 2, 5, 100},
        {"span 12: divisor 10", 112, 12, 2, 1, 100},
        {"span 2.2: unit 1, divisor 5", 12.7f, 2.2f, 2, 0.2f, 10},
        {"span 0.4: unit 1, divisor 20", 10.9f, 0.4f, 2, 0.05f, 10},
        {"span 0.2: divisor 50", 10.7f, 0.2f, 2, 0.02f, 10},
        {"negative bottom starts a unit lower", -1.7f, 2, 2, 0.2f, -4},
        {"eighths round 0.2 to a quarter", 12.7f, 2.2f, -3, 0.25f, 10},
        {"whole prices never step below 1", 12.7f, 2.2f, 0, 1, 10},
        {"32nds round 0.05 to 1/16", 10.9f, 0.4f, 32, 0.0625f, 10},
    };
    for (const GridCase& c : cases) {
        TPriceGrid g;
        ASSERT_TRUE(ComputePriceGrid(c.top, c.span, 12, 200, c.price_type, g)) << c.name;
        EXPECT_NEAR(g.step, c.step, 1e-6) << c.name;
        EXPECT_NEAR(g.first, c.first, 1e-5) << c.name;
        EXPECT_FLOAT_EQ(g.bottom, c.top - c.span) << c.name;
    }
}

TEST(PriceGrid, FailsOnAZeroSpanOrPaneHeight) {
    TPriceGrid g;
    EXPECT_FALSE(ComputePriceGrid(100, 0, 12, 200, 2, g));
    EXPECT_FALSE(ComputePriceGrid(100, 10, 12, 0, 2, g));
    // NaN compares false with everything, so a check for a span equal to or below zero would let
    // it through.
    EXPECT_FALSE(ComputePriceGrid(100, std::nanf(""), 12, 200, 2, g));
}

TEST(PriceGrid, LabelsKeepAQuarterLineFromTheEdges) {
    TPriceGrid g;
    ASSERT_TRUE(ComputePriceGrid(160, 60, 12, 200, 2, g));
    // A quarter of the 12 px line is 3 px, and 3 * 60 / 200 = 0.9 in price, so labels must lie
    // between 100.9 and 159.1.
    EXPECT_FLOAT_EQ(g.label_offset, 0.9f);
    EXPECT_EQ(GridPrices(g), (std::vector<double>{110, 120, 130, 140, 150}))
        << "100 lies within the offset of the bottom, 160 of the top";
}

TEST(PriceGrid, ShortPanesShowFewerLabelsNeverOverlapping) {
    struct ShortCase {
        const char* name;
        float top, span;
        int price_type, height;
        float step;
    };
    // Labels need 1.25 lines, 15 px, between them. At 100 px a step of 10 spans 16.7 px and stays;
    // at 60 px it spans 10, so 20 is taken; at 30 px 20 spans 10 and 50 spans 25. Eighths go 0.25,
    // 0.5, 1 instead, as 0.5 still spans only 13.6 px.
    const ShortCase cases[] = {
        {"tall pane keeps every grid price", 160, 60, 2, 400, 10},
        {"labels 17 px apart stay", 160, 60, 2, 100, 10},
        {"short pane: every second", 160, 60, 2, 60, 20},
        {"shorter: every fifth", 160, 60, 2, 30, 50},
        {"very short: every tenth", 160, 60, 2, 12, 100},
        {"eighths double", 12.7f, 2.2f, -3, 60, 1},
    };
    for (const auto& c : cases) {
        TPriceGrid g;
        ASSERT_TRUE(ComputePriceGrid(c.top, c.span, 12, c.height, c.price_type, g)) << c.name;
        EXPECT_NEAR(g.step, c.step, 1e-5) << c.name;
        const auto prices = GridPrices(g);
        for (size_t i = 1; i < prices.size(); ++i) {
            const double apart = (prices[i] - prices[i - 1]) * c.height / c.span;
            EXPECT_GE(apart, 12 * 1.25f) << c.name << " at " << prices[i];
        }
        // std::remainder measures to the nearest multiple, so a price a hair below one gives a
        // tiny negative number, where fmod would give nearly a full step.
        for (double p : prices) EXPECT_NEAR(std::remainder(p, c.step), 0, 1e-4) << c.name << ": " << p;
    }
}

// The axis writes each grid price in the chart's format: no two rows of a
// pane ever read alike, however narrow the span, in any format code.
TEST(PriceGrid, NeighbouringLabelsNeverReadAlike) {
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 100, 1000, 10000, 32, 44, -1, -2, -3, -4, -5, -6, -7, -8,
                         -11, -24};
    const struct {
        float top, span;
    } views[] = {
        {0.00035f, 0.0002f}, {1.3005f, 0.0004f}, {1.3005f, 0.004f}, {99700.5f, 1.2f},  {99700.0f, 0.3f},
        {10.9f, 0.4f},       {10.7f, 0.02f},     {150.0f, 60.0f},   {-1.7f, 0.01f},    {5012.0f, 30.0f},
    };
    for (int type : types)
        for (const auto& v : views)
            for (int height : {60, 300, 900}) {
                TPriceGrid g;
                ASSERT_TRUE(ComputePriceGrid(v.top, v.span, 12, height, type, g));
                const auto prices = GridPrices(g);
                // A format too coarse for the span may leave one price or none; starting at 1 then
                // compares nothing, which is fine, as there is no pair to confuse.
                for (size_t i = 1; i < prices.size(); ++i)
                    EXPECT_NE(FormatPrice(type, false, false, prices[i - 1]), FormatPrice(type, false, false, prices[i]))
                        << "type " << type << ", top " << v.top << ", span " << v.span << ", " << height
                        << " px: step " << g.step << " at " << prices[i];
            }
}

TEST(PriceGrid, FourDecimalsStepATenThousandthAtLeast) {
    TPriceGrid g;
    ASSERT_TRUE(ComputePriceGrid(0.00035f, 0.0002f, 12, 300, 4, g));
    EXPECT_NEAR(g.step, 0.0001, 1e-9);
    const auto prices = GridPrices(g);
    // Must stop the test on a mismatch, because the next lines index both prices.
    ASSERT_EQ(prices.size(), 2u);
    EXPECT_NEAR(prices[0], 0.0002, 1e-9);
    EXPECT_NEAR(prices[1], 0.0003, 1e-9);
}

// A high price with four decimals: the grid prices are the very multiples of
// the step, and each label says so ("99700.0100", never "99700.0078").
TEST(PriceGrid, HighPricesWithFourDecimalsKeepTheirStep) {
    // Near 99700 a float moves in steps of 1/128, about 0.0078, so 99700.01 held as a float would
    // print as 99700.0078. The prices therefore have to be carried in double.
    const struct {
        float top, span;
    } views[] = {{99700.1f, 0.1f}, {99700.5f, 0.3f}, {99700.04f, 0.04f}, {99700.02f, 0.02f}, {99701.0f, 1.2f}};
    for (const auto& v : views) {
        TPriceGrid g;
        ASSERT_TRUE(ComputePriceGrid(v.top, v.span, 12, 300, 4, g));
        const auto prices = GridPrices(g);
        ASSERT_GE(prices.size(), 2u) << v.top << " " << v.span;
        std::vector<double> read;
        for (double p : prices) {
            const double multiple = std::nearbyint(p / g.step) * g.step;
            EXPECT_NEAR(p, multiple, 1e-9) << "span " << v.span;
            char want[32];
            std::snprintf(want, sizeof want, "%.4f", multiple);
            const std::string text = FormatPrice(4, false, false, p);
            EXPECT_EQ(text, want) << "span " << v.span;
            read.push_back(std::strtod(text.c_str(), nullptr));
        }
        // Reading the labels back tests the text itself: a step finer than four decimals, say
        // 0.00025, would show uneven gaps of 0.0002 and 0.0003 after rounding.
        for (size_t i = 1; i < read.size(); ++i)
            EXPECT_NEAR(read[i] - read[i - 1], g.step, 1e-6) << "span " << v.span << ": " << read[i];
    }
}

// Prices run from 100 down to 0, so at a control height of 100 one pixel is one price unit; tests
// move only the horizontal range.
class TFixedScale : public TGraphScale {
public:
    float GetXOrigin() const override { return origin; }
    float GetXSpan() const override { return span; }
    float GetTopPrice() const override { return 100; }
    float GetPriceSpan() const override { return 100; }
    float origin = 0, span = 1;
};

TEST(GraphScale, PointsBeyond32000PixelsAreOutOfRange) {
    TFixedScale s;
    s.SetControlSize(1, 100);
    int x = 0, y = 0;
    EXPECT_THROW(s.PointToPixel(32001, 50, x, y), EOutOfRange);
    // Bar position 100 now maps to (100 - 32100) * 1 / 1 = -32000, showing that the limit itself
    // is still accepted.
    s.origin = 32100;
    EXPECT_NO_THROW(s.PointToPixel(100, 50, x, y));
    EXPECT_EQ(x, -32000);
    EXPECT_EQ(y, 49);
}

TEST(GraphScale, PrintingDrawsIntoThePrintRectangle) {
    TFixedScale s;
    s.SetControlSize(100, 100);
    s.span = 10;
    s.SetPrintRect(50, 20, 450, 420);
    EXPECT_EQ(s.XToPixel(5), 50);
    s.SetPrinting(true);
    // The print rectangle counts only while printing is on: its width of 400 gives 50 + 5 * 400 /
    // 10 = 250, against 50 on the control.
    EXPECT_EQ(s.XToPixel(5), 250);
    EXPECT_EQ(s.PriceToPixel(50), 20 + 200 - 1);
    EXPECT_NEAR(s.YToPrice(49), 50, 1e-9) << "the inverse keeps the control height";
}

TEST(ChartScaleContext, MapsTheOverlayRangeBetweenTheMargins) {
    TChartScaleContext c;
    c.Init(100, 100, 10, 20, 10, 50, 0, 150, false, 0, 0);
    int x = 0, y = 0;
    c.PointToPixel(5, 150, x, y);
    // Across, 10 + 5 * 100 / 10 = 60; the top price lands one row above the margin of 20, as price
    // rows carry a -1.
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 19);
    EXPECT_EQ(c.PriceToPixel(100), 119);
    EXPECT_FLOAT_EQ(c.PricePerPixel(), 0.5f);
    // The left margin of 10 is not added here, unlike in PointToPixel.
    EXPECT_EQ(c.XToPixelF(0.05), 0);
    // 10 + 3300 * 10 = 33010 lies past the 32000 limit.
    EXPECT_THROW(c.PointToPixel(3300, 100, x, y), EOutOfRange);
    c.Init(100, 100, 10, 20, 10, 50, 0, 150, true, std::log(150.0f), std::log(1.5f));
    EXPECT_EQ(c.PriceToPixel(100), 119);
    EXPECT_EQ(c.PriceToPixel(-5), 0) << "no logarithm of a negative price";
    // A log scale's pixel is priced at the scale's middle (100 to 150: about 122.5).
    EXPECT_NEAR(c.PricePerPixel(), 150 / std::sqrt(1.5) * std::expm1(std::log(1.5) / 100), 1e-4);
    // One pixel's worth of price more must move up exactly one row, and up means a smaller y.
    // 122.47 sits just under the middle price, clear of the edge where rounding could hide the
    // move.
    EXPECT_EQ(c.PriceToPixel(122.47 + c.PricePerPixel()), c.PriceToPixel(122.47) - 1);
}

}  // namespace
