// formula_bench.cpp — formulas scanned over 100,000 bars, each beside a
// hand-written loop over the same bars that computes the same value, and the
// "(" form of an indicator, which recomputes its series at every bar, beside
// the "!(" form over 2,000 bars.
#include "core/chart.h"
#include "core/price_array.h"
#include "core/prompt.h"
#include "core/tests/chart_fixtures.h"
#include "studies/formula_table.h"
#include "studies/indicator_series.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace formula_bench {

constexpr int kFormulaBars = 100000;
constexpr int kCallFormBars = 2000;

std::unique_ptr<TChart> MakeFormulaChart(int count) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(1980, 1, 7), count);
    for (int i = 0; i < count; ++i) {
        const float c = 100.0f + 20.0f * std::sin(static_cast<float>(i) / 40.0f) + 3.0f * std::sin(i * 0.7f);
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = c - 0.5f + static_cast<float>(i % 5) * 0.3f;
        b.Close = c;
        b.High = std::max(b.Open, c) + 1.0f + static_cast<float>(i % 4) * 0.25f;
        b.Low = std::min(b.Open, c) - 1.0f - static_cast<float>(i % 3) * 0.25f;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

const TChart& FormulaChart() {
    static const auto chart = MakeFormulaChart(kFormulaBars);
    return *chart;
}

// Scans `definition` (its last formula) over the chart, `setup` defined first.
void ScanBench(benchmark::State& state, const TChart& chart, const char* setup, const char* definition) {
    formula::TVariables table;
    table.SetChart(&chart);
    if (setup) table.AddFormula(setup)->GetValue();
    formula::TFormula* f = table.AddFormula(definition);
    std::vector<formula::TFormulaHit> hits;
    hits.reserve(static_cast<size_t>(chart.LastBarIndex()));
    for (auto _ : state) {
        hits.clear();
        table.SetChart(&chart);  // a cached series is computed again, as on a new chart
        table.SetCurrentBar(chart.LastBarIndex() - 1);
        f->GetValue();
        table.ScanFormula(*f, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

void BM_FormulaCloseOverOpen(benchmark::State& state) {
    ScanBench(state, FormulaChart(), nullptr, "ff = CL > OP AND HI > LO");
}

// The hand-written loop: `value` of each bar from bar 2, a hit where it is not 0.
template <class TValue>
void LoopBench(benchmark::State& state, TValue value) {
    const TChart& chart = FormulaChart();
    std::vector<int32_t> hits;
    hits.reserve(kFormulaBars);
    for (auto _ : state) {
        hits.clear();
        for (int32_t bar = 2; bar <= chart.LastBarIndex(); ++bar)
            if (value(chart.GetBar(bar)) != 0) hits.push_back(bar);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

// One level, left to right: ((CL > OP) AND HI) > LO.
void BM_LoopCloseOverOpen(benchmark::State& state) {
    LoopBench(state, [](const TBar& b) {
        return (((b.Close > b.Open ? 1.0 : 0.0) != 0 && b.High != 0) ? 1.0 : 0.0) > b.Low ? 1.0 : 0.0;
    });
}

void BM_FormulaCloseOverAverage(benchmark::State& state) {
    ScanBench(state, FormulaChart(), "X = MA!(20)", "ff = CL > X");
}

void BM_LoopCloseOverAverage(benchmark::State& state) {
    const TChart& chart = FormulaChart();
    TPriceArray average(kFormulaBars);
    std::vector<int32_t> hits;
    hits.reserve(kFormulaBars);
    for (auto _ : state) {
        hits.clear();
        ComputeMASeries(chart, average, kFormulaBars, 20, kFieldClose, 0);
        for (int32_t bar = average.FirstValid(); bar <= chart.LastBarIndex(); ++bar)
            if (chart.GetBar(bar).Close > average.GetValue(bar)) hits.push_back(bar);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

void BM_FormulaRangePosition(benchmark::State& state) {
    ScanBench(state, FormulaChart(), nullptr, "ff = (CL - LO) / (HI - LO + 0.01) * 100 > 50");
}

void BM_LoopRangePosition(benchmark::State& state) {
    LoopBench(state, [](const TBar& b) {
        return (static_cast<double>(b.Close) - b.Low) / (static_cast<double>(b.High) - b.Low + 0.01) * 100 > 50 ? 1.0
                                                                                                               : 0.0;
    });
}

const TChart& CallFormChart() {
    static const auto chart = MakeFormulaChart(kCallFormBars);
    return *chart;
}

// The "(" form computes the whole average again at every bar.
void BM_FormulaCallFormAverage2000(benchmark::State& state) {
    ScanBench(state, CallFormChart(), nullptr, "ff = CL > MA(20, Close, 0, 0)");
}

void BM_FormulaCachedAverage2000(benchmark::State& state) {
    ScanBench(state, CallFormChart(), "X = MA!(20)", "ff = CL > X");
}

BENCHMARK(BM_FormulaCloseOverOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopCloseOverOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaCloseOverAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopCloseOverAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaRangePosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopRangePosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaCallFormAverage2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaCachedAverage2000)->Unit(benchmark::kMillisecond);

}  // namespace formula_bench
