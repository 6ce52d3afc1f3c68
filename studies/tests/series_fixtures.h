// series_fixtures.h — charts built in memory for the indicator series tests,
// and an indicator library that fails every call.
#pragma once
#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/tests/chart_fixtures.h"

#include <cmath>
#include <memory>
#include <vector>

namespace series_fixtures {

// Weekday bars whose closes swing up and down around a slow rise, with
// ranges that vary from bar to bar, so every indicator moves.
inline std::vector<TBar> WavyBars(int count) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2020, 1, 6), count);
    for (int i = 0; i < count; ++i) {
        const float c = 100.0f + 0.25f * static_cast<float>(i) + 8.0f * std::sin(static_cast<float>(i) / 4.0f);
        const float o = c - 1.5f * std::cos(static_cast<float>(i) / 3.0f);
        const float spread = 1.0f + static_cast<float>(i % 5) * 0.5f;
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = o;
        b.Close = c;
        b.High = std::max(o, c) + spread;
        b.Low = std::min(o, c) - spread * 0.75f;
        b.Volume = 1000.0f + static_cast<float>((i * 37) % 400);
        b.OpenInterest = 500.0f + static_cast<float>(i % 7) * 10.0f;
    }
    return bars;
}

inline std::unique_ptr<TChart> WavyChart(int count) { return TChart::CreateFromBars('D', 2, WavyBars(count)); }

struct THLC {
    float high, low, close;
};

// Weekday bars from 1 March 2021 with those prices, each opening at the
// middle of its range.
inline std::unique_ptr<TChart> HLCChart(const std::vector<THLC>& prices) {
    auto bars = fixtures::Weekdays(fixtures::Day(2021, 3, 1), static_cast<int>(prices.size()));
    for (size_t i = 0; i < prices.size(); ++i) {
        TBar& b = bars[i];
        b.High = prices[i].high;
        b.Low = prices[i].low;
        b.Close = prices[i].close;
        b.Open = (prices[i].high + prices[i].low) / 2;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

// Installs, for its lifetime, an indicator library whose every call answers
// "Invalid Param" (-1).
class TFailingLibrary {
public:
    TFailingLibrary() { SetIndicatorApi(&kTable); }
    ~TFailingLibrary() { SetIndicatorApi(nullptr); }
    TFailingLibrary(const TFailingLibrary&) = delete;
    TFailingLibrary& operator=(const TFailingLibrary&) = delete;

private:
    static inline const TIndicatorApi kTable = {
        [](float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; },
        [](float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; },
        [](float*, float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; },
        [](float*, float*, float*, float*, float*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
            return -1;
        },
        [](float*, float*, float*, int32_t, int32_t, int32_t) { return -1; },
        [](float*, float*, int32_t, int32_t, int32_t, int32_t) { return -1; },
        [](float*, int32_t, int32_t, float*, float*, float*) { return -1; },
    };
};

}  // namespace series_fixtures
