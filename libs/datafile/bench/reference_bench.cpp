// reference_bench.cpp — the data-file library held against the same library
// built from an earlier commit of this repository (the reference), in one
// run: opening a folder of 2,000 securities, listing it through the
// market-data library, and opening one of its securities by name and
// reading its bars, each with the folder closed and with a second program
// holding it. Both libraries are loaded at run time, each with its own
// market-data library, and each works on its own copy of the folder; the
// holder is a program of the same library. At the end the ratio of each
// figure to the reference's is printed, with whether it is within 1.2.
//
// The reference is built into the build tree by the target
// datafile_reference (from the repository's history, where it is there);
// QV_BENCH_REFERENCE_DIR names another folder of its libraries. Without it
// only today's library is measured, and the run says so.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/datafile/bench/bench_folder.h"
#include "libs/datafile/kxdb91.h"
#include "libs/marketdata/quotelink4.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSecurities = 2000;
constexpr int kBarsOfTheOneRead = 2000;
constexpr const char* kItemRead = "S01000 D";

// The exports a measure calls, from one build of the two libraries.
struct TLibrary {
    std::string name;  // "today" or "reference"
    std::string kxdb_path;
    void* kxdb = nullptr;
    void* ql4 = nullptr;
    decltype(&KXDB1_Initialize) initialize = nullptr;
    decltype(&KXDB1_Shutdown) shutdown = nullptr;
    decltype(&KXDB1_OpenDirectory) open_directory = nullptr;
    decltype(&KXDB1_CloseDirectory) close_directory = nullptr;
    decltype(&KXDB1_AddSecurity) add_security = nullptr;
    decltype(&KXDB1_LockSecurity) lock_security = nullptr;
    decltype(&KXDB1_UnlockSecurity) unlock_security = nullptr;
    decltype(&KXDB2_WriteMultipleRecs) write_records = nullptr;
    decltype(&MktGetItemList) item_list = nullptr;
    decltype(&MktFileOpen) file_open = nullptr;
    decltype(&MktReadBar) read_bar = nullptr;
    decltype(&MktFileClose) file_close = nullptr;
    fs::path folder;  // its own copy of the folder
};

template <typename F>
bool Take(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

// Loads one build's libraries from `dir` (the data-file library first, so
// that its market-data library binds to it); null when they are not there.
std::unique_ptr<TLibrary> Load(const std::string& name, const fs::path& kxdb, const fs::path& ql4) {
    auto lib = std::make_unique<TLibrary>();
    lib->name = name;
    lib->kxdb_path = kxdb.string();
    lib->kxdb = ::dlopen(kxdb.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->kxdb) return nullptr;
    lib->ql4 = ::dlopen(ql4.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->ql4) return nullptr;
    const bool all = Take(lib->kxdb, "KXDB1_Initialize", lib->initialize) &&
                     Take(lib->kxdb, "KXDB1_Shutdown", lib->shutdown) &&
                     Take(lib->kxdb, "KXDB1_OpenDirectory", lib->open_directory) &&
                     Take(lib->kxdb, "KXDB1_CloseDirectory", lib->close_directory) &&
                     Take(lib->kxdb, "KXDB1_AddSecurity", lib->add_security) &&
                     Take(lib->kxdb, "KXDB1_LockSecurity", lib->lock_security) &&
                     Take(lib->kxdb, "KXDB1_UnlockSecurity", lib->unlock_security) &&
                     Take(lib->kxdb, "KXDB2_WriteMultipleRecs", lib->write_records) &&
                     Take(lib->ql4, "MktGetItemList", lib->item_list) &&
                     Take(lib->ql4, "MktFileOpen", lib->file_open) && Take(lib->ql4, "MktReadBar", lib->read_bar) &&
                     Take(lib->ql4, "MktFileClose", lib->file_close);
    return all ? std::move(lib) : nullptr;
}

std::vector<std::unique_ptr<TLibrary>>& Libraries() {
    static std::vector<std::unique_ptr<TLibrary>> libraries;
    return libraries;
}

std::string& ReferenceAbsence() {
    static std::string why;
    return why;
}

// The folder of 2,000 daily securities, written once by today's library:
// the one read holds 2,000 bars, the others none.
bool WriteFolder(const TLibrary& lib, const fs::path& dir) {
    fs::create_directories(dir);
    if (lib.initialize("Bench", "setup", KXDB_INTERFACE_VERSION) != 0) return false;
    uint8_t n = 0;
    bool ok = lib.open_directory(dir.c_str(), &n, KXDB_OPEN_CREATE_MASTER) >= 0;
    for (int i = 0; ok && i < kSecurities; ++i) {
        KXDBSecurityInfo info = kxbench::NumberedSecurity(i);
        ok = lib.add_security(n, &info, 0) == 0;
        if (ok && i == 1000) {
            std::vector<KXDBPriceRecord> recs(kBarsOfTheOneRead);
            for (int k = 0; k < kBarsOfTheOneRead; ++k) {
                KXDBPriceRecord& r = recs[static_cast<size_t>(k)];
                std::memset(&r, 0, sizeof r);
                r.date = 19900101 + (k / 336) * 10000 + (k / 28 % 12) * 100 + k % 28;
                r.open = 10.0f + static_cast<float>(k % 100);
                r.high = r.open + 2;
                r.low = r.open - 2;
                r.close = r.open + 1;
                r.volume = 1000;
            }
            ok = lib.lock_security(info.handle, KXDB_LOCK_WRITE) == 0 &&
                 lib.write_records(info.handle, recs.data(), kBarsOfTheOneRead, 1) >= 0;
            lib.unlock_security(info.handle);
        }
    }
    lib.close_directory(n);
    lib.shutdown();
    return ok;
}

// A second program of one library that holds the folder open while it lives.
class THolder {
public:
    THolder(const TLibrary& lib, const fs::path& folder) {
        int up[2], down[2];
        if (::pipe(up) != 0) return;
        if (::pipe(down) != 0) {
            ::close(up[0]);
            ::close(up[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, down[0], 0);
        posix_spawn_file_actions_adddup2(&actions, up[1], 1);
        posix_spawn_file_actions_addclose(&actions, up[0]);
        posix_spawn_file_actions_addclose(&actions, down[1]);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string hold = "--hold", path = lib.kxdb_path, where = folder.string();
        char* argv[] = {self.data(), hold.data(), path.data(), where.data(), nullptr};
        if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(up[1]);
        ::close(down[0]);
        done_ = down[1];
        char byte = 0;
        // The holder says when it holds the folder (or that it could not).
        held_ = pid_ > 0 && ::read(up[0], &byte, 1) == 1 && byte == '1';
        ::close(up[0]);
    }
    ~THolder() {
        if (done_ >= 0) ::close(done_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool held_ = false;
};

// The holder's own program: opens the folder, says so, and closes it when
// its input ends.
int Hold(const char* kxdb, const char* folder) {
    void* lib = ::dlopen(kxdb, RTLD_NOW | RTLD_LOCAL);
    decltype(&KXDB1_Initialize) initialize = nullptr;
    decltype(&KXDB1_OpenDirectory) open_directory = nullptr;
    decltype(&KXDB1_CloseDirectory) close_directory = nullptr;
    decltype(&KXDB1_Shutdown) shutdown = nullptr;
    uint8_t n = 0;
    const bool held = lib && Take(lib, "KXDB1_Initialize", initialize) &&
                      Take(lib, "KXDB1_OpenDirectory", open_directory) &&
                      Take(lib, "KXDB1_CloseDirectory", close_directory) && Take(lib, "KXDB1_Shutdown", shutdown) &&
                      initialize("Holder", "hold", KXDB_INTERFACE_VERSION) == 0 && open_directory(folder, &n, 0) >= 0;
    const char said = held ? '1' : '0';
    if (::write(1, &said, 1) != 1 || !held) return 1;
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    close_directory(n);
    shutdown();
    return 0;
}

enum class TMeasure { kOpen, kList, kReadOne };

const char* const kMeasureNames[] = {"Open", "List", "ReadOne"};

// The fastest single run of each measure of each library ("OpenHeld/today"):
// on a busy machine a run of a few milliseconds is as often as not stretched
// by waiting for a core, and the fastest one of hundreds is the one that
// waited least, which an average over a repetition is not.
std::map<std::string, double>& FastestRun() {
    static std::map<std::string, double> fastest;
    return fastest;
}

// One measure of one library with the folder closed or held.
void Measure(benchmark::State& state, size_t library, TMeasure measure, bool held) {
    const TLibrary& lib = *Libraries()[library];
    std::unique_ptr<THolder> holder;
    if (held) {
        holder = std::make_unique<THolder>(lib, lib.folder);
        if (!holder->Held()) {
            state.SkipWithError("the second program could not open the folder");
            return;
        }
    }
    // Once untimed first, for each library alike: what a program that has
    // opened the folder before meets (its own earlier reads kept).
    const std::string name = std::string(kMeasureNames[static_cast<int>(measure)]) + (held ? "Held" : "Closed") +
                             "/" + lib.name;
    for (bool warming = true;; warming = false) {
        if (!warming && !state.KeepRunning()) break;
        const auto start = std::chrono::steady_clock::now();
        switch (measure) {
        case TMeasure::kOpen: {
            lib.initialize("Bench", "reader", KXDB_INTERFACE_VERSION);
            uint8_t n = 0;
            const int32_t opened = lib.open_directory(lib.folder.c_str(), &n, KXDB_OPEN_REUSE_USER);
            lib.close_directory(n);
            lib.shutdown();
            if (opened < 0) state.SkipWithError("the folder did not open");
            break;
        }
        case TMeasure::kList: {
            static int listed;
            listed = 0;
            lib.item_list("KXDB", lib.folder.c_str(), [](const char*, const char*) -> uint8_t {
                ++listed;
                return 1;
            });
            if (listed != kSecurities) state.SkipWithError("not every security was listed");
            break;
        }
        case TMeasure::kReadOne: {
            MktFileInfo info{};
            int bars = 0;
            const int32_t opened = lib.file_open("KXDB", lib.folder.c_str(), kItemRead, &info);
            if (opened > 0) {
                MktBarRec bar{};
                while (lib.read_bar(&bar)) ++bars;
            }
            lib.file_close();
            if (bars != kBarsOfTheOneRead) {
                static std::string why;
                why = "the security was not read whole: " + std::to_string(opened) + ", " + std::to_string(bars) + " bars";
                state.SkipWithError(why.c_str());
            }
            break;
        }
        }
        if (warming || state.error_occurred()) continue;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        auto [it, added] = FastestRun().emplace(name, seconds);
        if (!added) it->second = std::min(it->second, seconds);
    }
}

// Collects each benchmark's fastest repetition, for the ratios at the end:
// the fastest is the one least disturbed by other work on the machine.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, added] = fastest.emplace(run.run_name.function_name, seconds);
            if (!added) it->second = std::min(it->second, seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> fastest;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--hold") == 0) return Hold(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);

    char templ[] = "/tmp/kxdb-reference-bench-XXXXXX";
    const char* made = ::mkdtemp(templ);
    if (!made) return 1;
    const fs::path root = made;
    auto today = Load("today", QV_TODAY_KXDB, QV_TODAY_QL4);
    if (!today) {
        std::fprintf(stderr, "today's libraries do not load: %s\n", ::dlerror());
        return 1;
    }
    const char* env = std::getenv("QV_BENCH_REFERENCE_DIR");
    const fs::path reference_dir = env && *env ? fs::path(env) : fs::path(QV_REFERENCE_DIR);
    auto reference = Load("reference", reference_dir / "libKXDB91.so", reference_dir / "libQuotelink4.so");
    if (!reference)
        ReferenceAbsence() = "no reference build in " + reference_dir.string() +
                             " (build the target datafile_reference, where the repository's history is there): "
                             "today's library is measured alone";
    if (!WriteFolder(*today, root / "made")) {
        std::fprintf(stderr, "the folder of %d securities could not be written\n", kSecurities);
        fs::remove_all(root);
        return 1;
    }
    Libraries().push_back(std::move(today));
    if (reference) Libraries().push_back(std::move(reference));
    // Each library's own copy, its files written an hour ago as a user's
    // folder's are: neither library meets files it must take as changing.
    for (auto& lib : Libraries()) {
        lib->folder = root / lib->name;
        fs::copy(root / "made", lib->folder, fs::copy_options::recursive);
        const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : fs::directory_iterator(lib->folder)) fs::last_write_time(entry.path(), before);
    }

    // Each measure of each library in turn, over several rounds, so that
    // both meet the same load: a machine's load swings over seconds, and the
    // fastest round of each is the one it disturbed least.
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round)
        for (int m = 0; m < 3; ++m)
            for (bool held : {false, true})
                for (size_t l = 0; l < Libraries().size(); ++l) {
                    const std::string name = std::string(kMeasureNames[m]) + (held ? "Held" : "Closed") + "/" +
                                             Libraries()[l]->name;
                    benchmark::RegisterBenchmark(name.c_str(), [l, m, held](benchmark::State& state) {
                        Measure(state, l, static_cast<TMeasure>(m), held);
                    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.25);
                }
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (!ReferenceAbsence().empty()) {
        std::printf("\n%s\n", ReferenceAbsence().c_str());
    } else {
        const std::pair<const char*, const std::map<std::string, double>*> figures[] = {
            {"the fastest repetition's mean", &reporter.fastest}, {"the fastest single run", &FastestRun()}};
        for (const auto& [what, fastest] : figures) {
            std::printf("\nToday's library against the reference (%s), %s of each:\n", QV_REFERENCE_COMMIT, what);
            for (int m = 0; m < 3; ++m)
                for (bool held : {false, true}) {
                    const std::string base = std::string(kMeasureNames[m]) + (held ? "Held" : "Closed");
                    const auto now = fastest->find(base + "/today");
                    const auto then = fastest->find(base + "/reference");
                    if (now == fastest->end() || then == fastest->end()) continue;
                    const double ratio = now->second / then->second;
                    std::printf("  %-14s %9.2f ms against %9.2f ms: %.2f times, %s\n", base.c_str(),
                                now->second * 1e3, then->second * 1e3, ratio, ratio <= 1.2 ? "within 1.2" : "OVER 1.2");
                }
        }
    }
    fs::remove_all(root);
    return 0;
}
