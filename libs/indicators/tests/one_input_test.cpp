// Tests of the one-input indicators: every selector on small series worked
// out by hand, and the rounding points results depend on.
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/tests/series.h"

#include <cmath>

using namespace indicalc_test;

namespace {

// The steps are +2, -1, +2, -1, +2, so every window of two changes holds one gain and one loss and
// the hand-worked averages stay short fractions.
const Series kWave = {2, 4, 3, 5, 4, 6};

// What p1 to p3 stand for depends on the selector: 8 takes a type and then a period, 9 a type and
// two periods, 13 its period first. Since result defaults to MKT_OK, only the rows for rejected
// calls name it.
struct OneInputCase {
    const char* what;
    int selector, p1, p2, p3, start;
    Series in;
    Series expected;      // U where the caller's value must stay
    int result = MKT_OK;
};

const double kLn2 = std::log(2.0);
// Average gain over average loss for kWave with period 2, at elements 2 to 5. The first pair is a
// plain mean: gains 2 and 0 give 1, losses 0 and 1 give 0.5. Each later pair is (previous + newest
// change) / 2, so element 3 has gain (1 + 2) / 2 = 1.5 and loss (0.5 + 0) / 2 = 0.25.
const double kRsi2 = 100.0 - 100.0 / (1.0 / 0.5 + 1.0);
const double kRsi3 = 100.0 - 100.0 / (1.5 / 0.25 + 1.0);
const double kRsi4 = 100.0 - 100.0 / (0.75 / 0.625 + 1.0);
const double kRsi5 = 100.0 - 100.0 / (1.375 / 0.3125 + 1.0);

// A U in an expected row marks an element that must not be written, while a 0 before the first
// full window must be. Selector 0 works out as the root of the mean size of w - 1 log changes: for
// 1, 2, 2 that is the root of (ln 2 + 0) / 2. The Wilder row with period 9 from element 3 still
// divides by the period when only three values are left: (5 + 4 + 6) / 9 = 15 / 9.
const OneInputCase kCases[] = {
    {"0 log volatility, w 3", 0, 3, 0, 0, 0, {1, 2, 2, 4, 1},
     {0, 0, F(std::sqrt(kLn2 / 2)), F(std::sqrt(kLn2 / 2)), F(std::sqrt(3 * kLn2 / 2))}},
    {"0 log volatility, start 1, previous value 0 counts 1", 0, 2, 0, 0, 1, {5, 0, 3, 3},
     {U, 0, 1, 0}},
    {"1 double-smoothed stochastic, smoothing 1 and 1", 1, 3, 1, 1, 0, kWave, {0, 0, 50, 100, 50, 100}},
    {"1 double-smoothed stochastic, smoothing 3 and 1", 1, 3, 3, 1, 0, kWave,
     {0, 0, 50, F(100 * 1.25 / 1.5), F(100 * 1.125 / 1.75), F(100 * 1.5625 / 1.875)}},
    {"2 average loss", 2, 2, 0, 0, 0, kWave, {0, 0, 0.5, 0.25, 0.625, 0.3125}},
    {"3 sum of losses, start 1", 3, 2, 0, 0, 1, {1, 3, 2, 2, 6, 1}, {U, 0, 0, 1, 0, 5}},
    {"4 trend state, two confirmations", 4, 2, 0, 0, 0, {1, 2, 1, 0, 0, 1, 0, -1},
     {1, 1, 1, -1, -1, 1, 1, -1}},
    {"4 trend state starts down below 0", 4, 2, 0, 0, 1, {7, -1, -2, -2}, {U, -1, -1, -1}},
    {"5 direction run of 2", 5, 2, 0, 0, 0, {1, 2, 3, 3, 2, 1, 0}, {0, 0, 1, 0, 0, -1, -1}},
    {"5 direction run of 1 holds every direction", 5, 1, 0, 0, 0, {1, 2, 3, 3, 2, 1, 0},
     {0, 1, 1, 0, -1, -1, -1}},
    {"6 exponential, seeded at start", 6, 3, 0, 0, 1, kWave, {U, 4, 3.5, 4.25, 4.125, 5.0625}},
    {"8 type 0 exponential", 8, 0, 3, 0, 1, kWave, {U, 4, 3.5, 4.25, 4.125, 5.0625}},
    {"8 type 1 regression forecast", 8, 1, 3, 0, 1, kWave, {U, 0, 0, 5, 5, 6}},
    {"8 type 2 simple", 8, 2, 2, 0, 1, kWave, {U, 0, 3.5, 4, 4.5, 5}},
    {"8 type 2 simple, window longer than the data", 8, 2, 9, 0, 1, kWave, {U, 0, 0, 0, 0, 0}},
    {"8 type 3 weighted", 8, 3, 3, 0, 1, kWave, {U, 0, 0, F(25.0 / 6), F(25.0 / 6), F(31.0 / 6)}},
    {"8 type 4 Wilder", 8, 4, 3, 0, 1, kWave, {U, 0, 0, 4, 4, F(14.0 / 3)}},
    {"8 type 4 Wilder, first value where the data end", 8, 4, 9, 0, 3, kWave, {U, U, U, 0, 0, F(15.0 / 9)}},
    {"8 unknown type", 8, 5, 3, 0, 0, kWave, Untouched(6), MKT_INVALID},
    {"9 oscillator, simple 1 minus simple 2", 9, 2, 1, 2, 0, kWave, {2, 1, -0.5, 1, -0.5, 1}},
    {"9 oscillator, unknown type", 9, 7, 1, 2, 0, kWave, Untouched(6), MKT_INVALID},
    {"10 momentum", 10, 2, 0, 0, 1, {2, 4, 3, 7, 4, 6}, {U, 0, 0, 3, 1, -1}},
    {"11 rate of change, zero base carries the previous value", 11, 2, 0, 0, 0, {4, 0, 2, 0, 3, 6},
     {0, 0, 50, 50, 150, 150}},
    {"11 rate of change, zero bases at the first index", 11, 2, 0, 0, 0, {0, 0, 5, 6, 7},
     {0, 0, 0, 0, 140}},
    {"12 strength index from the period itself", 12, 2, 0, 0, 0, kWave,
     {U, U, F(kRsi2), F(kRsi3), F(kRsi4), F(kRsi5)}},
    {"12 strength index, no losses", 12, 2, 0, 0, 0, {1, 2, 3, 4}, {U, U, 100, 100}},
    {"12 strength index, start 2: 100 until the averages begin", 12, 2, 0, 0, 2, kWave,
     {U, U, 100, 100, F(kRsi2), F(kRsi3)}},
    {"12 strength index, data ending inside the first window", 12, 2, 0, 0, 1, {2, 4, 3}, {U, U, 0}},
    {"13 simple average", 13, 2, 0, 0, 1, kWave, {U, 0, 3.5, 4, 4.5, 5}},
    {"13 simple average rejects period 0", 13, 0, 0, 0, 0, kWave, Untouched(6), MKT_INVALID},
    {"14 standard deviation", 14, 2, 0, 0, 0, kWave, {0, 1, 0.5, 1, 0.5, 1}},
    {"14 standard deviation, start 1", 14, 3, 0, 0, 1, kWave,
     {U, 0, 0, F(std::sqrt(2.0 / 3)), F(std::sqrt(2.0 / 3)), F(std::sqrt(2.0 / 3))}},
    {"15 stochastic", 15, 3, 0, 0, 0, kWave, {0, 0, 50, 100, 50, 100}},
    {"15 stochastic of a flat series", 15, 2, 0, 0, 0, {3, 3, 3}, {0, 0, 0}},
    {"16 average gain", 16, 2, 0, 0, 0, kWave, {0, 0, 1, 1.5, 0.75, 1.375}},
    {"17 sum of gains, start 1", 17, 2, 0, 0, 1, {1, 3, 2, 2, 6, 1}, {U, 0, 0, 0, 4, 4}},
    {"17 sum of gains, start 0", 17, 2, 0, 0, 0, {1, 3, 2, 2, 6, 1}, {0, 0, 2, 0, 4, 4}},
    {"3 sum of losses, start 0", 3, 2, 0, 0, 0, {1, 3, 2, 2, 6, 1}, {0, 0, 1, 1, 0, 5}},
    {"unknown selector 18", 18, 2, 0, 0, 0, kWave, Untouched(6), MKT_INVALID},
    {"unknown selector -1", -1, 2, 0, 0, 0, kWave, Untouched(6), MKT_INVALID},
};

TEST(OneInputIndicators, EverySelectorOnHandWorkedSeries) {
    for (const auto& c : kCases) {
        // The call gets a copy, so the last check of the loop can compare it with the row and
        // catch a call that writes to its input.
        Series in = c.in;
        Series out = Untouched(in.size());
        const int rc = MktIndicatorA(in.data(), out.data(), static_cast<int>(in.size()), c.selector, c.p1, c.p2,
                                     c.p3, c.start);
        EXPECT_EQ(rc, c.result) << c.what;
        // For a rejected call the expected row is all U, so this also proves that the arguments
        // are checked before anything is written.
        ExpectSeries(out, c.expected, c.what);
        ExpectSeries(in, c.in, std::string(c.what) + " (input)");
    }
}

// The historical volatility reads the value before its first window and
// writes only the first output element.
TEST(OneInputIndicators, HistoricalVolatilityWritesOneValue) {
    // The call below is handed the address of element 1 and a length of 3, which keeps the 1 in
    // front readable as the base of the first change.
    Series prices = {1, 2, 2, 4};
    Series out = Untouched(3);
    EXPECT_EQ(MktIndicatorA(prices.data() + 1, out.data(), 3, 7, 3, 0, 0, 0), MKT_OK);
    // Changes ln 2, 0, ln 2: sample deviation ln 2 / sqrt 3.
    ExpectSeries(out, {F(kLn2 / std::sqrt(3.0)), U, U}, "volatility over 3 changes");

    // Filled afresh because the accepted call wrote element 0, which would hide whether the
    // rejected one leaves it alone.
    out = Untouched(3);
    EXPECT_EQ(MktIndicatorA(prices.data() + 1, out.data(), 3, 7, 4, 0, 0, 0), MKT_INVALID)
        << "a window longer than the values given";
    ExpectSeries(out, Untouched(3), "rejected window");
}

// The sum is rounded to a float after the newest value is added and before
// the oldest is taken off: at 2^24 adding 1 is lost, so taking 2^24 off
// leaves 0, where an exact sum would leave 1.
TEST(OneInputIndicators, SimpleAverageRoundsTheSumBeforeTakingOff) {
    Series in = {16777216.0f, 1.0f, 1.0f};
    Series out = Untouched(3);
    ASSERT_EQ(MktIndicatorA(in.data(), out.data(), 3, 13, 2, 0, 0, 0), MKT_OK);
    // 2^24 + 1 lies halfway between two floats and rounds to the even one, 2^24, whose half is
    // 2^23. Both results are exact floats, so plain equality is the right check.
    EXPECT_EQ(out[1], 8388608.0f);
    EXPECT_EQ(out[2], 0.0f);
}

// The smoothing factor 2 / (p + 1) is a float: for p = 2 it is
// 11184811 / 2^24, so one step from 1 towards 0 leaves 5592405 / 2^24
// rather than the float nearest 1/3.
TEST(OneInputIndicators, ExponentialFactorIsAFloat) {
    Series in = {1.0f, 0.0f};
    Series out = Untouched(2);
    ASSERT_EQ(MktIndicatorA(in.data(), out.data(), 2, 6, 2, 0, 0, 0), MKT_OK);
    EXPECT_EQ(out[0], 1.0f);
    // Both sides are exact: 16777216 - 11184811 = 5592405, which fits a float's 24 bits.
    EXPECT_EQ(out[1], 5592405.0f / 16777216.0f);
    // The float nearest 1/3 is only 2^-25 away, one unit in the last place. EXPECT_FLOAT_EQ would
    // accept either value, hence the exact comparisons here.
    EXPECT_NE(out[1], 1.0f / 3.0f);
}

}  // namespace
