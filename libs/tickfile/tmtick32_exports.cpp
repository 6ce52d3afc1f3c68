// tmtick32_exports.cpp — the C exports of libtmtick32.so. Each export checks
// its pointers, calls into the library and turns anything thrown into a
// result code: nothing crosses the boundary but integers.
#include "libs/tickfile/tmtick32.h"

#include "libs/tickfile/rollover_table.h"
#include "libs/tickfile/tick_bar_set.h"
#include "libs/tickfile/tick_bar_walk.h"
#include "libs/tickfile/tick_file.h"
#include "libs/tickfile/tick_file_name.h"

#include <cstring>
#include <string>

using namespace tmtick;

extern "C" {

// Returns 1 for kind 'C' in either case when the name's sixth character is neither 'A' nor 'Y', 0
// for other names it builds, and TT_ERR_ARGUMENT on failure. A null symbol is treated as an empty
// one.
TT_EXPORT int BuildTamsellFilename(char* out, int outSize, const char* symbol, int kind, int year, int month,
                                   const char* suffix, const char* folder) {
    try {
        if (!out || outSize <= 0) return TT_ERR_ARGUMENT;
        // Cleared before the inputs are read, so the failures below leave an empty string; out
        // must therefore not share memory with symbol, suffix or folder.
        out[0] = 0;
        // At most two characters of suffix are read, so a two-character field needs no terminator.
        const std::string name = BuildTickName(symbol ? symbol : "", static_cast<char>(kind), year, month,
                                               suffix ? std::string_view(suffix, strnlen(suffix, 2)) : std::string_view());
        if (name.empty()) return TT_ERR_ARGUMENT;
        const std::string path = (folder && *folder ? FolderWithSeparator(folder) : std::string()) + name;
        // The terminator counts too: an 11-character path needs outSize 12. A path that doesn't
        // fit is refused whole, never cut short.
        if (path.size() + 1 > static_cast<size_t>(outSize)) return TT_ERR_ARGUMENT;
        std::memcpy(out, path.c_str(), path.size() + 1);
        // Clearing bit 0x20 turns an ASCII lowercase letter into its capital: 'c' (0x63) becomes
        // 'C' (0x43).
        const char kind_upper = static_cast<char>(kind & ~0x20);
        const char letter = name[5];
        return kind_upper == 'C' && letter != 'A' && letter != 'Y' ? 1 : 0;
    } catch (...) {
        if (out && outSize > 0) out[0] = 0;
        return TT_ERR_ARGUMENT;
    }
}

// Each output pointer may be null when the caller doesn't want that field. An unrecognized name
// returns before any output is touched, so their old contents remain.
TT_EXPORT int ParseTamsellFilename(const char* fileName, char* symbolOut, char* kindOut, int* yearOut,
                                   char* monthOut, char* suffixOut) {
    try {
        if (!fileName) return TT_NAME_UNRECOGNIZED;
        const TTickName n = ParseTickName(fileName);
        if (!n.valid) return TT_NAME_UNRECOGNIZED;
        if (symbolOut) {
            // The caller's buffer must hold TT_NAME_SYMBOL_SIZE bytes; a longer symbol is cut to
            // leave room for the terminator.
            const size_t len = std::min<size_t>(n.symbol.size(), TT_NAME_SYMBOL_SIZE - 1);
            std::memcpy(symbolOut, n.symbol.data(), len);
            symbolOut[len] = 0;
        }
        if (kindOut) *kindOut = n.kind;
        if (yearOut) *yearOut = n.year;
        if (monthOut) *monthOut = n.month;
        if (suffixOut) {
            const size_t len = std::min<size_t>(n.suffix.size(), TT_NAME_SUFFIX_SIZE - 1);
            std::memcpy(suffixOut, n.suffix.data(), len);
            suffixOut[len] = 0;
        }
        // Same rule as the result of BuildTamsellFilename, so a caller can read both results
        // alike.
        return n.kind == 'C' && n.month != 'A' && n.month != 'Y' ? 1 : 0;
    } catch (...) {
        return TT_NAME_UNRECOGNIZED;
    }
}

// Only a null out is an argument error; a null path zeroes the header and answers 0, as a throw
// does.
TT_EXPORT int GetTickFileHdr(const char* path, TickFileHeader* out) {
    if (!out) return TT_ERR_ARGUMENT;
    try {
        if (!path) {
            std::memset(out, 0, sizeof *out);
            return 0;
        }
        return ReadFileHeader(path, *out) ? 1 : 0;
    } catch (...) {
        std::memset(out, 0, sizeof *out);
        return 0;
    }
}

TT_EXPORT int GetTickDayHdr(const char* path, int date, TickDayHeader* out) {
    if (!out) return TT_ERR_ARGUMENT;
    std::memset(out, 0, sizeof *out);
    try {
        if (!path) return TT_ERR_ARGUMENT;
        const TDayLookup found = FindDayInChain(path, date);
        // Only status 1 fills the header; with any other status the caller gets it zeroed, along
        // with the status itself.
        if (found.status == 1) FillDayHeader(found.day, *out);
        return found.status;
    } catch (...) {
        // Zeroed again because the throw may have come when the header was partly filled.
        std::memset(out, 0, sizeof *out);
        return 0;
    }
}

TT_EXPORT int AllocateTickBars(TickBarSet* set, int16_t capacity) {
    if (!set) return 0;
    return AllocateSet(*set, capacity);
}

// Accepts null and answers 0 in every case, so the result carries no information.
TT_EXPORT int FreeTickBars(TickBarSet* set) {
    if (set) FreeSet(*set);
    return 0;
}

TT_EXPORT void* GetArrayAddress(void* pointer) { return pointer; }

// Pointers go on to ReadTicks as given. After TT_ERR_STREAM from a throw, nothing is cleared here,
// so the arrays may hold partial data.
TT_EXPORT int GetTicks(const char* path, int date, TickDayHeader* day, int session, int part, int16_t* times,
                       float* prices, int32_t* volumes, int mode) {
    try {
        return ReadTicks(path, date, day, session, part, times, prices, volumes, mode);
    } catch (...) {
        return TT_ERR_STREAM;
    }
}

TT_EXPORT int GetTickBars(char* path, int firstDate, int lastDate, TickBarSet* set, TickDayHeader* work) {
    if (!path || !set) return TT_ERR_ARGUMENT;
    // Saved before the call, since the handler needs the count as it was on entry. A negative
    // count marks bars to keep: -120 comes back as 120 after a throw, while 120 comes back as 0.
    const int16_t filled_before = set->filled;
    try {
        return FillTickBars(path, firstDate, lastDate, *set, work);
    } catch (...) {
        // Memory ran out mid-way: keep only bars that were there before.
        set->filled = filled_before < 0 ? static_cast<int16_t>(-filled_before) : 0;
        return TT_ERR_STREAM;
    }
}

TT_EXPORT int BuildTickString(char* buffer, int bufferSize, const char* symbol, const TickBarSet* set, int index) {
    // Handled here because FormatBar takes the set by reference; the buffer is emptied so the
    // caller doesn't show old text.
    if (!set) {
        if (buffer && bufferSize > 0) buffer[0] = 0;
        return TT_ERR_ARGUMENT;
    }
    return FormatBar(buffer, bufferSize, symbol, *set, index);
}

TT_EXPORT int BuildRolloverTable(const char* symbol, const char* folder, int mode, int rule, int firstDate,
                                 int lastDate, int capacity, RolloverEntry* out, const char* rollFolder,
                                 const char* tablePath) {
    try {
        return BuildRollover(symbol, folder, mode, rule, firstDate, lastDate, capacity, out, rollFolder, tablePath);
    } catch (...) {
        // A throw, such as memory running out, is also reported with this code.
        return TT_ROLL_NO_CONTRACT;
    }
}

}  // extern "C"
