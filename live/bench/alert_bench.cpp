// alert_bench.cpp — one bar update tested against 200 last-bar formula
// alerts ("CL > level", each with its own level, none of them hitting),
// beside a plain loop of the same 200 comparisons. The aim is well under
// 5 ms a bar.
#include "core/bar.h"
#include "live/alerts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace alert_bench {

constexpr int kAlerts = 200;

void BM_CheckBarUpdate200LastBarAlerts(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "qv_alert_bench.qv").string();
    TAlertList list({}, path);
    for (int i = 0; i < kAlerts; ++i) {
        TAlertRequest r;
        r.kind = kAlertLastBar;
        r.symbol = "ES";
        r.formula = "CL > " + std::to_string(1000 + i);
        r.quiet = true;
        list.AddAlert(r);
    }
    TBar bar;
    bar.Date = 46000;
    bar.Open = bar.High = bar.Low = bar.Close = 100;
    for (auto _ : state) {
        bar.Close = bar.Close == 100 ? 101.f : 100.f;
        list.CheckBarUpdate(false, "ES", "D", bar, nullptr);
    }
    list.FirePending();
    std::filesystem::remove(path);
}
BENCHMARK(BM_CheckBarUpdate200LastBarAlerts)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop200Comparisons(benchmark::State& state) {
    std::vector<float> levels;
    for (int i = 0; i < kAlerts; ++i) levels.push_back(static_cast<float>(1000 + i));
    float close = 100;
    for (auto _ : state) {
        close = close == 100 ? 101.f : 100.f;
        int hits = 0;
        for (float level : levels) hits += close > level;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainLoop200Comparisons)->Unit(benchmark::kMicrosecond);

}  // namespace alert_bench
