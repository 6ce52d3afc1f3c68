// data_records.cpp — positioning, finding, reading, writing, inserting,
// deleting, sorting and reshaping a locked security's records.
#include "libs/datafile/data_records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "libs/datafile/composites.h"
#include "libs/datafile/data_file.h"
#include "libs/datafile/date_time.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/folder_change.h"
#include "libs/datafile/security_locks.h"

namespace kxdb {
namespace {

// Carries out the record operations on a locked security, stored or composite. The public
// functions resolve a handle through Target or StoredTarget, turn a date or the current position
// into a 1-based record number, and leave file changes to RemoveCore, InsertCore, WriteCore or
// ReplaceDataFile. Reads go through ReadRange, which may answer from a read-ahead block in the
// lock entry, so code that changes the file must drop that block first. After a change the end
// dates are read back from the file, and count, dates and position in the lock entry are brought
// into line.
constexpr size_t kBlock = 0xFC00;

struct TTarget {
    TDirectory* dir = nullptr;
    TLockEntry* e = nullptr;
};

// Finds the open directory and the lock entry behind a handle, requiring the given lock level.
// Reading functions here ask for 16, changing ones for 32, and ChangeFields for 128.
int32_t Target(KXDBSecurityHandle h, int level, TTarget& t) {
    t.dir = FindDirectory(HandleDirectory(h));
    if (!t.dir) return kErrDirNotOpen;
    if (int32_t rc = RequireLock(h, level, t.e)) return rc;
    // From level 32 up the file may be about to change, so a block read earlier must not answer
    // later reads.
    if (level >= 32) t.e->ForgetReadAhead();
    return 0;
}

// As Target, for the operations that need records stored in the security's
// own data file: a composite's are made from its components and refused.
int32_t StoredTarget(KXDBSecurityHandle h, int level, TTarget& t) {
    if (int32_t rc = Target(h, level, t)) return rc;
    return t.e->rec.composite ? kErrComposite : 0;
}

bool Intraday(const TLockEntry& e) { return e.rec.periodicity == 'I'; }

// Returns -1, 0 or 1. Times count only for intraday data; otherwise two records of one date are
// equal whatever their times hold.
int Compare(int32_t d1, int32_t t1, int32_t d2, int32_t t2, bool intraday) {
    if (d1 != d2) return d1 < d2 ? -1 : 1;
    if (!intraday || t1 == t2) return 0;
    return t1 < t2 ? -1 : 1;
}

// Position 0 stands for the start of the data and is taken as record 1.
uint32_t Position(const TLockEntry& e) { return e.current[0] == 0 ? 1 : e.current[0]; }

// The record of a working copy after a change: stores it into the lock entry.
void Commit(TLockEntry& e, const TSecRecord& r, uint32_t count) { StoreChanges(e, r, static_cast<int32_t>(count)); }

int32_t RecordAt(TDirectory& dir, const TLockEntry& e, uint32_t k, KXDBPriceRecord& out) {
    return ReadRange(dir, e, k, 1, &out);
}

// Finds a date by binary search. Returns 0 for an exact hit and kNearest when the mode settles for
// a neighbour, in which case `at` is changed to that neighbour's date; callers tell both from
// errors by rc >= 0. The records must be in date order.
int32_t FindIn(TDirectory& dir, TLockEntry& e, KXDBDateTime& at, uint16_t& result, int mode) {
    result = 0;
    if (!IsFindMode(mode, false)) return kErrArgument;
    const bool intraday = Intraday(e);
    if (!intraday) at.time = 0;
    const uint32_t n = e.count;
    if (n == 0) return kErrNoRecords;
    KXDBPriceRecord first{}, last{};
    if (int32_t rc = RecordAt(dir, e, 1, first)) return rc;
    if (int32_t rc = RecordAt(dir, e, n, last)) return rc;
    // A date before the data has a neighbour on one side only, so at-or-after is the one mode that
    // gets record 1. The check against the last record mirrors this.
    if (Compare(at.date, at.time, first.date, first.time, intraday) < 0) {
        if (mode != kFindAtOrAfter) return kErrBeforeFirst;
        result = 1;
        at.date = first.date;
        at.time = intraday ? first.time : 0;
        return kNearest;
    }
    if (Compare(at.date, at.time, last.date, last.time, intraday) > 0) {
        if (mode != kFindAtOrBefore) return kErrAfterLast;
        result = static_cast<uint16_t>(n);
        at.date = last.date;
        at.time = intraday ? last.time : 0;
        return kNearest;
    }
    int64_t low = 1, high = n;
    // The first probe is the current record when it is in range, which shortens searches that land
    // close to the previous one.
    int64_t probe = (e.current[0] >= 1 && e.current[0] <= n) ? e.current[0] : (low + high) / 2;
    int diff = 0;
    KXDBPriceRecord r{};
    while (low <= high) {
        if (int32_t rc = RecordAt(dir, e, static_cast<uint32_t>(probe), r)) return rc;
        diff = Compare(at.date, at.time, r.date, r.time, intraday);
        if (diff == 0) {
            // Among records of equal date the first one is reported, so step back until the date
            // changes.
            while (probe > 1) {
                KXDBPriceRecord prev{};
                if (int32_t rc = RecordAt(dir, e, static_cast<uint32_t>(probe - 1), prev)) return rc;
                if (Compare(prev.date, prev.time, r.date, r.time, intraday) != 0) break;
                --probe;
            }
            result = static_cast<uint16_t>(probe);
            return 0;
        }
        if (diff < 0) high = probe - 1;
        else low = probe + 1;
        if (low <= high) probe = (low + high) / 2;
    }
    // The loop ends with probe on the last record compared and diff saying on which side of it the
    // date lies. Searching 25 in 10, 20, 30, 40 from position 0 probes records 2 and 3 and ends
    // with diff -1 at 3: at-or-before gives record 2, at-or-after record 3.
    int64_t k = 0;
    if (mode == kFindAtOrBefore) {
        k = diff < 0 ? probe - 1 : probe;
        if (k < 1) return kErrBeforeFirst;
    } else if (mode == kFindAtOrAfter) {
        k = diff < 0 ? probe : probe + 1;
        if (k > static_cast<int64_t>(n)) return kErrAfterLast;
    } else {
        return kErrNoExactDate;
    }
    if (int32_t rc = RecordAt(dir, e, static_cast<uint32_t>(k), r)) return rc;
    at.date = r.date;
    at.time = intraday ? r.time : 0;
    result = static_cast<uint16_t>(k);
    return kNearest;
}

// Records p-1 and p+n (when present) bound what may be written at p..p+n-1.
int32_t CheckBatch(TDirectory& dir, const TLockEntry& e, uint32_t p, const KXDBPriceRecord* recs, uint32_t n,
                   bool inserting) {
    // Needs n of at least 1, as recs[0] is read below. Equal neighbours pass; a step backwards in
    // date is refused.
    const bool intraday = Intraday(e);
    const bool has_time = (e.rec.mask & KXDB_FIELD_TIME) != 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (!IsValidDate(recs[i].date)) return kErrDate;
        if (has_time && !IsValidTime(recs[i].time, true)) return kErrTime;
        if (i > 0 && CompareRecords(recs[i - 1], recs[i], intraday) > 0) return kErrOrder;
    }
    if (p > 1 && p - 1 <= e.count) {
        KXDBPriceRecord prev{};
        if (int32_t rc = RecordAt(dir, e, p - 1, prev)) return rc;
        if (CompareRecords(prev, recs[0], intraday) > 0) return kErrOrder;
    }
    // An insert pushes record p behind the batch, while an overwrite leaves p + n as its next
    // neighbour. With p = 3 and n = 2, an insert is checked against records 2 and 3, an overwrite
    // against 2 and 5.
    const uint32_t after = inserting ? p : p + n;
    if (after >= 1 && after <= e.count) {
        KXDBPriceRecord next{};
        if (int32_t rc = RecordAt(dir, e, after, next)) return rc;
        if (CompareRecords(recs[n - 1], next, intraday) > 0) return kErrOrder;
    }
    return 0;
}

int32_t EncodeAndWrite(TDirectory& dir, const TLockEntry& e, uint32_t p, const KXDBPriceRecord* recs, uint32_t n) {
    // Needed even though Target dropped the block: the searches and CheckBatch have read records
    // since and may have filled it again.
    e.ForgetReadAhead();
    const int w = RecordWidth(e.rec.mask);
    const int fd = OpenDataFile(dir, e.rec);
    if (fd < 0) return fd;
    std::vector<uint8_t> raw(static_cast<size_t>(n) * static_cast<size_t>(w));
    for (uint32_t i = 0; i < n; ++i) {
        KXDBPriceRecord r = recs[i];
        if (!(e.rec.mask & KXDB_FIELD_TIME)) r.time = 0;
        EncodeRecord(r, e.rec.mask, raw.data() + static_cast<size_t>(i) * static_cast<size_t>(w));
    }
    // Record p starts at byte p x width, because the header fills the place of record 0.
    return WriteAt(fd, static_cast<int64_t>(p) * w, raw.data(), raw.size());
}

// Moves records [from, count] by `by` records (up when positive) in blocks,
// the last block first when moving up.
int32_t MoveRecords(TDirectory& dir, const TLockEntry& e, uint32_t from, uint32_t count, int64_t by) {
    e.ForgetReadAhead();
    if (from > count) return 0;
    const int w = RecordWidth(e.rec.mask);
    const int fd = OpenDataFile(dir, e.rec);
    if (fd < 0) return fd;
    const uint32_t per = static_cast<uint32_t>(std::max<size_t>(1, kBlock / static_cast<size_t>(w)));
    std::vector<uint8_t> buf(static_cast<size_t>(per) * static_cast<size_t>(w));
    const uint32_t total = count - from + 1;
    for (uint32_t done = 0; done < total;) {
        const uint32_t n = std::min(per, total - done);
        // The order keeps a block from overwriting records not yet read. Moving 3 to 7 up by 2
        // with blocks of 2 copies 6-7 to 8-9, then 4-5 to 6-7, then 3 to 5. Moving down starts at
        // `from` instead.
        const uint32_t start = by > 0 ? count - done - n + 1 : from + done;
        const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(w);
        if (int32_t rc = ReadAt(fd, static_cast<int64_t>(start) * w, buf.data(), bytes)) return rc;
        if (int32_t rc = WriteAt(fd, (static_cast<int64_t>(start) + by) * w, buf.data(), bytes)) return rc;
        done += n;
    }
    return 0;
}

int32_t SetLength(TDirectory& dir, const TLockEntry& e, uint32_t records) {
    e.ForgetReadAhead();
    const int fd = OpenDataFile(dir, e.rec);
    if (fd < 0) return fd;
    // One record more than asked, for the header.
    return SetFileLength(fd, (static_cast<int64_t>(records) + 1) * RecordWidth(e.rec.mask));
}

// Refreshes the first and last dates of the working copy from the file.
int32_t RefreshEnds(TDirectory& dir, const TLockEntry& e, TSecRecord& r, uint32_t count) {
    // With no records left there is nothing to read, so the last and base dates fall back to the
    // old first date.
    if (count == 0) {
        r.last_date = r.first_date;
        r.last_time = r.first_time;
        r.base_date = r.first_date;
        r.additional_date = r.additional_value = 0;
        return 0;
    }
    KXDBPriceRecord first{}, last{};
    // The entry still holds the old count, and ReadRange limits its read-ahead by it. The reads
    // therefore use a copy with the new count, which also keeps the block they fetch out of the
    // real entry.
    TLockEntry probe = e;
    probe.count = static_cast<uint16_t>(count);
    if (int32_t rc = RecordAt(dir, probe, 1, first)) return rc;
    if (int32_t rc = RecordAt(dir, probe, count, last)) return rc;
    // A base date equal to the old first date follows the first record, and one later than the new
    // first record is pulled back to it. An earlier one stays: base 90 with the first date moving
    // from 100 to 105 remains 90.
    if (r.base_date == r.first_date || r.base_date > first.date) r.base_date = first.date;
    r.first_date = first.date;
    r.first_time = Intraday(e) ? first.time : 0;
    r.last_date = last.date;
    r.last_time = Intraday(e) ? last.time : 0;
    return 0;
}

int32_t RemoveCore(TDirectory& dir, TLockEntry& e, uint32_t first, uint32_t n) {
    if (e.rec.composite) return kErrComposite;
    if (e.count == 0) return kErrNoRecords;
    if (first < 1 || first > e.count) return kErrRecordNumber;
    if (n == 0 || n > static_cast<uint32_t>(kMaxRecords)) return kErrCount;
    int32_t result = 0;
    uint64_t last = static_cast<uint64_t>(first) + n - 1;
    // A count reaching past the end is cut and reported as kFewerRemoved. Removing 5 from record 8
    // of 10 takes 8 to 10 and leaves 7 records.
    if (last > e.count) {
        last = e.count;
        result = kFewerRemoved;
    }
    if (n == 0 || last < first) return kErrCount;
    const uint32_t removed = static_cast<uint32_t>(last - first + 1);
    if (int32_t rc = MoveRecords(dir, e, static_cast<uint32_t>(last) + 1, e.count, -static_cast<int64_t>(removed)))
        return rc;
    const uint32_t count = e.count - removed;
    // The file may be cut only after the tail has moved down, or records still to be kept would be
    // lost.
    if (int32_t rc = SetLength(dir, e, count)) return rc;
    TSecRecord r = e.rec;
    if (int32_t rc = RefreshEnds(dir, e, r, count)) return rc;
    // The position stays on the record that closed the gap, or on the new last one when the tail
    // was removed.
    e.current[0] = static_cast<uint16_t>(count == 0 ? 1 : std::min<uint32_t>(first, count));
    Commit(e, r, count);
    return result;
}

int32_t InsertCore(TDirectory& dir, TLockEntry& e, uint32_t p, const KXDBPriceRecord* recs, uint32_t n) {
    if (n == 0 || n > static_cast<uint32_t>(kMaxRecords)) return kErrCount;
    const uint32_t c = e.count;
    if (static_cast<uint64_t>(c) + n > static_cast<uint64_t>(kMaxRecords)) return kErrResultTooLarge;
    // Positions outside the data are pulled to the nearest usable one; c + 1 means append.
    if (p < 1) p = 1;
    if (p > c + 1) p = c + 1;
    if (int32_t rc = CheckBatch(dir, e, p, recs, n, true)) return rc;
    if (p <= c) {
        // The file is lengthened before anything moves, so if it cannot grow, the call ends with
        // the records still in place. An append skips this and grows the file by its write.
        if (int32_t rc = SetLength(dir, e, c + n)) return rc;
        if (int32_t rc = MoveRecords(dir, e, p, c, n)) {
            SetLength(dir, e, c);
            return rc;
        }
    }
    // If the new records cannot be written, the tail is moved back over the gap and the file cut
    // to its old length.
    if (int32_t rc = EncodeAndWrite(dir, e, p, recs, n)) {
        if (p <= c) MoveRecords(dir, e, p + n, c + n, -static_cast<int64_t>(n));
        SetLength(dir, e, c);
        return rc;
    }
    TSecRecord r = e.rec;
    if (c == 0) r.base_date = recs[0].date;
    if (int32_t rc = RefreshEnds(dir, e, r, c + n)) return rc;
    // The position ends up behind the inserted records, so the next insert at the current position
    // continues the batch.
    e.current[0] = static_cast<uint16_t>(p + n);
    Commit(e, r, c + n);
    return 0;
}

// Writes over existing records from p and may run past the end, extending the data. Unlike
// InsertCore it moves nothing.
int32_t WriteCore(TDirectory& dir, TLockEntry& e, uint32_t p, const KXDBPriceRecord* recs, uint32_t n) {
    if (n == 0) return kErrCount;
    const uint32_t c = e.count;
    if (p < 1) p = 1;
    if (p > c + 1) p = c + 1;
    if (static_cast<uint64_t>(n) + std::min(c, p) > static_cast<uint64_t>(kMaxRecords)) return kErrResultTooLarge;
    if (int32_t rc = CheckBatch(dir, e, p, recs, n, false)) return rc;
    if (int32_t rc = EncodeAndWrite(dir, e, p, recs, n)) return rc;
    // Writing 4 records at 9 of 10 ends at 12 and makes the count 12; writing 2 at record 3 leaves
    // it at 10.
    const uint32_t count = std::max(c, p + n - 1);
    TSecRecord r = e.rec;
    if (c == 0) r.base_date = recs[0].date;
    if (int32_t rc = RefreshEnds(dir, e, r, count)) return rc;
    e.current[0] = static_cast<uint16_t>(p + n);
    Commit(e, r, count);
    return 0;
}

}  // namespace

int CompareRecords(const KXDBPriceRecord& a, const KXDBPriceRecord& b, bool intraday) noexcept {
    return Compare(a.date, a.time, b.date, b.time, intraday);
}

// Reads n records from `first` and decodes them into out. For a composite the work goes to
// ReadCompositeRange, which calls back here for each component.
int32_t ReadRange(TDirectory& dir, const TLockEntry& e, uint32_t first, uint32_t n, KXDBPriceRecord* out) {
    if (n == 0) return 0;
    if (e.rec.composite) return ReadCompositeRange(dir, e, first, n, out);
    const int w = RecordWidth(e.rec.mask);
    if (w < 8 || w > 32) return kErrFieldsMask;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    const size_t uw = static_cast<size_t>(w);
    if (n <= 16) {
        // Small reads go through a block read ahead, so reading one record at a
        // time costs one file read per block rather than one per record.
        if (first < e.ahead_first || first + n > e.ahead_first + e.ahead_count) {
            const int fd = OpenDataFile(dir, e.rec);
            if (fd < 0) return fd;
            const uint32_t room = static_cast<uint32_t>(kBlock / uw);
            // Takes as many records as fit in kBlock without passing the count, but at least n. At
            // width 28 a block holds 64512 / 28 = 2304 records.
            const uint32_t take = std::max(n, std::min(room, e.count >= first ? e.count - first + 1 : 0u));
            e.ahead.resize(static_cast<size_t>(take) * uw);
            // Cleared before the read, so a failed read cannot leave a block that looks filled;
            // the count is set again after success.
            e.ahead_count = 0;
            if (int32_t rc = ReadAt(fd, static_cast<int64_t>(first) * w, e.ahead.data(), e.ahead.size())) return rc;
            e.ahead_first = first;
            e.ahead_count = take;
        }
        std::memcpy(bytes, e.ahead.data() + static_cast<size_t>(first - e.ahead_first) * uw, static_cast<size_t>(n) * uw);
    } else {
        const int fd = OpenDataFile(dir, e.rec);
        if (fd < 0) return fd;
        // The raw records land at the front of the caller's own buffer, packed at file width, and
        // are spread out below.
        if (int32_t rc = ReadAt(fd, static_cast<int64_t>(first) * w, bytes, static_cast<size_t>(n) * uw)) return rc;
    }
    // Expand in place, the last record first, so no raw record is overwritten unread.
    for (uint32_t i = n; i-- > 0;) {
        // Decoded into a local first because source and target overlap; for record 0 they begin at
        // the same byte.
        KXDBPriceRecord r;
        DecodeRecord(bytes + static_cast<size_t>(i) * static_cast<size_t>(w), e.rec.mask, r);
        std::memcpy(bytes + static_cast<size_t>(i) * sizeof(KXDBPriceRecord), &r, sizeof r);
    }
    return 0;
}

// Writes a complete new data file under a temporary name and renames it over the real one, so a
// failure while writing leaves the old file in place. Sorting, removing duplicates and changing
// fields end here.
int32_t ReplaceDataFile(TDirectory& dir, TLockEntry& e, const KXDBPriceRecord* records, uint32_t n, uint16_t mask) {
    // A data file is only ever written at a width its periodicity allows.
    if (!IsStandardMask(mask, e.rec.periodicity == 'I')) return kErrFieldsMask;
    if (n > static_cast<uint32_t>(kMaxRecords)) return kErrResultTooLarge;
    e.ForgetReadAhead();
    const int w = RecordWidth(mask);
    TSecRecord r = e.rec;
    r.mask = mask;
    const std::string tmp = DataFileName(dir, r.file_number, kKindSortTemp);
    const std::string real = DataFileName(dir, r.file_number, kKindData);
    std::vector<uint8_t> raw((static_cast<size_t>(n) + 1) * static_cast<size_t>(w), 0);
    // The header holds the count plus one, low byte first: 300 records store 301, bytes 0x2D and
    // 0x01.
    raw[2] = static_cast<uint8_t>((n + 1) & 0xFF);
    raw[3] = static_cast<uint8_t>((n + 1) >> 8);
    for (uint32_t i = 0; i < n; ++i) {
        KXDBPriceRecord x = records[i];
        if (!(mask & KXDB_FIELD_TIME)) x.time = 0;
        EncodeRecord(x, mask, raw.data() + (static_cast<size_t>(i) + 1) * static_cast<size_t>(w));
    }
    const int fd = OpenCached(dir.number, tmp, kOpenCreate | kOpenTruncate, static_cast<int>(r.file_number));
    if (fd < 0) return fd;
    int32_t rc = WriteAt(fd, 0, raw.data(), raw.size());
    // Flushed before the rename, so the new file's contents are handed over before its name
    // replaces the old file.
    if (!rc) rc = FlushFile(fd);
    // The rename needs the cached descriptors for this file number closed first; later calls then
    // open the new file by name.
    CloseCached(3, dir.number, -1, static_cast<int>(r.file_number));
    if (!rc) rc = RenameFile(tmp, real);
    if (rc) {
        DeleteFile(tmp);
        return rc;
    }
    const uint16_t old_mask = e.rec.mask;
    // RefreshEnds decodes with the entry's mask, and the file already has the new width, so the
    // mask must change before it runs.
    e.rec.mask = mask;
    if (int32_t x = RefreshEnds(dir, e, r, n)) {
        e.rec.mask = old_mask;
        return x;
    }
    e.current[0] = 0;
    e.before_first = false;
    // The header already holds the count; the copy is marked for the security file.
    e.count = static_cast<uint16_t>(n);
    // Copies the record up to kSecLinkOffset and leaves what the entry holds beyond that as it is.
    std::memcpy(&e.rec, &r, kSecLinkOffset);
    e.flags |= kEntryRecordChanged;
    return 0;
}

int32_t SeekBegin(KXDBSecurityHandle h) {
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    t.e->current[0] = t.e->current[1] = 0;
    t.e->before_first = false;
    return 0;
}

// One past the last record: a write there appends, a forward read reports end of file, and a
// backward read starts from the last record.
int32_t SeekEnd(KXDBSecurityHandle h) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 16, t)) return rc;
    t.e->current[0] = static_cast<uint16_t>(t.e->count + 1);
    return 0;
}

int32_t RecordCount(KXDBSecurityHandle h, int32_t& count) {
    count = 0;
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    count = t.e->count;
    return 0;
}

int32_t CurrentPosition(KXDBSecurityHandle h, int16_t& number, KXDBDateTime& at) {
    number = 0;
    at = {0, 0};
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    const uint32_t p = Position(*t.e);
    if (p > t.e->count) return kErrEndOfFile;
    KXDBPriceRecord r{};
    if (int32_t rc = RecordAt(*t.dir, *t.e, p, r)) return rc;
    // A composite's record has a date but no number of its own to report, so the number stays 0.
    if (!t.e->rec.composite) number = static_cast<int16_t>(p);
    at.date = r.date;
    at.time = Intraday(*t.e) ? r.time : 0;
    return 0;
}

int32_t FindDate(KXDBSecurityHandle h, KXDBDateTime& at, uint16_t& number, int mode, bool move) {
    number = 0;
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    if (mode < 0 || mode > 2) return kErrArgument;
    const int32_t rc = FindIn(*t.dir, *t.e, at, number, mode);
    // The position moves for an exact hit or a neighbour; an error leaves it where it was.
    if (rc >= 0 && move) t.e->current[0] = number;
    return rc;
}

// Counts from the first record at or after `first` to the last at or before `last`. An empty
// security gives 0, while a range wholly before or after the data returns the search's error.
int32_t CountForDateRange(KXDBSecurityHandle h, const KXDBDateTime& first, const KXDBDateTime& last, uint16_t& count) {
    count = 0;
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    if (t.e->count == 0) return 0;
    KXDBDateTime a = first, b = last;
    uint16_t fa = 0, fb = 0;
    int32_t rc = FindIn(*t.dir, *t.e, a, fa, kFindAtOrAfter);
    if (rc < 0) return rc;
    rc = FindIn(*t.dir, *t.e, b, fb, kFindAtOrBefore);
    if (rc < 0) return rc;
    // A range that falls between two records gives fb < fa and so count 0: in 10, 20, 30 the range
    // 12 to 18 finds fa = 2 and fb = 1.
    if (fb >= fa) count = static_cast<uint16_t>(fb - fa + 1);
    return 0;
}

int32_t FindRecord(KXDBSecurityHandle h, uint16_t number, KXDBDateTime& at) {
    at = {0, 0};
    TTarget t;
    if (int32_t rc = StoredTarget(h, 16, t)) return rc;
    if (t.e->count == 0) return kErrNoRecords;
    if (number == 0 || number > t.e->count) return kErrRecordNumber;
    KXDBPriceRecord r{};
    if (int32_t rc = RecordAt(*t.dir, *t.e, number, r)) return rc;
    t.e->current[0] = number;
    at.date = r.date;
    at.time = Intraday(*t.e) ? r.time : 0;
    return 0;
}

int32_t DeleteCurrent(KXDBSecurityHandle h) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    return RemoveCore(*t.dir, *t.e, Position(*t.e), 1);
}

int32_t DeleteMultiple(KXDBSecurityHandle h, const KXDBDateTime& at, uint16_t count, int mode) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    if (!IsFindMode(mode, true)) return kErrArgument;
    uint32_t p = Position(*t.e);
    if (mode != kFindCurrent) {
        KXDBDateTime a = at;
        uint16_t found = 0;
        // Any nonzero result ends the call, kNearest included, so records are removed by date only
        // on an exact hit.
        if (int32_t rc = FindIn(*t.dir, *t.e, a, found, mode)) return rc;
        p = found;
    }
    return RemoveCore(*t.dir, *t.e, p, count);
}

int32_t DeleteByDates(KXDBSecurityHandle h, const KXDBDateTime& first, int first_mode, const KXDBDateTime& last,
                      int last_mode) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    KXDBDateTime a = first, b = last;
    uint16_t fa = 0, fb = 0;
    int32_t rc = FindIn(*t.dir, *t.e, a, fa, first_mode);
    if (rc < 0) return rc;
    // The second search starts its probing at the first hit. The position stays there if that
    // search fails.
    t.e->current[0] = fa;
    rc = FindIn(*t.dir, *t.e, b, fb, last_mode);
    if (rc < 0) return rc;
    if (fb < fa) return kErrCount;
    return RemoveCore(*t.dir, *t.e, fa, static_cast<uint32_t>(fb - fa + 1));
}

// Keeps one record per date, and per time for intraday data: the last of equal ones when keep_mode
// is 1, otherwise the first. Duplicates are found by comparing neighbours, which works only on
// ordered data.
int32_t RemoveDuplicates(KXDBSecurityHandle h, int keep_mode) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    const bool intraday = Intraday(*t.e);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t n = t.e->count;
        if (n < 2) return 0;
        std::vector<KXDBPriceRecord> all(n);
        if (int32_t rc = ReadRange(*t.dir, *t.e, 1, n, all.data())) return rc;
        std::vector<KXDBPriceRecord> kept;
        kept.reserve(n);
        bool ordered = true;
        for (const auto& r : all) {
            if (kept.empty()) {
                kept.push_back(r);
                continue;
            }
            const int c = CompareRecords(r, kept.back(), intraday);
            if (c < 0) {
                ordered = false;
                break;
            }
            if (c == 0) {
                if (keep_mode == 1) kept.back() = r;
            } else {
                kept.push_back(r);
            }
        }
        // Out-of-order data is sorted once and read again; if it is still out of order the call
        // gives up with kErrOrder. The sort is stable, so first and last among equals keep their
        // meaning.
        if (!ordered) {
            if (attempt == 1) return kErrOrder;
            if (int32_t rc = SortData(h)) return rc;
            continue;
        }
        // Nothing was dropped, so the file is not rewritten.
        if (kept.size() == n) return 0;
        return ReplaceDataFile(*t.dir, *t.e, kept.data(), static_cast<uint32_t>(kept.size()), t.e->rec.mask);
    }
    return 0;
}

// count brings the number wanted and returns the number read; it is 0 on error. The position
// advances past the records read.
int32_t ReadForward(KXDBSecurityHandle h, KXDBPriceRecord* out, uint16_t& count) {
    const uint16_t asked = count;
    count = 0;
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    if (asked == 0 || asked > kMaxRecords) return kErrCount;
    const uint32_t p = Position(*t.e);
    if (t.e->count < p) return kErrEndOfFile;
    uint32_t n = asked;
    int32_t result = 0;
    // Asking for 5 at record 8 of 10 reads 3, returns kFewerRead and leaves the position at 11,
    // where the next call reports end of file.
    if (t.e->count < p + n - 1) {
        n = t.e->count - p + 1;
        result = kFewerRead;
    }
    if (int32_t rc = ReadRange(*t.dir, *t.e, p, n, out)) return rc;
    t.e->current[0] = static_cast<uint16_t>(p + n);
    count = static_cast<uint16_t>(n);
    return result;
}

int32_t ReadOne(KXDBSecurityHandle h, KXDBPriceRecord& out) {
    uint16_t one = 1;
    // Cleared first, so an error detected before reading leaves a zero record.
    std::memset(&out, 0, sizeof out);
    const int32_t rc = ReadForward(h, &out, one);
    return rc == kFewerRead ? 0 : rc;
}

// Reads up to `count` records ending at the current position or at a found date. They arrive in
// ascending date order, and the position moves to just before them, so repeated calls page
// backwards.
int32_t ReadBack(KXDBSecurityHandle h, KXDBPriceRecord* out, const KXDBDateTime& at, uint16_t& count, int mode) {
    const uint16_t asked = count;
    count = 0;
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    if (asked == 0 || asked > kMaxRecords) return kErrCount;
    if (!IsFindMode(mode, true)) return kErrArgument;
    uint32_t end = 0;
    if (mode == kFindCurrent) {
        // Backward reads that already reached the first record have nothing left.
        if (t.e->before_first && t.e->current[0] == 0) return kFewerRead;
        // A position past the end, as SeekEnd sets it, is brought back to the last record; 0
        // remains only when there are no records.
        end = std::min<uint32_t>(Position(*t.e), t.e->count);
        if (end == 0) return kErrEndOfFile;
    } else {
        KXDBDateTime a = at;
        uint16_t found = 0;
        const int32_t rc = FindIn(*t.dir, *t.e, a, found, mode);
        if (rc < 0) return rc;
        end = found;
    }
    uint32_t n = asked, start = 0;
    int32_t result = 0;
    // Asking for 4 at position 10 reads 7 to 10 and leaves 6; the next reads 3 to 6 and leaves 2;
    // the third finds 2 records and returns kFewerRead.
    if (end < n) {
        n = end;
        start = 1;
        result = kFewerRead;
    } else {
        start = end - n + 1;
    }
    if (int32_t rc = ReadRange(*t.dir, *t.e, start, n, out)) return rc;
    t.e->current[0] = static_cast<uint16_t>(start - 1);
    // Position 0 otherwise means record 1, so this flag tells a finished backward read from a
    // fresh start.
    t.e->before_first = start == 1;
    count = static_cast<uint16_t>(n);
    return result;
}

// Reads from the first date found by `mode`, at most `count` records, and stops at `last`. Returns
// 0 when the range was covered, kCountFilled when the count ran out with records still following,
// and kFewerRead when the data ended before `last`.
int32_t ReadByDates(KXDBSecurityHandle h, KXDBPriceRecord* out, const KXDBDateTime& first, const KXDBDateTime& last,
                    uint16_t& count, int mode) {
    const uint16_t asked = count;
    count = 0;
    TTarget t;
    if (int32_t rc = Target(h, 16, t)) return rc;
    if (asked == 0 || asked > kMaxRecords) return kErrCount;
    const bool intraday = Intraday(*t.e);
    KXDBDateTime a = first;
    uint16_t s = 0;
    const int32_t found = FindIn(*t.dir, *t.e, a, s, mode);
    if (found < 0) return found;
    uint32_t n = asked;
    if (t.e->count < s + n - 1) n = t.e->count - s + 1;
    if (int32_t rc = ReadRange(*t.dir, *t.e, s, n, out)) return rc;
    const int32_t end_time = intraday ? last.time : 0;
    uint32_t delivered = 0;
    bool passed_end = false;
    // The read may have run past the end date. With 10 asked from record 5 and record 8 the last
    // in range, delivered stops at 4, the other 6 are zeroed and the position becomes 9.
    for (; delivered < n; ++delivered) {
        if (Compare(out[delivered].date, intraday ? out[delivered].time : 0, last.date, end_time, intraday) > 0) {
            passed_end = true;
            break;
        }
    }
    std::memset(out + delivered, 0, (n - delivered) * sizeof(KXDBPriceRecord));
    t.e->current[0] = static_cast<uint16_t>(s + delivered);
    count = static_cast<uint16_t>(delivered);
    if (passed_end) return 0;
    // The last record delivered falls exactly on the end date, so the range counts as covered even
    // though no later record was seen.
    if (delivered > 0 &&
        Compare(out[delivered - 1].date, intraday ? out[delivered - 1].time : 0, last.date, end_time, intraday) == 0)
        return 0;
    return t.e->count >= s + delivered ? kCountFilled : kFewerRead;
}

int32_t WriteAtCurrent(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    return WriteCore(*t.dir, *t.e, Position(*t.e), records, count);
}

int32_t InsertAtCurrent(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    if (Position(*t.e) > 65499 || t.e->count > 65499) return kErrSecurityFull;
    return InsertCore(*t.dir, *t.e, Position(*t.e), records, count);
}

// Puts one record where its date belongs: over an equal date if `overwrite` allows it, behind the
// last record, or in front of the next later one.
int32_t WriteByDate(KXDBSecurityHandle h, const KXDBPriceRecord& record, bool overwrite) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    // An empty security has nothing to search, and FindIn would report an error.
    if (t.e->count == 0) return WriteCore(*t.dir, *t.e, 1, &record, 1);
    KXDBDateTime a{record.date, record.time};
    uint16_t found = 0;
    const int32_t rc = FindIn(*t.dir, *t.e, a, found, kFindAtOrAfter);
    if (rc == 0) {
        if (!overwrite) return kErrDateExists;
        return WriteCore(*t.dir, *t.e, found, &record, 1);
    }
    if (rc == kErrAfterLast) return WriteCore(*t.dir, *t.e, t.e->count + 1u, &record, 1);
    // Here found is the first later record, and inserting at it keeps the order: 25 into 10, 20,
    // 30 finds record 3, and 30 becomes record 4.
    if (rc == kNearest) {
        if (t.e->count >= 65500) return kErrSecurityFull;
        return InsertCore(*t.dir, *t.e, found, &record, 1);
    }
    return rc;
}

// Overwrites existing records starting at a place chosen by position or by the first record's
// date; it does not make room. CheckBatch still refuses a batch that would break the date order.
int32_t WriteMultiple(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count, int mode) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    if (count == 0 || count > kMaxRecords) return kErrCount;
    if (!IsFindMode(mode, true)) return kErrArgument;
    uint32_t p = 1;
    if (t.e->count == 0) {
        p = 1;
    } else if (mode == kFindCurrent) {
        p = Position(*t.e);
    } else {
        KXDBDateTime a{records[0].date, records[0].time};
        uint16_t found = 0;
        // An exact search comes first, so dates outside the data are treated alike in each mode:
        // before the first starts at record 1, after the last appends. The mode decides only for
        // gaps: 25 in 10, 20, 30 overwrites 20 with at-or-before and 30 with at-or-after.
        int32_t rc = FindIn(*t.dir, *t.e, a, found, kFindExact);
        if (rc == kErrNoExactDate) {
            a = {records[0].date, records[0].time};
            rc = FindIn(*t.dir, *t.e, a, found, mode);
        }
        if (rc >= 0) p = found;
        else if (rc == kErrAfterLast) p = t.e->count + 1u;
        else if (rc == kErrBeforeFirst) p = 1;
        else return rc;
    }
    return WriteCore(*t.dir, *t.e, p, records, count);
}

int32_t InsertMultiple(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count, int mode) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    if (count == 0 || count > kMaxRecords) return kErrCount;
    if (!IsFindMode(mode, true)) return kErrArgument;
    if (static_cast<uint32_t>(count) + t.e->count > static_cast<uint32_t>(kMaxRecords)) return kErrResultTooLarge;
    uint32_t p = 1;
    if (t.e->count == 0) {
        p = 1;
    } else if (mode == kFindCurrent) {
        p = Position(*t.e);
    } else {
        KXDBDateTime a{records[0].date, records[0].time};
        uint16_t found = 0;
        // Once a date is used, the place is the first record at or after it whatever the mode,
        // since an insert goes in front of the record found. Records of an equal date therefore
        // end up behind the new ones.
        const int32_t rc = FindIn(*t.dir, *t.e, a, found, kFindAtOrAfter);
        if (rc >= 0) p = found;
        else if (rc == kErrAfterLast) p = t.e->count + 1u;
        else return rc;
    }
    return InsertCore(*t.dir, *t.e, p, records, count);
}

int32_t SortData(KXDBSecurityHandle h) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 32, t)) return rc;
    const uint32_t n = t.e->count;
    if (n < 2) return 0;
    std::vector<KXDBPriceRecord> all(n);
    if (int32_t rc = ReadRange(*t.dir, *t.e, 1, n, all.data())) return rc;
    // Times take part in the order when the records store them, judged by the mask rather than the
    // periodicity.
    const bool intraday = (t.e->rec.mask & KXDB_FIELD_TIME) != 0;
    // Stable, so records that compare equal keep their order, on which RemoveDuplicates relies.
    std::stable_sort(all.begin(), all.end(), [intraday](const KXDBPriceRecord& a, const KXDBPriceRecord& b) {
        return CompareRecords(a, b, intraday) < 0;
    });
    return ReplaceDataFile(*t.dir, *t.e, all.data(), n, t.e->rec.mask);
}

// Rewrites the data file with another set of fields. Fields dropped are zeroed, and an added open
// price is made up from the neighbouring prices.
int32_t ChangeFields(KXDBSecurityHandle h, uint16_t mask) {
    TTarget t;
    if (int32_t rc = StoredTarget(h, 128, t)) return rc;
    if (mask == t.e->rec.mask) return 0;
    if (!IsStandardMask(mask, t.e->rec.periodicity == 'I')) return kErrFieldsMask;
    // The record and its data file are rewritten: judged first as every
    // change to a security is.
    if (int32_t rc = TFolderChange(*t.dir).Take(h, 128)) return rc;
    const uint32_t n = t.e->count;
    std::vector<KXDBPriceRecord> all(n);
    if (n)
        if (int32_t rc = ReadRange(*t.dir, *t.e, 1, n, all.data())) return rc;
    const bool adds_open = (mask & KXDB_FIELD_OPEN) && !(t.e->rec.mask & KXDB_FIELD_OPEN);
    float previous_close = 0;
    for (auto& r : all) {
        // The new open is the previous close held within the day's low and high: with low 52 and
        // high 55, a close of 50 gives 52 and 60 gives 55. It must be worked out before high and
        // low may be zeroed below. The first record has no previous close and starts from 0.
        if (adds_open) r.open = MinOf<float>(MaxOf<float>(previous_close, r.low), r.high);
        previous_close = r.close;
        if (!(mask & KXDB_FIELD_OPEN)) r.open = 0;
        if (!(mask & KXDB_FIELD_HIGH)) r.high = 0;
        if (!(mask & KXDB_FIELD_LOW)) r.low = 0;
        if (!(mask & KXDB_FIELD_OI)) r.open_interest = 0;
        r.fields = mask;
    }
    if (int32_t rc = ReplaceDataFile(*t.dir, *t.e, all.data(), n, mask)) return rc;
    // The data file is already replaced here, so the result of writing the description does not
    // change the return value.
    if (t.dir->flags & kDirFieldFiles) WriteFieldText(*t.dir, t.e->rec);
    return 0;
}

}  // namespace kxdb
