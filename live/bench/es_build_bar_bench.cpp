// es_build_bar_bench.cpp — a session's 1,000,000 trades of one symbol through
// the symbol manager into a chain of a 1-minute and a 5-minute builder (each
// with its forming-bar and completed-bar callbacks), beside a plain loop that
// builds the same two series of bars. The aim is within 5 times the plain loop.
#include "core/text_utils.h"
#include "core/time_converter.h"
#include "live/es_symbol_manager.h"
#include "live/esignal/price_record.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace es_build_bar_bench {

constexpr int kTrades = 1000000;
const double kDay = EncodeDate(2026, 12, 14);
const double kOpen = EncodeTime(14, 30);    // the session in feed time
const double kClose = EncodeTime(21, 0);

const std::vector<TPriceRecord>& Trades() {
    static const std::vector<TPriceRecord> trades = [] {
        std::vector<TPriceRecord> out(kTrades);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> step(-2, 2), size(1, 10);
        double price = 4000;
        const double span = (kClose - kOpen) / kTrades;
        for (int i = 0; i < kTrades; ++i) {
            TPriceRecord& r = out[i];
            r.kind = kPriceTrade;
            std::strcpy(r.symbol, "ES");
            // Whole seconds, as the feed stamps them.
            r.time = std::floor((kDay + kOpen + i * span) * 86400.0) / 86400.0;
            price += step(random) * 0.25;
            r.last = static_cast<float>(price);
            r.size = static_cast<float>(size(random));
        }
        return out;
    }();
    return trades;
}

void BM_ProcessTradeIntoOneAndFiveMinuteBars(benchmark::State& state) {
    const std::vector<TPriceRecord>& trades = Trades();
    for (auto _ : state) {
        TSymbolManager manager(nullptr, TESignalTimerMaker{});
        long forming = 0, completed = 0;
        double volume = 0;
        manager.SetFormingBarCallback([&forming](TBuildBar&, int) { ++forming; });
        manager.SetBarCallback([&](TBuildBar& b, int) {
            ++completed;
            volume += b.Bar().volume;
        });
        for (int minutes : {1, 5})
            manager.AddSymbol("ES", minutes, minutes, kBuildIntraday, 0, 5, false, kDay + kOpen, kClose, kOpen,
                              trades[0].time);
        for (const TPriceRecord& r : trades) manager.ProcessTrade(r);
        benchmark::DoNotOptimize(forming);
        benchmark::DoNotOptimize(volume);
        state.counters["completed"] = static_cast<double>(completed);
        state.counters["forming"] = static_cast<double>(forming);
    }
    state.SetItemsProcessed(state.iterations() * kTrades);
}
BENCHMARK(BM_ProcessTradeIntoOneAndFiveMinuteBars)->Unit(benchmark::kMillisecond);

// The same bars by hand: the bar of each trade on the grid (trades of the
// second that completed a bar wait for the next one, as in the builder),
// open, high, low, close and volume, a completed bar when a trade reaches the
// bar end, and a forming bar each time the close changes.
void BM_PlainLoopIntoOneAndFiveMinuteBars(benchmark::State& state) {
    const std::vector<TPriceRecord>& trades = Trades();
    struct Bar {
        int minutes;
        double start = 0, end = 0, open = 0, high = 0, low = 0, close = 0, volume = 0;
    };
    for (auto _ : state) {
        Bar bars[2] = {{1}, {5}};
        long forming = 0, completed = 0;
        double volume = 0;
        for (const TPriceRecord& r : trades) {
            const double price = r.last;
            for (Bar& b : bars) {
                // A trade before the bar's first second belongs to no bar.
                if (r.time < b.start - 1e-6) continue;
                if (b.end == 0 || r.time >= b.end - 1e-6) {
                    if (b.close != 0) {
                        ++completed;
                        volume += b.volume;
                    }
                    b.end = TruncateToMinute(AlignToBarGrid(b.minutes, r.time, kDay + kOpen) + b.minutes * kOneMinute);
                    b.start = b.end - b.minutes * kOneMinute + kOneSecond;
                    b.open = b.high = b.low = price;
                    b.close = 0;
                    b.volume = 0;
                }
                if (price > b.high) b.high = price;
                if (price < b.low) b.low = price;
                b.volume += r.size;
                forming += price != b.close;
                b.close = price;
            }
        }
        benchmark::DoNotOptimize(forming);
        benchmark::DoNotOptimize(volume);
        state.counters["completed"] = static_cast<double>(completed);
        state.counters["forming"] = static_cast<double>(forming);
    }
    state.SetItemsProcessed(state.iterations() * kTrades);
}
BENCHMARK(BM_PlainLoopIntoOneAndFiveMinuteBars)->Unit(benchmark::kMillisecond);

}  // namespace es_build_bar_bench
