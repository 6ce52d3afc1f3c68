// tick_decode_bench.cpp — ticks decoded per second and minute bars built per
// second from a tick file of 10,000,000 ticks (250 trading days of 40,000
// ticks, three blocks a day), written to a temporary folder at start.
#include "libs/tickfile/tests/tick_file_builder.h"
#include "libs/tickfile/tick_dates.h"
#include "libs/tickfile/tick_decoder.h"
#include "libs/tickfile/tick_file.h"
#include "libs/tickfile/tmtick32.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDays = 250;
// BM_MinuteBars adds this figure per day rather than counting ticks, so its rate holds only while
// BenchFile writes exactly this many for each date.
constexpr int kTicksPerDay = 40000;

// Builds the tick file in the constructor and removes its folder in the destructor. The dates
// vector keeps the days in the order written, and the benchmarks walk it instead of working the
// calendar out again.
struct BenchFile {
    std::filesystem::path folder;
    std::string path;
    std::vector<int> dates;

    BenchFile() {
        folder = std::filesystem::temp_directory_path() / ("tmtick32_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        path = (folder / "BENCH_25.XT").string();
        // A fixed seed gives the same ticks on each run, so figures from different runs can be
        // compared.
        std::mt19937 rng(2025);
        std::vector<ticktest::Day> days;
        int64_t price = 500000;  // 5000.00 in hundredths
        // The loop ends on the number of dates gathered, not on a calendar date, so 250 days
        // result whatever dates AddDays passes over.
        for (int d = 20250102; static_cast<int>(dates.size()) < kDays; d = tmtick::AddDays(d, 1, true)) {
            std::vector<ticktest::Tick> ticks;
            ticks.reserve(kTicksPerDay);
            for (int i = 0; i < kTicksPerDay; ++i) {
                const unsigned r = rng();
                // Mostly unchanged or one step, sometimes a few, rarely a jump.
                const int64_t step = (r % 100 < 55) ? 0 : (r % 100 < 90) ? 1 : (r % 100 < 99) ? 1 + r % 4 : 5 + r % 60;
                // One draw supplies the step size, the direction (bit 16) and the lot (bits 20 and
                // up). For r = 95 the step is 1 + 95 % 4 = 4 and bit 16 is clear, so the price
                // goes from 500000 to 499996.
                price += (r & 0x10000) ? step : -step;
                static const int kLots[] = {1, 1, 2, 3, 5, 10, 20, 50, 137};
                // Multiplying before dividing spreads the ticks evenly over 390 minutes: the last
                // one, i = 39999, gets offset 389, and the product stays well inside an int.
                ticks.push_back({ticktest::Minute(930) + i * 390 / kTicksPerDay, price, 100 * kLots[(r >> 20) % 9]});
            }
            ticktest::Day day;
            day.date = d;
            day.day = ticktest::MakePart(ticks, true);
            day.volumes = true;
            days.push_back(std::move(day));
            dates.push_back(d);
        }
        ticktest::WriteFile(path, ticktest::BuildFile(ticktest::Header{}, days));
    }
    ~BenchFile() {
        // With an error code, a failed removal is not thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The first call builds the file and later ones share it until the program exits. Each benchmark
// calls this before its timed loop, which keeps the building out of the figures.
const BenchFile& File() {
    static const BenchFile file;
    return file;
}

// GetTicks block by block over every day: file reads and decoding.
void BM_GetTicks(benchmark::State& state) {
    const BenchFile& f = File();
    std::vector<int16_t> times(TT_MAX_BLOCK_TICKS);
    std::vector<float> prices(TT_MAX_BLOCK_TICKS);
    std::vector<int32_t> volumes(TT_MAX_BLOCK_TICKS);
    int64_t ticks = 0;
    for (auto _ : state) {
        for (int date : f.dates) {
            for (int part = 1;; ++part) {
                const int n = GetTicks(f.path.c_str(), date, nullptr, 'D', part, times.data(), prices.data(),
                                       volumes.data(), TT_MODE_SCALED);
                // The number of blocks is not known beforehand, so parts are asked for from 1 up
                // until one yields no ticks; that last call is timed as well.
                if (n <= 0) break;
                ticks += n;
            }
        }
        benchmark::DoNotOptimize(prices.data());
    }
    state.SetItemsProcessed(ticks);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetTicks)->Unit(benchmark::kMillisecond);

// The bit-stream decoder alone, over blocks already in memory.
void BM_DecodeBlocks(benchmark::State& state) {
    const BenchFile& f = File();
    // A block is decoded against its part header, so a copy of the header is held with each one
    // and outlives the lookup it came from.
    struct Held { tmtick::TPartHeader part; tmtick::TBlock block; };
    std::vector<Held> held;
    for (int date : f.dates) {
        tmtick::TDayLookup found = tmtick::FindDayInChain(f.path, date);
        std::vector<uint64_t> evening, day;
        found.file->BlockOffsets(found.day, evening, day);
        for (uint64_t offset : day) {
            Held h{found.day.day, {}};
            found.file->ReadBlock(offset, found.day.day.ticks, true, h.block);
            held.push_back(std::move(h));
        }
    }
    std::vector<tmtick::TTick> ticks;
    int64_t total = 0;
    for (auto _ : state) {
        for (const Held& h : held) {
            tmtick::DecodeBlock(h.block, h.part, true, ticks);
            total += static_cast<int64_t>(ticks.size());
        }
        benchmark::DoNotOptimize(ticks.data());
    }
    state.SetItemsProcessed(total);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeBlocks)->Unit(benchmark::kMillisecond);

// One-minute bars a day at a time, as the market-data library asks for them.
void BM_MinuteBars(benchmark::State& state) {
    const BenchFile& f = File();
    TickBarSet set;
    AllocateTickBars(&set, 400);
    // GetTickBars takes a writable path, hence a zero-terminated copy instead of c_str().
    std::vector<char> path(f.path.begin(), f.path.end());
    path.push_back(0);
    int64_t bars = 0, ticks = 0;
    for (auto _ : state) {
        for (int date : f.dates) {
            set.barType = static_cast<int16_t>(state.range(0));
            set.filled = 0;
            const int n = GetTickBars(path.data(), date, date, &set, nullptr);
            // A negative result is an error code and must not lower the bar count.
            bars += n > 0 ? n : 0;
            ticks += kTicksPerDay;
        }
    }
    FreeTickBars(&set);
    state.SetItemsProcessed(ticks);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["bars/s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MinuteBars)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
