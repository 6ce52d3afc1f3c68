// file_layouts.h — every field of the folder's files as the tests damage
// them: each file's header and entry (a record of the same size), each field
// by its offset, width and how it is stored.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "libs/datafile/tests/fixture.h"

namespace kxtest {

// How a field of a layout is stored, which decides the damage tried on it.
enum class TKind {
    kInt,    // little-endian integer of 1, 2 or 4 bytes
    kChar,   // one character: a periodicity, an operator, a star
    kText,   // characters of a fixed width
    kMbf,    // an MBF single
    kFloat,  // an IEEE single
    kDate,   // a date YYYYMMDD as a 32-bit integer
    kBytes,  // bytes the layout keeps zero or carries unread
    kSlot,   // a slot number of the security file: a record's own, or a link
};

// One field of a file's layout.
struct TField {
    const char* name;
    size_t offset;
    int width;
    TKind kind;
};

// A file as the library lays it out: a header and records of one size each
// (the header is a record too), and every field of both.
// What a file is to the folder: a master file; a data file, whose cut keeps
// the bars before it; a working file, which lives only while the folder is
// open and is walked as a program that died left it.
enum class TRole { kMaster, kData, kWorking };

struct TLayout {
    const char* file;
    size_t record;
    TRole role;
    std::vector<TField> header;
    std::vector<TField> entry;
    int pieces = 2;  // of an entry's fields, each walked by a test of its own
};

inline constexpr TKind kI = TKind::kInt, kC = TKind::kChar, kT = TKind::kText, kM = TKind::kMbf, kF = TKind::kFloat,
                kD = TKind::kDate, kB = TKind::kBytes, kS = TKind::kSlot;

inline const std::vector<TField> kDataHeader = {{"zero word", 0, 2, kI}, {"count", 2, 2, kI}, {"rest", 4, 16, kB}};
// Five fields of a daily security: date, high, low, close, volume.
inline const std::vector<TField> kDataRecord = {
    {"date", 0, 4, kM}, {"high", 4, 4, kM}, {"low", 8, 4, kM}, {"close", 12, 4, kM}, {"volume", 16, 4, kM}};
inline const std::vector<TField> kWorkingHeader = {
    {"magic", 0, 4, kI}, {"version", 4, 2, kI}, {"folder id", 6, 4, kI}};

inline std::vector<TField> Joined(std::vector<TField> a, const std::vector<TField>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const TLayout kLayouts[] = {
    {"MASTER", kMasterRec, TRole::kMaster,
     {{"count", 0, 2, kI}, {"highest file number", 2, 2, kI}, {"zeros", 4, 45, kB}, {"folder id", 49, 4, kI}},
     {{"file number", 0, 1, kI}, {"kind", 1, 2, kI}, {"record width", 3, 1, kI}, {"field count", 4, 1, kI},
      {"zeros", 5, 2, kB}, {"name", 7, 16, kT}, {"zeros after the name", 23, 2, kB}, {"first date", 25, 4, kM},
      {"last date", 29, 4, kM}, {"periodicity", 33, 1, kC}, {"interval", 34, 2, kI}, {"symbol", 36, 14, kT},
      {"symbol end", 50, 1, kI}, {"star", 51, 1, kC}, {"last zero", 52, 1, kB}}},
    {"EMASTER", kEMasterRec, TRole::kMaster,
     {{"count", 0, 2, kI}, {"highest file number", 2, 2, kI}, {"zeros", 4, 45, kB}, {"folder id", 49, 4, kI},
      {"text", 53, 44, kT}, {"zeros after the text", 97, 95, kB}},
     {{"format mark", 0, 2, kT}, {"file number", 2, 2, kI}, {"zeros", 4, 2, kB}, {"field count", 6, 1, kI},
      {"fields mask", 7, 2, kI}, {"star", 9, 1, kC}, {"zero after the star", 10, 1, kB}, {"symbol", 11, 15, kT},
      {"zeros after the symbol", 26, 6, kB}, {"name", 32, 17, kT}, {"zeros after the name", 49, 11, kB},
      {"periodicity", 60, 1, kC}, {"zero after the periodicity", 61, 1, kB}, {"interval", 62, 2, kI},
      {"first date", 64, 4, kF}, {"first time", 68, 4, kF}, {"last date", 72, 4, kF}, {"last time", 76, 4, kF},
      {"session start", 80, 4, kF}, {"session end", 84, 4, kF}, {"composite", 88, 2, kI},
      {"second symbol", 90, 15, kT}, {"zeros after the second symbol", 105, 6, kB}, {"operator", 111, 1, kC},
      {"zeros after the operator", 112, 2, kB}, {"first factor", 114, 4, kF}, {"second factor", 118, 4, kF},
      {"first component", 122, 2, kI}, {"second component", 124, 2, kI}, {"base date", 126, 4, kD},
      {"price fraction", 130, 1, kI}, {"additional date", 131, 4, kD}, {"additional value", 135, 4, kI},
      {"full name", 139, 46, kT}, {"large file", 185, 1, kI}, {"carried bytes", 186, 6, kB}},
     4},
    {"XMASTER", kXMasterRec, TRole::kMaster,
     {{"magic", 0, 4, kI}, {"version", 4, 2, kI}, {"folder id", 6, 4, kI}, {"count", 10, 4, kI},
      {"second count", 14, 4, kI}, {"next file number", 18, 4, kI}, {"text", 22, 44, kT}, {"zeros", 66, 84, kB}},
     {{"in use", 0, 1, kI}, {"symbol", 1, 15, kT}, {"name", 16, 46, kT}, {"periodicity", 62, 1, kC},
      {"interval", 63, 2, kI}, {"file number", 65, 4, kI}, {"price fraction", 69, 1, kI}, {"fields mask", 70, 2, kI},
      {"second symbol", 72, 15, kT}, {"operator", 87, 1, kC}, {"first factor", 88, 4, kF},
      {"second factor", 92, 4, kF}, {"first component", 96, 4, kI}, {"second component", 100, 4, kI},
      {"base date", 104, 4, kD}, {"first date", 108, 4, kD}, {"first time", 112, 4, kI}, {"last date", 116, 4, kD},
      {"last time", 120, 4, kI}, {"session start", 124, 4, kI}, {"session end", 128, 4, kI},
      {"additional date", 132, 4, kD}, {"additional value", 136, 4, kI}, {"composite", 140, 1, kI},
      {"star", 141, 1, kI}, {"deleted", 142, 1, kI}, {"large file", 143, 1, kI}, {"carried bytes", 144, 6, kB}},
     4},
    {"F1.DAT", 20, TRole::kData, kDataHeader, kDataRecord},
    {"F256.MWD", 20, TRole::kData, kDataHeader, kDataRecord},
    {"~KXDB.SEC", kSecRec, TRole::kWorking,
     Joined(kWorkingHeader,
            {{"slots", 10, 4, kI}, {"live", 14, 4, kI}, {"first slot", 18, 4, kS}, {"last slot", 22, 4, kS},
             {"next file number", 26, 4, kI}, {"text", 30, 44, kT}, {"zero", 74, 1, kB},
             {"needed version", 75, 2, kI}, {"zeros", 77, 101, kB}}),
     {{"in use", 0, 1, kI}, {"slot", 1, 4, kS}, {"symbol", 5, 15, kT}, {"name", 20, 46, kT},
      {"periodicity", 66, 1, kC}, {"interval", 67, 2, kI}, {"file number", 69, 4, kI}, {"price fraction", 73, 1, kI},
      {"fields mask", 74, 2, kI}, {"second symbol", 76, 15, kT}, {"operator", 91, 1, kC},
      {"first factor", 92, 4, kF}, {"second factor", 96, 4, kF}, {"first component file", 100, 4, kI},
      {"second component file", 104, 4, kI}, {"base date", 108, 4, kD}, {"first date", 112, 4, kD},
      {"first time", 116, 4, kI}, {"last date", 120, 4, kD}, {"last time", 124, 4, kI},
      {"session start", 128, 4, kI}, {"session end", 132, 4, kI}, {"additional date", 136, 4, kD},
      {"additional value", 140, 4, kI}, {"composite", 144, 1, kI}, {"star", 145, 1, kI}, {"deleted", 146, 1, kI},
      {"large file", 147, 1, kI}, {"carried bytes", 148, 6, kB}, {"first component slot", 154, 4, kS},
      {"second component slot", 158, 4, kS}, {"previous slot", 162, 4, kS}, {"next slot", 166, 4, kS},
      {"first chain", 170, 4, kS}, {"second chain", 174, 4, kS}},
     8},
    {"~KXDB.INX", 38, TRole::kWorking, Joined(kWorkingHeader, {{"count", 10, 4, kI}, {"zeros", 14, 24, kB}}),
     {{"symbol", 0, 15, kT}, {"second symbol", 15, 15, kT}, {"operator", 30, 1, kC}, {"periodicity", 31, 1, kC},
      {"interval", 32, 2, kI}, {"slot", 34, 4, kI}}},
    {"~KXDB.LCK", 37, TRole::kWorking, Joined(kWorkingHeader, {{"count", 10, 4, kI}, {"zeros", 14, 23, kB}}),
     {{"type", 0, 1, kI}, {"holders", 1, 32, kB}, {"zeros", 33, 4, kB}}},
    {"~KXDB.USR", 71, TRole::kWorking,
     Joined(kWorkingHeader,
            {{"users", 10, 2, kI}, {"records", 12, 2, kI}, {"zero", 14, 1, kB}, {"capacity", 15, 2, kI},
             {"build date", 17, 12, kT}, {"version text", 29, 6, kT}, {"zeros", 35, 36, kB}}),
     {{"in use", 0, 1, kI}, {"instance", 1, 4, kI}, {"caller id", 5, 62, kT}, {"zeros", 67, 4, kB}}},
};

// The layout of the file of that name (one of kLayouts).
inline const TLayout& LayoutOf(const std::string& file) {
    for (const TLayout& l : kLayouts)
        if (file == l.file) return l;
    return kLayouts[0];
}

}  // namespace kxtest
