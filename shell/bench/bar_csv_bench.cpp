// The CSV export of 1,000,000 daily bars to a file, beside a plain loop that
// formats the same fields into one buffer and writes it. The export should
// stay within twice the plain loop's time.
#include "common/civil_date.h"
#include "core/chart.h"
#include "shell/bar_csv_export.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times SaveBarsCsv against a hand-written formatting loop over the same chart. Both benchmarks
// fetch the shared chart and the path before their timed loops, so building the bars is not
// measured. Each pass writes the whole file anew, and the file is removed once timing ends.
constexpr int kCsvBenchBars = 1000000;

const TChart& CsvBenchChart() {
    static const std::unique_ptr<TChart> chart = [] {
        std::vector<TBar> bars;
        bars.reserve(kCsvBenchBars);
        const double start = static_cast<double>(civil::SerialFromYmd(1900, 1, 1));
        for (int i = 0; i < kCsvBenchBars; ++i) {
            TBar b;
            // Dates are serial day numbers, one calendar day per bar, weekends included.
            b.Date = start + i;
            // The open climbs by 0.25 and restarts every 1000 bars: bar 999 opens at 349.75, bar
            // 1000 at 100 again.
            b.Open = 100.0f + static_cast<float>(i % 1000) * 0.25f;
            b.High = b.Open + 1.5f;
            b.Low = b.Open - 0.75f;
            b.Close = b.Open + 0.5f;
            b.Volume = static_cast<float>(1000 + i % 5000);
            b.OpenInterest = static_cast<float>(i % 300);
            bars.push_back(b);
        }
        return TChart::CreateFromBars('D', 2, bars);
    }();
    return *chart;
}

std::string CsvBenchPath() {
    // The process number keeps two runs at the same time from writing one file.
    return (std::filesystem::temp_directory_path() / ("qv_csv_bench_" + std::to_string(::getpid()) + ".csv"))
        .string();
}

void BM_ExportBarsToCsv(benchmark::State& state) {
    const TChart& chart = CsvBenchChart();
    const std::string path = CsvBenchPath();
    for (auto _ : state) SaveBarsCsv(chart, -1, -1, path);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ExportBarsToCsv)->Unit(benchmark::kMillisecond);

void BM_PlainCsvLoop(benchmark::State& state) {
    const TChart& chart = CsvBenchChart();
    const std::string path = CsvBenchPath();
    for (auto _ : state) {
        // The buffer is made afresh in each pass, so its growth is part of the measured time.
        std::string out = "Date,Open,High,Low,Close,Change,Range,Volume,Op Int\r\n";
        // Chart bars are read from index 1 up to and including the last.
        for (int i = 1; i <= chart.LastBarIndex(); ++i) {
            const TBar& b = chart.GetBar(i);
            const civil::Ymd d = civil::YmdFromSerial(b.Date);
            fmt::format_to(std::back_inserter(out), "{}/{}/{},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{:.5f},{},{}\r\n",
                           d.month, d.day, d.year, b.Open, b.High, b.Low, b.Close, chart.GetNetChange(i),
                           b.High - b.Low, b.Volume, b.OpenInterest);
        }
        // Binary mode writes the \r\n line ends as they stand.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(out.data(), 1, out.size(), f);
            std::fclose(f);
        }
        benchmark::DoNotOptimize(out.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlainCsvLoop)->Unit(benchmark::kMillisecond);

}  // namespace
