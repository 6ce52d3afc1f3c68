// 1,000 mouse moves of the retracement tool on a chart of 10,000 daily bars,
// all shown, with every row of its ratio list enabled (16, all a projection
// list holds), beside a plain loop that computes the same level prices from
// the mouse pixels over arrays. The rubber band goes to XOR figures that
// only count. Counters: the time of one move in microseconds and the ratio
// to the plain loop; the aim is under 1 ms a move.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/tests/fake_pane.h"
#include "tools/bench/counting_pane.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "tools/fib_price_tools.h"
#include "tools/tests/fake_tool_services.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kBars = 10000;
constexpr int kMoves = 1000;
constexpr int kRatios = 16;
constexpr int kWidth = kBenchWidth, kHeight = kBenchHeight;

struct TScene {
    TScene() : services(pane) {
        root = std::filesystem::temp_directory_path() / ("qv_price_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "bin");
        std::ofstream ini(root / "QvDesk.Ini");
        ini << "[FibPriceRetRatios]\n";
        for (int i = 0; i < kRatios; ++i) {
            ratios.push_back(0.125f * static_cast<float>(i + 1));
            ini << "R" << i + 1 << "=1," << ratios.back() << "\n";
        }
        ini.close();
        UseExeFolder((root / "bin").string());
        GlobalOptions().UseSnap = false;
        pane.chart = TChart::CreateFromBars('D', 2, MakeBars(kBars, 30000));
        pane.view.SetRange(1, kBars);
        pane.view.TopPrice = 10200;
        pane.view.PriceSpan = 10200;
        for (int i = 1; i <= kBars; ++i) highs.push_back(pane.chart->GetBar(i).High);
    }
    ~TScene() {
        UseExeFolder("");
        std::filesystem::remove_all(root);
    }
    // The mouse path: across the pane and up and down.
    static int MoveX(int i) { return 200 + (i * 7) % (kWidth - 300); }
    static int MoveY(int i) { return 50 + (i * 13) % (kHeight - 100); }

    std::filesystem::path root;
    TCountingPane pane;
    TFakeToolServices services;
    std::vector<float> ratios, highs;
};

// What the plain loop computes per move: the bar under x, its high, and each
// level's price retraced from it.
double PlainRetracementMove(const TScene& s, int x, float first_price) {
    const double bar_width = static_cast<double>(kWidth) / kBars;
    const int bar = std::clamp(static_cast<int>(x / bar_width), 0, kBars - 1);
    const float b = s.highs[static_cast<size_t>(bar)];
    const float d = b - first_price;
    double sum = 0;
    for (float r : s.ratios) sum += b - d * r;
    return sum;
}

void BM_RetracementMoves(benchmark::State& state) {
    TScene s;
    TFibRetDnTool tool(s.pane.view, s.services, nullptr, 0xFF0000, false, false);
    tool.MouseDown(100, kHeight - 20, false);
    const float first_price = tool.FirstLevel ? tool.FirstLevel->GetPrice1() : 0;
    TimeMouseMoves(state, tool, kMoves, TScene::MoveX, TScene::MoveY,
                   [&](int i) { return PlainRetracementMove(s, TScene::MoveX(i), first_price); });
    state.counters["levels"] = static_cast<double>(tool.TempSet ? tool.TempSet->Count() - 2 : 0);
}
BENCHMARK(BM_RetracementMoves)->Unit(benchmark::kMillisecond);

}  // namespace
