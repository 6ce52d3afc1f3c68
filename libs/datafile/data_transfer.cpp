// data_transfer.cpp — copy, adjust and merge.
#include "libs/datafile/data_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "libs/datafile/data_file.h"
#include "libs/datafile/data_records.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/securities.h"
#include "libs/datafile/security_locks.h"

namespace kxdb {
namespace {

// Copies a security's files into another directory, adjusts a run of its records in place, and
// merges two securities' records by date. CopySecurity, AdjustData and MergeData work through lock
// entries checked by RequireLock and refuse composites; MergeDuplicateSecurity builds temporary
// entries of its own instead. Copying moves raw bytes, while the others decode records with
// ReadRange and work on them in memory. AdjustData then encodes them back over the same places,
// and both merges hand the finished list to ReplaceDataFile, so their order and size checks come
// before the destination's file is replaced.
float Apply(float field, char op, float value) {
    // Zero means no adjustment for every operator, which also keeps '/' from dividing by zero and
    // '*' from wiping the field out.
    if (value == 0.0f) return field;
    switch (op) {
        case '+': return value + field;
        case '-': return field - value;
        case '/': return field / value;
        // Any operator character other than '+', '-' and '/' multiplies, including one left at
        // zero.
        default: return value * field;
    }
}

// Copies in blocks of at most 0xFC00 (64512) bytes: a file of 100000 bytes takes one block of
// 64512 and one of 35488. The first failing call ends the copy, and what was written until then
// stays in the target for the caller to deal with.
int32_t CopyFileBytes(const std::string& from, const std::string& to, uint8_t directory) {
    const int in = OpenCached(directory, from, kOpenReadOnly);
    if (in < 0) return in;
    const int out = OpenCached(directory, to, kOpenCreate | kOpenTruncate);
    if (out < 0) return out;
    const int64_t size = FileLength(in);
    if (size < 0) return static_cast<int32_t>(size);
    std::vector<uint8_t> buf(0xFC00);
    for (int64_t done = 0; done < size;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buf.size()), size - done));
        if (int32_t rc = ReadAt(in, done, buf.data(), n)) return rc;
        if (int32_t rc = WriteAt(out, done, buf.data(), n)) return rc;
        done += static_cast<int64_t>(n);
    }
    return SetFileLength(out, size);
}

}  // namespace

int32_t CopySecurity(KXDBSecurityHandle source, uint8_t directory, bool charts, bool overwrite) {
    TDirectory* sdir = FindDirectory(HandleDirectory(source));
    TDirectory* ddir = FindDirectory(directory);
    if (!sdir || !ddir) return kErrDirNotOpen;
    TLockEntry* se = nullptr;
    if (int32_t rc = RequireLock(source, 16, se)) return rc;
    if (se->rec.composite) return kErrComposite;
    KXDBSecurityInfo info;
    InfoFromRecord(se->rec, sdir->number, HandleSlot(source), info);
    // The destination is locked right after it is added: a caller who could
    // not take that lock would leave it half made and unremovable.
    if (!LockTableHasRoom()) return kErrLockTableFull;
    KXDBSecurityInfo added = info;
    int32_t rc = AddSecurity(directory, added, 0);
    if (rc == kErrExists && !overwrite) return rc;
    if (rc && rc != kErrExists) return rc;
    // Remembers whether AddSecurity created the destination, because a failed lock below may undo
    // only what this call made.
    const bool made_here = rc == 0;
    KXDBSecurityID id;
    std::memset(&id, 0, sizeof id);
    id.size = sizeof id;
    id.directory = directory;
    std::memcpy(id.symbol, info.symbol, 14);
    id.periodicity = info.periodicity;
    id.interval = info.interval;
    // A new security's handle comes back from AddSecurity in `added`; an existing one has to be
    // looked up by symbol, periodicity and interval.
    KXDBSecurityHandle dh = made_here ? added.handle : 0;
    if (!made_here && (rc = GetSecurityHandle(id, dh))) return rc;
    if (dh == source) return kErrSameSecurity;
    // The destination is locked here (never one the caller holds), which
    // decides it as every change decides what it touches, before its data
    // file is written over.
    rc = LockSecurity(dh, 128);
    if (rc) {
        // One this copy made goes again; one that was there stays whole.
        if (made_here) DeleteSecurity(dh, false);
        return rc;
    }
    TLockEntry* de = FindLockEntry(dh);
    de->ForgetReadAhead();
    // The changes gather in a copy of the record and reach the entry through StoreChanges only
    // once the file copies have succeeded.
    TSecRecord r = de->rec;
    // Takes over the source's description but not its identity: the file number used for the
    // target names below is still the destination's own.
    if (overwrite) {
        std::memcpy(r.name, se->rec.name, sizeof r.name);
        r.mask = se->rec.mask;
        r.first_date = se->rec.first_date;
        r.first_time = se->rec.first_time;
        r.last_date = se->rec.last_date;
        r.last_time = se->rec.last_time;
        r.base_date = se->rec.base_date;
        r.session_start = se->rec.session_start;
        r.session_end = se->rec.session_end;
        r.star = se->rec.star;
        r.price_fraction = se->rec.price_fraction;
        r.additional_date = se->rec.additional_date;
        r.additional_value = se->rec.additional_value;
    }
    CloseCached(3, ddir->number, -1, static_cast<int>(de->rec.file_number));
    rc = CopyFileBytes(DataFileName(*sdir, se->rec.file_number), DataFileName(*ddir, de->rec.file_number),
                       ddir->number);
    if (!rc) {
        const std::string dop = DataFileName(*sdir, se->rec.file_number, kKindFieldText);
        // The field text file is optional, so a source without one is no error.
        if (FileExists(dop))
            rc = CopyFileBytes(dop, DataFileName(*ddir, de->rec.file_number, kKindFieldText), ddir->number);
    }
    if (!rc && charts) {
        const std::string folder = FileName(*ddir, kKindChart | kNameFolderOnly);
        if (!FolderExists(folder)) rc = CreateFolder(folder);
        for (int kind : {kKindChart, kKindChart2}) {
            const std::string from = DataFileName(*sdir, se->rec.file_number, kind);
            if (!rc && FileExists(from)) rc = CopyFileBytes(from, DataFileName(*ddir, de->rec.file_number, kind), ddir->number);
        }
    }
    if (!rc) {
        CloseCached(3, ddir->number, -1, static_cast<int>(de->rec.file_number));
        StoreChanges(*de, r, se->count);
        de->flags &= ~kEntryCountChanged;  // the copied header already holds it
        de->count = se->count;
    }
    UnlockSecurity(dh);
    // From the first copied byte the destination's files may be half written, so a failure removes
    // the security, even one that was there before this call.
    if (rc) DeleteSecurity(dh, false);
    return rc;
}

int32_t AdjustData(KXDBSecurityHandle h, const KXDBDateTime& first, const KXDBDateTime& last, const TAdjustment& a) {
    TDirectory* dir = FindDirectory(HandleDirectory(h));
    if (!dir) return kErrDirNotOpen;
    TLockEntry* e = nullptr;
    if (int32_t rc = RequireLock(h, 32, e)) return rc;
    if (e->rec.composite) return kErrComposite;
    e->ForgetReadAhead();
    // FindDate replaces the date it is given with the nearest record's, so it works on copies of
    // the caller's range ends.
    KXDBDateTime fa = first, fb = last;
    uint16_t ra = 0, rb = 0;
    int32_t rc = FindDate(h, fa, ra, kFindAtOrAfter, false);
    // Only negative results are errors; 25, for a nearest match, is a normal outcome here.
    if (rc < 0) return rc;
    rc = FindDate(h, fb, rb, kFindAtOrBefore, false);
    if (rc < 0) return rc;
    // Happens when the range falls between two records. With records on the 4th and the 7th and a
    // range of the 5th to the 6th, ra is 2 and rb is 1.
    if (rb < ra) return kErrCount;
    // Both ends are included: records 3 to 5 make 3.
    const uint32_t n = rb - ra + 1u;
    std::vector<KXDBPriceRecord> recs(n);
    if ((rc = ReadRange(*dir, *e, ra, n, recs.data()))) return rc;
    const uint16_t m = e->rec.mask;
    for (auto& r : recs) {
        // Empty records stay as they are; adding to one would turn a gap into a price.
        if (IsEmptyPriceRecord(r)) continue;
        // Close and volume are adjusted whatever the mask says; the other fields only when the
        // security stores them.
        r.close = Apply(r.close, a.op_close, a.close);
        if (m & KXDB_FIELD_HIGH) r.high = Apply(r.high, a.op_high, a.high);
        if (m & KXDB_FIELD_LOW) r.low = Apply(r.low, a.op_low, a.low);
        if (m & KXDB_FIELD_OI) r.open_interest = Apply(r.open_interest, a.op_oi, a.oi);
        if (m & KXDB_FIELD_OPEN) r.open = Apply(r.open, a.op_open, a.open);
        // Volume is kept whole by rounding down: 101 times 0.5 gives 50.5 and is stored as 50.
        r.volume = std::floor(Apply(r.volume, a.op_volume, a.volume));
    }
    // The mask is unchanged, so each encoded record has the width of the one it replaces and the
    // block fits exactly where it was read. Dates are not touched either, so the record order
    // holds.
    const int w = RecordWidth(m);
    std::vector<uint8_t> raw(static_cast<size_t>(n) * static_cast<size_t>(w));
    for (uint32_t i = 0; i < n; ++i) EncodeRecord(recs[i], m, raw.data() + static_cast<size_t>(i) * static_cast<size_t>(w));
    const int fd = OpenDataFile(*dir, e->rec);
    if (fd < 0) return fd;
    e->ForgetReadAhead();
    // Records count from 1 and the header takes the first record's width, so record number times
    // width is the offset: at width 28, record 3 starts at byte 84.
    return WriteAt(fd, static_cast<int64_t>(ra) * w, raw.data(), raw.size());
}

int32_t MergeData(KXDBSecurityHandle source, KXDBSecurityHandle destination, int mode) {
    if (source == destination) return kErrSameSecurity;
    TDirectory* sdir = FindDirectory(HandleDirectory(source));
    TDirectory* ddir = FindDirectory(HandleDirectory(destination));
    if (!sdir || !ddir) return kErrDirNotOpen;
    TLockEntry *se = nullptr, *de = nullptr;
    if (int32_t rc = RequireLock(source, 16, se)) return rc;
    if (int32_t rc = RequireLock(destination, 32, de)) return rc;
    de->ForgetReadAhead();
    if (se->rec.composite || de->rec.composite) return kErrComposite;
    // Records are merged without conversion, so both sides must store the same fields at the same
    // periodicity and, for intraday data, the same interval.
    if (se->rec.mask != de->rec.mask || se->rec.periodicity != de->rec.periodicity ||
        (se->rec.periodicity == 'I' && se->rec.interval != de->rec.interval))
        return kErrDiffer;
    if (se->count == 0) return 0;
    if (static_cast<uint32_t>(se->count) + de->count > static_cast<uint32_t>(kMaxRecords)) {
        // Equal dates may still bring the total under the limit; counted below.
    }
    std::vector<KXDBPriceRecord> a(se->count), b(de->count);
    if (int32_t rc = ReadRange(*sdir, *se, 1, se->count, a.data())) return rc;
    if (!b.empty())
        if (int32_t rc = ReadRange(*ddir, *de, 1, de->count, b.data())) return rc;
    const bool intraday = de->rec.periodicity == 'I';
    std::vector<KXDBPriceRecord> out;
    out.reserve(a.size() + b.size());
    size_t i = 0, j = 0;
    // Two-way merge with the source in `a` and the destination in `b`. When one side runs out, the
    // rest of the other follows.
    while (i < a.size() || j < b.size()) {
        KXDBPriceRecord next;
        if (j >= b.size()) {
            next = a[i++];
        } else if (i >= a.size()) {
            next = b[j++];
        } else {
            const int c = CompareRecords(a[i], b[j], intraday);
            if (c < 0) {
                next = a[i++];
            } else if (c > 0) {
                next = b[j++];
            } else if (mode == 0) {
                next = a[i++];
                ++j;
            } else if (mode == 1) {
                next = b[j++];
                ++i;
            } else {
                // Other modes keep both, the destination's first. Only `j` moves, so the source's
                // record is compared again: source 3, 5 and destination 3, 4 give 3, 3, 4, 5.
                next = b[j++];
            }
        }
        // Catches an input that was not in order to begin with; equal neighbours pass.
        if (!out.empty() && CompareRecords(out.back(), next, intraday) > 0) return kErrOrder;
        out.push_back(next);
        if (out.size() > static_cast<size_t>(kMaxRecords)) return kErrResultTooLarge;
    }
    // Saved first, because ReplaceDataFile is given the entry to change and the comparison below
    // needs the earlier values.
    const int32_t additional_date = de->rec.additional_date, additional_value = de->rec.additional_value;
    if (int32_t rc = ReplaceDataFile(*ddir, *de, out.data(), static_cast<uint32_t>(out.size()), de->rec.mask)) return rc;
    // The later additional date brings its value along; on a tie the destination's value stays.
    if (se->rec.additional_date > additional_date) {
        de->rec.additional_date = se->rec.additional_date;
        de->rec.additional_value = se->rec.additional_value;
    } else {
        de->rec.additional_value = additional_value;
    }
    return 0;
}

int32_t MergeDuplicateSecurity(TDirectory& dir, TSecRecord& keep, const TSecRecord& duplicate) {
    if (dir.flags & kDirReadOnly) return kErrDuplicate;
    // ReadRange and ReplaceDataFile need a lock entry, so temporary ones are built from the two
    // records and their counts loaded from the data files.
    TLockEntry a, b;
    a.rec = keep;
    b.rec = duplicate;
    bool repaired = false, made_new = false;
    if (int32_t rc = LoadRecordCount(dir, a.rec, a.count, repaired, made_new)) return rc;
    if (int32_t rc = LoadRecordCount(dir, b.rec, b.count, repaired, made_new)) return rc;
    std::vector<KXDBPriceRecord> x(a.count), y(b.count);
    if (a.count)
        if (int32_t rc = ReadRange(dir, a, 1, a.count, x.data())) return rc;
    if (b.count)
        if (int32_t rc = ReadRange(dir, b, 1, b.count, y.data())) return rc;
    const bool intraday = keep.periodicity == 'I';
    auto before = [intraday](const KXDBPriceRecord& l, const KXDBPriceRecord& r) {
        return CompareRecords(l, r, intraday) < 0;
    };
    // Unlike MergeData, this accepts unordered files and sorts them first; the stable sort leaves
    // records of equal date in their file order.
    std::stable_sort(x.begin(), x.end(), before);
    std::stable_sort(y.begin(), y.end(), before);
    const uint16_t mask = static_cast<uint16_t>(keep.mask | duplicate.mask);
    // The union of two field sets need not be a set the format allows; such a pair is refused
    // before anything is replaced.
    if (!IsStandardMask(mask, intraday)) return kErrDiffer;
    std::vector<KXDBPriceRecord> out;
    out.reserve(x.size() + y.size());
    size_t i = 0, j = 0;
    while (i < x.size() || j < y.size()) {
        if (j >= y.size() || (i < x.size() && CompareRecords(x[i], y[j], intraday) <= 0)) {
            // On a tie the duplicate's record is passed over and the kept one's goes out: 1, 2
            // merged with 2, 3 gives 1, 2, 3 with the 2 from `x`.
            if (j < y.size() && CompareRecords(x[i], y[j], intraday) == 0) ++j;
            out.push_back(x[i++]);
        } else {
            out.push_back(y[j++]);
        }
        if (out.size() > static_cast<size_t>(kMaxRecords)) return kErrResultTooLarge;
    }
    if (int32_t rc = ReplaceDataFile(dir, a, out.data(), static_cast<uint32_t>(out.size()), mask)) return rc;
    // Only the bytes before kSecLinkOffset are taken from the updated entry; the rest of `keep`
    // stays as the caller had it.
    std::memcpy(&keep, &a.rec, kSecLinkOffset);
    // Set from the merged size, as the total can pass the limit when neither part did: 32766
    // records give 0, 32767 give 1.
    keep.large_file = out.size() > 32766 ? 1 : 0;
    return 0;
}

}  // namespace kxdb
