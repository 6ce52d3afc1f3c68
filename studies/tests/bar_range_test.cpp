// Bar patterns, extremes, look-back tests, ranges and trend states over small
// charts built bar by bar.
#include "studies/bar_range.h"
#include "studies/trend_states.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "core/tests/recording_log.h"
#include "studies/indicator_series.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using series_fixtures::TFailingLibrary;

namespace {

using HLC = series_fixtures::THLC;

// Each triple is high, low, close, and the first one becomes bar 1: {10, 5, 7} is a bar from 5 to
// 10 that closes at 7.
std::unique_ptr<TChart> ChartOf(std::initializer_list<HLC> prices) { return series_fixtures::HLCChart(prices); }

// `up` bars rising by 1 with steady ranges, then `down` bars falling by 1.
std::unique_ptr<TChart> UpThenDown(int up, int down) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2021, 3, 1), up + down);
    float c = 100;
    for (int i = 0; i < up + down; ++i) {
        // The step is added before the bar is written, so bar 1 closes at 101, not 100. With 30 up
        // and 30 down, bar 30 closes at 130, bar 31 at 129 and bar 60 back at 100.
        c += i < up ? 1.0f : -1.0f;
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = c;
        b.Close = c;
        // The high and low keep half a point from the close, so the range is 1 on each bar and the
        // highs and lows move with the closes.
        b.High = c + 0.5f;
        b.Low = c - 0.5f;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

// Builds a trend array with one place per listed state. Indexes start at 1, so the first state in
// the list belongs to bar 1, and first_valid counts the same way.
TTrendArray TrendOf(std::initializer_list<uint8_t> states, int first_valid) {
    TTrendArray t(static_cast<int32_t>(states.size()));
    int i = 1;
    for (uint8_t s : states) t.SetState(i++, s);
    t.SetFirstValid(first_valid);
    return t;
}

// A named condition. The lambdas capture the test's charts by reference, so they must run inside
// the test that made them.
struct EdgeCase {
    const char* name;
    std::function<bool()> holds;
};

}  // namespace

TEST(BarRange, EdgeCases) {
    auto equal = ChartOf({{10, 5, 7}, {10, 5, 8}});
    auto ranges = ChartOf({{10, 6, 8}, {11, 7, 9}, {12, 8, 10}, {13, 9, 12}});   // every range 4
    // The high 12 stands at bars 2 and 4. MaxPrice over the five bars must answer bar 2, and
    // looking back from bar 4 must stop at bar 2, because an equal high is enough to deny a new
    // highest high.
    auto tie = ChartOf({{10, 5, 7}, {12, 6, 8}, {11, 4, 9}, {12, 7, 9}, {9, 5, 6}});
    auto hv = series_fixtures::WavyChart(30);
    // Shared by the cases as an output. Each condition makes its call on the left of && and reads
    // the index on the right, so it sees the value that its own call left.
    int32_t index = -1;
    const EdgeCase kCases[] = {
        {"two equal bars: inside", [&] { return IsInsideBar(*equal, 2); }},
        {"two equal bars: outside", [&] { return IsOutsideBar(*equal, 2); }},
        {"a range tie is wide", [&] { return IsWideRange(*ranges, 4, 3); }},
        {"a range tie is not narrow", [&] { return !IsNarrowRange(*ranges, 4, 3); }},
        {"a window as long as the bar index is neither", [&] {
             // Bar 3 with a window of 3 is one bar too early, though bars 1 to 3 exist. The same
             // chart does answer at bar 4 with a window of 3, so the bar index must be greater
             // than the window.
             return !IsWideRange(*ranges, 3, 3) && !IsNarrowRange(*ranges, 3, 3);
         }},
        {"MaxPrice tie keeps the earlier bar",
         [&] { return MaxPrice(*tie, 1, 5, index) == 12.0f && index == 2; }},
        {"MinClose over one bar is the bar",
         [&] { return MinClose(*tie, 3, 1, index) == 9.0f && index == 3; }},
        {"MaxPrice from bar 0 raises its text",
         [&] {
             try {
                 MaxPrice(*tie, 0, 3, index);
             } catch (const TIndexLT1& e) {
                 return std::string(e.what()) == "Index > 1 called from MaxPrice";
             }
             // Reached when nothing was thrown, so a MaxPrice that accepts bar 0 fails the case.
             return false;
         }},
        {"IsHighestHigh stops at an equal high three back",
         [&] { return !IsHighestHigh(*tie, 5 - 1, 4, index) && index == 2; }},
        {"TrendRunLength 0, 2, 2 gives 3",
         [&] {
             // 9 is none of the states in the array, so the check on state proves that the call
             // wrote it. Bars 3 and 4 hold 2 and bar 2 holds 0; the expected 3 is one more than
             // the number of 2s.
             uint8_t state = 9;
             return TrendRunLength(TrendOf({1, 0, 2, 2}, 1), 4, state) == 3 && state == kTrendUp;
         }},
        {"TrendRunLength of a run from the first valid index gives 2",
         [&] {
             // Here the run begins at the first valid index. Bars 2 and 3 hold 2, and bar 1 lies
             // before the valid part, so the length is just 2, without the extra bar of the case
             // above.
             uint8_t state = 9;
             return TrendRunLength(TrendOf({0, 2, 2}, 2), 3, state) == 2 && state == kTrendUp;
         }},
        {"IsHVRBelow with the long length at the bar index is false",
         [&] { return !IsHVRBelow(*hv, 20, 5, 20, 1000.0f); }},
        {"IsHVRBelow one bar later may answer", [&] { return IsHVRBelow(*hv, 21, 5, 20, 1000.0f); }},
    };
    for (const auto& c : kCases) EXPECT_TRUE(c.holds()) << c.name;
}

TEST(BarRange, ExtremesAndTheirRaisingSiblings) {
    // The ranges are 5, 6, 7, 5, 5, so the widest is bar 3. The high 12 occurs at bars 2 and 4 and
    // the low 4 at bars 3 and 5; the table expects the earlier bar of both ties.
    auto chart = ChartOf({{10, 5, 7}, {12, 6, 8}, {11, 4, 11}, {12, 7, 4}, {9, 4, 6}});
    // The five routines share one signature, so a function pointer can run them through the same
    // checks. The name is part of the expected message and must match the routine's spelling.
    struct Case {
        const char* name;
        float (*routine)(const TChart&, int32_t, int32_t, int32_t&);
        float value;
        int32_t index;
    };
    const Case kCases[] = {
        {"MaxRange", MaxRange, 7, 3},  {"MaxPrice", MaxPrice, 12, 2}, {"MinPrice", MinPrice, 4, 3},
        {"MaxClose", MaxClose, 11, 3}, {"MinClose", MinClose, 4, 4},
    };
    for (const auto& c : kCases) {
        int32_t index = 0;
        EXPECT_EQ(c.routine(*chart, 1, 5, index), c.value) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        if (c.routine == MaxRange) continue;   // the range never raises
        try {
            c.routine(*chart, 0, 5, index);
            // Without this line a routine that returned normally from bar 0 would pass unnoticed.
            ADD_FAILURE() << c.name << " did not raise";
        } catch (const TIndexLT1& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Index > 1 called from ") + c.name);
        }
    }
}

TEST(BarRange, LookBackTests) {
    auto chart = ChartOf({{10, 5, 7}, {14, 6, 8}, {11, 4, 9}, {12, 7, 9}, {13, 6, 6}});
    int32_t index = 0;
    EXPECT_TRUE(IsHighestHigh(*chart, 5, 3, index));
    EXPECT_EQ(index, 0) << "left alone on true";
    // The highs are 10, 14, 11, 12, 13. A window of 3 ending at bar 5 sees 11, 12, 13 and bar 5
    // wins; a window of 4 also takes in the 14 of bar 2, which is then reported in index.
    EXPECT_FALSE(IsHighestHigh(*chart, 5, 4, index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(IsHighestHigh(*chart, 5, 1, index));
    EXPECT_FALSE(IsLowestLow(*chart, 5, 3, index));   // bar 4's low 7 is above, bar 3's 4 below
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(IsLowestLow(*chart, 3, 3, index));
    EXPECT_TRUE(IsNarrowRange(*chart, 4, 1)) << "n = 1 asks only for a range";
    // The ranges are 5, 8, 7, 5, 7. Over bars 2 to 4 the 5 of bar 4 is the smallest; a window of 4
    // at bar 4 is refused because it is as long as the bar index.
    EXPECT_TRUE(IsNarrowRange(*chart, 4, 3));
    EXPECT_FALSE(IsNarrowRange(*chart, 4, 4));
    EXPECT_TRUE(IsWideRange(*chart, 5, 2));
    EXPECT_FALSE(IsWideRange(*chart, 3, 2));
    EXPECT_FALSE(IsInsideBar(*chart, 5));
    // Bar 3 goes below the low of bar 2 but not above its high. Bar 4 stays above the low of bar 3
    // but exceeds its high, so neither pattern holds.
    EXPECT_TRUE(IsOutsideBar(*chart, 3) == false && IsInsideBar(*chart, 4) == false);
}

TEST(BarRange, PositionInARange) {
    struct Case {
        // The third number is the width of the range, not its high: low 10 and range 10 cover 10
        // to 20. A price of 18 is then at (18 - 10) / 10 = 0.8, which still counts as the top 20
        // percent.
        float percent, low, range, price;
        float position;
        bool top, bottom;
    };
    const Case kCases[] = {
        {20, 10, 10, 19, 0.9f, true, false},  {20, 10, 10, 18, 0.8f, true, false},
        {20, 10, 10, 11, 0.1f, false, true},  {20, 10, 10, 15, 0.5f, false, false},
        // In singles 20 x 0.01 lies just under 0.2, so the bottom fifth ends
        // just before it.
        {20, 10, 10, 12, 0.2f, false, false},
        {20, 10, 0, 12, 2.0f, false, false},  // no range: the distance, and neither
    };
    for (const auto& c : kCases) {
        // The position is compared with a small rounding tolerance, while the two tests below must
        // come out exactly as listed, even on the edges.
        EXPECT_FLOAT_EQ(RangePosition(c.low, c.range, c.price), c.position) << c.price;
        EXPECT_EQ(IsInTopPercent(c.percent, c.low, c.range, c.price), c.top) << c.price;
        EXPECT_EQ(IsInBottomPercent(c.percent, c.low, c.range, c.price), c.bottom) << c.price;
    }
}

TEST(TrendStates, ADXOnAChartThatRisesThenFalls) {
    auto chart = UpThenDown(30, 30);
    TTrendArray trend(60);
    ASSERT_TRUE(ADXTrendArray(*chart, trend, 60, 20.0f, 5));
    EXPECT_EQ(trend.FirstValid(), 11);
    EXPECT_EQ(trend.GetState(30), kTrendUp);
    EXPECT_EQ(trend.GetState(60), kTrendDown);
    EXPECT_EQ(ADXTrendAt(*chart, 30, 5, 20.0f), kTrendUp);
    EXPECT_EQ(ADXTrendAt(*chart, 60, 5, 20.0f), kTrendDown);
    // ADX runs from 0 to 100, so a reference of 1000 can't be passed and the trend must come out
    // as none.
    EXPECT_EQ(ADXTrendAt(*chart, 60, 5, 1000.0f), kTrendNone) << "an ADX at or below the reference";
    EXPECT_EQ(ADXTrendAt(*chart, 10, 5, 20.0f), kTrendNone) << "before the first valid index";
    // An array with 10 places can't hold 60 bars; the call must answer false.
    TTrendArray small(10);
    EXPECT_FALSE(ADXTrendArray(*chart, small, 60, 20.0f, 5));
    TRecordingLog log;
    // The failing library stays in force until the end of the test, so checks that need working
    // indicators belong above it.
    TFailingLibrary failing;
    EXPECT_FALSE(ADXTrendArray(*chart, trend, 60, 20.0f, 5));
    EXPECT_EQ(ADXTrendAt(*chart, 60, 5, 20.0f), kTrendNone);
}

TEST(TrendStates, DTFOnAChartThatRisesThenFalls) {
    auto chart = UpThenDown(30, 30);
    TTrendArray trend(60);
    ASSERT_TRUE(DTFTrendArray(*chart, trend, 60, 0.5f, 2, 5));
    EXPECT_EQ(trend.FirstValid(), 6);
    EXPECT_EQ(trend.GetState(30), kTrendUp);
    EXPECT_EQ(trend.GetState(60), kTrendDown);
    int32_t run = 0;
    EXPECT_EQ(DTFTrendRun(*chart, 60, 5, run, 1, 0.5f, 2), kTrendDown);
    uint8_t state = 0;
    // The run reported for a single bar must agree with the run counted in the full array, which
    // ties the two ways of computing it together.
    EXPECT_EQ(run, TrendRunLength(trend, 60, state));
    EXPECT_GT(run, 2);
    // The fall covers bars 31 to 60, which is 30 bars, so a longer run would reach back into the
    // rise.
    EXPECT_LT(run, 31);
    EXPECT_EQ(DTFTrendAt(*chart, 30, 5, 0.5f, 2), kTrendUp);
    EXPECT_EQ(DTFTrendRun(*chart, 4, 5, run, 1, 0.5f, 2), kTrendNone);
    EXPECT_EQ(run, 4) << "before the first valid index the run is the bar";
    TRecordingLog log;
    TFailingLibrary failing;
    EXPECT_EQ(DTFTrendRun(*chart, 60, 5, run, 1, 0.5f, 2), kTrendNone);
    EXPECT_EQ(run, 60);
}

TEST(BarRange, MovingAveragesAtTheBar) {
    auto chart = series_fixtures::WavyChart(40);
    float s = 0, l = 0;
    ASSERT_TRUE(MovingAveragesAt(*chart, 30, 13, 5, 20, s, l));
    double sum5 = 0, sum20 = 0;
    // Bars 26 to 30 go into sum5 and bars 11 to 25 into sum20. The 20-bar average therefore needs
    // both sums added together.
    for (int i = 11; i <= 30; ++i) (i > 25 ? sum5 : sum20) += chart->GetClose(i);
    EXPECT_NEAR(s, sum5 / 5, 1e-4);
    EXPECT_NEAR(l, (sum20 + sum5) / 20, 1e-4);

    TRecordingLog log;
    EXPECT_FALSE(MovingAveragesAt(*chart, 30, 13, 5, 0, s, l)) << "a long period the library rejects";
    // The short average was still computed although the long one failed. The long one falls back
    // to the close of the bar, and so do both once the library fails.
    EXPECT_NEAR(s, sum5 / 5, 1e-4);
    EXPECT_EQ(l, chart->GetClose(30));
    TFailingLibrary failing;
    EXPECT_FALSE(MovingAveragesAt(*chart, 30, 13, 5, 20, s, l));
    EXPECT_EQ(s, chart->GetClose(30));
    EXPECT_EQ(l, chart->GetClose(30));
    // The log was opened after the successful call, so these two lines come from the two failing
    // calls, the second of which lost both averages.
    EXPECT_EQ(log.lines.size(), 2u);
}
