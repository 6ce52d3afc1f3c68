// A portfolio of 2,000 charts of a folder of text-format price files, listed
// and saved as the "Choices Dialog" does, beside the plain loop that opens
// each file and inserts its row in one transaction.
#include "core/qv_tab_rec.h"
#include "core/table_schema.h"
#include "libs/marketdata/quotelink4.h"
#include "portfolio/portfolio_charts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
// Sets the number of files written, the size the saved list is checked against and the inserts of
// the plain loop, so both benchmarks do the same amount of work.
constexpr int kBenchCharts = 2000;

// The price folder, written once for the program's run.
struct TBenchFolder {
    TBenchFolder() {
        // mkdtemp fills in the X characters in place, so it needs a writable string, and the
        // finished name is read back from it.
        std::string pattern = (fs::temp_directory_path() / "folimar-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        data = root / "data";
        fs::create_directories(data);
        // The columns match the bar lines below: in "20240201,10,12,9,11,1000" column 1 is the
        // date, 2 to 5 are open, high, low and close, and 6 is the volume. Time and open interest
        // have no column and are 0.
        std::ofstream(data / "txtinfo.inf", std::ios::binary)
            << "delimit  = ,\r\nskip     = 0\r\ndt       = 1\r\nti       = 0\r\nop       = 2\r\nhi       = 3\r\n"
               "lo       = 4\r\ncl       = 5\r\nvol      = 6\r\noi       = 0\r\ndtformat = CCYYMMDD\r\n"
               "tiformat = HHMM\r\next      = txt\r\ncf       = 2\r\n";
        std::string bars;
        // Days below 10 get a leading zero, because CCYYMMDD needs two digits for the day.
        for (int d = 1; d <= 28; ++d)
            bars += "202402" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ",10,12,9,11,1000\r\n";
        for (int i = 0; i < kBenchCharts; ++i) std::ofstream(data / ("S" + std::to_string(i) + ".txt")) << bars;
    }
    ~TBenchFolder() {
        // The error code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Empty tables for one round.
    fs::path FreshDb(int round) const {
        const fs::path db = root / ("db" + std::to_string(round));
        // Both benchmarks count their rounds from 0, so "db0" may still hold the rows of an
        // earlier one and has to be emptied.
        fs::remove_all(db);
        CreateInstallationTables(db);
        return db;
    }
    fs::path root, data;
};

const TBenchFolder& BenchFolder() {
    // Built at the first call and shared from then on. Both benchmarks call it ahead of their
    // timed loop, so writing the price files is not measured.
    static const TBenchFolder folder;
    return folder;
}

void BM_ListAndSavePortfolio(benchmark::State& state) {
    const TBenchFolder& f = BenchFolder();
    int round = 0;
    for (auto _ : state) {
        // Creating the empty tables is kept out of the measured time.
        state.PauseTiming();
        const fs::path db = f.FreshDb(round++);
        state.ResumeTiming();
        TChartRecList charts;
        FillItemList("TXT", f.data.string(), charts);
        TFailureList failures;
        SavePortfolioAs(db, "Bench", charts, failures);
        // A round that lost charts would look fast, so it is reported as an error and not as a
        // time.
        if (charts.size() != kBenchCharts || !failures.Empty()) state.SkipWithError("not every chart was saved");
    }
}

void BM_PlainOpenAndInsertLoop(benchmark::State& state) {
    const TBenchFolder& f = BenchFolder();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dbFolder = f.FreshDb(round++);
        state.ResumeTiming();
        // Opening the database comes after the clock resumes, so it is part of the measured time.
        TTableDb db(dbFolder, {"Charts"});
        const TTableRef& t = db.Table("Charts");
        // One transaction spans all the inserts, and the rows are committed once, after the loop.
        TTableTransaction tx(db, TTableTransaction::Write);
        for (int i = 0; i < kBenchCharts; ++i) {
            const std::string name = "S" + std::to_string(i);
            MktFileInfo info{};
            if (MktFileOpen("TXT", f.data.c_str(), name.c_str(), &info) < 0) state.SkipWithError("open failed");
            // The call takes no handle, so each file is closed before the next one is opened.
            MktFileClose();
            db.InsertRow(t, TFieldList()
                                .Add("ChartNo", int64_t{i + 1})
                                .Add("Name", name)
                                .Add("Type", std::string(1, static_cast<char>(info.Periodicity)))
                                .Add("PortfolioNo", int64_t{1})
                                .Add("Vendor", std::string("TXT"))
                                .Add("Dir", f.data.string())
                                .Add("File", name));
        }
        tx.Commit();
    }
}

// The fixed count keeps the library from choosing its own number of rounds, each of which needs a
// database folder of its own.
BENCHMARK(BM_ListAndSavePortfolio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainOpenAndInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
