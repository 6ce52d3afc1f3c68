// file_names.h — the one routine that names every file of a directory.
// A name is the folder, an optional sub-folder, a prefix, a number part and an
// extension, chosen by the file kind; flags ask for a wild-card pattern, the
// temporary ".TMP" variant or the folder alone. The working files of a
// read-only directory live in the library's temporary folder.
#pragma once
#include <cstdint>
#include <string>

namespace kxdb {

struct TDirectory;

inline constexpr int kKindTemp = 0;
inline constexpr int kKindData1 = 1;
inline constexpr int kKindData2 = 2;
inline constexpr int kKindData = 3;
inline constexpr int kKindFieldText = 4;
inline constexpr int kKindEMaster = 5;
inline constexpr int kKindIndex = 6;
inline constexpr int kKindLock = 7;
inline constexpr int kKindMaster = 8;
inline constexpr int kKindXMaster = 9;
inline constexpr int kKindForeign = 10;
inline constexpr int kKindSecurities = 11;
inline constexpr int kKindChart = 12;
inline constexpr int kKindSortTemp = 13;
inline constexpr int kKindUsers = 14;
inline constexpr int kKindChart2 = 15;

inline constexpr int kNameWildcard = 0x2000;
inline constexpr int kNameTemporary = 0x4000;
inline constexpr int kNameFolderOnly = 0x8000;

// 0, -124 (bad kind), -360 (no free temporary name).
int32_t BuildFileName(TDirectory& dir, uint32_t number, int kind_and_flags, std::string& out);
// Shortcut for kinds without a number.
std::string FileName(TDirectory& dir, int kind_and_flags);

// Deletes the folder's database files (master, data, field-description,
// temporary and chart files) when the last user leaves an emptied directory.
int32_t RemoveDirectoryFiles(TDirectory& dir);

}  // namespace kxdb
