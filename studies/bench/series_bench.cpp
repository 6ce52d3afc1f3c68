// series_bench.cpp — the indicator series over 100,000 bars beside the same
// library calls on float arrays that are already filled: the difference is
// the price arrays the series build from the chart. And the QV oscillator
// extended by one bar, which must cost the same on 10,000 and 100,000 bars.
#include "core/chart.h"
#include "core/price_array.h"
#include "core/tests/chart_fixtures.h"
#include "libs/indicators/indicalc4.h"
#include "studies/incremental_series.h"
#include "studies/indicator_series.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBars = 100000;

std::vector<TBar> Bars(int count) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(1980, 1, 7), count);
    for (int i = 0; i < count; ++i) {
        const float c = 100.0f + 20.0f * std::sin(static_cast<float>(i) / 40.0f) + 3.0f * std::sin(i * 0.7f);
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = c - 0.5f;
        b.Close = c;
        b.High = c + 1.0f + static_cast<float>(i % 4) * 0.25f;
        b.Low = c - 1.0f - static_cast<float>(i % 3) * 0.25f;
    }
    return bars;
}

const TChart& Chart() {
    static const auto chart = TChart::CreateFromBars('D', 2, Bars(kBars));
    return *chart;
}

// High, low and close of the chart as plain arrays.
struct Ready {
    std::vector<float> high, low, close;
    Ready() {
        for (int i = 1; i <= kBars; ++i) {
            high.push_back(Chart().GetHigh(i));
            low.push_back(Chart().GetLow(i));
            close.push_back(Chart().GetClose(i));
        }
    }
};

const Ready& Arrays() {
    static const Ready ready;
    return ready;
}

void BM_ComputeMASeries(benchmark::State& state) {
    TPriceArray out(kBars);
    for (auto _ : state) benchmark::DoNotOptimize(ComputeMASeries(Chart(), out, kBars, 20, kFieldClose, 0));
}
BENCHMARK(BM_ComputeMASeries)->Unit(benchmark::kMicrosecond);

void BM_LibraryMA(benchmark::State& state) {
    std::vector<float> in = Arrays().close, out(kBars);
    for (auto _ : state) benchmark::DoNotOptimize(MktIndicatorA(in.data(), out.data(), kBars, 8, 2, 20, 0, 0));
}
BENCHMARK(BM_LibraryMA)->Unit(benchmark::kMicrosecond);

void BM_ComputeRSISeries(benchmark::State& state) {
    TPriceArray out(kBars);
    for (auto _ : state) benchmark::DoNotOptimize(ComputeRSISeries(Chart(), out, kBars, 14));
}
BENCHMARK(BM_ComputeRSISeries)->Unit(benchmark::kMicrosecond);

void BM_LibraryRSI(benchmark::State& state) {
    std::vector<float> in = Arrays().close, out(kBars);
    for (auto _ : state) benchmark::DoNotOptimize(MktIndicatorA(in.data(), out.data(), kBars, 12, 14, 0, 0, 0));
}
BENCHMARK(BM_LibraryRSI)->Unit(benchmark::kMicrosecond);

void BM_ComputeQVOscillatorSeries(benchmark::State& state) {
    TPriceArray stoch(kBars), ma1(kBars), ma2(kBars);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeQVOscillatorSeries(Chart(), stoch, ma1, ma2, kBars, 14, 10, 3, 5));
}
BENCHMARK(BM_ComputeQVOscillatorSeries)->Unit(benchmark::kMicrosecond);

void BM_LibraryQVOscillator(benchmark::State& state) {
    std::vector<float> in = Arrays().close, rsi(kBars), stoch(kBars), ma1(kBars), ma2(kBars);
    for (auto _ : state) {
        MktIndicatorA(in.data(), rsi.data(), kBars, 12, 14, 0, 0, 0);
        MktIndicatorA(rsi.data(), stoch.data(), kBars, 15, 10, 0, 0, 14);
        MktIndicatorA(stoch.data(), ma1.data(), kBars, 8, 2, 3, 0, 24);
        benchmark::DoNotOptimize(MktIndicatorA(ma1.data(), ma2.data(), kBars, 8, 2, 5, 0, 27));
    }
}
BENCHMARK(BM_LibraryQVOscillator)->Unit(benchmark::kMicrosecond);

void BM_ComputeBollingerSeries(benchmark::State& state) {
    TPriceArray u(kBars), m(kBars), l(kBars), b(kBars), w(kBars);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeBollingerSeries(Chart(), u, m, l, b, w, kBars, 20, 20, 0, 0, 2.0f, 2.0f));
}
BENCHMARK(BM_ComputeBollingerSeries)->Unit(benchmark::kMicrosecond);

void BM_LibraryBollinger(benchmark::State& state) {
    std::vector<float> h = Arrays().high, lo = Arrays().low, c = Arrays().close;
    std::vector<float> u(kBars), m(kBars), l(kBars), b(kBars), w(kBars);
    for (auto _ : state)
        benchmark::DoNotOptimize(MktBollinger(h.data(), lo.data(), c.data(), u.data(), m.data(), l.data(), b.data(),
                                              w.data(), kBars, 0, 2, 20, 2.0f, 2.0f, 20, 0));
}
BENCHMARK(BM_LibraryBollinger)->Unit(benchmark::kMicrosecond);

// The extra work of every series: one price array built from the chart.
void BM_PriceArrayFromChart(benchmark::State& state) {
    for (auto _ : state) {
        auto closes = TPriceArray::CreateFromChart(Chart(), kBars, 1, kFieldClose);
        benchmark::DoNotOptimize(closes->ValuePtr(1));
    }
}
BENCHMARK(BM_PriceArrayFromChart)->Unit(benchmark::kMicrosecond);

// One call for the last bar of a series already extended to it: the call
// steps back and redoes that bar, as for every tick of a live chart.
void BM_ExtendQVOscillatorOneBar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto chart = TChart::CreateFromBars('D', 2, Bars(n));
    TPriceArray stoch(n), ma1(n), ma2(n);
    ExtendQVOscillatorSeries(*chart, stoch, ma1, ma2, 14, n, 10, 3, 5);
    for (auto _ : state) benchmark::DoNotOptimize(ExtendQVOscillatorSeries(*chart, stoch, ma1, ma2, 14, n, 10, 3, 5));
}
BENCHMARK(BM_ExtendQVOscillatorOneBar)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

}  // namespace
