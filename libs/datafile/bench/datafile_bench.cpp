// datafile_bench.cpp — speed of the data-file library: opening a folder of
// 2,000 securities and listing them, as the market-data reader does; and
// reading 1,000,000 daily records of one security forwards, in runs, one per
// call, and one bar per call through the market-data library, against
// reading the file's bytes and decoding them in a plain loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/datafile/bench/bench_folder.h"
#include "libs/datafile/kxdb91.h"
#include "libs/marketdata/quotelink4.h"

namespace {

namespace fs = std::filesystem;

// Still fits the 16-bit record count that the bulk read passes to the library, whose limit is
// 65,535.
constexpr int kRecordsPerSecurity = 65500;  // the most one security holds
// Not a multiple of 65,500: fifteen full passes give 982,500 records, and the sixteenth stops
// after 17,500. Each reading loop therefore checks this total as well as the end of the data.
constexpr int kRecordsToRead = 1000000;     // read in passes over the security

// A folder of 2,000 daily securities, made once through the library.
const fs::path& FolderOf2000() {
    // The lambda runs on the first call only. The benchmark asks for the folder before its timed
    // loop, so building it never counts, and the library is shut down again before the benchmark
    // initializes it for itself.
    static fs::path dir = [] {
        // A writable array, because mkdtemp replaces the X's in place.
        char templ[] = "/tmp/kxdb-bench-XXXXXX";
        fs::path p = ::mkdtemp(templ);
        KXDB1_Initialize("Bench", "setup", KXDB_INTERFACE_VERSION);
        uint8_t n = 0;
        KXDB1_OpenDirectory(p.c_str(), &n, KXDB_OPEN_CREATE_MASTER);
        for (int i = 0; i < 2000; ++i) {
            KXDBSecurityInfo info = kxbench::NumberedSecurity(i);
            KXDB1_AddSecurity(n, &info, 0);
        }
        KXDB1_CloseDirectory(n);
        KXDB1_Shutdown();
        return p;
    }();
    return dir;
}

// A folder with one daily security of 65,500 records (six fields, 24 bytes each).
const fs::path& FolderOfOneLongSecurity() {
    static fs::path dir = [] {
        char templ[] = "/tmp/kxdb-bench-long-XXXXXX";
        fs::path p = ::mkdtemp(templ);
        KXDB1_Initialize("Bench", "setup", KXDB_INTERFACE_VERSION);
        uint8_t n = 0;
        KXDB1_OpenDirectory(p.c_str(), &n, KXDB_OPEN_CREATE_MASTER);
        KXDBSecurityInfo info;
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        std::strcpy(info.symbol, "LONG");
        info.periodicity = 'D';
        info.fields = 0x3F;
        info.first_date = info.last_date = 18500101;
        KXDB1_AddSecurity(n, &info, 0);
        // AddSecurity has put the handle into `info`. The write lock is taken before the records
        // are written and given back before the directory is closed.
        KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE);
        std::vector<KXDBPriceRecord> recs(kRecordsPerSecurity);
        int32_t date = 18500101, time = 0;
        for (int i = 0; i < kRecordsPerSecurity; ++i) {
            KXDBPriceRecord& r = recs[static_cast<size_t>(i)];
            std::memset(&r, 0, sizeof r);
            r.date = date;
            // Prices repeat every 100 records: record 250 opens at 60, with high 62, low 58 and
            // close 61. The volume grows by one each record, up to 66,499, which a float still
            // holds exactly.
            r.open = 10.0f + static_cast<float>(i % 100);
            r.high = r.open + 2;
            r.low = r.open - 2;
            r.close = r.open + 1;
            r.volume = 1000.0f + static_cast<float>(i);
            // The next day, from the library's own calendar arithmetic.
            int16_t d, m, y;
            KXDB1_GetDayMonthYear(&d, &m, &y, date);
            // Tries the next day, then the first of the next month, then 1 January; a nonzero
            // result means there is no such date. From 18500131, day 32 is refused and 18500201
            // results; from 18501231, month 13 is refused too and 18510101 results. Month comes
            // before day here, while GetDayMonthYear gives the day first.
            if (KXDB1_MakeKXDBDate(&date, m, d + 1, y) != 0 && KXDB1_MakeKXDBDate(&date, m + 1, 1, y) != 0)
                KXDB1_MakeKXDBDate(&date, 1, 1, y + 1);
            (void)time;
        }
        KXDB2_WriteMultipleRecs(info.handle, recs.data(), kRecordsPerSecurity, 1);
        KXDB1_UnlockSecurity(info.handle);
        KXDB1_CloseDirectory(n);
        KXDB1_Shutdown();
        return p;
    }();
    return dir;
}

void OpenAndList2000(benchmark::State& state) {
    const fs::path& dir = FolderOf2000();
    int64_t listed = 0;
    // The whole cycle is timed, from initializing to shutting down, so every iteration opens the
    // folder afresh.
    for (auto _ : state) {
        KXDB1_Initialize("Bench", "reader", KXDB_INTERFACE_VERSION);
        uint8_t n = 0;
        KXDB1_OpenDirectory(dir.c_str(), &n, KXDB_OPEN_REUSE_USER);
        KXDBSecurityInfo info;
        info.size = sizeof info;
        int rc = KXDB1_GetFirstSecurityInfo(n, &info);
        int count = 0;
        // Both 0 and 6 come with a security to count, but 6 marks the last one, so the loop leaves
        // after counting it and does not ask for another.
        while (rc == 0 || rc == 6) {
            ++count;
            benchmark::DoNotOptimize(info.symbol[0]);
            if (rc == 6) break;
            rc = KXDB1_GetNextSecurityInfo(0, &info);
        }
        listed += count;
        KXDB1_Shutdown();
        // A listing cut short would look fast, so a wrong count is reported as an error and not as
        // a figure.
        if (count != 2000) state.SkipWithError("not every security was listed");
    }
    state.SetItemsProcessed(listed);
}
BENCHMARK(OpenAndList2000)->Unit(benchmark::kMillisecond);

// The library, reading forwards in runs as a chart loader does.
void ReadMillionRecords(benchmark::State& state) {
    // Opening and locking happen once, before the timed loop: only seeking, reading and summing
    // are measured.
    const fs::path& dir = FolderOfOneLongSecurity();
    KXDB1_Initialize("Bench", "reader", KXDB_INTERFACE_VERSION);
    uint8_t n = 0;
    KXDB1_OpenDirectory(dir.c_str(), &n, KXDB_OPEN_REUSE_USER);
    KXDBSecurityInfo info;
    KXDB1_GetFirstSecurityInfo(n, &info);
    KXDB1_LockSecurity(info.handle, KXDB_LOCK_READ);
    const uint16_t run = static_cast<uint16_t>(state.range(0));
    std::vector<KXDBPriceRecord> out(run);
    double sum = 0;
    for (auto _ : state) {
        int read = 0;
        while (read < kRecordsToRead) {
            KXDB1_SeekBeginData(info.handle);
            for (;;) {
                // The minimum is taken as int before narrowing, since what remains can be far
                // above 16 bits. It also makes the total come out at exactly 1,000,000, which the
                // item count below relies on.
                uint16_t count = static_cast<uint16_t>(std::min<int>(run, kRecordsToRead - read));
                if (count == 0) break;
                const int rc = KXDB2_ReadMultipleRecs(info.handle, out.data(), nullptr, &count, 3);
                if (rc < 0 || count == 0) break;
                for (uint16_t i = 0; i < count; ++i) sum += out[i].close;
                // The call changes `count` from the number asked for to the number read, so a
                // short run at the end of the security is added correctly.
                read += count;
                if (rc == 52) break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecordsToRead);
    KXDB1_Shutdown();
}
// With 65,500 a full pass can be one call; with 1,000 it takes 66, the last for 500 records. The
// difference shows the cost per call.
BENCHMARK(ReadMillionRecords)->Arg(65500)->Arg(1000)->Unit(benchmark::kMillisecond);

// One record per call, as the market-data reader reads.
void ReadMillionRecordsOneByOne(benchmark::State& state) {
    const fs::path& dir = FolderOfOneLongSecurity();
    KXDB1_Initialize("Bench", "reader", KXDB_INTERFACE_VERSION);
    uint8_t n = 0;
    KXDB1_OpenDirectory(dir.c_str(), &n, KXDB_OPEN_REUSE_USER);
    KXDBSecurityInfo info;
    KXDB1_GetFirstSecurityInfo(n, &info);
    KXDB1_LockSecurity(info.handle, KXDB_LOCK_READ);
    double sum = 0;
    for (auto _ : state) {
        int read = 0;
        while (read < kRecordsToRead) {
            KXDB1_SeekBeginData(info.handle);
            KXDBPriceRecord r;
            // The total is tested first, so no record is read beyond it. Any nonzero result ends
            // the pass, and the outer loop seeks back to the beginning.
            while (read < kRecordsToRead && KXDB1_ReadDataRec(info.handle, &r) == 0) {
                sum += r.close;
                ++read;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecordsToRead);
    KXDB1_Shutdown();
}
BENCHMARK(ReadMillionRecordsOneByOne)->Unit(benchmark::kMillisecond);

// One bar per call through the market-data library, as a chart loads: the
// figure to hold against the bulk read above.
void ReadMillionBarsThroughMarketData(benchmark::State& state) {
    const fs::path& dir = FolderOfOneLongSecurity();
    double sum = 0;
    MktFileInfo info{};
    // Opening and closing (which counts the bars) is not what is measured.
    const auto reopen = [&] {
        // Closing comes first, so the same lambda serves the first open and every later pass. The
        // timer is resumed whether or not the open succeeded.
        state.PauseTiming();
        MktFileClose();
        const bool opened = MktFileOpen("KXDB", dir.c_str(), "LONG D", &info) > 0;
        state.ResumeTiming();
        return opened;
    };
    for (auto _ : state) {
        if (!reopen()) {
            state.SkipWithError("the security did not open");
            break;
        }
        int read = 0;
        while (read < kRecordsToRead) {
            MktBarRec bar{};
            int got = 0;
            while (read < kRecordsToRead && MktReadBar(&bar)) {
                sum += bar.Close;
                ++read;
                ++got;
            }
            // Past the last bar the security is read again, as the next chart would be.
            if (read >= kRecordsToRead || got == 0 || !reopen()) break;
        }
        benchmark::DoNotOptimize(sum);
    }
    MktFileClose();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecordsToRead);
}
BENCHMARK(ReadMillionBarsThroughMarketData)->Unit(benchmark::kMillisecond);

// The yardstick: the file's bytes read and decoded in a plain loop.
float PlainMbf(const uint8_t* p) {
    // An exponent byte of 0 means zero. For 1 and 2 the subtraction below would leave no normal
    // IEEE exponent, so they count as zero too.
    if (p[3] < 3) return 0.0f;
    // Moves the sign from the top of byte 2 to bit 31 and lowers the exponent by 2 to suit the
    // IEEE bias. The bytes 00 00 20 84 give exponent 0x82 and mantissa 1.25, which is 10.0.
    const uint32_t bits = (static_cast<uint32_t>(p[2] >> 7) << 31) | (static_cast<uint32_t>(p[3] - 2) << 23) |
                          (static_cast<uint32_t>(p[2] & 0x7F) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void PlainLoopMillionRecords(benchmark::State& state) {
    const fs::path file = FolderOfOneLongSecurity() / "F1.DAT";
    constexpr size_t kWidth = 24;
    std::vector<uint8_t> bytes;
    std::vector<KXDBPriceRecord> out(kRecordsPerSecurity);
    double sum = 0;
    for (auto _ : state) {
        int read = 0;
        while (read < kRecordsToRead) {
            // Opened and read again on every pass, so the yardstick pays for fetching the bytes as
            // well as decoding them.
            const int fd = ::open(file.c_str(), O_RDONLY);
            bytes.resize(static_cast<size_t>(kRecordsPerSecurity + 1) * kWidth);
            const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
            ::close(fd);
            // The first 24 bytes are not a price record, hence the one taken off here, the one
            // added to the buffer size, and the loop starting at 1. A failed read gives no
            // records, and the check below then ends the passes.
            const size_t records = got > 0 ? static_cast<size_t>(got) / kWidth - 1 : 0;
            for (size_t i = 1; i <= records && read < kRecordsToRead; ++i, ++read) {
                const uint8_t* p = bytes.data() + i * kWidth;
                KXDBPriceRecord& r = out[i - 1];
                std::memset(&r, 0, sizeof r);
                // Dates are stored less 19,000,000: 20050103 as 1050103, and 18500101 as -499899.
                // Both are small enough for a float to hold exactly.
                r.date = static_cast<int32_t>(PlainMbf(p)) + 19000000;
                r.open = PlainMbf(p + 4);
                r.high = PlainMbf(p + 8);
                r.low = PlainMbf(p + 12);
                r.close = PlainMbf(p + 16);
                r.volume = PlainMbf(p + 20);
                r.fields = 0x3F;
            }
            for (size_t i = 0; i < records; ++i) sum += out[i].close;
            benchmark::DoNotOptimize(out.data());
            if (records == 0) break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecordsToRead);
}
BENCHMARK(PlainLoopMillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace
