// symbol_index.cpp — the symbol index file.
#include "libs/datafile/symbol_index.h"

#include <algorithm>
#include <cstring>

#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/working_header.h"

namespace kxdb {
namespace {

// Keeps the index file in key order and looks keys up by halving over fixed-size entries. The
// header fills record 0, so entries count from 1 and a position times kEntrySize is its file
// offset. Insert and remove read the header with its lock kept, search, shift the tail by one
// entry and write the new count last, which also ends the lock; their failure paths release it
// themselves. SearchIndex and ShiftEntries take no lock of their own and rely on the count they
// are given.
int CompareText(const char* a, const char* b, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

constexpr int64_t kEntrySize = sizeof(TIndexEntry);

}  // namespace

// The first byte is compared as signed, so symbols starting at 0x80 or above sort before ASCII
// ones: 0xDB counts as -37, ahead of 'A' at 65. The slot takes no part, so entries that differ
// only in slot are the same key.
int CompareIndexKeys(const TIndexEntry& a, const TIndexEntry& b) noexcept {
    const int first = static_cast<signed char>(a.symbol[0]) - static_cast<signed char>(b.symbol[0]);
    if (first) return first;
    if (int c = CompareText(a.symbol, b.symbol, sizeof a.symbol)) return c;
    if (a.op && b.op) {
        if (int c = CompareText(a.second_symbol, b.second_symbol, sizeof a.second_symbol)) return c;
        if (a.op != b.op) return static_cast<unsigned char>(a.op) - static_cast<unsigned char>(b.op);
    }
    if (a.periodicity != b.periodicity)
        return static_cast<unsigned char>(a.periodicity) - static_cast<unsigned char>(b.periodicity);
    if (a.interval != b.interval) return a.interval < b.interval ? -1 : 1;
    // Operators can still differ here only when one side has none; its 0 puts the plain security
    // ahead of the composite.
    return static_cast<unsigned char>(a.op) - static_cast<unsigned char>(b.op);
}

TIndexEntry KeyOf(const TSecRecord& r) noexcept {
    TIndexEntry e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.symbol, r.symbol, sizeof e.symbol);
    e.symbol[14] = '\0';
    if (r.composite) {
        std::memcpy(e.second_symbol, r.second_symbol, sizeof e.second_symbol);
        e.second_symbol[14] = '\0';
        e.op = r.op;
    }
    e.periodicity = r.periodicity;
    // An interval left in a record that is not 'I' must not make a different key, so it becomes 0.
    e.interval = r.periodicity == 'I' ? static_cast<uint16_t>(r.interval) : 0;
    e.slot = r.slot;
    return e;
}

int32_t ReadIndexHeader(TDirectory& dir, TIndexHeader& h, bool keep_lock) {
    return ReadWorkingHeader(dir, kKindIndex, h, kIndexMagic, kErrIndexMagic, keep_lock);
}

int32_t WriteIndexHeader(TDirectory& dir, const TIndexHeader& h) { return WriteWorkingHeader(dir, kKindIndex, h); }

int32_t SearchIndex(TDirectory& dir, const TIndexEntry& key, uint32_t count, uint32_t& position,
                    TIndexEntry* found) {
    const int fd = OpenWorkingFile(dir, kKindIndex);
    if (fd < 0) return fd;
    int64_t low = 1, high = count, middle = 1;
    int last = 0;
    while (low <= high) {
        middle = (low + high) / 2;
        TIndexEntry e;
        if (int32_t rc = ReadAt(fd, middle * kEntrySize, &e, sizeof e)) return rc;
        last = CompareIndexKeys(key, e);
        if (last == 0) {
            position = static_cast<uint32_t>(middle);
            if (found) *found = e;
            return 0;
        }
        if (last < 0) high = middle - 1;
        else low = middle + 1;
    }
    // last is the result against entry middle: a smaller key goes there, a larger one just after.
    // With B, D, F, a search for E tests 2, then 3, and gives 3; G gives 4, one past the end. An
    // empty index needs its own case, since middle + 1 would give 2.
    position = static_cast<uint32_t>(count == 0 ? 1 : (last < 0 ? middle : middle + 1));
    return kErrNotFound;
}

namespace {
// Moves entries [from, count] by `delta` records (+1 or -1).
int32_t ShiftEntries(int fd, uint32_t from, uint32_t count, int delta) {
    if (from > count) return 0;
    // The tail passes through memory in one piece, so overlapping source and target do no harm:
    // from 3, count 5, delta +1 rewrites entries 3 to 5 as 4 to 6.
    std::vector<TIndexEntry> block(count - from + 1);
    if (int32_t rc = ReadAt(fd, from * kEntrySize, block.data(), block.size() * sizeof(TIndexEntry))) return rc;
    return WriteAt(fd, (static_cast<int64_t>(from) + delta) * kEntrySize, block.data(),
                   block.size() * sizeof(TIndexEntry));
}
}  // namespace

int32_t InsertIndexKey(TDirectory& dir, const TIndexEntry& key, bool allow_extra) {
    TIndexHeader h;
    if (int32_t rc = ReadIndexHeader(dir, h, true)) return rc;
    const int fd = OpenWorkingFile(dir, kKindIndex);
    auto fail = [&](int32_t rc) {
        LockRange(fd, 0, sizeof h, 0);
        return rc;
    };
    if (h.count >= static_cast<uint32_t>(kMaxSecurities) + (allow_extra ? 1u : 0u)) return fail(kErrDirectoryFull);
    uint32_t point = 1;
    if (h.count > 0) {
        const int32_t rc = SearchIndex(dir, key, h.count, point, nullptr);
        if (rc == 0) return fail(kErrExists);
        if (rc != kErrNotFound) return fail(rc);
    }
    if (point <= h.count)
        if (int32_t rc = ShiftEntries(fd, point, h.count, +1)) return fail(rc);
    if (int32_t rc = WriteAt(fd, point * kEntrySize, &key, sizeof key)) {
        // The tail now sits at point + 1 to count + 1; moving it back closes the gap, and the
        // header still has the old count.
        if (point <= h.count) ShiftEntries(fd, point + 1, h.count + 1, -1);
        return fail(rc);
    }
    ++h.count;
    return WriteIndexHeader(dir, h);
}

int32_t RemoveIndexKey(TDirectory& dir, const TIndexEntry& key) {
    TIndexHeader h;
    if (int32_t rc = ReadIndexHeader(dir, h, true)) return rc;
    const int fd = OpenWorkingFile(dir, kKindIndex);
    uint32_t point = 0;
    int32_t rc = h.count ? SearchIndex(dir, key, h.count, point, nullptr) : kErrNotFound;
    // Removing entry 2 of 5 moves 3 to 5 down to 2 to 4; the last entry needs no move.
    if (!rc && point < h.count) rc = ShiftEntries(fd, point + 1, h.count, -1);
    if (rc) {
        LockRange(fd, 0, sizeof h, 0);
        return rc;
    }
    --h.count;
    // One record more than the count, for the header; this cuts off the leftover copy of the last
    // entry.
    SetFileLength(fd, (static_cast<int64_t>(h.count) + 1) * kEntrySize);
    return WriteIndexHeader(dir, h);
}

int32_t WriteWholeIndex(TDirectory& dir, std::vector<TIndexEntry>& entries, bool whole) {
    std::sort(entries.begin(), entries.end(),
              [](const TIndexEntry& a, const TIndexEntry& b) { return CompareIndexKeys(a, b) < 0; });
    // Runs before the file is opened, so a duplicate found here leaves the old index untouched.
    for (size_t i = 1; i < entries.size(); ++i)
        if (CompareIndexKeys(entries[i - 1], entries[i]) == 0) return kErrDuplicate;
    TIndexHeader h = NewWorkingHeader<TIndexHeader>(kIndexMagic, dir.folder_id);
    h.count = static_cast<uint32_t>(entries.size());
    std::vector<TIndexEntry> all(entries.size() + 1);
    std::memcpy(&all[0], &h, sizeof h);
    std::copy(entries.begin(), entries.end(), all.begin() + 1);
    if (whole) {
        std::string name;
        if (int32_t rc = BuildFileName(dir, 0, kKindIndex, name)) return rc;
        return ReplaceWholeFile(name, all.data(), all.size() * sizeof(TIndexEntry));
    }
    const int fd = OpenWorkingFile(dir, kKindIndex, kOpenCreate | kOpenTruncate);
    if (fd < 0) return fd;
    return WriteAt(fd, 0, all.data(), all.size() * sizeof(TIndexEntry));
}

}  // namespace kxdb
