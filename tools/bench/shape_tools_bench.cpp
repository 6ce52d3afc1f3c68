// 1,000 mouse moves of the Gann angles tool with 18 angles and of the
// price-time square tool on a chart of 10,000 daily bars, all shown, each
// beside a plain loop that computes the same end points from the mouse
// pixels over arrays. The rubber bands go to XOR figures that only count
// (the pane's own drawing is the drawn objects' benchmark). Counters: the
// time of one move in microseconds and the ratio to the plain loop; the aim
// is under 1 ms a move.
#include "chart/line_set.h"
#include "chart/tests/fake_pane.h"
#include "tools/bench/counting_pane.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "tools/angle_tools.h"
#include "tools/square_tool.h"
#include "tools/tests/fake_tool_services.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kBars = 10000;
constexpr int kMoves = 1000;
constexpr int kWidth = kBenchWidth, kHeight = kBenchHeight;

// A settings folder of its own with every Gann row enabled.
struct TDesk {
    TDesk() {
        root = std::filesystem::temp_directory_path() / ("qv_shape_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "bin");
        std::ofstream ini(root / "QvDesk.Ini");
        ini << "[GannOptions]\n";
        const char* pairs[] = {"1x1", "1x2", "2x1", "1x3", "3x1", "1x4", "4x1", "1x8", "8x1",
                               "3x8", "8x3", "1x16", "16x1", "2x3", "3x2", "5x8", "8x5", "1x5"};
        for (int i = 0; i < 18; ++i) ini << "R" << i + 1 << "=1," << pairs[i] << "\n";
        ini.close();
        UseExeFolder((root / "bin").string());
    }
    ~TDesk() {
        UseExeFolder("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

struct TScene {
    TScene() : services(pane) {
        GlobalOptions().UseSnap = true;
        pane.chart = TChart::CreateFromBars('D', 2, MakeBars(kBars, 30000));
        pane.view.SetRange(1, kBars);
        pane.view.TopPrice = 10200;
        pane.view.PriceSpan = 10200;
        for (int i = 1; i <= kBars; ++i) dates.push_back(pane.chart->GetBar(i).Date);
    }
    // The mouse path: across the pane and up and down.
    static int MoveX(int i) { return 200 + (i * 7) % (kWidth - 300); }
    static int MoveY(int i) { return 50 + (i * 13) % (kHeight - 100); }

    TDesk desk;
    TCountingPane pane;
    TFakeToolServices services;
    std::vector<double> dates;
};

// What the plain loop computes per move: the bar under x, the price at y,
// then each angle's end (or the square's corners) in pixels.
double PlainGannMove(const TScene& s, int x, int y, const std::vector<double>& ratios, double first_price) {
    const double bar_width = static_cast<double>(kWidth) / kBars;
    const int bar = std::clamp(static_cast<int>(x / bar_width), 0, kBars - 1);
    const double date = s.dates[static_cast<size_t>(bar)];
    const double price = 10200 - y * 10200.0 / kHeight;
    double sum = date;
    for (double r : ratios) {
        const double end = first_price + r * (price - first_price);
        sum += std::nearbyint((10200 - end) * kHeight / 10200.0);
    }
    return sum;
}

// Times kMoves mouse moves of the tool beside the plain loop over `ratios`
// (the angles' ratios, or a single 1 for the square's corner).
void TimeMoves(benchmark::State& state, const TScene& s, TLineTool& tool, const std::vector<double>& ratios) {
    const double first_price = tool.Line->Point1.Price;
    TimeMouseMoves(state, tool, kMoves, TScene::MoveX, TScene::MoveY, [&](int i) {
        return PlainGannMove(s, TScene::MoveX(i), TScene::MoveY(i), ratios, first_price);
    });
}

void BM_GannAnglesMoves(benchmark::State& state) {
    TScene s;
    TGannAnglesTool tool(s.pane.view, s.services);
    tool.MouseDown(100, 400, false);
    std::vector<double> ratios;
    for (int i = 0; i < tool.Options.Count(); ++i) ratios.push_back(tool.Options.Row(i).Ratio);
    TimeMoves(state, s, tool, ratios);
    state.counters["angles"] = static_cast<double>(tool.TempSet ? tool.TempSet->Count() : 0);
}
BENCHMARK(BM_GannAnglesMoves)->Unit(benchmark::kMillisecond);

void BM_SquareMoves(benchmark::State& state) {
    TScene s;
    TPTSquareTool tool(s.pane.view, s.services, false);
    tool.MouseDown(100, 400, false);
    TimeMoves(state, s, tool, {1});
}
BENCHMARK(BM_SquareMoves)->Unit(benchmark::kMillisecond);

}  // namespace
