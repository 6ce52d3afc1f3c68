// scan_bench.cpp — the rate-of-change and oscillator scan and the
// weekly-to-daily scan over a portfolio of 5,000 daily charts of 2,500 bars,
// beside loading the same charts alone. The charts are written into a
// temporary base folder first: the installation's tables, a portfolio, and
// the chart records over 100 data files of their own (each file read by 50
// charts, as each chart is read afresh). The aim: a few seconds a scan, and
// within twice the loading. QV_SCAN_BENCH_CHARTS sets another chart count.
#include "chart/chart_catalog.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/table_schema.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "live/scan_qv_osc.h"
#include "live/scan_roc.h"
#include "live/scan_tables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

// Four benchmarks share one temporary portfolio, built on first use by ScanBenchBase() and removed
// at normal program exit. Two of them only load charts and two load and scan them, so the
// difference within a pair is the cost of the scan itself. Each pass walks the same chart list and
// loads every interval again, keeping nothing between charts. The shared base is fetched ahead of
// each timing loop, so building it is not part of a measured time.
constexpr int kScanBenchBars = 2500;
constexpr int kScanBenchFiles = 100;

class TScanBenchBase {
public:
    TScanBenchBase() {
        const char* env = std::getenv("QV_SCAN_BENCH_CHARTS");
        // Text that is not a number reads as 0 and is raised to 1, so at least one chart is asked
        // for.
        count_ = env ? std::max(1, std::atoi(env)) : 5000;
        // The random suffix keeps runs going on side by side out of each other's folder, which the
        // destructor deletes whole.
        root_ = std::filesystem::temp_directory_path() / ("qv_scan_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string() + "/");
        const std::filesystem::path db = root_ / "db";
        CreateInstallationTables(db);
        portfolio_ = AddPortfolio(db, "Bench");
        std::vector<csi::Item> items;
        for (int f = 0; f < kScanBenchFiles; ++f) {
            auto bars = fixtures::Weekdays(fixtures::Day(2005, 1, 3), kScanBenchBars, 20.0f + f, 0.0f);
            // The fixture supplies the dates; its prices are replaced here. The sine swings 10
            // either side of 50 + f and repeats about every 57 bars (2 pi times 9), so file 0
            // moves between 40 and 60. Adding f to the angle also shifts the wave by one bar per
            // file, so the files do not turn on the same day.
            for (size_t i = 0; i < bars.size(); ++i) {
                // A wave so the oscillator and the crossovers move.
                const float c = 50.0f + f + 10.0f * static_cast<float>(std::sin((static_cast<double>(i) + f) / 9.0));
                bars[i].Open = c;
                bars[i].High = c + 1;
                bars[i].Low = c - 1;
                bars[i].Close = c;
            }
            items.push_back({"FILE" + std::to_string(f), "F" + std::to_string(f), bars});
        }
        csi::WriteFolder(root_ / "data", items);
        csi::InsertCharts(db, root_ / "data", portfolio_, count_, kScanBenchFiles);
        charts_ = LoadScanCharts(db, portfolio_, 'D');
        // Every file gets the same first day and number of bars, so the last daily bar of the
        // first chart gives a scan date that fits the whole portfolio.
        auto first = LoadScanChart(charts_.front().chart_no, 'D', db);
        scan_date_ = first->GetLastBar().Date;
    }
    ~TScanBenchBase() {
        UseExeFolder("");
        // With an error code a failed removal is reported instead of thrown, as an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::vector<TChartRow>& Charts() const { return charts_; }
    double ScanDate() const { return scan_date_; }
    std::filesystem::path Db() const { return root_ / "db"; }

private:
    std::filesystem::path root_;
    int count_ = 0;
    int32_t portfolio_ = 0;
    std::vector<TChartRow> charts_;
    double scan_date_ = 0;
};

// A local static is built once, by whichever benchmark runs first, so a filtered run works with
// any one of them.
const TScanBenchBase& ScanBenchBase() {
    static TScanBenchBase base;
    return base;
}

// Every look-back and oscillator is switched on, so the scan is timed with none of these columns
// left out.
TRocScanSettings ScanBenchRocSettings() {
    TRocScanSettings s;
    for (auto& l : s.look_backs) l.show = true;
    for (auto& o : s.oscillators) o.wanted = true;
    return s;
}

// The loading baseline for BM_RocAndOscillatorScan: the same three intervals per chart. Keep the
// two lists of intervals alike, or the comparison no longer isolates the scan.
void BM_LoadDailyWeeklyMonthly(benchmark::State& state) {
    const auto& base = ScanBenchBase();
    for (auto _ : state)
        for (const TChartRow& c : base.Charts())
            for (char interval : {'D', 'W', 'M'}) benchmark::DoNotOptimize(LoadScanChart(c.chart_no, interval, base.Db()));
}

void BM_RocAndOscillatorScan(benchmark::State& state) {
    const auto& base = ScanBenchBase();
    const TRocScanSettings s = ScanBenchRocSettings();
    for (auto _ : state) {
        int rows = 0;
        for (const TChartRow& c : base.Charts()) {
            auto daily = LoadScanChart(c.chart_no, 'D', base.Db());
            auto weekly = LoadScanChart(c.chart_no, 'W', base.Db());
            auto monthly = LoadScanChart(c.chart_no, 'M', base.Db());
            // Tested after all three loads, so a chart without daily bars still costs the same
            // loading as in the baseline. Missing weekly or monthly charts are passed on as null
            // pointers.
            if (!daily) continue;
            benchmark::DoNotOptimize(RocScanRow(*daily, weekly.get(), monthly.get(), base.ScanDate(), s));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

// The loading baseline for BM_WeeklyToDailyScan, which needs no monthly charts.
void BM_LoadDailyWeekly(benchmark::State& state) {
    const auto& base = ScanBenchBase();
    for (auto _ : state)
        for (const TChartRow& c : base.Charts())
            for (char interval : {'D', 'W'}) benchmark::DoNotOptimize(LoadScanChart(c.chart_no, interval, base.Db()));
}

void BM_WeeklyToDailyScan(benchmark::State& state) {
    const auto& base = ScanBenchBase();
    const TQVOscScanSettings s;
    for (auto _ : state) {
        int rows = 0;
        for (const TChartRow& c : base.Charts()) {
            auto daily = LoadScanChart(c.chart_no, 'D', base.Db());
            auto weekly = LoadScanChart(c.chart_no, 'W', base.Db());
            // The scan date lies two days before the last bar. With five bars a week, 2,500 bars
            // from a Monday end on a Friday, so this is the Wednesday of the last week. Here a row
            // counts only when the scan returns a result, so the counter may be lower than the
            // number of charts.
            if (daily && ScanChart(*daily, weekly.get(), base.ScanDate() - 2, s)) ++rows;
        }
        state.counters["rows"] = rows;
    }
}

}  // namespace

// One iteration is fixed because a single pass is already long: 5,000 charts at three intervals
// make 15,000 loads.
BENCHMARK(BM_LoadDailyWeeklyMonthly)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RocAndOscillatorScan)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LoadDailyWeekly)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WeeklyToDailyScan)->Unit(benchmark::kSecond)->Iterations(1);
