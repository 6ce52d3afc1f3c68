// datafile_bench.cpp — speed of the data-file library: opening a folder of
// 2,000 securities and listing them, as the market-data reader does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "libs/datafile/kxdb91.h"

namespace {

namespace fs = std::filesystem;

// A folder of `count` daily securities, made once through the library.
const fs::path& FolderOf2000() {
    static fs::path dir = [] {
        char templ[] = "/tmp/kxdb-bench-XXXXXX";
        fs::path p = ::mkdtemp(templ);
        KXDB1_Initialize("Bench", "setup", KXDB_INTERFACE_VERSION);
        uint8_t n = 0;
        KXDB1_OpenDirectory(p.c_str(), &n, KXDB_OPEN_CREATE_MASTER);
        for (int i = 0; i < 2000; ++i) {
            KXDBSecurityInfo info;
            std::memset(&info, 0, sizeof info);
            info.size = sizeof info;
            std::snprintf(info.symbol, sizeof info.symbol, "S%05d", i);
            std::snprintf(info.name, sizeof info.name, "Security number %d", i);
            info.periodicity = 'D';
            info.fields = 0x3F;
            info.first_date = info.last_date = 20050103;
            KXDB1_AddSecurity(n, &info, 0);
        }
        KXDB1_CloseDirectory(n);
        KXDB1_Shutdown();
        return p;
    }();
    return dir;
}

void OpenAndList2000(benchmark::State& state) {
    const fs::path& dir = FolderOf2000();
    int64_t listed = 0;
    for (auto _ : state) {
        KXDB1_Initialize("Bench", "reader", KXDB_INTERFACE_VERSION);
        uint8_t n = 0;
        KXDB1_OpenDirectory(dir.c_str(), &n, KXDB_OPEN_REUSE_USER);
        KXDBSecurityInfo info;
        info.size = sizeof info;
        int rc = KXDB1_GetFirstSecurityInfo(n, &info);
        int count = 0;
        while (rc == 0 || rc == 6) {
            ++count;
            benchmark::DoNotOptimize(info.symbol[0]);
            if (rc == 6) break;
            rc = KXDB1_GetNextSecurityInfo(0, &info);
        }
        listed += count;
        KXDB1_Shutdown();
        if (count != 2000) state.SkipWithError("not every security was listed");
    }
    state.SetItemsProcessed(listed);
}
BENCHMARK(OpenAndList2000)->Unit(benchmark::kMillisecond);

}  // namespace
