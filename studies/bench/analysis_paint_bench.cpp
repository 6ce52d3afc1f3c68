// analysis_paint_bench.cpp — painting a QV oscillator pane (six lines, two
// level lines and the title) over 5,000 visible bars into an offscreen
// image, beside 1,000 bars, through the drawing interface the panes hand the
// analyses. The aim for 5,000 bars is one frame (16 ms).
#include "chart/ui/canvas.h"
#include "studies/oscillator_analyses.h"
#include "studies/tests/analysis_fixtures.h"
#include "studies/ui/qt_analysis_canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace analysis_paint_bench {

QApplication& App() {
    static int argc = 1;
    static char name[] = "studies_paint_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void PaintQVOscillatorPane(benchmark::State& state) {
    App();
    const int bars = static_cast<int>(state.range(0));
    analysis_fixtures::TAnalysisScene scene(bars, 1600, 200);
    scene.pane.SetValueScale(0, 100);
    TQVOscillatorSettings s;
    s.rsiLength = 14;
    s.stochLength = 14;
    s.ma1Length = 3;
    s.ma2Length = 5;
    s.rsiLength2 = 21;
    s.stochLength2 = 21;
    s.ma1Length2 = 3;
    s.ma2Length2 = 5;
    TTiStochRSIAnalysis osc(scene.View(), &scene.pane, s);
    if (!osc.Valid()) state.SkipWithError("the oscillator was not computed");
    QImage image(1600, 200, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        TCanvas canvas(painter, TPaintContext{});
        TQtAnalysisCanvas c(canvas);
        osc.Paint(c);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(PaintQVOscillatorPane)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace analysis_paint_bench
