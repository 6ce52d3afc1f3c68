// directory_open.h — opening, building and closing a directory.
// The first program to open a folder builds the working files from the master
// files; later ones register in ~KXDB.USR and attach; the last to close writes
// the master files back and deletes the working files. The user file's header
// lock is held across building, attaching and the last close, so that no
// program joins a folder while its working files are being made or removed.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

int32_t OpenDirectory(const char* path, uint8_t* number, uint32_t options);
int32_t BuildKalvexionDirectory(uint8_t number);
int32_t CloseDirectory(uint8_t number);

// Writes the security file whole from `records` (slot n at index n - 1) with
// list links in slot order, composite chains, the symbol index and the header.
int32_t WriteIndexedSecurities(TDirectory& dir, std::vector<TSecRecord>& records);

}  // namespace kxdb
