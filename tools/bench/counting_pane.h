// counting_pane.h — the fake pane of the tools' benchmarks: 1280 x 720 pixels
// whose XOR figures only count, so a benchmark times the tool, not a canvas;
// and the timing of a tool's mouse moves beside a plain loop.
#pragma once
#include "chart/tests/fake_pane.h"
#include "tools/line_tool.h"

#include <benchmark/benchmark.h>

#include <chrono>

constexpr int kBenchWidth = 1280, kBenchHeight = 720;

class TCountingPane : public TFakePane {
public:
    TCountingPane() : TFakePane(kBenchWidth, kBenchHeight) {}
    void XorLine(int, int, int, int, int32_t, bool) override { ++xor_count; }
    void XorRect(int, int, int, int, int32_t, bool) override { ++xor_count; }
    long xor_count = 0;
};

// Times `moves` mouse moves of the tool along the path (x(i), y(i)) beside
// `plain(i)`, the same result computed over arrays. Counters: the time of one
// move in microseconds and its ratio to the plain loop.
template <class PathX, class PathY, class Plain>
void TimeMouseMoves(benchmark::State& state, TLineTool& tool, int moves, PathX x, PathY y, Plain plain) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double tool_time = 0, plain_time = 0, sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < moves; ++i) tool.MouseMove(x(i), y(i), false);
        const auto t1 = Clock::now();
        for (int i = 0; i < moves; ++i) sink += plain(i);
        const auto t2 = Clock::now();
        tool_time += seconds(t1 - t0);
        plain_time += seconds(t2 - t1);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["us_per_move"] = tool_time * 1e6 / (static_cast<double>(state.iterations()) * moves);
    state.counters["x_plain"] = plain_time > 0 ? tool_time / plain_time : 0;
}
