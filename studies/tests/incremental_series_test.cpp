// The incremental series driven bar by bar as a live chart drives them, each
// against the library's computation over the whole chart.
#include "studies/incremental_series.h"

#include "core/chart.h"
#include "studies/indicator_series.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Long enough for each series here to get past its warm-up and then run on for many bars.
constexpr int kBars = 200;
constexpr double kTolerance = 1e-3;

// A chart that grows from one bar to all of `bars`: each new bar comes in
// twice as a provisional bar before it completes, and `step` runs after each
// of the three versions with the bar's index, the way a live chart redoes
// its last bar.
void DriveLive(const std::vector<TBar>& bars, const std::function<void(const TChart&, int last)>& step) {
    // The first bar enters complete and gets one step, so the input must hold at least one bar.
    auto chart = TChart::CreateFromBars('D', 2, {bars[0]});
    step(*chart, 1);
    for (int n = 2; n <= static_cast<int>(bars.size()); ++n) {
        const TBar& b = bars[static_cast<size_t>(n - 1)];
        // First version: the close sits at the open, as when a bar has just begun.
        chart->AppendBar(b.Date, b.Open, b.Open + 0.5f, b.Open - 0.5f, b.Open, b.Volume, b.OpenInterest);
        step(*chart, n);
        TBar provisional = b;
        // Second version: the close is 3 too high on odd bars and 3 too low on even ones, with
        // high and low widened to contain it. A series that kept this value, or built on it, would
        // drift from the batch result.
        provisional.Close = b.Close + (n % 2 ? 3.0f : -3.0f);
        provisional.High = std::max(provisional.High, provisional.Close);
        provisional.Low = std::min(provisional.Low, provisional.Close);
        chart->ReplaceLastBar(provisional);
        step(*chart, n);
        // The true bar comes last, so the following bar starts from completed data.
        chart->ReplaceLastBar(b);
        step(*chart, n);
    }
}

void ExpectSameFrom(const TPriceArray& incremental, const TPriceArray& batch, int from, int to, const char* what) {
    // A failed ASSERT stops this comparison at the first differing bar, but the calling test goes
    // on to its next one.
    for (int i = from; i <= to; ++i)
        ASSERT_NEAR(incremental.GetValue(i), batch.GetValue(i), kTolerance) << what << " at bar " << i;
}

}  // namespace

TEST(IncrementalSeries, QVOscillatorFollowsTheBatchComputationBarByBar) {
    const auto bars = series_fixtures::WavyBars(kBars);
    auto full = TChart::CreateFromBars('D', 2, bars);
    TPriceArray stoch(kBars), ma1(kBars), ma2(kBars);
    ASSERT_TRUE(ComputeQVOscillatorSeries(*full, stoch, ma1, ma2, kBars, 14, 10, 3, 5));

    TPriceArray live_stoch(1), live_ma1(1), live_ma2(1);
    int checked = 0;
    DriveLive(bars, [&](const TChart& chart, int n) {
        // These arrays start with one element and have to grow before each step, unlike the other
        // tests, which allocate all the bars at once.
        for (TPriceArray* a : {&live_stoch, &live_ma1, &live_ma2}) GrowPriceArray(*a, n);
        // The bar index n stands between the first length and the other three, while the batch
        // call takes its bar count before all four.
        const bool ok = ExtendQVOscillatorSeries(chart, live_stoch, live_ma1, live_ma2, 14, n, 10, 3, 5);
        // The call reports success only once the slow line has a value; until then false is the
        // expected answer, not an error.
        EXPECT_EQ(ok, n >= ma2.FirstValid()) << "bar " << n;
        // The step runs three times a bar, and the batch values fit only the completed version.
        // Comparing the close picks it out, since the provisional close is off by 3.
        if (ok && chart.GetBar(n).Close == bars[static_cast<size_t>(n - 1)].Close && n >= ma2.FirstValid()) {
            ASSERT_NEAR(live_ma2.GetValue(n), ma2.GetValue(n), kTolerance) << "bar " << n;
            ++checked;
        }
    });
    // Both ends count, hence the + 1. The total shows that the comparison ran once for each bar
    // with a slow line, and was not skipped.
    EXPECT_EQ(checked, kBars - ma2.FirstValid() + 1);
    EXPECT_EQ(live_stoch.FirstValid(), stoch.FirstValid());
    EXPECT_EQ(live_ma1.FirstValid(), ma1.FirstValid());
    EXPECT_EQ(live_ma2.FirstValid(), ma2.FirstValid());
    // The lines are compared again after the run, so an earlier value damaged by a later step
    // would show here.
    ExpectSameFrom(live_stoch, stoch, stoch.FirstValid(), kBars, "stochastic");
    ExpectSameFrom(live_ma1, ma1, ma1.FirstValid(), kBars, "fast line");
    ExpectSameFrom(live_ma2, ma2, ma2.FirstValid(), kBars, "slow line");
}

TEST(IncrementalSeries, RSIFollowsTheBatchComputationEvenAfterOnlyItsFirstValue) {
    const auto bars = series_fixtures::WavyBars(kBars);
    auto full = TChart::CreateFromBars('D', 2, bars);
    TPriceArray batch(kBars);
    ASSERT_TRUE(ComputeRSISeries(*full, batch, kBars, 14));

    // Extended to its first value, then again at once: it seeds again.
    TPriceArray rsi(kBars);
    // Fourteen price changes need fifteen bars, so bar 15 carries the first value.
    ASSERT_TRUE(ExtendRSISeries(*full, rsi, 15, 14));
    ASSERT_TRUE(ExtendRSISeries(*full, rsi, 15, 14));
    EXPECT_NEAR(rsi.GetValue(15), batch.GetValue(15), kTolerance);
    ASSERT_TRUE(ExtendRSISeries(*full, rsi, 16, 14));
    EXPECT_NEAR(rsi.GetValue(16), batch.GetValue(16), kTolerance);
    EXPECT_EQ(rsi.FirstValid(), 15);

    TPriceArray live(kBars);
    // Unlike the oscillator, this call is expected to succeed from bar 1 on, before there is a
    // value at bar 15.
    DriveLive(bars, [&](const TChart& chart, int n) { ASSERT_TRUE(ExtendRSISeries(chart, live, n, 14)); });
    ExpectSameFrom(live, batch, 15, kBars, "RSI");
}

TEST(IncrementalSeries, EMAAndBarAveragesFollowTheBatchComputation) {
    const auto bars = series_fixtures::WavyBars(kBars);
    auto full = TChart::CreateFromBars('D', 2, bars);
    TPriceArray batch_ema(kBars), batch_sma(kBars);
    // The last argument selects the kind of average: 1 gives the exponential one, 0 the simple
    // one.
    ASSERT_TRUE(ComputeMASeries(*full, batch_ema, kBars, 9, kFieldClose, 1));
    ASSERT_TRUE(ComputeMASeries(*full, batch_sma, kBars, 9, kFieldTypical, 0));

    TPriceArray closes(kBars), ema(kBars), bar_ema(kBars), bar_sma(kBars);
    DriveLive(bars, [&](const TChart& chart, int n) {
        // The close must be stored before the EMA is extended, and again for each version of the
        // bar, because the EMA reads this array and not the chart.
        closes.SetValue(n, chart.GetClose(n));
        ASSERT_TRUE(ExtendEMASeries(closes, ema, 1, n, 9));
        ASSERT_TRUE(ExtendBarAverageSeries(chart, bar_ema, n, 9, kFieldClose, 1));
        ASSERT_TRUE(ExtendBarAverageSeries(chart, bar_sma, n, 9, kFieldTypical, 0));
    });
    // The series built on an array counts as valid from start plus length, 1 + 9 = 10. Those built
    // on the chart's bars are valid from bar 9, where the first nine bars are complete.
    EXPECT_EQ(ema.FirstValid(), 10);
    EXPECT_EQ(bar_ema.FirstValid(), 9);
    EXPECT_EQ(bar_sma.FirstValid(), 9);
    ExpectSameFrom(ema, batch_ema, 10, kBars, "EMA");
    ExpectSameFrom(bar_ema, batch_ema, 9, kBars, "bar EMA");
    ExpectSameFrom(bar_sma, batch_sma, 9, kBars, "bar average");
}

TEST(IncrementalSeries, StochasticAndSimpleAverageByHand) {
    TPriceArray source(8), stoch(8), average(8);
    const float values[] = {5, 1, 3, 9, 9, 9, 4, 7};
    for (int i = 1; i <= 8; ++i) source.SetValue(i, values[i - 1]);
    // The window is three values ending at the bar: bar 4 sees 1, 3, 9, and bar 8 sees 9, 4, 7, so
    // (7 - 4) / (9 - 4) gives 60. A flat window has no range to divide by and yields 0.
    ASSERT_TRUE(ExtendStochasticSeries(source, stoch, 1, 8, 3));
    EXPECT_EQ(stoch.FirstValid(), 4);
    EXPECT_EQ(stoch.GetValue(3), 0);                            // below the first valid index
    EXPECT_FLOAT_EQ(stoch.GetValue(4), 100.0f);                 // 9 over 1 .. 9
    EXPECT_EQ(stoch.GetValue(6), 0);                            // 9, 9, 9: a flat window
    EXPECT_FLOAT_EQ(stoch.GetValue(7), 0.0f);                   // 4 over 4 .. 9
    EXPECT_FLOAT_EQ(stoch.GetValue(8), 60.0f);                  // 7 over 4 .. 9
    EXPECT_EQ(stoch.WorkIndex(), 8);

    // The source now starts at index 2, so the first full window is 1, 3, 9 at bar 4. That average
    // is stored, although the series counts as valid only from 2 + 3 = 5.
    source.SetFirstValid(2);
    ASSERT_TRUE(ExtendSimpleAverageSeries(source, average, 8, 3));
    EXPECT_EQ(average.FirstValid(), 5);
    EXPECT_FLOAT_EQ(average.GetValue(4), (1 + 3 + 9) / 3.0f);
    EXPECT_FLOAT_EQ(average.GetValue(8), (9 + 4 + 7) / 3.0f);
    TPriceArray short_target(6);
    EXPECT_FALSE(ExtendSimpleAverageSeries(source, short_target, 8, 3)) << "a target that cannot take the bar";
    TPriceArray short_source(3), target(8);
    EXPECT_FALSE(ExtendSimpleAverageSeries(short_source, target, 3, 3)) << "a source shorter than its window";
}

TEST(IncrementalSeries, StepBackAndRSIFromAverages) {
    TPriceArray a(3);
    // At 0 there is nothing to take back, so the index stays there instead of going negative.
    StepBackComputed(a);
    EXPECT_EQ(a.WorkIndex(), 0);
    a.SetWorkIndex(2);
    StepBackComputed(a);
    EXPECT_EQ(a.WorkIndex(), 1);
    // The average loss comes first and the average gain second: 3 and 1 give 100 * 1 / (1 + 3) =
    // 25. Without losses the result is 100.
    EXPECT_DOUBLE_EQ(RSIFromAverages(0, 5), 100);
    EXPECT_DOUBLE_EQ(RSIFromAverages(1, 1), 50);
    EXPECT_DOUBLE_EQ(RSIFromAverages(3, 1), 25);
}
