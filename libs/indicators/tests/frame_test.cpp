// Tests of what every export shares: the start index, rejected arguments,
// stores past the end, work arrays that cannot be had, and calls from
// several threads at once.
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/m_array.h"
#include "libs/indicators/tests/series.h"

#include <thread>
#include <vector>

using namespace indicalc_test;

namespace {

// The only fall in these closes is from 11 to 10; the expected loss sum of 1 in the huge-period
// test depends on it, so changing a close means reworking that row.
const Series kFrameHigh = {10, 11, 12, 11, 13, 15};
const Series kFrameLow = {8, 9, 10, 9, 10, 13};
const Series kFrameClose = {9, 10, 11, 10, 12, 14};

// Arguments that cannot be used are refused before anything is written.
TEST(IndicatorFrame, RejectedArgumentsWriteNothing) {
    // One set of arrays serves every case, so the checks at the end cover the calls together: a
    // single stray store by any of them shows up there.
    Series in = kFrameClose, out = Untouched(6), b = Untouched(6);
    struct Case {
        const char* what;
        int rc;
    };
    // The exports run while this table is being initialised, in the order of its rows, so all
    // result codes are in place before the first check.
    const Case cases[] = {
        {"negative start", MktIndicatorA(in.data(), out.data(), 6, 13, 2, 0, 0, -1)},
        {"negative count", MktIndicatorA(in.data(), out.data(), -6, 13, 2, 0, 0, 0)},
        {"missing output", MktIndicatorA(in.data(), nullptr, 6, 13, 2, 0, 0, 0)},
        {"negative period", MktIndicatorA(in.data(), out.data(), 6, 10, -2, 0, 0, 0)},
        {"missing factor cells", MktIndicatorG(in.data(), in.data(), in.data(), out.data(), out.data(), out.data(),
                                               nullptr, nullptr, 6, 0, 2, 0, 2, 0)},
        {"negative Bollinger start", MktBollinger(in.data(), in.data(), in.data(), out.data(), out.data(), out.data(),
                                                  out.data(), out.data(), 6, 0, 2, 2, 2, 2, 2, -1)},
        {"unknown Bollinger price kind", MktBollinger(in.data(), in.data(), in.data(), out.data(), out.data(),
                                                      out.data(), out.data(), out.data(), 6, 3, 2, 2, 2, 2, 2, 0)},
        {"negative flag start", MktFormFill(in.data(), in.data(), in.data(), out.data(), 6, 0, 3, -1)},
        {"negative operator start", MktOperatorA(in.data(), b.data(), out.data(), 6, 3, -1)},
        {"missing regression result", MktRegression(in.data(), 3, 0, nullptr, nullptr, nullptr)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rc, MKT_INVALID) << c.what;
    ExpectSeries(out, Untouched(6), "output");
    ExpectSeries(b, Untouched(6), "second array");
    ExpectSeries(in, kFrameClose, "input");
}

// Stores into an element at or past the array's length fail with the bounds
// code; MktIndicatorD reports every failure as -21. The stores made before
// the failing one stay.
TEST(IndicatorFrame, StoresPastTheEndFail) {
    // With a period of 20 over six bars the zeros fill indexes 0 to 5 and the store after them
    // fails, which is why six zeros are expected along with the bounds code.
    Series h = kFrameHigh, l = kFrameLow, c = kFrameClose, out = Untouched(6);
    EXPECT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), out.data(), 6, 2, 20, 0, 0, 0), MKT_OUT_OF_BOUNDS)
        << "channel index zeroes its whole first window";
    ExpectSeries(out, Series(6, 0.0f), "channel index");

    // The two factors sit in element 0 of d and e. Both are then padded to two elements, because
    // the call is told that its arrays hold two.
    Series a = {10, 20}, b = Untouched(2), cc = Untouched(2), d = {1.02f}, e = {0.98f};
    d.resize(2, U);
    e.resize(2, U);
    // Start 3 lies past both elements: the zeros reach indexes 0 and 1, and index 2 is the store
    // that fails.
    EXPECT_EQ(MktIndicatorD(a.data(), b.data(), cc.data(), d.data(), e.data(), 2, 0, 0, 0, 0, 0, 3), MKT_CAUGHT)
        << "band multiples zero below a start past the end";
    ExpectSeries(b, {0, 0}, "band multiples");

    Series e0 = kFrameClose, e1 = kFrameHigh, e2 = kFrameLow, e3 = kFrameLow, e4 = Untouched(6), e5 = Untouched(6);
    // Periods 4 and 4 ask for zeros up to index 8, while the arrays end at 6.
    EXPECT_EQ(MktIndicatorE(e0.data(), e1.data(), e2.data(), e3.data(), e4.data(), e5.data(), 6, 0, 4, 4, 3, 0, 0),
              MKT_OUT_OF_BOUNDS)
        << "difference ratio zeroes up to its two periods";

    const float x = 0.1f, y = 0.1f;
    Series g3 = Untouched(6), g4 = Untouched(6), g5 = Untouched(6);
    // The first band would belong at index start + period - 1 = 3 + 5 - 1 = 7, beyond the last bar
    // at 5.
    EXPECT_EQ(MktIndicatorG(h.data(), l.data(), c.data(), g3.data(), g4.data(), g5.data(), &x, &y, 6, 0, 5, 0, 2, 3),
              MKT_OUT_OF_BOUNDS)
        << "envelope zeroes below period plus start";
}

// Periods far beyond the data cost no more than the data: warm-up zeros to
// the end, or the bounds code where a stage zeroes a fixed stretch.
TEST(IndicatorFrame, HugePeriodsEndAtTheData) {
    // The largest 32-bit int: adding even a start of 1 to it overflows an int, so index sums with
    // a period have to be formed in a wider type or clamped first.
    const int huge = 2147483647;
    struct Case {
        const char* what;
        int selector, p1, p2, start;
        Series expected;
    };
    // Selector 8 takes the average type in p1 and the period in p2; the other rows have the period
    // in p1. Elements below the start stay U, so a row has as many leading U as its start.
    const Case cases[] = {
        {"simple average", 13, huge, 0, 1, {U, 0, 0, 0, 0, 0}},
        {"regression forecast", 8, 1, huge, 1, {U, 0, 0, 0, 0, 0}},
        {"weighted average", 8, 3, huge, 1, {U, 0, 0, 0, 0, 0}},
        {"sum of losses, stored where the data end", 3, huge, 0, 0, {0, 0, 0, 0, 0, 1}},
        {"standard deviation", 14, huge, 0, 2, {U, U, 0, 0, 0, 0}},
        {"momentum", 10, huge, 0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Series in = kFrameClose, out = Untouched(6);
        EXPECT_EQ(MktIndicatorA(in.data(), out.data(), 6, c.selector, c.p1, c.p2, 0, c.start), MKT_OK) << c.what;
        ExpectSeries(out, c.expected, c.what);
    }
    Series h = kFrameHigh, l = kFrameLow, c = kFrameClose, out = Untouched(6);
    EXPECT_EQ(MktIndicatorC(h.data(), l.data(), c.data(), out.data(), 6, 2, huge, 0, 0, 0), MKT_OUT_OF_BOUNDS);
    EXPECT_EQ(MktHVR(c.data(), out.data(), 6, huge, huge, 0), MKT_OK);
}

// Work arrays that cannot be allocated give a code, never a crash.
TEST(IndicatorFrame, WorkArraysThatCannotBeHadGiveACode) {
    // The limit stays in force until it is set again. The checks before the reset are therefore
    // the EXPECT kind, as a fatal one would leave the test early and starve later tests on this
    // thread.
    indicalc::SetWorkArrayLimitForThread(0);
    Series in = kFrameClose, out = Untouched(6);
    EXPECT_EQ(MktIndicatorA(in.data(), out.data(), 6, 9, 2, 1, 2, 0), MKT_NO_MEMORY) << "average oscillator";
    ExpectSeries(out, Untouched(6), "average oscillator");
    Series h = kFrameHigh, l = kFrameLow, c = kFrameClose, d = Untouched(6), e = Untouched(6);
    // Here the failed allocation comes back as MKT_CAUGHT, where MktIndicatorA and MktFormFill
    // answer MKT_NO_MEMORY.
    EXPECT_EQ(MktIndicatorD(h.data(), l.data(), c.data(), d.data(), e.data(), 6, 2, 2, 0, 0, 0, 0), MKT_CAUGHT)
        << "directional lines";
    EXPECT_EQ(MktFormFill(h.data(), l.data(), c.data(), out.data(), 6, 0, 3, 0), MKT_NO_MEMORY) << "bar flags";
    indicalc::SetWorkArrayLimitForThread(-1);
    // The very call that failed first now succeeds, which shows that the limit and not its
    // arguments caused the failure.
    EXPECT_EQ(MktIndicatorA(in.data(), out.data(), 6, 9, 2, 1, 2, 0), MKT_OK) << "limit lifted";
}

TEST(IndicatorFrame, WorkArraysAreZeroedAndAllocatedOnce) {
    indicalc::MArray work;
    ASSERT_EQ(work.Allocate(5), MKT_OK);
    for (indicalc::Idx i = 0; i < work.Length(); ++i) EXPECT_EQ(work[i], 0.0f);
    // The same length is asked for again and still refused: Allocate is no way to clear or resize
    // a work array.
    EXPECT_EQ(work.Allocate(5), MKT_ALLOCATED_TWICE);
}

// Calls on different arrays from several threads give the results of the
// same calls made one after another.
TEST(IndicatorFrame, ConcurrentCallsGiveTheSameResults) {
    Series prices(5000);
    // A fixed formula, so every run sees the same prices. They lie between 84 and 128 in steps of
    // 0.25, which floats hold exactly; element 1 is 100 + 9 * 0.25 - 1 = 101.25.
    for (std::size_t i = 0; i < prices.size(); ++i)
        prices[i] = 100.0f + static_cast<float>((i * 7919) % 113) * 0.25f - static_cast<float>(i % 17);
    // Threads share only prices, which they read; each call works on its own copy and its own
    // result arrays.
    auto compute = [&prices](Series& out) {
        Series in = prices;
        Series rsi(prices.size()), macd(prices.size()), signal(prices.size());
        out.assign(prices.size(), 0.0f);
        MktIndicatorA(in.data(), rsi.data(), static_cast<int>(in.size()), 12, 14, 0, 0, 0);
        MktIndicatorB(in.data(), macd.data(), signal.data(), static_cast<int>(in.size()), 2, 0, 12, 26, 9, 0);
        // The output combines the strength index with the signal line, so a disturbance in either
        // earlier call can reach the series that is compared.
        MktOperatorA(rsi.data(), signal.data(), out.data(), static_cast<int>(in.size()), 0, 0);
    };
    Series expected;
    compute(expected);
    // Sized before any thread starts, since the threads hold references to its elements and
    // growing it would move them.
    std::vector<Series> results(4);
    std::vector<std::thread> threads;
    // std::thread copies its arguments; std::ref makes each thread fill the element in results
    // itself.
    for (auto& r : results) threads.emplace_back(compute, std::ref(r));
    // No result may be read before its thread has been joined.
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
