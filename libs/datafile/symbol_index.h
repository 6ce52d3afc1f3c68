// symbol_index.h — the symbol index ~KXDB.INX: one sorted 38-byte entry per
// security (symbol, composite parts, periodicity, interval, slot), searched
// by halving. Its header is the shared point of several programs and is read
// and written only under its byte-range lock.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

int CompareIndexKeys(const TIndexEntry& a, const TIndexEntry& b) noexcept;
TIndexEntry KeyOf(const TSecRecord& r) noexcept;

int32_t ReadIndexHeader(TDirectory& dir, TIndexHeader& h, bool keep_lock);
int32_t WriteIndexHeader(TDirectory& dir, const TIndexHeader& h);  // releases the lock

// Finds a key: 0 and its position, or -191 (with the insertion point in
// `position` when asked for).
int32_t SearchIndex(TDirectory& dir, const TIndexEntry& key, uint32_t count, uint32_t& position,
                    TIndexEntry* found);
int32_t InsertIndexKey(TDirectory& dir, const TIndexEntry& key, bool allow_extra = false);
int32_t RemoveIndexKey(TDirectory& dir, const TIndexEntry& key);
// Writes the whole index from sorted entries; -199 on a duplicate key. With
// `whole` (a caller alone in the folder) a new file takes the old one's name
// once complete; otherwise the file shared with other programs is rewritten.
int32_t WriteWholeIndex(TDirectory& dir, std::vector<TIndexEntry>& entries, bool whole);

}  // namespace kxdb
