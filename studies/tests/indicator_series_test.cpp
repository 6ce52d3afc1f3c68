// Indicator series over a chart built in memory: first valid indexes, values
// worked out by hand and failures.
#include "studies/indicator_series.h"

#include "core/price_array.h"
#include "core/tests/recording_log.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using series_fixtures::TFailingLibrary;
using series_fixtures::WavyChart;

namespace {

constexpr int kBars = 50;

// True range of bar i: the high-low span at bar 1, widened to the previous
// close afterwards.
double TrueRange(const TChart& chart, int i) {
    const double h = chart.GetHigh(i), l = chart.GetLow(i);
    if (i == 1) return h - l;
    const double c = chart.GetClose(i - 1);
    return std::max({h - l, std::fabs(h - c), std::fabs(l - c)});
}

}  // namespace

TEST(ATRSeries, SimpleAverageOfTrueRangeFromLengthPlusOne) {
    auto chart = WavyChart(kBars);
    TPriceArray atr(kBars);
    ASSERT_TRUE(ComputeATRSeries(*chart, atr, kBars, 14));
    EXPECT_EQ(atr.FirstValid(), 15);
    for (int bar : {15, 30, kBars}) {
        double sum = 0;
        for (int i = bar - 13; i <= bar; ++i) sum += TrueRange(*chart, i);
        EXPECT_NEAR(atr.GetValue(bar), sum / 14, 1e-4) << "bar " << bar;
    }
}

TEST(ATRSeries, FailsWithoutValuesOrWhenTheLibraryFails) {
    auto chart = WavyChart(kBars);
    {
        TPriceArray atr(kBars);
        EXPECT_FALSE(ComputeATRSeries(*chart, atr, kBars, kBars)) << "a length reaching the last bar";
        TPriceArray small(kBars - 1);
        EXPECT_FALSE(ComputeATRSeries(*chart, small, kBars, 14)) << "a series shorter than the count";
    }
    TRecordingLog log;
    TFailingLibrary failing;
    TPriceArray atr(kBars);
    EXPECT_FALSE(ComputeATRSeries(*chart, atr, kBars, 14));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("called from Indicator C"), std::string::npos) << log.lines[0].second;
    EXPECT_EQ(atr.FirstValid(), 1);
}
