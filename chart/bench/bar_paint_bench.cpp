// Painting a chart pane whose view shows 1,000 or 10,000 daily bars, in
// OHLC bars and in candlesticks, into the pane's offscreen picture: the
// whole paint (scale, bars, grid) as a repaint does it, with bars that share
// a pixel column painted as one column and, for comparison, every bar drawn.
// The aim: 100,000 bars within one frame (16.7 ms), 10,000 under 4 ms.
#include "chart/ui/chart_box.h"
#include "common/civil_date.h"
#include "core/chart.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "chart_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::vector<TBar> Bars(int count) {
    std::vector<TBar> bars;
    double d = static_cast<double>(civil::SerialFromYmd(1980, 1, 1));
    float p = 100;
    for (int i = 0; i < count; d += 1) {
        if (civil::DayOfWeek(d) == 1 || civil::DayOfWeek(d) == 7) continue;
        const float move = static_cast<float>(std::sin(i * 0.05) + std::sin(i * 0.013) * 0.5);
        TBar b;
        b.Date = d;
        b.Open = p;
        p += move;
        b.Close = p;
        b.High = std::max(b.Open, b.Close) + 0.7f;
        b.Low = std::min(b.Open, b.Close) - 0.6f;
        bars.push_back(b);
        ++i;
    }
    return bars;
}

void PaintBars(benchmark::State& state) {
    App();
    const int count = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    QWidget window;
    window.resize(1280, 720);
    auto* box = new TQvChartBox(&window);
    box->setGeometry(0, 0, 1280, 720);
    window.show();
    box->SetChart(TChart::CreateFromBars('D', 2, Bars(count)));
    box->GetState().SetBarType(type);
    box->SetGrid(true);
    box->View().SetRange(1, count);
    const bool by_columns = state.range(2) != 0;
    box->SetMergeBarColumns(by_columns);
    for (auto _ : state) box->RepaintNow();
    state.SetLabel(std::string(type == kBarCandles ? "candlesticks" : "OHLC bars") +
                   (by_columns ? ", by pixel columns" : ", every bar drawn"));
}

}  // namespace

BENCHMARK(PaintBars)
    ->ArgsProduct({{1000, 10000, 100000}, {kBarOHLC, kBarCandles}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
