// Tests of the operators, the scans, the least-squares line, the volatility
// ratio, the bands and the bar flags, on values worked out by hand.
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/tests/series.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace indicalc_test;

namespace {

// b has its own expected row because selector 2 writes its result there and leaves out alone; in
// the other rows b must come back unchanged.
struct OperatorACase {
    const char* what;
    int selector, start;
    Series b_after, out_after;
    int result = MKT_OK;
};

// The accepted rows start at 1, so element 0 must keep what it held: U in out, or 2 in b for the
// copy. Scaling multiplies a by b[0] = 2, giving 4, 6, 8, and division meets the 0 in b at element
// 1 and must yield 0 there.
TEST(Operators, OperatorAEverySelector) {
    const Series a0 = {1, 2, 3, 4}, b0 = {2, 0, 1, 4};
    const OperatorACase cases[] = {
        {"0 add", 0, 1, b0, {U, 2, 4, 8}},
        {"1 scale by b[0]", 1, 1, b0, {U, 4, 6, 8}},
        {"2 copy into b", 2, 1, {2, 2, 3, 4}, Untouched(4)},
        {"3 subtract", 3, 1, b0, {U, 2, 2, 0}},
        {"4 divide, 0 for a zero divisor", 4, 1, b0, {U, 0, 3, 1}},
        {"5 subtract", 5, 1, b0, {U, 2, 2, 0}},
        {"0 rejects a negative start", 0, -1, b0, Untouched(4), MKT_INVALID},
        {"unknown selector 6", 6, 0, b0, Untouched(4), MKT_INVALID},
        {"unknown selector -1", -1, 0, b0, Untouched(4), MKT_INVALID},
    };
    for (const auto& c : cases) {
        // Fresh copies for each row, since the copy selector changes b and would spoil the
        // operands of the rows after it.
        Series a = a0, b = b0, out = Untouched(4);
        EXPECT_EQ(MktOperatorA(a.data(), b.data(), out.data(), 4, c.selector, c.start), c.result) << c.what;
        ExpectSeries(a, a0, c.what);
        ExpectSeries(b, c.b_after, c.what);
        ExpectSeries(out, c.out_after, c.what);
    }
}

// index goes both ways: the extreme searches return a position in it, while the deviation reads it
// as a choice between sample and population. index_in is the value before the call, index the one
// after.
struct OperatorBCase {
    const char* what;
    Series a;
    int selector, from, index_in;
    float value;
    int index;
    int result = MKT_OK;
};

// An index_in of -5 serves as a sentinel, and the sum and the rejected calls must leave it.
// Positions count from the start of the series, not from the from argument: the highest from 2 is
// reported at 2. For 1, 2, 3, 4 the squared deviations add up to 5, divided by 3 when index is 1
// and by 4 when it is 0. A from equal to the length is already out of range.
TEST(Operators, OperatorBEverySelector) {
    const OperatorBCase cases[] = {
        {"0 highest, first of equals", {3, 7, 7, 2}, 0, 0, -5, 7, 1},
        {"0 highest from 2", {3, 7, 7, 2}, 0, 2, -5, 7, 2},
        {"1 lowest", {3, 7, 7, 2}, 1, 0, -5, 2, 3},
        {"2 sum", {3, 7, 7, 2}, 2, 1, -5, 16, -5},
        {"3 sample deviation", {1, 2, 3, 4}, 3, 0, 1, F(std::sqrt(5.0 / 3)), 1},
        {"3 population deviation", {1, 2, 3, 4}, 3, 0, 0, F(std::sqrt(1.25)), 0},
        {"0 negative from", {3, 7, 7, 2}, 0, -1, -5, U, -5, MKT_INVALID},
        {"1 from past the end", {3, 7, 7, 2}, 1, 4, -5, U, -5, MKT_INVALID},
        {"unknown selector 4", {3, 7, 7, 2}, 4, 0, -5, U, -5, MKT_INVALID},
        {"unknown selector -1", {3, 7, 7, 2}, -1, 0, -5, U, -5, MKT_INVALID},
    };
    for (const auto& c : cases) {
        Series a = c.a;
        float value = U;
        std::int32_t index = c.index_in;
        EXPECT_EQ(MktOperatorB(a.data(), static_cast<int>(a.size()), c.selector, c.from, &value, &index), c.result)
            << c.what;
        EXPECT_FLOAT_EQ(value, c.value) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
        ExpectSeries(a, c.a, c.what);
    }
}

// len counts the points used and from is the first of them, so from 1 with len 3 takes elements 1
// to 3.
struct RegressionCase {
    const char* what;
    Series in;
    int len, from;
    float slope, intercept, error;
    int result = MKT_OK;
};

TEST(Operators, RegressionLine) {
    const RegressionCase cases[] = {
        {"straight line 2t + 1", {3, 5, 7, 9, 11}, 5, 0, 2, 1, 0},
        {"part of the line from 1", {3, 5, 7, 9, 11}, 3, 1, 2, 3, 0},
        {"scattered points", {1, 3, 2}, 3, 0, 0.5, 1, F(std::sqrt(1.5))},
        {"two points have no error", {1, 3}, 2, 0, 2, -1, 0},
        {"one point is degenerate", {1, 3}, 1, 0, U, U, U, MKT_INVALID},
        {"negative from", {1, 3}, 2, -1, U, U, U, MKT_INVALID},
    };
    for (const auto& c : cases) {
        Series in = c.in;
        float slope = U, intercept = U, error = U;
        EXPECT_EQ(MktRegression(in.data(), c.len, c.from, &slope, &intercept, &error), c.result) << c.what;
        EXPECT_NEAR(slope, c.slope, 1e-5) << c.what;
        EXPECT_NEAR(intercept, c.intercept, 1e-5) << c.what;
        EXPECT_NEAR(error, c.error, 1e-5) << c.what;
    }
}

// On a perfect fit the residual sum may come out a hair below 0 in floating
// point; the error must then be 0, never the root of a negative number.
TEST(Operators, RegressionErrorOfAPerfectFitIsZero) {
    // Starts at 3, the shortest length for which len - 2 is above 0 and residuals enter the error.
    for (int len = 3; len < 200; ++len) {
        Series line(static_cast<std::size_t>(len));
        for (int t = 0; t < len; ++t) line[static_cast<std::size_t>(t)] = 0.1f * static_cast<float>(t) + 1000.3f;
        // error starts at -1 so that a call which never sets it fails the check for at least 0.
        float slope = 0, intercept = 0, error = -1;
        ASSERT_EQ(MktRegression(line.data(), len, 0, &slope, &intercept, &error), MKT_OK);
        EXPECT_FALSE(std::isnan(error)) << "length " << len;
        EXPECT_GE(error, 0.0f) << "length " << len;
        // The points are rounded to floats, which lie about 6e-5 apart near 1000, so they sit
        // slightly off the line and an error of exactly 0 cannot be asked for.
        EXPECT_LT(error, 1e-2f) << "length " << len;
    }
}

TEST(Operators, VolatilityRatio) {
    struct Case {
        const char* what;
        Series in;
        int short_len, long_len;
        Series expected;
        int result = MKT_OK;
    };
    const double ratio = 100.0 * std::sqrt(1.5);   // (ln 2 / sqrt 2) over (ln 2 / sqrt 3)
    // Three changes need four values, so the first ratio stands at element 3 and a series of three
    // values computes nothing yet still returns MKT_OK. A flat long window gives 100 instead of a
    // division by 0. A short window of one change has no deviation, so that row expects 0.
    const Case cases[] = {
        {"short over long from the longer length", {1, 2, 2, 4, 4, 8, 8}, 2, 3,
         {U, U, U, F(ratio), F(ratio), F(ratio), F(ratio)}},
        {"no long-window change gives 100", {2, 2, 2, 2, 2}, 2, 3, {U, U, U, 100, 100}},
        {"windows longer than the data compute nothing", {1, 2, 4}, 2, 3, Untouched(3)},
        {"a zero before a change counts it 1", {0, 5, 5, 10, 10}, 1, 3, {U, U, U, 0, 0}},
        {"length 0 is rejected", {1, 2, 4}, 0, 2, Untouched(3), MKT_INVALID},
    };
    for (const auto& c : cases) {
        Series in = c.in, out = Untouched(c.in.size());
        EXPECT_EQ(MktHVR(in.data(), out.data(), static_cast<int>(in.size()), c.short_len, c.long_len, 0), c.result)
            << c.what;
        ExpectSeries(out, c.expected, c.what, 1e-4);
    }
}

TEST(Operators, BollingerBands) {
    struct Case {
        const char* what;
        int price, average;
        Series upper, middle, lower, percent_b, width;
        int average_period = 2, deviation_period = 2, result = MKT_OK;
    };
    // Closes one apart give a population deviation of 0.5 over two bars. At element 1 the upper
    // band is 1.5 + 2 * 0.5 = 2.5 and the lower 1.5 - 1 * 0.5 = 1, so percent-b is 100 * (2 - 1) /
    // 1.5 and the width 100 * 1.5 / 1.5. With the mid price the offsets go on the bar's own high
    // and low: 3 + 1 = 4 and 1 - 0.5 = 0.5. Element 0 has no full window: its bands are 0, and
    // percent-b and width stay unwritten.
    const Case cases[] = {
        {"close, simple average", 0, 2, {0, 2.5, 3.5, 4.5, 5.5}, {0, 1.5, 2.5, 3.5, 4.5}, {0, 1, 2, 3, 4},
         {U, F(200.0 / 3), F(200.0 / 3), F(200.0 / 3), F(200.0 / 3)}, {U, 100, 60, F(150.0 / 3.5), F(150.0 / 4.5)}},
        {"mid price: bands on the highs and lows", 1, 2, {0, 4, 5, 6, 7}, {0, 1.5, 2.5, 3.5, 4.5},
         {0, 0.5, 1.5, 2.5, 3.5}, {U, F(150.0 / 3.5), F(150.0 / 3.5), F(150.0 / 3.5), F(150.0 / 3.5)},
         {U, F(350.0 / 1.5), 140, 100, F(350.0 / 4.5)}},
        {"close, exponential average", 0, 0, {0, 2.5, 3.25, 4.125, 5.0625}, {1, 1.5, 2.25, 3.125, 4.0625},
         {0, 1, 1.75, 2.625, 3.5625}, {U, F(200.0 / 3), F(125.0 / 1.5), F(137.5 / 1.5), F(143.75 / 1.5)},
         {U, 100, F(150.0 / 2.25), F(150.0 / 3.125), F(150.0 / 4.0625)}, 3},
        {"average period 0", 0, 2, Untouched(5), Untouched(5), Untouched(5), Untouched(5), Untouched(5), 0, 2,
         MKT_INVALID},
        {"deviation period 0", 0, 2, Untouched(5), Untouched(5), Untouched(5), Untouched(5), Untouched(5), 2, 0,
         MKT_INVALID},
    };
    for (const auto& c : cases) {
        Series close = {1, 2, 3, 4, 5}, high = {2, 3, 4, 5, 6}, low = {0, 1, 2, 3, 4};
        Series up = Untouched(5), mid = Untouched(5), down = Untouched(5), pb = Untouched(5), w = Untouched(5);
        // The two band multipliers differ, 2 above and 1 below, so that swapping them would show
        // in the results.
        EXPECT_EQ(MktBollinger(high.data(), low.data(), close.data(), up.data(), mid.data(), down.data(), pb.data(),
                               w.data(), 5, c.price, c.average, c.average_period, 2.0f, 1.0f, c.deviation_period, 0),
                  c.result)
            << c.what;
        const std::string what = c.what;
        ExpectSeries(up, c.upper, what + ", upper", 1e-4);
        ExpectSeries(mid, c.middle, what + ", middle", 1e-4);
        ExpectSeries(down, c.lower, what + ", lower", 1e-4);
        ExpectSeries(pb, c.percent_b, what + ", percent-b", 1e-4);
        ExpectSeries(w, c.width, what + ", width", 1e-4);
    }
}

// A suspended stock: twenty equal closes, whose float sum rounds so that the
// window's mean misses the price by a hair. The bands close to one line and
// the position and width stay finite and small, never the thousands a
// hair-thin band would give.
TEST(Operators, BollingerBandsOfAFlatStretchHaveNoWidth) {
    for (const float price : {10.37f, 0.0003f, 99700.1f, 1.1f}) {
        const int n = 25;
        Series close(n, price), high(n, price), low(n, price);
        Series up = Untouched(n), mid = Untouched(n), down = Untouched(n), pb = Untouched(n), w = Untouched(n);
        ASSERT_EQ(MktBollinger(high.data(), low.data(), close.data(), up.data(), mid.data(), down.data(), pb.data(),
                               w.data(), n, 0, 2, 20, 2.0f, 2.0f, 20, 0),
                  MKT_OK);
        // Bar 19 closes the first full window of 20. The bars after it also cover a sum that has
        // had values added and taken off.
        for (int i = 19; i < n; ++i) {
            EXPECT_EQ(up[i], down[i]) << "price " << price << ", bar " << i;
            EXPECT_EQ(w[i], 0.0f) << "price " << price << ", bar " << i;
            // With both bands on one line the position would be a division by 0, and 0 is the
            // value required instead.
            EXPECT_EQ(pb[i], 0.0f) << "price " << price << ", bar " << i;
        }
    }
}

TEST(Operators, FormFillBarFlags) {
    // Inside bars at 1 and 3; ranges 5, 3, 4, 3, 2.6.
    const Series high = {10, 9, 11, 10.5f, 10.6f}, low = {5, 6, 7, 7.5f, 8};
    struct Case {
        const char* what;
        int selector, p1, p2;
        Series expected;
        int result = MKT_OK;
    };
    // For selectors 1 and 2, p1 is the window length. Bar 3 ties with bar 1 at a range of 3 and
    // still counts as the narrowest of 3; with a window of 4 it is not flagged, and the first flag
    // falls on bar 4. The start, p2, also acts differently: selector 0 leaves the elements before
    // it unwritten, while selector 2 from 1 must put 0 in element 0.
    const Case cases[] = {
        {"0 inside bars", 0, 3, 0, {0, 1, 0, 1, 0}},
        {"0 inside bars from 2", 0, 3, 2, {U, U, 0, 1, 0}},
        {"1 narrowest of 3", 1, 3, 0, {0, 0, 0, 1, 1}},
        {"1 narrowest of 4", 1, 4, 0, {0, 0, 0, 0, 1}},
        {"2 inside and narrowest", 2, 3, 0, {0, 0, 0, 1, 0}},
        {"2 inside and narrowest from 1", 2, 3, 1, {0, 0, 0, 1, 0}},
        {"unknown selector 3", 3, 3, 0, Untouched(5), MKT_INVALID},
        {"unknown selector -1", -1, 3, 0, Untouched(5), MKT_INVALID},
    };
    for (const auto& c : cases) {
        // close holds nothing but the sentinel, because the expected flags follow from highs and
        // lows alone.
        Series h = high, l = low, close = Untouched(5), out = Untouched(5);
        EXPECT_EQ(MktFormFill(h.data(), l.data(), close.data(), out.data(), 5, c.selector, c.p1, c.p2), c.result)
            << c.what;
        ExpectSeries(out, c.expected, c.what);
    }
}

}  // namespace
