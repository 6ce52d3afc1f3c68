// detector_bench.cpp — the two swing detectors over a seeded random walk of
// 10,000 to 1,000,000 bars, beside one plain pass over the same bars for
// running highs and lows: the detectors should stay within a small factor
// of that pass and grow linearly with the bar count. The ATR series is
// computed before the timed part.
#include "core/chart.h"
#include "swings/swings_tool.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

std::unique_ptr<TChart> RandomWalk(int count) {
    std::mt19937 rng(20261213);
    std::normal_distribution<float> step(0.0f, 1.0f);
    std::vector<TBar> bars;
    bars.reserve(static_cast<size_t>(count));
    float price = 1000;
    for (int i = 0; i < count; ++i) {
        TBar b;
        b.Date = 30000 + i;
        b.Open = price;
        price = std::max(1.0f, price + step(rng));
        b.Close = price;
        b.High = std::max(b.Open, b.Close) + std::abs(step(rng)) * 0.5f;
        b.Low = std::max(0.5f, std::min(b.Open, b.Close) - std::abs(step(rng)) * 0.5f);
        bars.push_back(b);
    }
    return TChart::CreateFromBars('D', 2, bars);
}

const TChart& ChartOf(int count) {
    static std::map<int, std::unique_ptr<TChart>> charts;
    auto& c = charts[count];
    if (!c) c = RandomWalk(count);
    return *c;
}

void BM_RunningHighLow(benchmark::State& state) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        float high = -1e30f, low = 1e30f;
        int turns = 0;
        for (int i = 1; i <= chart.LastBarIndex(); ++i) {
            const TBar& b = chart.GetBar(i);
            if (b.High > high) high = b.High, ++turns;
            if (b.Low < low) low = b.Low, ++turns;
        }
        benchmark::DoNotOptimize(turns);
    }
    state.SetComplexityN(state.range(0));
}

void BM_PercentSwings(benchmark::State& state) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    TSwingParams params;
    params.MinBars = 3;
    params.SwingPct = 2;
    for (auto _ : state) {
        TSwingsTool tool(chart);
        benchmark::DoNotOptimize(tool.BuildPivots(params).Count());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ATRSwings(benchmark::State& state) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    TSwingParams params;
    params.MinBars = 3;
    params.ATRSwings = true;
    params.ATRLength = 14;
    params.ATRFactor = 3;
    for (auto _ : state) {
        state.PauseTiming();
        // The detector takes a series computed before the timing.
        std::unique_ptr<TPriceArray> series = LibraryATRSeries(chart, chart.LastBarIndex(), params.ATRLength);
        TATRSwingsTool tool(chart, [&](const TChart&, int, int) { return std::move(series); });
        state.ResumeTiming();
        benchmark::DoNotOptimize(tool.BuildPivots(params).Count());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_RunningHighLow)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_PercentSwings)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_ATRSwings)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN);
