// rhythm_zone_bench.cpp — the price and time rhythm zones recomputed as on a
// marker move (pivot measures, both candidate lists of both zones, their
// sorting and statistics) over a 10,000-bar chart with 500 primary pivots
// ("All" pivots), beside a plain loop that computes the same candidates
// from arrays and picks the same positions. The first benchmark reports
// its time per move over the plain loop's as "ratio"; the aim is within 3x
// and well under one frame (16 ms).
#include "chart/tests/fake_pane.h"
#include "swings/pivot_info.h"
#include "swings/rhythm_zone_stat.h"
#include "swings/tests/swing_fixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace rz_bench {

constexpr int kBars = 10000;
constexpr int kStep = 20;   // a pivot every 20 bars: 500 pivots

struct TZoneChart {
    ::TFakePane pane{800, 400};
    swing_fixtures::TListManager manager;
    std::vector<int> pivot_bars;

    TZoneChart() {
        std::vector<swing_fixtures::HLC> prices;
        for (int i = 1; i <= kBars; ++i) {
            const float wave = 100.0f + 30.0f * std::sin(static_cast<float>(i) * 3.14159f / kStep) +
                               static_cast<float>(i % 97) * 0.1f;
            prices.push_back({wave + 1, wave - 1, wave});
        }
        pane.chart = swing_fixtures::ChartOf(prices);
        for (int b = kStep / 2; b <= kBars; b += kStep) pivot_bars.push_back(b);
        manager.lists[1] = swing_fixtures::PivotsAt(*pane.chart, pivot_bars, true);
        manager.AttachToChart(pane.chart.get());
        pane.swings = &manager;
        pane.view.SetRange(1, kBars);
    }
    ~TZoneChart() { manager.AttachToChart(nullptr); }
};

TZoneChart& Chart() {
    static TZoneChart chart;
    return chart;
}

// What a marker move recomputes: both zones' lists from pivot 1 to `from`.
int RecomputeZones(TZoneChart& c, int from) {
    const TPivotInfo p(from, c.manager, 1);
    auto zone = [&](auto add) {
        auto pivots = TPivotInfoList::Create(1, from, c.manager, 1);
        TRZStatList ret(c.pane.view, 10), alt(c.pane.view, 10);
        add(c.pane.view, *pivots, p, ret, alt);
        ret.SortByKey();
        alt.SortByKey();
        ret.Compute();
        alt.Compute();
        return ret.LowerIndex() + alt.UpperIndex();
    };
    return zone(AddPriceZoneCandidates) + zone(AddTimeZoneCandidates);
}

// The same candidates from plain arrays of pivot prices and bars.
struct TPlainPivots {
    std::vector<float> price;
    std::vector<int> bar;
    std::vector<char> type;
};

TPlainPivots Plain(TZoneChart& c) {
    TPlainPivots out;
    for (size_t i = 0; i < c.pivot_bars.size(); ++i) {
        const TBar& b = c.pane.chart->GetBar(c.pivot_bars[i]);
        const bool high = i % 2 == 0;
        out.price.push_back(high ? b.High : b.Low);
        out.bar.push_back(c.pivot_bars[i]);
        out.type.push_back(high ? 'H' : 'L');
    }
    return out;
}

int PlainZones(const TPlainPivots& v, int from) {
    const int f = from - 1;   // 0-based
    const float p_price = v.price[f], p_change = v.price[f] - v.price[f - 1];
    std::vector<float> ret, alt;
    std::vector<int> tret, talt;
    for (int i = 1; i <= f; ++i) {
        const float change = v.price[i] - v.price[i - 1];
        const float next = i + 1 < static_cast<int>(v.price.size()) ? v.price[i + 1] - v.price[i] : 0;
        if (i < f) {
            if (v.type[i] == v.type[f]) {
                const float r = change != 0 ? next / change * p_change : 0;
                ret.push_back(p_price + std::fabs(r));
            } else {
                alt.push_back(p_price + std::fabs(change));
            }
        }
        if (v.type[i] != v.type[f]) tret.push_back(v.bar[i] - v.bar[i - 1]);
        else if (i < f) talt.push_back(v.bar[i + 1] - v.bar[i - 1]);
    }
    auto pick = [](auto& list) {
        std::sort(list.begin(), list.end());
        const int n = static_cast<int>(list.size());
        const int k = static_cast<int>(n * 0.1f);
        return n ? static_cast<int>(list[static_cast<size_t>(k)] + list[static_cast<size_t>(n - k - 1)] +
                                    list[static_cast<size_t>((n + 1) / 2 - 1)])
                 : 0;
    };
    return pick(ret) + pick(alt) + pick(tret) + pick(talt);
}

void BM_RhythmZonesOnMarkerMove(benchmark::State& state) {
    TZoneChart& c = Chart();
    const TPlainPivots plain = Plain(c);
    const int last = static_cast<int>(c.pivot_bars.size());
    // The plain loop's time per move, for the ratio.
    constexpr int kPlainRuns = 200;
    const auto t0 = std::chrono::steady_clock::now();
    int sink = 0;
    for (int i = 0; i < kPlainRuns; ++i) sink += PlainZones(plain, last - i % 3);
    const double plain_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / kPlainRuns;
    benchmark::DoNotOptimize(sink);

    int move = 0;
    double zones_ns = 0;
    for (auto _ : state) {
        const auto s = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RecomputeZones(c, last - move++ % 3));
        zones_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - s).count();
    }
    const double per_move = zones_ns / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["ratio"] = per_move / plain_ns;
    state.counters["ms_per_move"] = per_move / 1e6;
}
BENCHMARK(BM_RhythmZonesOnMarkerMove)->Unit(benchmark::kMillisecond);

// The zones alone, on pivot measures made once: what the candidate lists,
// their keys and their sorting cost without the measuring of the pivots.
void BM_RhythmZoneListsOnly(benchmark::State& state) {
    TZoneChart& c = Chart();
    const int from = static_cast<int>(c.pivot_bars.size());
    const TPivotInfo p(from, c.manager, 1);
    auto price_pivots = TPivotInfoList::Create(1, from, c.manager, 1);
    auto time_pivots = TPivotInfoList::Create(1, from, c.manager, 1);
    for (auto _ : state) {
        TRZStatList pret(c.pane.view, 10), palt(c.pane.view, 10), tret(c.pane.view, 10), talt(c.pane.view, 10);
        AddPriceZoneCandidates(c.pane.view, *price_pivots, p, pret, palt);
        AddTimeZoneCandidates(c.pane.view, *time_pivots, p, tret, talt);
        for (TRZStatList* list : {&pret, &palt, &tret, &talt}) {
            list->SortByKey();
            list->Compute();
        }
        benchmark::DoNotOptimize(pret.LowerIndex() + talt.UpperIndex());
    }
}
BENCHMARK(BM_RhythmZoneListsOnly)->Unit(benchmark::kMillisecond);

void BM_PlainZoneLoop(benchmark::State& state) {
    const TPlainPivots plain = Plain(Chart());
    const int last = static_cast<int>(plain.price.size());
    int move = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PlainZones(plain, last - move++ % 3));
}
BENCHMARK(BM_PlainZoneLoop)->Unit(benchmark::kMicrosecond);

}  // namespace rz_bench

