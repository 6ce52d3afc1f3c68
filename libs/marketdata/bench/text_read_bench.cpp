// Reading a comma-delimited text file of 1,000,000 lines through the TXT
// reader and MktReadBar, against a plain loop that splits and parses the same
// lines in place. The library's open parses the file once and keeps the bars;
// ReadOnly times MktReadBar alone, handing out the kept bars. The aim is
// OpenAndRead within 2 times PlainLoop.
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/vendor_numbers.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times the TXT reader and a hand-written parser on one generated file of minute bars. Folder()
// writes the layout and the data on its first call, and the three benchmarks share them. Each sums
// what it reads so that the work is not optimised away. PlainLoop ignores the layout file and
// relies on the exact line format, so the two must change together.
constexpr int kLines = 1000000;

// One folder with the layout and the data file, made once per run.
const std::string& Folder() {
    static const std::string folder = [] {
        const fs::path dir = fs::temp_directory_path() / "ql4_bench_text";
        fs::create_directories(dir);
        // The column numbers follow the order of the fields written below; oi is 0 because the
        // lines have no such field.
        std::ofstream(dir / "txtinfo.inf", std::ios::binary)
            << "delimit  = ,\r\nskip     = 1\r\ndt       = 1\r\nti       = 2\r\nop       = 3\r\nhi       = 4\r\n"
               "lo       = 5\r\ncl       = 6\r\nvol      = 7\r\noi       = 0\r\ndtformat = MM_DD_CCYY\r\n"
               "tiformat = HH_MM\r\next      = csv\r\ncf       = 2\r\n";
        std::string text = "Date,Time,Open,High,Low,Close,Volume\r\n";
        text.reserve(static_cast<size_t>(kLines) * 48);
        char line[96];
        for (int i = 0; i < kLines; ++i) {
            // Each day has 390 minutes from 570, which is 09:30, to 959, which is 15:59.
            const int day = i / 390, minute = 570 + i % 390;
            // Months of 28 days and years of 336 keep every date real and ascending: the last
            // line, i = 999999, falls on day 2564, 08/17/1997 at 10:09.
            const int month = 1 + day / 28 % 12, dom = 1 + day % 28, year = 1990 + day / 336;
            // Steps of a quarter print exactly with two decimals.
            const double price = 1000.0 + (i % 977) * 0.25;
            // Zero padding keeps date and time at fixed places. Prices vary in width: the first
            // low is 998.75, its open 1000.00.
            const int n = std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02d:%02d,%.2f,%.2f,%.2f,%.2f,%d\r\n", month,
                                        dom, year, minute / 60, minute % 60, price, price + 1.5, price - 1.25,
                                        price + 0.5, 100 + i % 900);
            text.append(line, static_cast<size_t>(n));
        }
        std::ofstream(dir / "BIG.csv", std::ios::binary) << text;
        return dir.string();
    }();
    return folder;
}

void OpenAndRead(benchmark::State& state) {
    const std::string& folder = Folder();
    for (auto _ : state) {
        MktFileInfo info{};
        if (MktFileOpen("TXT", folder.c_str(), "BIG", &info) != kLines) state.SkipWithError("open failed");
        MktBarRec bar{};
        double sum = 0;
        while (MktReadBar(&bar)) sum += bar.Close + bar.DateTime;
        MktFileClose();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void ReadOnly(benchmark::State& state) {
    const std::string& folder = Folder();
    for (auto _ : state) {
        // The parse happens in the open, so the clock stands still until the bars are ready.
        state.PauseTiming();
        MktFileInfo info{};
        if (MktFileOpen("TXT", folder.c_str(), "BIG", &info) != kLines) state.SkipWithError("open failed");
        state.ResumeTiming();
        MktBarRec bar{};
        double sum = 0;
        while (MktReadBar(&bar)) sum += bar.Close + bar.DateTime;
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        MktFileClose();
        // Pairs with the pause above, so the clock is running when the loop starts its next round
        // or ends.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// Parses at p and moves p past the number and one comma or carriage return, so successive calls
// walk the fields. Text that is no number gives 0 and consumes nothing but such a delimiter.
float Number(const char*& p, const char* end) {
    float value = 0;
    const auto result = std::from_chars(p, end, value);
    p = result.ptr;
    if (p < end && (*p == ',' || *p == '\r')) ++p;
    return value;
}

// The same lines split and parsed in place, the date and time at fixed places.
void PlainLoop(benchmark::State& state) {
    const std::string path = Folder() + "/BIG.csv";
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        double sum = 0;
        // Holds the unfinished line at the end of one block until the next block completes it.
        std::string carry;
        bool heading = true;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            carry.append(buffer.data(), got);
            size_t start = 0, end;
            while ((end = carry.find('\n', start)) != std::string::npos) {
                const char* p = carry.data() + start;
                const char* stop = carry.data() + end;
                // Moved on before the heading test, as its continue would otherwise find the same
                // line again.
                start = end + 1;
                if (heading) {
                    heading = false;
                    continue;
                }
                MktBarRec bar;
                // In "01/01/1990,09:30," the month is at 0, the day at 3, the year at 6, the hour
                // at 11 and the minute at 14.
                bar.DateTime = mkt::DayNumber((p[6] - '0') * 1000 + (p[7] - '0') * 100 + TwoDigits(p + 8),
                                              TwoDigits(p), TwoDigits(p + 3)) +
                               mkt::UnitsToDayFraction(mkt::TwoSecondUnits(TwoDigits(p + 11), TwoDigits(p + 14), 0));
                // Ten characters of date, five of time and two commas.
                p += 17;
                bar.Open = Number(p, stop);
                bar.High = Number(p, stop);
                bar.Low = Number(p, stop);
                bar.Close = Number(p, stop);
                bar.Volume = Number(p, stop);
                sum += bar.Close + bar.DateTime + bar.Open + bar.High + bar.Low + bar.Volume;
            }
            // Drops the parsed lines in one go per block, not line by line, which would shift the
            // remaining text each time.
            carry.erase(0, start);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(OpenAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
