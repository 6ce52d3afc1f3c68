// study_bench.cpp — every trade-setup study's Scan over a chart of daily
// bars, for each study the table makes, at 10,000 and 100,000 bars, beside a
// plain loop testing the narrow-range pattern on ready arrays. A study that
// scans bar by bar in constant work per bar takes about ten times as long on
// ten times the bars; the aim is at most 15 times, and under a second at
// 100,000 bars. The chart is a random walk with swings of two degrees, so
// that every study finds setups and the reversal days test their swings; the
// formula study scans a formula, and formulas calling the indicators' "("
// forms, beside evaluating each bar of those alone.
#include "core/chart.h"
#include "studies/formula_study.h"
#include "studies/formula_table.h"
#include "studies/study_table.h"
#include "studies/tests/random_walk_chart.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace study_bench {

constexpr int kNRLength = 4;

const TChart& ChartOf(int count) {
    static std::map<int, std::unique_ptr<random_walk_chart::TWalkChart>> charts;
    auto& walk = charts[count];
    if (!walk) walk = std::make_unique<random_walk_chart::TWalkChart>(count);
    return *walk->chart;
}

void ScanStudy(benchmark::State& state, int tag) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    std::unique_ptr<TStudy> study = CreateStudy(tag, nullptr);
    if (auto* formula = dynamic_cast<TFormulaStudy*>(study.get())) formula->FormulaText = "(CL > OP) AND (HI - LO > 1)";
    THits hits;
    for (auto _ : state) benchmark::DoNotOptimize(study->Scan(chart, 1, chart.LastBarIndex(), hits));
    state.counters["hits"] = hits.Count();
}

// The narrow-range pattern as a plain loop on the chart's highs and lows:
// a range above 0 and strictly below each of the n - 1 bars before.
void BM_PlainNarrowRangeLoop(benchmark::State& state) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    const int count = chart.LastBarIndex();
    std::vector<float> range(static_cast<size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) range[static_cast<size_t>(i)] = chart.GetHigh(i) - chart.GetLow(i);
    for (auto _ : state) {
        std::vector<int> hits;
        for (int bar = kNRLength + 1; bar <= count; ++bar) {
            const float r = range[static_cast<size_t>(bar)];
            bool narrow = r > 0;
            for (int k = 1; narrow && k < kNRLength; ++k) narrow = r < range[static_cast<size_t>(bar - k)];
            if (narrow) hits.push_back(bar);
        }
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_PlainNarrowRangeLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One benchmark per study of the table, named by its tag and name.
bool RegisterStudyScans() {
    for (const TStudyTableRow& row : StudyTable()) {
        if (!row.maker) continue;
        const std::string name = "BM_Scan/" + std::to_string(row.tag) + " " + row.name;
        benchmark::RegisterBenchmark(name.c_str(), &ScanStudy, row.tag)
            ->Unit(benchmark::kMillisecond)
            ->Arg(10000)
            ->Arg(100000);
    }
    return true;
}
const bool kRegistered = RegisterStudyScans();

// Formulas calling indicators in their "(" form, each computing its whole
// series: a scan computes each once, where evaluating every bar alone
// computes them at every bar.
const char* const kIndicatorFormulas[] = {
    "MA(20, Close, 0, 0) < CL",
    "(MA(5, Close, 0, 0) > MA(20, Close, 0, 0)) AND (RSI(14, 0) > 50)",
    "(BOLU(20, 2, Close, 0, 0) < HI) OR (KELTL(10, 20, 1, 1.5, 0) > LO)",
    "QVOSCCrossover1(Either, 14, 14, 3, 3, Raw, Avg1, 0, 0, 1, 0)",
};

void ScanIndicatorFormula(benchmark::State& state, const char* text) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    TFormulaStudy study;
    study.FormulaText = text;
    THits hits;
    for (auto _ : state) benchmark::DoNotOptimize(study.Scan(chart, 1, chart.LastBarIndex(), hits));
    state.counters["hits"] = hits.Count();
}

// What such a scan cost when every bar computed the series: each bar
// evaluated alone.
void EvaluateIndicatorFormulaEachBar(benchmark::State& state, const char* text) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    formula::TVariables table;
    table.SetChart(&chart);
    formula::TFormula* f = table.AddFormula(std::string("ff = ") + text);
    // From the scan's first bar: the look-back one evaluation leaves.
    table.SetCurrentBar(chart.LastBarIndex() - 1);
    try {
        f->GetValue();
    } catch (const std::exception&) {
    }
    const int first = table.Series()->LookBack();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int i = first; i < chart.LastBarIndex(); ++i) {
            table.SetCurrentBar(i);
            try {
                if (f->GetValue() != 0 && !table.Series()->Unavailable()) ++hits;
            } catch (const std::exception&) {
            }
        }
    }
    state.counters["hits"] = hits;
}

bool RegisterIndicatorFormulaScans() {
    for (const char* text : kIndicatorFormulas) {
        benchmark::RegisterBenchmark((std::string("BM_FormulaScan/") + text).c_str(), &ScanIndicatorFormula, text)
            ->Unit(benchmark::kMillisecond)
            ->Arg(10000)
            ->Arg(100000);
        benchmark::RegisterBenchmark((std::string("BM_FormulaEachBar/") + text).c_str(),
                                     &EvaluateIndicatorFormulaEachBar, text)
            ->Unit(benchmark::kMillisecond)
            ->Arg(10000);
    }
    return true;
}
const bool kIndicatorFormulasRegistered = RegisterIndicatorFormulaScans();

}  // namespace study_bench
