// The QV oscillator's states of the last bar and the reversal check.
#include "studies/qv_oscillator_state.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "core/tests/recording_log.h"
#include "studies/indicator_series.h"
#include "studies/tests/series_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using series_fixtures::TFailingLibrary;

namespace {

constexpr int kQvOscillatorStateBars = 80;

// Closes that rise and fall in a regular wave until `turn`, then rebound for
// two bars and fall away faster and faster, so the oscillator ends low with
// its fast line under the slow one.
std::unique_ptr<TChart> ChartFallingFrom(int turn, int count) {
    auto bars = series_fixtures::WavyBars(count);
    float c = bars[static_cast<size_t>(turn - 1)].Close;
    for (int i = turn; i < count; ++i) {
        c += i < turn + 2 ? 2.0f : -0.2f * static_cast<float>(i - turn);
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = c + 0.3f;
        b.Close = c;
        b.High = c + 1;
        b.Low = c - 1;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

std::unique_ptr<TChart> FlatChart(int count) {
    auto bars = series_fixtures::WavyBars(count);
    for (TBar& b : bars) b.Open = b.High = b.Low = b.Close = 50;
    return TChart::CreateFromBars('D', 2, bars);
}

}  // namespace

TEST(QVOscillatorState, StatesOfTheTwoLines) {
    struct Case {
        float fast, slow;
        const char* state;
        const char* extreme;
    };
    const Case kCases[] = {
        {10, 15, "BearOS", "BearOS"},   // f < s, s below the lower level 20
        {15, 25, "Bear", ""},
        {25, 15, "Bull", ""},
        {90, 85, "BullOB", "BullOB"},   // f > s, s above the upper level 80
        {70, 85, "Bear", ""},
        {85, 70, "Bull", ""},
        {80, 81, "Bear", ""},           // f at the upper level is not beyond it
        {30, 30, "", ""},
        {10, 10, "", "BearOS"},
        {20, 19, "Bull", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(QVOscillatorStateOf(c.fast, c.slow, 80, 20), c.state) << c.fast << " / " << c.slow;
        EXPECT_EQ(QVOscillatorExtremeStateOf(c.fast, c.slow, 80, 20), c.extreme) << c.fast << " / " << c.slow;
    }
}

TEST(QVOscillatorState, LastBarOfTheChart) {
    auto falling = ChartFallingFrom(kQvOscillatorStateBars - 12, kQvOscillatorStateBars);
    TPriceArray stoch(kQvOscillatorStateBars), ma1(kQvOscillatorStateBars), ma2(kQvOscillatorStateBars);
    ASSERT_TRUE(ComputeQVOscillatorSeries(*falling, stoch, ma1, ma2, kQvOscillatorStateBars, 9, 8, 3, 3));
    ASSERT_LT(ma1.GetValue(kQvOscillatorStateBars), ma2.GetValue(kQvOscillatorStateBars));
    ASSERT_LT(ma2.GetValue(kQvOscillatorStateBars), 20);
    std::string state;
    GetQVOscillatorState(*falling, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "BearOS");
    GetQVOscillatorExtremeState(*falling, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, ma1.GetValue(kQvOscillatorStateBars) < 20 ? "BearOS" : "");

    TPriceArray s(1), f(1), sl(1);
    GetQVOscillatorStateFromSeries(*falling, s, f, sl, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "BearOS");
    EXPECT_EQ(f.Count(), kQvOscillatorStateBars);

    auto flat = FlatChart(kQvOscillatorStateBars);   // every line 0: equal lines
    GetQVOscillatorState(*flat, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "");
}

TEST(QVOscillatorState, FailuresGiveNA) {
    auto chart = ChartFallingFrom(kQvOscillatorStateBars - 12, kQvOscillatorStateBars);
    std::string state = "unset";
    TPriceArray stoch(1), ma1(1), ma2(1);
    GetQVOscillatorStateFromSeries(*chart, stoch, ma1, ma2, 22, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "NA") << "fewer bars than the four lengths";
    EXPECT_EQ(stoch.Count(), 1) << "nothing computed";
    EXPECT_EQ(stoch.WorkIndex(), 0);

    GetQVOscillatorState(*chart, 0, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "NA");
    GetQVOscillatorState(*chart, 20, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "NA") << "a slow line without values";

    TRecordingLog log;
    TFailingLibrary failing;
    GetQVOscillatorState(*chart, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "NA");
    GetQVOscillatorExtremeState(*chart, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, state);
    EXPECT_EQ(state, "NA");
    EXPECT_FALSE(CheckQVOscillatorReversal(*chart, 70, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, "Bullish Reversal"));
}

TEST(QVOscillatorState, ReversalHoldsOnlyWhileTheLinesKeepTheirOrder) {
    auto chart = ChartFallingFrom(kQvOscillatorStateBars - 12, kQvOscillatorStateBars);
    TPriceArray stoch(kQvOscillatorStateBars), ma1(kQvOscillatorStateBars), ma2(kQvOscillatorStateBars);
    ASSERT_TRUE(ComputeQVOscillatorSeries(*chart, stoch, ma1, ma2, kQvOscillatorStateBars, 9, 8, 3, 3));
    // The bars at the end where the fast line stays under the slow one.
    int from = kQvOscillatorStateBars;
    while (from > ma2.FirstValid() && ma1.GetValue(from - 1) <= ma2.GetValue(from - 1)) --from;
    ASSERT_LT(from, kQvOscillatorStateBars - 2);
    const float low = std::min(ma1.GetValue(kQvOscillatorStateBars), ma2.GetValue(kQvOscillatorStateBars));

    // Bearish: fails where the fast line is above the slow one, or both are
    // under the bearish level.
    EXPECT_TRUE(CheckQVOscillatorReversal(*chart, from, kQvOscillatorStateBars, 9, 8, 3, 3, 80, -1, "Bearish Reversal"));
    EXPECT_FALSE(CheckQVOscillatorReversal(*chart, from - 1, kQvOscillatorStateBars, 9, 8, 3, 3, 80, -1, "Bearish Reversal"));
    EXPECT_FALSE(CheckQVOscillatorReversal(*chart, from, kQvOscillatorStateBars, 9, 8, 3, 3, 80, static_cast<int>(low) + 101,
                                           "Bearish Reversal"));
    // Bullish: the same bars fail at once, the fast line being under.
    EXPECT_FALSE(CheckQVOscillatorReversal(*chart, from, kQvOscillatorStateBars, 9, 8, 3, 3, 200, 20, "Bullish Reversal"));
    EXPECT_TRUE(CheckQVOscillatorReversal(*chart, from - 1, from - 1, 9, 8, 3, 3, 200, 20, "Bullish Reversal"));
    EXPECT_FALSE(CheckQVOscillatorReversal(*chart, from - 1, from - 1, 9, 8, 3, 3, -1, 20, "Bullish Reversal"));
    EXPECT_FALSE(CheckQVOscillatorReversal(*chart, 0, kQvOscillatorStateBars, 9, 8, 3, 3, 80, 20, "Bearish Reversal"))
        << "a bar before the first";
}
