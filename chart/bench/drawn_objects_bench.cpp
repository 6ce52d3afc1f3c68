// Hit-testing one mouse position against 10,000 trend lines on a chart pane
// of 1,000 daily bars, as the chart window does on every mouse move, beside
// a plain loop that computes the same distances and reach tests over an
// array of the lines' pixel points: the aim is within twice the plain loop.
// Beside them, painting the same lines into an offscreen image.
#include "chart/trend.h"
#include "chart/ui/canvas_surface.h"
#include "chart/ui/chart_box.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/global_options.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kBars = 1000;
constexpr int kLines = 10000;

QApplication& App() {
    static int argc = 1;
    static char name[] = "drawn_objects_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::vector<TBar> Bars() {
    std::vector<TBar> bars;
    double d = static_cast<double>(civil::SerialFromYmd(1990, 1, 1));
    for (int i = 0; i < kBars; d += 1) {
        if (civil::DayOfWeek(d) == 1 || civil::DayOfWeek(d) == 7) continue;
        TBar b;
        b.Date = d;
        b.Close = 100 + static_cast<float>(std::sin(i * 0.02) * 20);
        b.Open = b.Close - 0.5f;
        b.High = b.Close + 1;
        b.Low = b.Close - 1;
        bars.push_back(b);
        ++i;
    }
    return bars;
}

// A chart pane showing every bar and 10,000 trends between random bars and prices.
struct TScene {
    TScene() {
        GlobalOptions().UseSnap = false;
        window.resize(1280, 720);
        box = new TQvChartBox(&window);
        box->setGeometry(0, 0, 1280, 720);
        window.show();
        box->SetChart(TChart::CreateFromBars('D', 2, Bars()));
        box->View().SetRange(1, kBars);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> bar(1, kBars);
        std::uniform_real_distribution<float> price(75, 125);
        std::uniform_int_distribution<int> extension(0, 2);
        const TChart& chart = *box->GetChart();
        for (int i = 0; i < kLines; ++i) {
            TChartPoint a, b;
            a.Date = chart.GetBar(bar(random)).Date;
            a.Price = price(random);
            b.Date = chart.GetBar(bar(random)).Date;
            b.Price = price(random);
            auto t = std::make_unique<TTrend>(box->View(), a);
            t->Point2 = b;
            t->Extension = static_cast<uint8_t>(extension(random));
            lines.push_back(std::move(t));
        }
    }
    QWidget window;
    TQvChartBox* box = nullptr;
    std::vector<std::unique_ptr<TTrend>> lines;
};

TScene& Scene() {
    App();  // before the scene's window
    static TScene* scene = new TScene;
    return *scene;
}

constexpr int kMouseX = 640, kMouseY = 360;

// The walk of an object set: the last object returned is the nearest.
void HitWalk(TScene& s) {
    const TChartView::TGeometryScope scope(s.box->View());
    int best = 11;
    TLine* hit = nullptr;
    for (const auto& l : s.lines)
        if (TLine* h = l->HitTest(kMouseX, kMouseY, best)) hit = h;
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(best);
}

void HitTestTrends(benchmark::State& state) {
    TScene& s = Scene();
    for (auto _ : state) HitWalk(s);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(HitTestTrends);

// The lines' pixels, computed once.
struct TPlainLine {
    TTrend::TPixels p;
    int extension;
};

void PlainDistanceLoop(benchmark::State& state) {
    TScene& s = Scene();
    const TChartView& view = s.box->View();
    std::vector<TPlainLine> plain;
    for (const auto& l : s.lines)
        plain.push_back({{view.DateToX(l->Point1.Date), view.PriceToY(l->Point1.Price), view.DateToX(l->Point2.Date),
                          view.PriceToY(l->Point2.Price), view.DateToXF(l->Point1.Date),
                          view.PriceToYF(l->Point1.Price), view.DateToXF(l->Point2.Date),
                          view.PriceToYF(l->Point2.Price)},
                         l->Extension});
    const int x = kMouseX, y = kMouseY;
    for (auto _ : state) {
        int best = 11;
        const TPlainLine* hit = nullptr;
        for (const TPlainLine& line : plain) {
            const TTrend::TPixels& p = line.p;
            const int dist = TTrend::DistanceFrom(p, x, y);
            if (!(dist < best)) continue;
            if (p.x1 == p.x2) {
                if (y < std::min(p.y1, p.y2) - dist || y > std::max(p.y1, p.y2) + dist) continue;
            } else {
                if (line.extension != 2 && x < std::min(p.x1, p.x2) - dist) continue;
                if (line.extension != 1 && line.extension != 2 && x > std::max(p.x1, p.x2) + dist) continue;
            }
            best = dist;
            hit = &line;
        }
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(PlainDistanceLoop);

// The first hit test after the view changed: every line converts its points again.
void HitTestTrendsAfterScroll(benchmark::State& state) {
    TScene& s = Scene();
    TChartView& view = s.box->View();
    int shift = 0;
    for (auto _ : state) {
        view.SetRange(1 + shift, kBars);
        shift = 1 - shift;
        HitWalk(s);
    }
    view.SetRange(1, kBars);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(HitTestTrendsAfterScroll)->Unit(benchmark::kMillisecond);

void PaintTrends(benchmark::State& state) {
    TScene& s = Scene();
    QImage image(1280, 720, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        TCanvas canvas(painter, TPaintContext{});
        const TChartView::TGeometryScope scope(s.box->View());
        for (const auto& l : s.lines) PaintLine(*l, canvas, *s.box);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(PaintTrends)->Unit(benchmark::kMillisecond);

}  // namespace
