// price_band_bench.cpp — a chart pane of a 100,000-bar chart showing its last
// 5,000 bars: painting its bars alone, beside the same with all eight
// Bollinger sets and four moving-average lines painted, and with them also
// recomputed first (as after new bars). The aim for what the bands and lines
// add is one frame (16 ms).
#include "chart/ui/chart_box.h"
#include "studies/price_band_analyses.h"
#include "studies/tests/series_fixtures.h"
#include "studies/ui/price_band_slots.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace price_band_bench {

constexpr int kChartBars = 100000;
constexpr int kVisibleBars = 5000;

QApplication& BandBenchApp() {
    static int argc = 1;
    static char name[] = "price_band_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::unique_ptr<TQvChartBox> BenchPane(bool with_bands) {
    BandBenchApp();
    auto box = std::make_unique<TQvChartBox>();
    box->resize(1600, 800);
    box->SetChart(series_fixtures::WavyChart(kChartBars));
    box->View().SetRange(kChartBars - kVisibleBars + 1, kChartBars);
    if (!with_bands) return box;
    TTIBollingerAnalysis::Sets bands;
    for (size_t i = 0; i < bands.size(); ++i) {
        bands[i].drawBand = bands[i].drawMiddle = true;
        bands[i].length = 10 + 5 * static_cast<int>(i);
        bands[i].bandColor = bands[i].middleColor = static_cast<int32_t>(0x202020 * i);
        // The dialog's pens: solid bands, dotted middle lines.
        bands[i].bandStyle = 0;
        bands[i].middleStyle = 2;
    }
    SetPanePriceAnalysis(*box, TPriceSlot::kBollingerBands,
                         std::make_unique<TTIBollingerAnalysis>(&box->View(), bands));
    TTIMovingAverageLineAnalysis::Sets lines;
    const int32_t lengths[4] = {34, 21, 13, 5};
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].length = lengths[i];
        lines[i].offset = 0;
        lines[i].priceType = 3;
    }
    SetPanePriceAnalysis(*box, TPriceSlot::kMovingAverageLines,
                         std::make_unique<TTIMovingAverageLineAnalysis>(&box->View(), lines));
    return box;
}

void ChartPaneBarsAlone(benchmark::State& state) {
    auto box = BenchPane(false);
    for (auto _ : state) box->Paint();
}
BENCHMARK(ChartPaneBarsAlone)->Unit(benchmark::kMillisecond);

void ChartPaneWithBandsAndLines(benchmark::State& state) {
    auto box = BenchPane(true);
    for (auto _ : state) box->Paint();
}
BENCHMARK(ChartPaneWithBandsAndLines)->Unit(benchmark::kMillisecond);

void ChartPaneWithBandsAndLinesRecomputed(benchmark::State& state) {
    auto box = BenchPane(true);
    TPriceAnalysisSlots& pane_slots = PanePriceAnalyses(*box);
    for (auto _ : state) {
        pane_slots.Recompute();
        box->Paint();
    }
}
BENCHMARK(ChartPaneWithBandsAndLinesRecomputed)->Unit(benchmark::kMillisecond);

}  // namespace price_band_bench
