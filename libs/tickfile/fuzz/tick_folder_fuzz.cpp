// tick_folder_fuzz.cpp — any bytes as a futures folder read through the
// tick-file library's exports, as the market-data library calls them: the
// contract table COMCONS.XTC, a roll file and two contract tick files (input
// layout of fuzz/fuzz_files.h). Headers, days and ticks are read, rollover
// tables built from the roll file and by a roll rule, and bars of several
// types built across the contracts with each table. Every call ends in a
// result; no bar count passes the set's capacity and every bar writes as text.
#include "fuzz/fuzz_files.h"
#include "libs/tickfile/contract_table.h"
#include "libs/tickfile/tmtick32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFolderBarCapacity = 300;

void ReadContractTicks(const std::string& path) {
    TickFileHeader header{};
    if (GetTickFileHdr(path.c_str(), &header) != 1) return;
    TickDayHeader day{};
    if (GetTickDayHdr(path.c_str(), header.firstDate, &day) != 1) return;
    static int16_t times[TT_MAX_BLOCK_TICKS];
    static float prices[TT_MAX_BLOCK_TICKS];
    static int32_t volumes[TT_MAX_BLOCK_TICKS];
    for (int session : {int{'D'}, int{'E'}, 0})
        for (int part = 1; part <= 3; ++part)
            if (GetTicks(path.c_str(), header.firstDate, &day, session, part, times, prices, volumes, 0) <= 0) break;
}

// The days the walks cover: from the earlier contract's first day to the
// later one's last, as their headers say, within the seeds' year (the year's
// edge standing for a day a header does not name there); a month when no
// header names a day in the year. Walking the whole year spent nearly all of
// each input on days that no file holds.
struct TSpan {
    int first = 19980101, last = 19981231;
};

TSpan ContractSpan(const std::string& a, const std::string& b) {
    const TSpan year;
    int first = year.last + 1, last = year.first - 1;
    for (const std::string* path : {&a, &b}) {
        TickFileHeader header{};
        if (GetTickFileHdr(path->c_str(), &header) != 1) continue;
        if (header.firstDate >= year.first && header.firstDate <= year.last)
            first = std::min(first, static_cast<int>(header.firstDate));
        if (header.lastDate >= year.first && header.lastDate <= year.last)
            last = std::max(last, static_cast<int>(header.lastDate));
    }
    const bool has_first = first <= year.last, has_last = last >= year.first;
    if (!has_first && !has_last) return {year.first, 19980131};
    TSpan span{has_first ? first : year.first, has_last ? last : year.last};
    if (span.first > span.last) std::swap(span.first, span.last);
    return span;
}

void BuildContractBars(const std::string& folder, RolloverEntry* table, const TSpan& span) {
    for (int16_t type : {int16_t{5}, int16_t{-3}, int16_t{TT_BARS_TICKS}, int16_t{TT_BARS_DAILY},
                         int16_t{TT_BARS_WEEKLY}}) {
        TickBarSet set{};
        if (AllocateTickBars(&set, kFolderBarCapacity) != 1) return;
        set.barType = type;
        set.mergePercent = 50;
        set.rollover = table;
        char path[1024];
        std::snprintf(path, sizeof path, "%s/SP_98H.XT", folder.c_str());
        GetTickBars(path, span.first, span.last, &set, nullptr);
        fuzz::Check(set.filled <= kFolderBarCapacity);
        char text[256];
        for (int i = 0; i < set.filled; ++i) fuzz::Check(BuildTickString(text, sizeof text, "SP", &set, i) > 0);
        FreeTickBars(&set);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("tick_folder");
    folder.Remove("db");
    folder.Remove("rolls");
    folder.WriteFiles(data, size, {"db/COMCONS.XTC", "rolls/SP-9957.ROL", "SP_98H.XT", "SP_98M.XT"});
    tmtick::ForgetContractTables();
    const std::string root = folder.Path();
    ReadContractTicks(folder.Path("SP_98H.XT"));
    ReadContractTicks(folder.Path("SP_98M.XT"));

    const std::string rolls = folder.Path("rolls"), table = folder.Path("db") + "/";
    const TSpan span = ContractSpan(folder.Path("SP_98H.XT"), folder.Path("SP_98M.XT"));
    BuildContractBars(root, nullptr, span);
    for (int rule : {9957, 105, -2}) {
        std::vector<RolloverEntry> entries(16);
        const int n = BuildRolloverTable("SP", root.c_str(), 'L', rule, span.first, span.last,
                                         static_cast<int>(entries.size()), entries.data(), rolls.c_str(), table.c_str());
        fuzz::Check(n < static_cast<int>(entries.size()));
        if (n >= 0) BuildContractBars(root, entries.data(), span);
    }
    return 0;
}
