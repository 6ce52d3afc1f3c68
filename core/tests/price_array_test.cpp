/*
 * Tests 1-based price arrays filled from chart bars, and the calls that hand them to the indicator
 * library. For the calls, entries of the library's function table are swapped for fakes; two of
 * them record their arguments in g_seen and answer with g_result, so a test sets g_result, makes a
 * call and then inspects g_seen. Log lines are caught by a log that installs itself for its
 * lifetime. The last test uses the real library when it is built in.
 */
#include "core/price_array.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/log.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fixtures;

namespace {

class TPriceArrayRecordingLog : public TLog {
public:
    // Installs itself and remembers the log it replaced, so recorders must end in reverse order of
    // creation. Debug mode has to be asked for, or debug lines would not be written.
    explicit TPriceArrayRecordingLog(bool debug = false) : previous_(SetLog(this)) { SetDebugMode(debug); }
    ~TPriceArrayRecordingLog() override { SetLog(previous_); }
    // Whatever is not an error goes to "debug", warnings included.
    void AddLine(int level, std::string_view text, bool) override {
        (level == kLogError ? errors : debug).emplace_back(text);
    }
    std::vector<std::string> errors, debug;
private:
    TLog* previous_;
};

std::unique_ptr<TChart> Chart20() { return TChart::CreateFromBars('D', 2, Weekdays(Day(2009, 3, 2), 20)); }

// Stand-ins for the library that record what they were given.
struct Seen { int32_t n = -1, selector = -1, start = -99, p1 = 0; float first = 0; };
Seen g_seen;
int32_t g_result = 0;
// Leaves the output untouched; what counts is the arguments as they arrive and the return code.
int32_t FakeA(float* in, float*, int32_t n, int32_t selector, int32_t p1, int32_t, int32_t, int32_t start) {
    g_seen = {n, selector, start, p1, in ? in[0] : 0};
    return g_result;
}
int32_t FakeThrowingB(float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    throw std::runtime_error("inside");
}
int32_t FakeHVR(float*, float*, int32_t, int32_t, int32_t, int32_t) { throw std::runtime_error("passed on"); }
int32_t FakeRegression(float* in, int32_t length, int32_t from, float* slope, float* intercept, float* third) {
    g_seen = {length, 0, from, 0, in[0]};
    *slope = 1;
    *intercept = 2;
    *third = 3;
    return g_result;
}

class ApiScope {
public:
    ApiScope() {
        // Starts from a copy of the current table, so entries that are not replaced keep their
        // functions. SetIndicatorApi gets the address of this member, so the destructor withdraws
        // it before the member goes.
        api_ = GetIndicatorApi();
        api_.IndicatorA = FakeA;
        api_.IndicatorB = FakeThrowingB;
        api_.HVR = FakeHVR;
        api_.Regression = FakeRegression;
        SetIndicatorApi(&api_);
        g_result = 0;
    }
    ~ApiScope() { SetIndicatorApi(nullptr); }
private:
    TIndicatorApi api_;
};

}  // namespace

TEST(PriceArray, LoadsPriceKindsFromChartBars) {
    auto chart = Chart20();
    auto mid = TPriceArray::CreateFromChart(*chart, 10, 5, kFieldMidpoint);
    // The array starts at bar 5, so element i is bar i + 4.
    for (int i = 1; i <= 10; ++i)
        EXPECT_FLOAT_EQ(mid->GetValue(i), (chart->GetHigh(i + 4) + chart->GetLow(i + 4)) / 2) << i;
    EXPECT_FLOAT_EQ(mid->ValueAtBar(5), mid->GetValue(1));
    auto other = TPriceArray::CreateFromChart(*chart, 3, 1, 42);
    EXPECT_FLOAT_EQ(other->GetValue(1), chart->GetOpen(1)) << "an unlisted kind reads the open";
    // Begins one bar before the chart's last, so element 5 would lie three bars past the end; it
    // takes the last bar's close.
    auto beyond = TPriceArray::CreateFromChart(*chart, 5, chart->TotalBarCount() - 1, kFieldClose);
    EXPECT_FLOAT_EQ(beyond->GetValue(5), chart->GetBar(chart->TotalBarCount()).Close);

    auto ohlc = TOHLCArray::CreateFromChart(*chart, 4, 2);
    EXPECT_FLOAT_EQ(*ohlc->ValuePtr(kFieldLow, 1), chart->GetLow(2));
    // The 0x80 bit is ignored when the field is picked. Element 4 of an array starting at bar 2 is
    // bar 5.
    EXPECT_FLOAT_EQ(*ohlc->ValuePtr(kFieldClose | 0x80, 4), chart->GetClose(5));
    auto hl = THLArray::CreateFromChart(*chart, 4, 2);
    EXPECT_FLOAT_EQ(hl->GetHigh(1), chart->GetHigh(2));
    EXPECT_FLOAT_EQ(hl->GetLow(4), chart->GetLow(5));
    auto hlc = THLCArray::CreateFromChart(*chart, 4, 2);
    // This array keeps no opens, so asking for them throws instead of returning another field.
    EXPECT_THROW(hlc->Array(kFieldOpen), EArrayIndex);
    EXPECT_FLOAT_EQ(*hlc->ValuePtr(kFieldHigh, 2), chart->GetHigh(3));
}

TEST(PriceArray, NewElementsAreZeroAndOutsideIsAnError) {
    TPriceArrayRecordingLog log(/*debug=*/true);
    std::unique_ptr<TPriceArray> a;
    EnsurePriceArray(a, 10);
    ASSERT_TRUE(a);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(a->GetValue(i), 0);
    a->SetValue(10, 7);
    EnsurePriceArray(a, 15);
    EXPECT_EQ(a->Count(), 15);
    EXPECT_EQ(a->Capacity(), 15);
    EXPECT_EQ(a->ByteSize(), 60);
    EXPECT_EQ(a->GetValue(10), 7) << "old values are kept";
    for (int i = 11; i <= 15; ++i) EXPECT_EQ(a->GetValue(i), 0);
    GrowPriceArray(*a, 5);
    EXPECT_EQ(a->Count(), 15) << "never shrinks";

    for (int i : {0, -1, 16}) {
        EXPECT_THROW(a->GetValue(i), EArrayIndex) << i;
        EXPECT_THROW(a->ValuePtr(i), EArrayIndex) << i;
    }
    // Reading outside throws, but storing outside just leaves a debug line, which is why the log
    // runs in debug mode. The trend array below differs: its store throws.
    a->SetValue(16, 3);
    EXPECT_EQ(log.debug, std::vector<std::string>{"Invalid index 16 in SetPrice"});
    TTrendArray t(3);
    EXPECT_EQ(t.GetState(3), 0);
    t.SetState(2, 9);
    EXPECT_EQ(t.GetState(2), 9);
    EXPECT_THROW(t.SetState(4, 1), EArrayIndex);
    EXPECT_THROW(t.GetState(0), EArrayIndex);
}

TEST(PriceArray, FirstValidAndExtremes) {
    TPriceArray a(10);
    for (int i = 1; i <= 10; ++i) a.SetValue(i, static_cast<float>((i * 7) % 11));   // 7 3 10 6 2 9 5 1 8 4
    EXPECT_EQ(a.MaxBetween(1, 10), 10);
    EXPECT_EQ(a.MinBetween(1, 10), 1);
    EXPECT_EQ(a.MaxBetween(8, 3), 0);
    EXPECT_EQ(a.MaxBetween(4, 100), 9);
    a.SetFirstValid(4);
    EXPECT_EQ(a.MinBetween(1, 5), 2) << "from the first valid element";
    a.SetValue(5, -4);
    EXPECT_EQ(a.MinBetween(1, 5), -4) << "a store drops the cached extremes";
    // Held to count + 1, here 11, which means that no element is valid; the extremes then give 0.
    a.SetFirstValid(20);
    EXPECT_EQ(a.FirstValid(), 11);
    EXPECT_TRUE(a.HasNoValues());
    EXPECT_EQ(a.MaxBetween(1, 10), 0);
    EXPECT_TRUE(TPriceArray(0).HasNoValues());
}

// The range of MaxBetween and MinBetween is clamped to the elements and the
// first valid one; values all below 0 are found, not hidden behind 0.
TEST(PriceArray, ExtremesOfClampedRanges) {
    TPriceArray a(6);
    const float values[] = {-7, -3, -10, -6, -2, -9};
    for (int i = 1; i <= 6; ++i) a.SetValue(i, values[i - 1]);
    constexpr int kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case { int32_t first_valid, from, to; float max, min; };
    // Bounds at the very ends of int32_t must clamp without overflowing. With first valid 4, the
    // range 1 to 6 shrinks to -6, -2, -9, so the largest is -2 and the smallest -9; a range left
    // empty gives 0 for both.
    const Case cases[] = {
        {1, 1, 6, -2, -10},
        {1, 2, 4, -3, -10},
        {1, kMin, 2, -3, -7},
        {1, 5, kMax, -2, -9},
        {1, kMin, kMax, -2, -10},
        {0, 0, 1, -7, -7},        // a first valid index below 1 starts at element 1
        {-5, -3, 2, -3, -7},
        {4, 1, 6, -2, -9},
        {4, 1, 3, 0, 0},          // wholly before the first valid element
        {1, 7, 9, 0, 0},          // wholly past the elements
        {1, 4, 2, 0, 0},          // reversed
    };
    for (const auto& c : cases) {
        a.SetFirstValid(c.first_valid);
        EXPECT_EQ(a.MaxBetween(c.from, c.to), c.max) << c.first_valid << ": " << c.from << ".." << c.to;
        EXPECT_EQ(a.MinBetween(c.from, c.to), c.min) << c.first_valid << ": " << c.from << ".." << c.to;
    }
}

TEST(IndicatorCalls, StartIsPassedZeroBasedAndFailuresAreLogged) {
    TPriceArrayRecordingLog log;
    ApiScope api;
    TPriceArray a(10), out(10);
    // Callers count from 1 and the library from 0, so start 3 arrives as 2; the selector passes
    // unchanged.
    EXPECT_TRUE(CallIndicatorA(a.ValuePtr(1), out.ValuePtr(1), 10, 0x85, 14, 0, 0, 3));
    EXPECT_EQ(g_seen.start, 2);
    EXPECT_EQ(g_seen.selector, 0x85);
    EXPECT_EQ(g_seen.p1, 14);
    g_result = -1;
    EXPECT_FALSE(CallIndicatorA(a.ValuePtr(1), out.ValuePtr(1), 10, 0, 14, 0, 0, 1));
    EXPECT_EQ(log.errors, std::vector<std::string>{"Invalid Param called from Indicator A"});
    EXPECT_FALSE(CallIndicatorB(a.ValuePtr(1), a.ValuePtr(1), out.ValuePtr(1), 10, 0, 1, 2, 3, 4, 1))
        << "an exception inside is a failure";
    // Unlike CallIndicatorB, this call lets an exception through to its caller, which must be
    // ready for it.
    EXPECT_THROW(CallHVR(a.ValuePtr(1), out.ValuePtr(1), 10, 5, 10, 1), std::runtime_error);
    EXPECT_TRUE(CheckIndicatorResult(3, "x"));
}

TEST(IndicatorCalls, RegressionOverChartBarsAndVolatility) {
    TPriceArrayRecordingLog log;
    ApiScope api;
    auto chart = Chart20();
    float slope = 0, intercept = 0, third = 0;
    // The bars may come in either order: 9 and 4 are read from bar 4 on, 9 - 4 + 1 = 6 values, and
    // the library sees them from index 0.
    EXPECT_TRUE(CallRegression(*chart, 9, 4, kFieldClose, slope, intercept, third));
    EXPECT_EQ(g_seen.n, 6);
    EXPECT_EQ(g_seen.start, 0);
    EXPECT_FLOAT_EQ(g_seen.first, chart->GetClose(4));
    EXPECT_EQ(slope, 1);
    g_result = -10;
    EXPECT_FALSE(CallRegression(*chart, 4, 9, kFieldClose, slope, intercept, third));
    EXPECT_EQ(log.errors.back(), "File Not Found called from Regression");

    auto closes = TPriceArray::CreateFromChart(*chart, 20, 1, kFieldClose);
    EXPECT_EQ(HistoricalVolatility(*closes, 10, 1), 1);
    EXPECT_EQ(HistoricalVolatility(*closes, 5, 5), 1);
    g_result = 0;
    // Five values ending at element 10 are passed, so the first is element 10 - 5 + 1 = 6, and the
    // start is 0 because the pointer already lies there.
    HistoricalVolatility(*closes, 10, 5);
    EXPECT_EQ(g_seen.n, 5);
    EXPECT_EQ(g_seen.selector, 7);
    EXPECT_EQ(g_seen.p1, 5);
    EXPECT_EQ(g_seen.start, 0);
    EXPECT_FLOAT_EQ(g_seen.first, closes->GetValue(6));
    EXPECT_THROW(HistoricalVolatility(*closes, 25, 5), EArrayIndex);
}

#ifdef QV_HAVE_INDICALC4
// Through the indicator library itself.
TEST(IndicatorLibrary, RegressionOfALineAndVolatilityOfASteadyRise) {
    auto chart = Chart20();   // closes rise by one a bar
    float slope = 0, intercept = 0, third = 0;
    ASSERT_TRUE(CallRegression(*chart, 3, 12, kFieldClose, slope, intercept, third));
    EXPECT_NEAR(slope, 1, 1e-5);
    TPriceArray steady(12);
    // Each value is 1.01 times the one before, so the returns are equal and their spread is 0; the
    // tolerance covers float rounding.
    for (int i = 1; i <= 12; ++i) steady.SetValue(i, 100 * std::pow(1.01f, static_cast<float>(i)));
    EXPECT_NEAR(HistoricalVolatility(steady, 12, 10), 0, 1e-4);
}
#endif
