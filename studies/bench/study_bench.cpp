// study_bench.cpp — every trade-setup study's Scan over a chart of daily
// bars, for each study the table makes (rows still without a maker are left
// out until their study is built), beside a plain loop testing the narrow-
// range pattern on ready arrays. A study that scans bar by bar in constant
// work per bar should take about ten times as long on ten times the bars.
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "studies/study_table.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace study_bench {

constexpr int kNRLength = 4;

std::vector<TBar> WavyBars(int count) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(1960, 1, 4), count);
    for (int i = 0; i < count; ++i) {
        const float c = 100.0f + 20.0f * std::sin(static_cast<float>(i) / 40.0f) + 3.0f * std::sin(i * 0.7f);
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = c - 0.5f * std::cos(static_cast<float>(i) / 3.0f);
        b.Close = c;
        b.High = std::max(b.Open, c) + 0.5f + static_cast<float>(i % 4) * 0.25f;
        b.Low = std::min(b.Open, c) - 0.5f - static_cast<float>(i % 3) * 0.25f;
    }
    return bars;
}

const TChart& ChartOf(int count) {
    static std::map<int, std::unique_ptr<TChart>> charts;
    auto& chart = charts[count];
    if (!chart) chart = TChart::CreateFromBars('D', 2, WavyBars(count));
    return *chart;
}

// Studies whose rule reads every bar from the first up to each tested bar
// (the candles judge bars 1..bar through the library; IBNR/TC builds a trend
// array per bar), measured on shorter charts.
const std::set<int> kWholeHistoryTags{20, 22, 23, 24, 25, 28, 31};

void ScanStudy(benchmark::State& state, int tag) {
    const TChart& chart = ChartOf(static_cast<int>(state.range(0)));
    std::unique_ptr<TStudy> study = CreateStudy(tag, nullptr);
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
        auto* b = benchmark::RegisterBenchmark(name.c_str(), &ScanStudy, row.tag)->Unit(benchmark::kMillisecond);
        if (kWholeHistoryTags.count(row.tag))
            b->Arg(1000)->Arg(2000);
        else
            b->Arg(10000)->Arg(100000);
    }
    return true;
}
const bool kRegistered = RegisterStudyScans();

}  // namespace study_bench
