// scanner_bench.cpp — the trade scanner over a portfolio of 5,000 daily
// charts of 500 bars with every setup study ticked, beside loading the same
// charts alone. The charts are written into a temporary base folder first:
// the installation's tables, a portfolio, and the chart records over 100 data
// files of their own (each file read by 50 charts, as each chart is read
// afresh). The aim: within twice the loading, and the whole scan in seconds.
// QV_SCANNER_BENCH_CHARTS sets another chart count.
#include "chart/chart_catalog.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/table_schema.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "portfolio/scan_lists.h"
#include "portfolio/scanner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

constexpr int kScannerBenchBars = 500;
constexpr int kScannerBenchFiles = 100;

class TScannerBenchBase {
public:
    TScannerBenchBase() {
        const char* env = std::getenv("QV_SCANNER_BENCH_CHARTS");
        count_ = env ? std::max(1, std::atoi(env)) : 5000;
        root_ = std::filesystem::temp_directory_path() /
                ("qv_scanner_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string() + "/");
        const std::filesystem::path db = root_ / "db";
        CreateInstallationTables(db);
        portfolio_ = AddPortfolio(db, "Bench");
        std::vector<csi::Item> items;
        for (int f = 0; f < kScannerBenchFiles; ++f) {
            auto bars = fixtures::Weekdays(fixtures::Day(2020, 1, 6), kScannerBenchBars, 20.0f + f, 0.0f);
            for (size_t i = 0; i < bars.size(); ++i) {
                // Waves of changing width, so the setups find something now and then.
                const double x = (static_cast<double>(i) + f) / 7.0;
                const float c = 60.0f + f * 0.5f + 12.0f * static_cast<float>(std::sin(x));
                const float w = 0.5f + 1.5f * static_cast<float>(std::fabs(std::cos(x * 1.7)));
                bars[i].Open = c - 0.3f * w;
                bars[i].High = c + w;
                bars[i].Low = c - w;
                bars[i].Close = c + 0.2f * w;
            }
            items.push_back({"FILE" + std::to_string(f), "F" + std::to_string(f), bars});
            last_date_ = bars.back().Date;
        }
        csi::WriteFolder(root_ / "data", items);
        csi::InsertCharts(db, root_ / "data", portfolio_, count_, kScannerBenchFiles);
    }
    ~TScannerBenchBase() {
        UseExeFolder("");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path Db() const { return root_ / "db"; }
    int32_t Portfolio() const { return portfolio_; }
    double LastDate() const { return last_date_; }

private:
    std::filesystem::path root_;
    int count_ = 0;
    int32_t portfolio_ = 0;
    double last_date_ = 0;
};

const TScannerBenchBase& ScannerBenchBase() {
    static TScannerBenchBase base;
    return base;
}

void BM_LoadPortfolioCharts(benchmark::State& state) {
    const auto& base = ScannerBenchBase();
    TScanner scanner(base.Db());
    scanner.SetPortfolio(base.Portfolio(), "Bench");
    for (auto _ : state) {
        int loaded = 0;
        for (const TChartRow& c : scanner.Charts()) loaded += scanner.LoadChart(c.chart_no, 500, 'D') != nullptr;
        state.counters["charts"] = loaded;
    }
    state.counters["charts/s"] =
        benchmark::Counter(static_cast<double>(scanner.Charts().size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ScanEverySetup(benchmark::State& state) {
    const auto& base = ScannerBenchBase();
    TScanLists lists;
    lists.Build(false);
    lists.Daily().SetAllChecked(true);
    TScanner scanner(base.Db());
    scanner.SetPortfolio(base.Portfolio(), "Bench");
    TScanRequest request;
    request.scan_date = base.LastDate();
    size_t failures = 0;
    scanner.SetFailuresShower([&](const std::vector<std::string>& f) { failures = f.size(); });
    for (auto _ : state) {
        TScanResultGrid grid;
        grid.SetColumns(lists.Columns());
        scanner.ScanPortfolio(grid, lists.Daily(), lists.Weekly(), request);
        state.counters["rows"] = grid.DataRows();
    }
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["charts/s"] =
        benchmark::Counter(static_cast<double>(scanner.Charts().size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_LoadPortfolioCharts)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ScanEverySetup)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
