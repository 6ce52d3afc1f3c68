// security_locks.cpp — the caller's lock table, the lock file and the registration check.
#include "libs/datafile/security_locks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/datafile/composites.h"
#include "libs/datafile/data_file.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/folder_evidence.h"
#include "libs/datafile/security_check.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/working_header.h"

namespace kxdb {
namespace {

// Grants, tracks and releases locks on securities. A lock lives in two places: as a type and
// holder bits in the lock file, which other programs read, and as an entry in this process's
// table, with the security's record and count loaded under it. Locking goes through LockOne, which
// loads the security before the holder bit is written; unlocking goes through ReleaseOne, which
// writes changes back before the bit comes off. When the caller's registration is found gone, the
// directory is marked evicted and its entries are dropped unwritten.
struct TLockTable {
    TLockEntry entries[kLockTableSize];
    TLockEntry* begin() { return entries; }
    TLockEntry* end() { return entries + kLockTableSize; }
};
TLockTable& Table() {
    static auto* t = new TLockTable;  // never destroyed, see api_lock.cpp
    return *t;
}

constexpr int64_t kLockRecSize = sizeof(TLockRecord);

// Users count from 1 and bits from the high end: user 1 is 0x80 of byte 0, user 8 is 0x01 of byte
// 0, user 9 is 0x80 of byte 1. User 0 must be kept out before, as it would give a negative shift.
bool HasBit(const TLockRecord& r, int slot) { return (r.holders[(slot - 1) / 8] & (0x80 >> ((slot - 1) % 8))) != 0; }
void SetBit(TLockRecord& r, int slot) { r.holders[(slot - 1) / 8] |= static_cast<uint8_t>(0x80 >> ((slot - 1) % 8)); }
void ClearBit(TLockRecord& r, int slot) {
    r.holders[(slot - 1) / 8] &= static_cast<uint8_t>(~(0x80 >> ((slot - 1) % 8)));
}
// Sets single to the user number only when exactly one bit is set. Bits of users 3 and 9 return 2
// with single 0; user 9 alone returns 1 with single 9.
int CountBits(const TLockRecord& r, int& single) {
    int n = 0;
    single = 0;
    for (int s = 1; s <= kMaxUsers; ++s)
        if (HasBit(r, s)) {
            ++n;
            single = s;
        }
    if (n != 1) single = 0;
    return n;
}

// Takes a user's bit off a lock record; a record nobody holds any more is unlocked.
void DropHolder(TLockRecord& r, int slot) {
    ClearBit(r, slot);
    int single;
    // LockOne takes type 0 alone as free. A record left at 32 with no bits set would refuse every
    // user.
    if (CountBits(r, single) == 0) r.type = 0;
}

void FreeEntry(TLockEntry& e) { e = TLockEntry{}; }

void SetFailedLock(uint8_t dir, int type, int holders, int slot) {
    auto& c = Caller();
    c.failed_lock_directory = dir;
    c.failed_lock_type = type;
    c.failed_lock_holders = holders;
    c.failed_lock_slot = slot;
}

// A refused lock leaves the security's data file unopened: it is the file
// the caller's message names.
void NoteRefusedDataFile(TDirectory& dir, uint32_t slot) {
    TSecRecord r;
    // Read unchecked, without header test or record lock, since it only serves a message. A
    // composite or a file number of 0 names no data file, and a failed read just leaves nothing
    // noted.
    if (ReadSecRecord(dir, slot, r, false) == 0 && !r.composite && r.file_number)
        NoteFailedFile(DataFileName(dir, r.file_number));
}

// Reads, changes and writes lock record `slot` under its byte-range lock.
template <typename F>
int32_t WithLockRecord(TDirectory& dir, uint32_t slot, F change) {
    const int fd = OpenWorkingFile(dir, kKindLock);
    if (fd < 0) return fd;
    // The header is as long as one lock record, so slot 1 follows right after it.
    const int64_t off = static_cast<int64_t>(slot) * kLockRecSize;
    if (int32_t rc = LockRange(fd, off, kLockRecSize, 1)) return rc;
    TLockRecord rec;
    int32_t rc = ReadAt(fd, off, &rec, sizeof rec);
    bool write = false;
    // The callback runs while the byte-range lock is held, so what it tests still holds when the
    // record is written. A code other than 0, or write left false, leaves the record on disk as it
    // was.
    if (!rc) rc = change(rec, write);
    if (!rc && write) rc = WriteAt(fd, off, &rec, sizeof rec);
    LockRange(fd, off, kLockRecSize, 0);
    return rc;
}

// A composite reads its components at the slots its record names: each
// must hold the component's data file, a live plain security of the
// composite's periodicity. A slot that does not is damage of the security
// file, told, and the composite is not read from another security.
int32_t CheckComponents(TDirectory& dir, uint32_t slot, const TSecRecord& c) {
    for (int side = 0; side < 2; ++side) {
        const uint32_t at = FieldOf<uint32_t>(side == 0, c.component1_slot, c.component2_slot);
        const uint32_t file = FieldOf<uint32_t>(side == 0, c.component1_file, c.component2_file);
        TSecRecord p;
        // The checked read also refuses a component slot the header does not count, and that ends
        // in the same damage message as a wrong component.
        const bool read = ReadSecRecord(dir, at, p) == 0;
        if (read) DecidedView(dir, at, p);  // the component as the folder's one rule decides it
        if (read && p.in_use && !p.deleted && !p.composite && p.file_number == file && p.periodicity == c.periodicity)
            continue;
        return NoteDamage(kErrSecMagic, FileName(dir, kKindSecurities),
                          SlotText(slot, c) + " has slot " + std::to_string(at) +
                              " as its " + (side == 0 ? "first" : "second") + " component, not data file " +
                              std::to_string(file));
    }
    return 0;
}

int32_t LoadSecurity(TDirectory& dir, TLockEntry& e) {
    if (int32_t rc = ReadSecRecord(dir, HandleSlot(e.handle), e.rec)) return rc;
    // A slot that holds no live security ends here, so the deciding below is not asked about a
    // deleted one.
    if (!SlotIsLive(e.rec)) return kErrNotFound;
    // The security as the folder's one rule decides it from every copy of
    // its facts: a record damaged while the folder is open is read on the
    // data file, at the width, the other copies decide, never on another
    // security's; one nothing decides is told. A damaged composite may
    // still be deleted (locked alone, at 127).
    if (!(e.rec.composite && e.type == 127)) {
        if (int32_t rc = CheckHeldSecurity(dir, HandleSlot(e.handle), e.rec)) return rc;
    } else {
        // Locked alone to be deleted: taken as decided when the copies
        // decide it (its chains are found by what it is), as it stands else.
        TSecRecord decided = e.rec;
        if (CheckHeldSecurity(dir, HandleSlot(e.handle), decided) == 0) e.rec = decided;
        ForgetFailedFile();
    }
    if (e.rec.composite) {
        // Locked to be deleted (127), its components are not read.
        if (e.type != 127)
            if (int32_t rc = CheckComponents(dir, HandleSlot(e.handle), e.rec)) return rc;
        // The component handles are filled in here, but their locks are taken later by
        // LockSecurity, once this composite's own lock stands.
        e.components[0] = MakeHandle(dir.number, e.rec.component1_slot, false);
        e.components[1] = MakeHandle(dir.number, e.rec.component2_slot, false);
        return 0;
    }
    bool repaired = false, made_new = false;
    if (int32_t rc = LoadRecordCount(dir, e.rec, e.count, repaired, made_new)) return rc;
    // Both flags are set so that the release writes the mended count and the record. Under a lock
    // of type 16 they stay in memory, as ReleaseOne writes a plain security back only from type 32
    // up.
    if (repaired) e.flags |= kEntryRecordChanged | kEntryCountChanged;
    // A data file made new holds no prices, so the last and base dates fall back to the first date
    // and the times are cleared.
    if (made_new) {
        e.rec.first_time = e.rec.last_time = 0;
        e.rec.last_date = e.rec.first_date;
        e.rec.base_date = e.rec.first_date;
        e.rec.additional_date = e.rec.additional_value = 0;
        e.count = 0;
        e.flags |= kEntryRecordChanged;
    }
    // The first and last price records overrule the dates in the security file. The entry is
    // marked changed only when one of the four values differs, so a lock that finds them equal
    // causes no write at release.
    if (e.count > 0) {
        KXDBPriceRecord first{}, last{};
        if (int32_t rc = ReadDataRecord(dir, e.rec, 1, first)) return rc;
        if (int32_t rc = ReadDataRecord(dir, e.rec, e.count, last)) return rc;
        if (e.rec.first_date != first.date || e.rec.first_time != first.time || e.rec.last_date != last.date ||
            e.rec.last_time != last.time)
            e.flags |= kEntryRecordChanged;
        e.rec.first_date = first.date;
        e.rec.first_time = first.time;
        // The base date follows the first price only after a repaired count; otherwise the stored
        // one is kept.
        if (repaired) e.rec.base_date = first.date;
        e.rec.last_date = last.date;
        e.rec.last_time = last.time;
    }
    e.current[0] = e.current[1] = 0;
    return 0;
}

// The lock-file rule for one security.
int32_t LockOne(TDirectory& dir, KXDBSecurityHandle handle, int type, TLockEntry& e) {
    if (dir.flags & kDirEvicted) return kErrEvicted;
    TLockHeader h;
    if (int32_t rc = ReadLockHeader(dir, h, false)) return rc;
    const uint32_t slot = HandleSlot(handle);
    if (slot < 1 || slot > h.count) return kErrNotFound;
    const int me = dir.user_slot;
    int granted_type = 0;
    // Decision, loading and the write of the holder bit all happen under this one record lock, so
    // no other program can take the security in between.
    int32_t rc = WithLockRecord(dir, slot, [&](TLockRecord& rec, bool& write) -> int32_t {
        switch (rec.type) {
            case 0:
                // Bits left over on a free record would count as holders once the type is set, so
                // they are wiped first.
                std::memset(rec.holders, 0, sizeof rec.holders);
                rec.type = static_cast<uint8_t>(type);
                SetBit(rec, me);
                break;
            case 16:
                // Type 16 is shared: a further request for 16 only adds its bit. A stronger
                // request falls through and is refused unless this caller's bit is already there.
                if (type <= 16) {
                    SetBit(rec, me);
                    break;
                }
                [[fallthrough]];
            case 32: case 127: case 128: {
                // Three users holding 16 refuse a fourth who asks for 32, and the caller's state
                // then shows type 16, 3 holders and user 0, as no single holder can be named.
                if (!HasBit(rec, me)) {
                    int single = 0;
                    const int n = CountBits(rec, single);
                    SetFailedLock(dir.number, rec.type, n, single);
                    return kErrLockedByOther;
                }
                break;
            }
            default:
                return kErrLockType;
        }
        // The entry takes the type in the lock record, not the one asked for: a caller whose bit
        // stands on a 128 record and who asks for 16 gets an entry of 128. RequireLock later
        // judges by this type.
        granted_type = rec.type;
        e = TLockEntry{};
        e.flags = kEntryInUse;
        e.handle = handle;
        e.directory = dir.number;
        e.type = static_cast<uint8_t>(granted_type);
        e.nesting = 1;
        // Loading comes before write is set, so a security that cannot be loaded leaves the lock
        // record untouched and there is no bit to take back.
        if (int32_t lr = LoadSecurity(dir, e)) {
            FreeEntry(e);
            return lr;
        }
        write = true;
        return 0;
    });
    // A refusal may mean this caller's registration is gone; the user file is
    // asked only after the lock record is released, never while holding it.
    if (rc == kErrLockedByOther) {
        if (int32_t rr = CheckRegistration(dir)) return rr;
        NoteRefusedDataFile(dir, slot);
    }
    return rc;
}

// Writes back a released entry's changes and clears this caller's bit.
int32_t ReleaseOne(TDirectory& dir, TLockEntry& e) {
    if (dir.flags & kDirEvicted) return kErrEvicted;
    // An inner release only counts down. Changes stay in the entry, and the lock file is not
    // touched until the last holder lets go.
    if (e.nesting >= 2) {
        --e.nesting;
        return 0;
    }
    // A composite cannot be locked at 32, so its record changes are written whatever its type; a
    // plain security needs at least 32.
    if (!(dir.flags & kDirReadOnly) && (e.type >= 32 || e.rec.composite)) {
        // A failed write returns with the entry, its flags and the holder bit still in place, so
        // the release can be asked for again.
        if ((e.flags & kEntryCountChanged) && !e.rec.composite && !e.rec.deleted)
            if (int32_t rc = WriteRecordCount(dir, e.rec, e.count)) return rc;
        if (e.flags & kEntryRecordChanged) {
            // 32766 records still count as small; 32767 set the mark.
            if (!e.rec.composite) e.rec.large_file = e.count > 32766 ? 1 : 0;
            // Only the body goes back: the links in this entry date from the time of locking and
            // may have been changed on disk since.
            if (int32_t rc = WriteSecRecord(dir, HandleSlot(e.handle), e.rec, kSecBody)) return rc;
        }
        e.flags &= ~(kEntryCountChanged | kEntryRecordChanged);
        TSecHeader h;
        if (ReadSecHeader(dir, h, true) == 0) {
            const uint16_t need = RequiredVersion(e.rec, h.live);
            // The needed version is only ever raised here. In a folder of 300 live securities at
            // 600, a record that gained wide dates needs 651 and lifts the header to it. Either
            // branch gives up the header lock taken above.
            if (need > h.needed_version) {
                h.needed_version = need;
                WriteSecHeader(dir, h);
            } else {
                ReleaseSecHeader(dir);
            }
        }
    }
    const int me = dir.user_slot;
    bool had_bit = true;
    const int32_t rc = WithLockRecord(dir, HandleSlot(e.handle), [&](TLockRecord& rec, bool& write) -> int32_t {
        // Looked at before the bit is dropped: a bit already missing means someone else took it
        // off, and the registration is then asked after below.
        had_bit = HasBit(rec, me);
        DropHolder(rec, me);
        write = true;
        return 0;
    });
    // Must come before FreeEntry, which wipes the file number used here.
    CloseCached(3, dir.number, -1, static_cast<int>(e.rec.file_number));
    const uint8_t dn = e.directory;
    (void)dn;
    // The entry goes even when the lock record could not be changed; the code is returned
    // afterwards.
    FreeEntry(e);
    if (rc) return rc;
    if (!had_bit) return CheckRegistration(dir);
    return 0;
}

}  // namespace

// Clears memory only: no changes are written back and the holder bits in the lock file stay.
void ClearLockTable() noexcept {
    for (auto& e : Table()) FreeEntry(e);
}

// The pointer leads into the table itself. Once the entry is released its place may be filled by
// another security, so it must not be kept past the unlock.
TLockEntry* FindLockEntry(KXDBSecurityHandle handle) noexcept {
    for (auto& e : Table())
        if ((e.flags & kEntryInUse) && e.handle == handle) return &e;
    return nullptr;
}

bool LockTableHasRoom() noexcept {
    for (auto& e : Table())
        if (!(e.flags & kEntryInUse)) return true;
    return false;
}

// Levels compare as numbers, so an entry of type 127 meets a level of 32, while one of type 16
// does not. The entry is set only on success and is null with every code.
int32_t RequireLock(KXDBSecurityHandle handle, int level, TLockEntry*& entry) noexcept {
    entry = nullptr;
    TDirectory* dir = FindDirectory(HandleDirectory(handle));
    if (dir && (dir->flags & kDirEvicted)) return kErrEvicted;
    TLockEntry* e = FindLockEntry(handle);
    if (!e) return kErrNotLocked;
    if (e->type < level) return kErrLockTooLow;
    entry = e;
    return 0;
}

int32_t ReadLockHeader(TDirectory& dir, TLockHeader& h, bool keep_lock) {
    // The header is locked over one record's length, as every program locks it.
    static_assert(sizeof(TLockHeader) == kLockRecSize);
    return ReadWorkingHeader(dir, kKindLock, h, kLockMagic, kErrLockMagic, keep_lock);
}

int32_t CreateLockFile(TDirectory& dir, uint32_t count) {
    TLockHeader h = NewWorkingHeader<TLockHeader>(kLockMagic, dir.folder_id);
    h.count = count;
    // One record more than count, for the header in front: a count of 3 gives 4 records. The zeros
    // make each slot free, with type 0 and no holders.
    std::vector<uint8_t> all((static_cast<size_t>(count) + 1) * kLockRecSize, 0);
    std::memcpy(all.data(), &h, sizeof h);
    std::string name;
    if (int32_t rc = BuildFileName(dir, 0, kKindLock, name)) return rc;
    return ReplaceWholeFile(name, all.data(), all.size());
}

namespace {

// Reads the user file `fd` under its header lock: whether this caller's
// record is still there (evicted false) or the file says it is gone.
int32_t ReadRegistration(TDirectory& dir, int fd, bool& evicted) {
    TRangeGuard header(fd, 0, sizeof(TUserHeader), 1);
    if (header.status() != 0) return kErrUserLock;
    TUserHeader h;
    int32_t rc = ReadAt(fd, 0, &h, sizeof h);
    if (!rc && h.magic != kUserMagic) rc = kErrUserMagic;
    if (!rc && h.version > kFormatVersion) rc = kErrNewerVersion;
    if (rc) return rc;
    // A user file of another folder id, or one with no such record, is an answer and not an error:
    // evicted is set and 0 returned. The codes above leave the question open.
    if (h.folder_id != dir.folder_id || dir.user_slot == 0 || dir.user_slot > h.records) {
        evicted = true;
        return 0;
    }
    TUserRecord u;
    // The record may be in use again by a later program, so the instance must match too. A record
    // that cannot be read counts as gone.
    if (ReadAt(fd, static_cast<int64_t>(dir.user_slot) * sizeof(TUserRecord), &u, sizeof u) != 0 || u.in_use != 1 ||
        u.instance != Caller().instance)
        evicted = true;
    return 0;
}

}  // namespace

int32_t CheckRegistration(TDirectory& dir) {
    if (dir.flags & kDirEvicted) return kErrEvicted;
    const std::string name = FileName(dir, kKindUsers);
    bool evicted = false;
    const int fd = FileExists(name) ? OpenCached(dir.number, name, 0) : kErrFileNotFound;
    // Only a missing file means eviction. Any other failure to open is returned as it is, and the
    // caller keeps its locks.
    if (fd == kErrFileNotFound) {
        evicted = true;
    } else if (fd < 0) {
        return fd;
    } else {
        if (int32_t rc = ReadRegistration(dir, fd, evicted)) return rc;
        // The file must still be the folder's user file, not one removed meanwhile.
        if (!IsLiveFile(fd, name)) evicted = true;
        // A registration that is gone holds nothing in the user file: the lock
        // on its old record would keep the next program from that free slot.
        if (evicted) CloseCached(4, dir.number, fd);
    }
    if (evicted) {
        // The entries are dropped without writing changes or touching holder bits, because the
        // securities and even the user number may belong to another program by now. The flag stays
        // set, so later calls are refused without reading the file.
        dir.flags |= kDirEvicted;
        for (auto& e : Table())
            if ((e.flags & kEntryInUse) && e.directory == dir.number) FreeEntry(e);
        return kErrEvicted;
    }
    return 0;
}

int32_t ClearUserLockBits(TDirectory& dir, const std::vector<uint16_t>& named) {
    std::vector<uint16_t> users;
    // Numbers outside the range would reach beyond the holder bits, so they are left out; a caller
    // with user slot 0 thus clears nothing.
    for (uint16_t u : named)
        if (u >= 1 && u <= kMaxUsers) users.push_back(u);
    if (users.empty()) return 0;
    TLockHeader h;
    if (int32_t rc = ReadLockHeader(dir, h, false)) return rc;
    const int fd = OpenWorkingFile(dir, kKindLock);
    if (fd < 0) return fd;
    // Find the records that carry one of the bits in one read, then clear each under its lock.
    std::vector<TLockRecord> all(h.count);
    if (h.count && ReadAt(fd, kLockRecSize, all.data(), all.size() * sizeof(TLockRecord)) != 0) all.clear();
    for (uint32_t s = 1; s <= all.size(); ++s) {
        if (std::none_of(users.begin(), users.end(), [&](uint16_t u) { return HasBit(all[s - 1], u); })) continue;
        WithLockRecord(dir, s, [&](TLockRecord& rec, bool& write) -> int32_t {
            // The bits are tested again because the bulk read ran without the record locks and the
            // record may have changed since.
            for (uint16_t u : users)
                if (HasBit(rec, u)) DropHolder(rec, u);
            write = true;
            return 0;
        });
    }
    return 0;
}

int32_t ClearCallerLockBits(TDirectory& dir) { return ClearUserLockBits(dir, {dir.user_slot}); }

int32_t ReleaseDirectoryLocks(TDirectory& dir) {
    bool any = false;
    for (auto& e : Table()) {
        if (!(e.flags & kEntryInUse) || e.directory != dir.number) continue;
        any = true;
        if (e.rec.composite) ReleaseComposite(e.handle);
        if (!(dir.flags & kDirEvicted)) {
            // Forces a full release: with a higher nesting ReleaseOne would only count down and
            // leave the bit set.
            e.nesting = 1;
            ReleaseOne(dir, e);
        }
        FreeEntry(e);
    }
    // A last sweep over the lock file takes off bits that a failed release above left behind.
    if (any && !(dir.flags & kDirEvicted) && (dir.flags & kDirIndexed)) return ClearCallerLockBits(dir);
    return 0;
}

// A composite is locked first by itself and then, except at 127, through both components with the
// same type. When a step fails, the locks already taken for this call are released in turn before
// the code is returned.
int32_t LockSecurity(KXDBSecurityHandle handle, int type) {
    TDirectory* dir = FindDirectory(HandleDirectory(handle));
    if (!dir) return kErrDirNotOpen;
    if (!(dir->flags & kDirIndexed)) return kErrNotIndexed;
    if (dir->flags & kDirEvicted) return kErrEvicted;
    if (type != 16 && type != 32 && type != 127 && type != 128) return kErrLockType;
    if ((dir->flags & kDirReadOnly) && type > 16) return kErrReadOnly;
    if (TLockEntry* e = FindLockEntry(handle)) {
        // The one case where a held security may be locked again: it is held only for a composite
        // and the caller asks for 16. The entry is shared, and its nesting goes from 1 to 2.
        if ((e->flags & kEntryForComposite) && !(e->flags & kEntryByCaller) && e->type >= type && type <= 16) {
            e->flags |= kEntryByCaller;
            ++e->nesting;
            return 0;
        }
        // The holder is this caller, so the refusal names one holder, its own user slot.
        SetFailedLock(dir->number, e->type, 1, dir->user_slot);
        NoteRefusedDataFile(*dir, HandleSlot(handle));
        return kErrLockedByOther;
    }
    TLockEntry* free_entry = nullptr;
    for (auto& e : Table())
        if (!(e.flags & kEntryInUse)) {
            free_entry = &e;
            break;
        }
    if (!free_entry) return kErrLockTableFull;
    if (HandleComposite(handle)) {
        if (type == 32) return kErrLockType;
        if (int32_t rc = LockOne(*dir, handle, type, *free_entry)) return rc;
        TLockEntry& ce = *free_entry;
        // The handle claims a composite but the record is a plain security. The lock is already
        // granted at this point and has to be given back.
        if (!ce.rec.composite) {
            ReleaseOne(*dir, ce);
            return kErrHandle;
        }
        if (type != 127) {
            for (int k = 0; k < 2; ++k) {
                const KXDBSecurityHandle ch = ce.components[k];
                int32_t rc = 0;
                if (TLockEntry* existing = FindLockEntry(ch)) {
                    // A component already held at 16 is shared by raising its nesting. A composite
                    // at 16 that names one security on both sides so ends with one entry, counted
                    // once for each side.
                    if (existing->type <= 16) {
                        existing->flags |= kEntryForComposite;
                        ++existing->nesting;
                    } else {
                        rc = kErrLockedByOther;
                    }
                } else {
                    TLockEntry* slot_entry = nullptr;
                    for (auto& e : Table())
                        if (!(e.flags & kEntryInUse)) {
                            slot_entry = &e;
                            break;
                        }
                    rc = slot_entry ? LockOne(*dir, ch, type, *slot_entry) : kErrLockTableFull;
                    if (!rc) slot_entry->flags |= kEntryForComposite;
                }
                if (rc) {
                    // The first component is let go before the composite itself; its own release
                    // is one count, so a lock the caller had on it before stays.
                    if (k == 1 && (ce.flags & kEntryHoldsFirst)) {
                        if (TLockEntry* first = FindLockEntry(ce.components[0])) ReleaseOne(*dir, *first);
                    }
                    ReleaseOne(*dir, ce);
                    return rc;
                }
                // Set only after the component is held, as UnlockSecurity releases just the sides
                // marked here.
                ce.flags |= k == 0 ? kEntryHoldsFirst : kEntryHoldsSecond;
            }
            if (int32_t rc = SetUpComposite(*dir, ce)) {
                for (int k = 0; k < 2; ++k)
                    if (TLockEntry* c = FindLockEntry(ce.components[k])) ReleaseOne(*dir, *c);
                // Dropping the changed mark keeps ReleaseOne from writing a composite record whose
                // setup failed.
                ce.flags &= ~(kEntryHoldsFirst | kEntryHoldsSecond | kEntryRecordChanged);
                ReleaseOne(*dir, ce);
                return rc;
            }
        }
        ce.flags |= kEntryByCaller;
        return 0;
    }
    if (int32_t rc = LockOne(*dir, handle, type, *free_entry)) return rc;
    free_entry->flags |= kEntryByCaller;
    return 0;
}

int32_t UnlockSecurity(KXDBSecurityHandle handle) {
    TDirectory* dir = FindDirectory(HandleDirectory(handle));
    if (!dir) return kErrDirNotOpen;
    if (dir->flags & kDirEvicted) return kErrEvicted;
    TLockEntry* e = FindLockEntry(handle);
    if (!e) return kErrNotLocked;
    if (e->rec.composite && e->type != 127) {
        for (int k = 0; k < 2; ++k) {
            // Each side's mark is cleared once that side is released, so an unlock repeated after
            // a failure goes on with what is left.
            if (!(e->flags & (k == 0 ? kEntryHoldsFirst : kEntryHoldsSecond))) continue;
            if (TLockEntry* c = FindLockEntry(e->components[k])) {
                // Nesting 2 is the caller's own lock and this composite, so the composite mark
                // goes. At 3 another use by a composite remains and the mark must stay.
                if ((c->flags & kEntryByCaller) && c->nesting < 3) c->flags &= ~kEntryForComposite;
                if (int32_t rc = ReleaseOne(*dir, *c)) return rc;
            }
            e->flags &= ~(k == 0 ? kEntryHoldsFirst : kEntryHoldsSecond);
        }
    }
    // Worked out before ReleaseOne, which counts the nesting down or wipes the entry.
    const bool last = e->nesting < 2;
    if (last && e->rec.composite) ReleaseComposite(handle);
    if (int32_t rc = ReleaseOne(*dir, *e)) return rc;
    // The caller can hold only one count of its own, so what remains belongs to composites.
    if (!last) e->flags &= ~kEntryByCaller;
    return 0;
}

// Status 1 means this caller has an entry, 2 that the lock file shows a holder without one. For a
// composite not locked itself, 3 and 4 say the same of the first component found locked. 0 means
// none.
int32_t SecurityLockedStatus(KXDBSecurityHandle handle, int32_t& status, int32_t& type) {
    status = 0;
    type = 0;
    TDirectory* dir = FindDirectory(HandleDirectory(handle));
    if (!dir) return kErrDirNotOpen;
    if (!(dir->flags & kDirIndexed)) return kErrNotIndexed;
    // Comes before the table is asked: an eviction empties the entries, which would else still be
    // reported as held.
    if (int32_t rc = CheckRegistration(*dir)) return rc;
    if (TLockEntry* e = FindLockEntry(handle)) {
        status = 1;
        type = e->type;
        return 0;
    }
    TLockHeader h;
    if (int32_t rc = ReadLockHeader(*dir, h, false)) return rc;
    const uint32_t slot = HandleSlot(handle);
    if (slot < 1 || slot > h.count) return kErrNotFound;
    int32_t rc = WithLockRecord(*dir, slot, [&](TLockRecord& rec, bool&) -> int32_t {
        int single;
        if (CountBits(rec, single) > 0) {
            status = 2;
            type = rec.type;
        }
        return 0;
    });
    if (rc) return rc;
    if (HandleComposite(handle) && status == 0) {
        TSecRecord r;
        if (int32_t rr = ReadSecRecord(*dir, slot, r)) return rr;
        if (!r.composite) return kErrHandle;
        // Goes one level deep only, as the handles made here are not marked composite.
        for (uint32_t cs : {r.component1_slot, r.component2_slot}) {
            int32_t cst = 0, ctype = 0;
            if (SecurityLockedStatus(MakeHandle(dir->number, cs, false), cst, ctype) == 0 && cst != 0) {
                status = cst == 1 ? 3 : 4;
                type = ctype;
                break;
            }
        }
    }
    return 0;
}

// Fills the table only; the holder bit in the lock file is set by MarkNewSecurityLocked.
int32_t AddLockEntry(TDirectory& dir, KXDBSecurityHandle handle, const TSecRecord& rec, TLockEntry*& entry) {
    entry = nullptr;
    if (dir.flags & kDirEvicted) return kErrEvicted;
    if (dir.flags & kDirReadOnly) return kErrReadOnly;
    if (FindLockEntry(handle)) return kErrExists;
    for (auto& e : Table()) {
        if (e.flags & kEntryInUse) continue;
        e = TLockEntry{};
        e.flags = kEntryInUse | kEntryByCaller;
        e.handle = handle;
        e.directory = dir.number;
        e.type = 128;
        e.nesting = 1;
        e.rec = rec;
        entry = &e;
        return 0;
    }
    return kErrLockTableFull;
}

int32_t MarkNewSecurityLocked(TDirectory& dir, uint32_t slot) {
    TLockHeader h;
    if (int32_t rc = ReadLockHeader(dir, h, true)) return rc;
    const int fd = OpenWorkingFile(dir, kKindLock);
    int32_t rc = 0;
    // The header lock is kept while the file grows, so two programs cannot extend it at once. With
    // a count of 5, slot 6 makes the count 6 and the file at least 7 records long.
    if (h.count < slot) {
        h.count = slot;
        rc = WriteAt(fd, 0, &h, sizeof h);
        if (!rc && FileLength(fd) < (static_cast<int64_t>(slot) + 1) * kLockRecSize)
            rc = SetFileLength(fd, (static_cast<int64_t>(slot) + 1) * kLockRecSize);
    }
    LockRange(fd, 0, kLockRecSize, 0);
    if (rc) return rc;
    const int me = dir.user_slot;
    return WithLockRecord(dir, slot, [&](TLockRecord& rec, bool& write) -> int32_t {
        // Wipes whatever the slot's last user left, so the new security starts with this caller as
        // its only holder.
        std::memset(&rec, 0, sizeof rec);
        rec.type = 128;
        SetBit(rec, me);
        write = true;
        return 0;
    });
}

// Changes only the entry; ReleaseOne writes it to disk later. A count that is negative, above
// kMaxRecords or unchanged is passed over, so -1 stores the record alone. The link part of changed
// is neither compared nor copied.
void StoreChanges(TLockEntry& e, const TSecRecord& changed, int32_t new_count) noexcept {
    if (e.type < 32) return;
    if (new_count >= 0 && new_count <= kMaxRecords && new_count != e.count) {
        e.count = static_cast<uint16_t>(new_count);
        e.flags |= kEntryCountChanged;
    }
    if (std::memcmp(&e.rec, &changed, kSecLinkOffset) != 0) {
        std::memcpy(&e.rec, &changed, kSecLinkOffset);
        e.flags |= kEntryRecordChanged;
    }
}

}  // namespace kxdb
