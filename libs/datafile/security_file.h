// security_file.h — reading and writing the security file ~KXDB.SEC of a
// directory: its header under the header's byte-range lock, and its records
// whole, in their first 154 bytes, or their 24-byte link part alone.
#pragma once
#include <cstdint>
#include <string>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

// The cached descriptor of a working file (kind of file_names.h), or a code.
int OpenWorkingFile(TDirectory& dir, int kind, int flags = 0);

int32_t CheckSecHeader(const TDirectory& dir, const TSecHeader& h) noexcept;
// Reads the header; with keep_lock the header's byte-range lock stays taken
// for the write that follows (or ReleaseSecHeader).
int32_t ReadSecHeader(TDirectory& dir, TSecHeader& h, bool keep_lock);
int32_t WriteSecHeader(TDirectory& dir, const TSecHeader& h);  // releases the lock
void ReleaseSecHeader(TDirectory& dir);

enum TSecWritePart { kSecWhole, kSecBody, kSecLinks };
// With check the header is read first: folder id and slot range (-191).
int32_t ReadSecRecord(TDirectory& dir, uint32_t slot, TSecRecord& r, bool check = true);
int32_t WriteSecRecord(TDirectory& dir, uint32_t slot, const TSecRecord& r, TSecWritePart part,
                       bool check = true);

// A security's key as a message shows it: "GOLD D", "GOLD I 5", "S1/S2 D".
std::string SecKeyText(const TSecRecord& r);
// A slot as every message names it: "slot 7 (AAA-BBB D)".
std::string SlotText(uint32_t slot, const TSecRecord& r);

// The format version one security needs in a folder of n securities.
uint16_t RequiredVersion(const TSecRecord& r, uint32_t n) noexcept;
bool HasWideDates(const TSecRecord& r) noexcept;

}  // namespace kxdb
