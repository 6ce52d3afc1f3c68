// Tests of the multi-array indicators: every selector of MktIndicatorB, C,
// D, E and G on a few bars worked out by hand. Each row gives all arrays the
// call receives and all arrays as they must be afterwards (U: untouched).
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/tests/series.h"

#include <array>
#include <cmath>
#include <string>

using namespace indicalc_test;

namespace {

// The moves are +2, -1, +2, -1, +2, so gains and losses alternate. This series and the ones below
// must stay defined above the tables: objects in one source file are initialised in order of
// definition, and the tables copy them.
const Series kMultiWave = {2, 4, 3, 5, 4, 6};
const Series kHigh = {10, 11, 12, 11, 13, 15};
const Series kLow = {8, 9, 10, 9, 10, 13};
const Series kClose = {9, 10, 11, 10, 12, 14};
const Series kU6 = Untouched(6);

// Wilder averages of period 2 over kMultiWave, named by index. At index 2 the gain average is (2 +
// 0) / 2 = 1 and the loss average (0 + 1) / 2 = 0.5, a ratio of 2, hence 100 - 100 / 3. At index 3
// they are (1 + 2) / 2 = 1.5 and 0.5 / 2 = 0.25, a ratio of 6, hence 100 - 100 / 7. Indexes 4 and
// 5 continue with ratios 1.2 and 4.4.
const double kMultiRsi2 = 100.0 - 100.0 / 3.0;
const double kMultiRsi3 = 100.0 - 100.0 / 7.0;
const double kMultiRsi4 = 100.0 - 100.0 / 2.2;
const double kMultiRsi5 = 100.0 - 100.0 / 5.4;

// One call and its outcome, for an export that takes N arrays. All arrays of a row must have the
// same length, because the tests take the bar count from the first one.
template <std::size_t N>
struct Row {
    const char* what;
    int selector;
    std::array<int, 4> p;
    int start;
    std::array<Series, N> in;
    std::array<Series, N> expected;
    // Not only a status: the pattern rows of kD expect 1 where a bar is marked and 0 where none
    // is.
    int result = MKT_OK;
    // Rows whose expected values are rounded decimals, or pass through several rounded steps, set
    // this; the others leave it at 0.
    double tolerance = 0.0;
};

// The callers make the indicator call inside the argument list. Since arrays is a reference and
// the body starts only after all arguments are evaluated, the comparison sees what the call wrote.
template <std::size_t N>
void Check(const Row<N>& r, std::array<Series, N>& arrays, int rc) {
    EXPECT_EQ(rc, r.result) << r.what;
    // Inputs are compared as well as outputs, so a store into the wrong array is caught, and the
    // index in the message tells which array it was.
    for (std::size_t k = 0; k < N; ++k)
        ExpectSeries(arrays[k], r.expected[k], std::string(r.what) + ", array " + std::to_string(k), r.tolerance);
}

// ---- MktIndicatorB (a, b, c) ----

const Row<3> kB[] = {
    {"0 dynamic average, factor in c[0]", 0, {2, 0, 0, 0}, 0,
     {Series{10, 12, 11, 15}, Untouched(4), Series{0.5f, U, U, U}},
     {Series{10, 12, 11, 15}, Series{10, 10, 10 + F(F(1.0 / 3) * 0.5), 11.616667f}, Series{0.5f, U, U, U}},
     MKT_OK, 1e-5},
    {"0 dynamic average, factor 0 repeats the seed", 0, {2, 0, 0, 0}, 1,
     {Series{10, 12, 11, 15}, Untouched(4), Series{0, U, U, U}},
     {Series{10, 12, 11, 15}, Series{U, 12, 12, 12}, Series{0, U, U, U}}},
    {"1 mid price", 1, {0, 0, 0, 0}, 1, {Series{1, 3, 5}, Series{3, 5, 9}, Untouched(3)},
     {Series{1, 3, 5}, Series{3, 5, 9}, Series{U, 4, 7}}},
    {"2 convergence-divergence, simple 1 and 2, signal 2", 2, {2, 1, 2, 2}, 0, {kMultiWave, kU6, kU6},
     {kMultiWave, Series{2, 1, -0.5, 1, -0.5, 1}, Series{0, 1.5, 0.25, 0.25, 0.25, 0.25}}},
    {"2 convergence-divergence, periods in either order", 2, {2, 2, 1, 2}, 0, {kMultiWave, kU6, kU6},
     {kMultiWave, Series{2, 1, -0.5, 1, -0.5, 1}, Series{0, 1.5, 0.25, 0.25, 0.25, 0.25}}},
    {"2 convergence-divergence, all exponential, start 1", 2, {0, 3, 1, 3}, 1, {kMultiWave, kU6, kU6},
     {kMultiWave, Series{U, 0, -0.5, 0.75, -0.125, 0.9375}, Series{U, 0, -0.25, 0.25, 0.0625, 0.5}}},
    {"2 convergence-divergence, unknown average type fails", 2, {6, 1, 2, 2}, 0, {kMultiWave, kU6, kU6},
     {kMultiWave, kU6, kU6}, MKT_INVALID},
    {"3 strength index and its average", 3, {2, 3, 0, 0}, 0, {kMultiWave, Series(6, 0.0f), kU6},
     {kMultiWave, Series{0, 0, F(kMultiRsi2), F(kMultiRsi3), F(kMultiRsi4), F(kMultiRsi5)},
      Series{0, 0, F(kMultiRsi2 / 2), F(kMultiRsi2 / 4 + kMultiRsi3 / 2), F(kMultiRsi2 / 8 + kMultiRsi3 / 4 + kMultiRsi4 / 2),
             F(kMultiRsi2 / 16 + kMultiRsi3 / 8 + kMultiRsi4 / 4 + kMultiRsi5 / 2)}},
     MKT_OK, 1e-4},
    {"4 force", 4, {0, 0, 0, 0}, 0, {Series{10, 12, 11, 15}, Series{100, 200, 300, 400}, Untouched(4)},
     {Series{10, 12, 11, 15}, Series{100, 200, 300, 400}, Series{0, 400, -300, 1600}}},
    {"4 force needs two bars", 4, {0, 0, 0, 0}, 0, {Series{10}, Series{100}, Untouched(1)},
     {Series{10}, Series{100}, Untouched(1)}, MKT_INVALID},
    {"unknown selector 5", 5, {2, 1, 2, 2}, 0, {kMultiWave, kU6, kU6}, {kMultiWave, kU6, kU6}, MKT_INVALID},
    {"unknown selector -1", -1, {2, 1, 2, 2}, 0, {kMultiWave, kU6, kU6}, {kMultiWave, kU6, kU6}, MKT_INVALID},
};

// In the first row the weight is the factor times |x[i] - x[i-2]| over the sum of the last two
// absolute moves: at index 2 it is 0.5 * 1 / 3, giving 10.1667, and at index 3 it is 0.5 * 3 / 5 =
// 0.3, giving 11.6167. In the simple convergence-divergence rows the leading 2 is 2 - 0, because
// the two-bar average is still zero there, and the signal's 1.5 at index 1 takes that 2 in.
TEST(MultiArrayIndicators, IndicatorBEverySelector) {
    for (const auto& r : kB) {
        // A copy, because the call writes into its arrays and the table is const.
        auto a = r.in;
        // The rows hold one, three, four or six bars, so the count cannot be a constant.
        const int n = static_cast<int>(a[0].size());
        Check(r, a, MktIndicatorB(a[0].data(), a[1].data(), a[2].data(), n, r.selector, r.p[0], r.p[1], r.p[2],
                                  r.p[3], r.start));
    }
}

// ---- MktIndicatorC (high, low, close, out) over kHigh, kLow, kClose ----

struct CRow {
    // Only the output is listed, since every row runs over the same high, low and close.
    const char* what;
    int selector, p1, p2, p3, start;
    Series expected;
    int result = MKT_OK;
    double tolerance = 0.0;
};

// Channel index at 3: typical prices 10, 11, 10 average 10.3333 with a mean deviation of 0.4444,
// and -0.3333 / (0.015 * 0.4444) = -50. Stochastic %K at 3: the window's low is 9 and its high 12,
// so 100 * (10 - 9) / 3. True range at 5: the high of 15 less the previous close of 12 gives 3,
// more than the bar's own 2. Warm-up differs by selector: 7 leaves those elements untouched, while
// 3 zeroes them.
const CRow kC[] = {
    {"0 average directional index", 0, 2, 2, 0, 0, {0, 0, 0, 57.142857f, 61.180124f, 73.317335f}, MKT_OK, 1e-4},
    {"1 average true range, simple 2", 1, 2, 2, 0, 0, {0, 2, 2, 2, 2.5, 3}},
    {"2 channel index", 2, 3, 0, 0, 0, {0, 0, 0, -50, 87.5, 100}, MKT_OK, 1e-3},
    {"2 channel index needs a period of 3", 2, 2, 0, 0, 0, kU6, MKT_INVALID},
    {"3 double-smoothed stochastic of high, low, close", 3, 3, 1, 1, 0,
     {0, 0, 75, F(100.0 / 3), 75, F(250.0 / 3)}},
    {"4 typical price", 4, 0, 0, 0, 1, {U, 10, 11, 10, F(35.0 / 3), 14}},
    {"5 writes nothing", 5, 0, 0, 0, 0, kU6},
    {"6 simple average of close", 6, 0, 2, 2, 0, {0, 9.5, 10.5, 10.5, 11, 13}},
    {"6 simple average of typical price", 6, 2, 2, 2, 0, {0, 9.5, 10.5, 10.5, F(65.0 / 6), F(77.0 / 6)}},
    {"6 unknown source", 6, 1, 2, 2, 0, kU6, MKT_INVALID},
    {"7 stochastic %K", 7, 3, 0, 0, 0, {U, U, 75, F(100.0 / 3), 75, F(250.0 / 3)}},
    {"8 true range", 8, 0, 0, 0, 2, {U, U, 2, 2, 3, 3}},
    {"9 buying pressure over periods of 1", 9, 1, 1, 1, 0, {0, 50, 50, 50, F(200.0 / 3), F(200.0 / 3)}},
    {"unknown selector 10", 10, 2, 2, 0, 0, kU6, MKT_INVALID},
    {"unknown selector -1", -1, 2, 2, 0, 0, kU6, MKT_INVALID},
};

TEST(MultiArrayIndicators, IndicatorCEverySelector) {
    for (const auto& r : kC) {
        // Fresh copies for each row, so nothing a call stores can leak into the next one.
        Series h = kHigh, l = kLow, c = kClose, out = kU6;
        const int rc = MktIndicatorC(h.data(), l.data(), c.data(), out.data(), 6, r.selector, r.p1, r.p2, r.p3, r.start);
        EXPECT_EQ(rc, r.result) << r.what;
        ExpectSeries(out, r.expected, r.what, r.tolerance);
        // The inputs are passed as writable pointers, so the test checks that the call left them
        // as they were.
        ExpectSeries(h, kHigh, r.what);
        ExpectSeries(c, kClose, r.what);
    }
}

// ---- MktIndicatorD (a, b, c, d, e) ----

// Three candles: a small falling body with a long lower shadow in the middle.
const Series kHammerOpen = {10, 20, 10}, kHammerHigh = {12, 20.1f, 12}, kHammerLow = {8, 15, 9},
             kHammerClose = {11, 19.5f, 12};
// A long rising body, a small body gapping above it, a long falling body.
const Series kStarOpen = {10, 15, 15}, kStarHigh = {14.2f, 15.6f, 15.1f}, kStarLow = {9.9f, 14.9f, 10.5f},
             kStarClose = {14, 15.5f, 11};
const Series kU3 = Untouched(3);

// Directional lines, period 2: the true range and the upward move are each summed as s - s / 2 +
// new. The ranges give 2 at index 1, then 3, then 3.5; the upward moves give 1, then 1.5, then
// 0.75. That makes 100 * 1.5 / 3 = 50 at index 2 and 100 * 0.75 / 3.5 = 21.4286 at index 3. In
// selector 3 the last two periods are 1, so smoothing changes nothing and both outputs are equal.
const Row<5> kD[] = {
    {"0 band multiples", 0, {0, 0, 0, 0}, 1,
     {Series{10, 20, 30}, kU3, kU3, Series{1.02f, U, U}, Series{0.98f, U, U}},
     {Series{10, 20, 30}, Series{0, 20.4f, 30.6f}, Series{0, 19.6f, 29.4f}, Series{1.02f, U, U}, Series{0.98f, U, U}}},
    {"1 hammer", 1, {0, 200, 75, 1}, 0, {kHammerOpen, kHammerHigh, kHammerLow, kHammerClose, kU3},
     {kHammerOpen, kHammerHigh, kHammerLow, kHammerClose, Series{0, 1, 0}}, 1},
    {"1 hanging man: none", 1, {1, 200, 75, 1}, 0, {kHammerOpen, kHammerHigh, kHammerLow, kHammerClose, kU3},
     {kHammerOpen, kHammerHigh, kHammerLow, kHammerClose, Series{0, 0, 0}}, 0},
    {"1 evening star from start 1", 1, {4, 200, 75, 1}, 1, {kStarOpen, kStarHigh, kStarLow, kStarClose, kU3},
     {kStarOpen, kStarHigh, kStarLow, kStarClose, Series{U, 0, 1}}, 1},
    {"1 morning star: none", 1, {5, 200, 75, 1}, 0, {kStarOpen, kStarHigh, kStarLow, kStarClose, kU3},
     {kStarOpen, kStarHigh, kStarLow, kStarClose, Series{0, 0, 0}}, 0},
    {"1 unknown pattern kind", 1, {6, 200, 75, 1}, 0, {kStarOpen, kStarHigh, kStarLow, kStarClose, kU3},
     {kStarOpen, kStarHigh, kStarLow, kStarClose, kU3}, MKT_INVALID},
    {"2 directional lines", 2, {2, 0, 0, 0}, 0, {kHigh, kLow, kClose, kU6, kU6},
     {kHigh, kLow, kClose, Series{U, U, 50, 21.428571f, 50, 59.302326f}, Series{U, U, 0, 28.571429f, 10.526316f, 4.651163f}},
     MKT_OK, 1e-4},
    {"2 directional lines are 1 where the range is 0", 2, {2, 0, 0, 0}, 0,
     {Series{5, 5, 5, 5}, Series{5, 5, 5, 5}, Series{5, 5, 5, 5}, Untouched(4), Untouched(4)},
     {Series{5, 5, 5, 5}, Series{5, 5, 5, 5}, Series{5, 5, 5, 5}, Series{U, U, 1, 1}, Series{U, U, 1, 1}}},
    {"3 stochastic of the smoothed midpoint", 3, {2, 1, 1, 0}, 0, {kHigh, kLow, kU6, kU6, kU6},
     {kHigh, kLow, kU6, Series{0, F(200.0 / 3), F(200.0 / 3), F(100.0 / 3), 62.5, 80},
      Series{0, F(200.0 / 3), F(200.0 / 3), F(100.0 / 3), 62.5, 80}}},
    {"4 stochastic with exponential smoothing", 4, {3, 3, 1, 0}, 0, {kHigh, kLow, kClose, kU6, kU6},
     {kHigh, kLow, kClose, Series{U, U, 75, 54.166667f, 64.583333f, 73.958333f},
      Series{U, U, 75, 54.166667f, 64.583333f, 73.958333f}},
     MKT_OK, 1e-4},
    {"unknown selector 5", 5, {2, 0, 0, 0}, 0, {kHigh, kLow, kClose, kU6, kU6}, {kHigh, kLow, kClose, kU6, kU6},
     MKT_INVALID},
    {"unknown selector -1", -1, {2, 0, 0, 0}, 0, {kHigh, kLow, kClose, kU6, kU6}, {kHigh, kLow, kClose, kU6, kU6},
     MKT_INVALID},
};

// The meaning of the five arrays changes with the selector: selector 0 reads its factors from the
// fourth and fifth, selector 1 takes open, high, low, close and writes the fifth, and selectors 2
// to 4 write the last two.
TEST(MultiArrayIndicators, IndicatorDEverySelector) {
    for (const auto& r : kD) {
        auto a = r.in;
        const int n = static_cast<int>(a[0].size());
        Check(r, a, MktIndicatorD(a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), n, r.selector,
                                  r.p[0], r.p[1], r.p[2], r.p[3], r.start));
    }
}

// ---- MktIndicatorE (a0 .. a5) ----

const Row<6> kE[] = {
    {"0 double-smoothed difference ratio", 0, {3, 1, 3, 0}, 0, {kClose, kHigh, kLow, kLow, kU6, kU6},
     {kClose, kHigh, kLow, kLow, Series{0, 0, 0, 0, 60, F(125.0 / 2.25)}, Series{0, 0, 0, 0, 30, F(15 + 125.0 / 4.5)}},
     MKT_OK, 1e-4},
    {"1 volatility ratio and bar flags", 1, {3, 2, 2, 0}, 0, {Series{1, 2, 2, 4, 1, 2}, kHigh, kLow, kClose, kU6, kU6},
     {Series{1, 2, 2, 4, 1, 2}, kHigh, kLow, kClose, Series{0, 1, 0, 1, 1, 1}, Series{0, 0, 0, 0, 0, 1}}, 1},
    {"2 stochastic of the channel index", 2, {3, 2, 1, 2}, 0, {kU6, kHigh, kLow, kClose, kU6, kU6},
     {Series{0, 0, 0, 0, 100, 100}, kHigh, kLow, kClose, Series{0, 0, 0, 0, 100, 100}, Series{0, 0, 0, 0, 50, 100}},
     MKT_OK, 1e-4},
    {"3 stochastic of the strength index", 3, {2, 2, 1, 2}, 0, {kU6, kU6, kU6, kMultiWave, kU6, kU6},
     {Series{0, 0, 100, 100, 0, 100}, kU6, kU6, kMultiWave, Series{0, 0, 100, 100, 0, 100}, Series{0, 0, 50, 100, 50, 50}},
     MKT_OK, 1e-4},
    {"unknown selector 4", 4, {3, 1, 3, 0}, 0, {kClose, kHigh, kLow, kLow, kU6, kU6},
     {kClose, kHigh, kLow, kLow, kU6, kU6}, MKT_INVALID},
    {"unknown selector -1", -1, {3, 1, 3, 0}, 0, {kClose, kHigh, kLow, kLow, kU6, kU6},
     {kClose, kHigh, kLow, kLow, kU6, kU6}, MKT_INVALID},
};

// Selector 3 puts the strength index through a two-bar stochastic. At index 2 the window still
// holds the warm-up zero of index 1, so 66.67 is the highest of 0 and 66.67 and gives 100; at
// index 4 the index falls from 85.71 to 54.55, the window's lowest, and gives 0. The last array is
// the two-bar average of these, hence 50 at index 2 and 100 at index 3.
TEST(MultiArrayIndicators, IndicatorEEverySelector) {
    for (const auto& r : kE) {
        auto a = r.in;
        const int n = static_cast<int>(a[0].size());
        Check(r, a, MktIndicatorE(a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(), n,
                                  r.selector, r.p[0], r.p[1], r.p[2], r.p[3], r.start));
    }
}

// ---- MktIndicatorG (high, low, close, average, upper, lower; x, y) ----

struct GRow {
    const char* what;
    int flag, period, source, type, start;
    Series average, upper, lower;
    int result = MKT_OK;
};

// The average starts at index 1, so its two-bar window is complete at index 2: index 0 stays
// untouched and index 1 is a warm-up zero, while both bands are zeroed from index 0. From there
// the upper band is the average times 1 + x and the lower one times 1 - y: 10.5 gives 11.55 and
// 8.4. The rejected rows must leave all three outputs untouched.
const GRow kG[] = {
    {"simple average of close", 0, 2, 0, 2, 1, {U, 0, 10.5, 10.5, 11, 13}, {0, 0, 11.55f, 11.55f, 12.1f, 14.3f},
     {0, 0, 8.4f, 8.4f, 8.8f, 10.4f}},
    {"simple average of typical price", 0, 2, 2, 2, 1, {U, 0, 10.5, 10.5, F(65.0 / 6), F(77.0 / 6)},
     {0, 0, 11.55f, 11.55f, F(65.0 / 6 * 1.1), F(77.0 / 6 * 1.1)},
     {0, 0, 8.4f, 8.4f, F(65.0 / 6 * 0.8), F(77.0 / 6 * 0.8)}},
    {"a flag other than 0", 1, 2, 0, 2, 1, kU6, kU6, kU6, MKT_INVALID},
    {"unknown source", 0, 2, 1, 2, 1, kU6, kU6, kU6, MKT_INVALID},
    {"unknown average type", 0, 2, 0, 9, 1, kU6, kU6, kU6, MKT_INVALID},
};

TEST(MultiArrayIndicators, IndicatorGEverySource) {
    // The two factors differ, so bands computed with the wrong one would not match the table.
    const float x = 0.1f, y = 0.2f;
    for (const auto& r : kG) {
        Series h = kHigh, l = kLow, c = kClose, avg = kU6, up = kU6, down = kU6;
        const int rc = MktIndicatorG(h.data(), l.data(), c.data(), avg.data(), up.data(), down.data(), &x, &y, 6,
                                     r.flag, r.period, r.source, r.type, r.start);
        EXPECT_EQ(rc, r.result) << r.what;
        // All three outputs get a small tolerance, as the expected bands are rounded decimals or
        // products formed in double.
        ExpectSeries(avg, r.average, std::string(r.what) + ", average", 1e-5);
        ExpectSeries(up, r.upper, std::string(r.what) + ", upper", 1e-5);
        ExpectSeries(down, r.lower, std::string(r.what) + ", lower", 1e-5);
    }
}

}  // namespace
