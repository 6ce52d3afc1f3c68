// chart_load_bench.cpp — loading 100,000 daily bars through the bar reader
// and converting them to weekly bars, against reading the same bars with the
// market-data library's MktReadBar alone. The aim is within twice the time.
#include "core/bar_list.h"
#include "core/bar_reader.h"
#include "core/tests/csi_fixture.h"
#include "libs/marketdata/quotelink4.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

constexpr int kBars = 100000;

class TCsiFolder {
public:
    TCsiFolder() {
        // The random suffix keeps runs going on at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("qv_bench_" + std::to_string(std::random_device{}()));
        std::vector<TBar> bars;
        bars.reserve(kBars);
        for (double d = civil::SerialFromYmd(1910, 1, 3); static_cast<int>(bars.size()) < kBars; d += 1) {
            const int dow = civil::DayOfWeek(d);
            // Leaving out days 1 and 7 gives five bars a week, so 100,000 bars span 140,000
            // calendar days, about 383 years.
            if (dow == 1 || dow == 7) continue;
            // Opens climb by quarters from 100 to 349.75 and start again every 1000 bars; a float
            // holds these values exactly.
            const float p = 100 + 0.25f * static_cast<float>(bars.size() % 1000);
            TBar b;
            b.Date = d;
            b.Open = p;
            b.High = p + 2;
            b.Low = p - 1;
            b.Close = p + 1;
            b.Volume = 1000;
            bars.push_back(b);
        }
        csi::WriteFolder(dir_, {{"BENCH CO", "BNCH", bars}});
    }
    ~TCsiFolder() {
        // With an error code, a removal that fails does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

const TCsiFolder& Folder() {
    // Built on the first call and shared by both benchmarks. Each calls it before its timed loop,
    // so writing the fixture is not measured.
    static TCsiFolder folder;
    return folder;
}

void BM_MktReadBarAlone(benchmark::State& state) {
    const std::string dir = Folder().Dir();
    for (auto _ : state) {
        MktFileInfo info{};
        const int32_t n = MktFileOpen("CSI", dir.c_str(), "BENCH CO", &info);
        MktBarRec bar{};
        int read = 0;
        while (read < n && MktReadBar(&bar)) ++read;
        MktFileClose();
        benchmark::DoNotOptimize(read);
        // A short or failed read would pass for a fast one, so it is reported as an error.
        if (read != kBars) state.SkipWithError("the fixture did not read whole");
    }
}
BENCHMARK(BM_MktReadBarAlone)->Unit(benchmark::kMillisecond);

void BM_BarReaderToWeekly(benchmark::State& state) {
    const std::string dir = Folder().Dir();
    for (auto _ : state) {
        // A new list for each pass, since ConvertTo leaves the old one weekly; n is taken before
        // that and counts daily bars.
        TBarList list;
        const int32_t n = ReadBarsIntoList(list, dir, "BENCH CO", kBars, 0, 1, "CSI");
        list.ConvertTo('W', 0);
        benchmark::DoNotOptimize(list.EntryCount());
        if (n != kBars) state.SkipWithError("the fixture did not read whole");
    }
}
BENCHMARK(BM_BarReaderToWeekly)->Unit(benchmark::kMillisecond);

}  // namespace
