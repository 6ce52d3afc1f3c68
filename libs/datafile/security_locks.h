// security_locks.h — locking securities among several programs.
// The lock file ~KXDB.LCK holds one record per security: the lock type and a
// bit per registered user; it is read and changed only under the record's
// byte-range lock. This caller keeps a table of the 24 securities it holds,
// with the security's record count, current records and a copy of its
// security record; changes are written back when the lock is released.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

inline constexpr uint32_t kEntryInUse = 0x01;
inline constexpr uint32_t kEntryRecordChanged = 0x02;
inline constexpr uint32_t kEntryCountChanged = 0x04;
inline constexpr uint32_t kEntryByCaller = 0x08;
inline constexpr uint32_t kEntryForComposite = 0x10;
inline constexpr uint32_t kEntryHoldsFirst = 0x20;
inline constexpr uint32_t kEntryHoldsSecond = 0x40;

struct TLockEntry {
    uint32_t flags = 0;
    KXDBSecurityHandle handle = 0;
    KXDBSecurityHandle components[2] = {0, 0};
    uint8_t directory = 0;
    uint8_t type = 0;
    uint8_t nesting = 0;
    uint16_t count = 0;
    uint16_t composite_start[2] = {0, 0};
    uint16_t current[2] = {0, 0};
    bool before_first = false;  // a backward read delivered the first record last
    TSecRecord rec{};
    // Raw records read ahead for record-by-record reading; forgotten on any change.
    mutable std::vector<uint8_t> ahead;
    mutable uint32_t ahead_first = 0;
    mutable uint32_t ahead_count = 0;
    void ForgetReadAhead() const noexcept { ahead_count = 0; }
};

inline constexpr int kLockTableSize = 24;

void ClearLockTable() noexcept;
TLockEntry* FindLockEntry(KXDBSecurityHandle handle) noexcept;
// Whether this caller can take one more lock.
bool LockTableHasRoom() noexcept;
// The caller's entry of at least `level`: -320 not locked, -319 lower, -363 evicted.
int32_t RequireLock(KXDBSecurityHandle handle, int level, TLockEntry*& entry) noexcept;

int32_t LockSecurity(KXDBSecurityHandle handle, int type);
int32_t UnlockSecurity(KXDBSecurityHandle handle);
int32_t SecurityLockedStatus(KXDBSecurityHandle handle, int32_t& status, int32_t& type);

// Takes a lock entry for a security being added (type 128); -198, -322.
int32_t AddLockEntry(TDirectory& dir, KXDBSecurityHandle handle, const TSecRecord& rec, TLockEntry*& entry);
// Writes lock record `slot` with type 128 and this caller's bit, and raises the header's count.
int32_t MarkNewSecurityLocked(TDirectory& dir, uint32_t slot);
// Stores changes of the locked copy: a record changed, a count changed.
void StoreChanges(TLockEntry& e, const TSecRecord& changed, int32_t new_count = -1) noexcept;

// The user-file check: -363 (and the directory marked evicted) when this
// caller's registration is gone.
int32_t CheckRegistration(TDirectory& dir);
// Releases every lock this caller holds in a directory.
int32_t ReleaseDirectoryLocks(TDirectory& dir);
// Clears this caller's bit in every lock record of the directory.
int32_t ClearCallerLockBits(TDirectory& dir);
// Clears the bits of the given user records in every lock record.
int32_t ClearUserLockBits(TDirectory& dir, const std::vector<uint16_t>& users);
// Creates ~KXDB.LCK for `count` security records, all free, whole before it
// takes its name (only a caller alone in the folder makes it).
int32_t CreateLockFile(TDirectory& dir, uint32_t count);
int32_t ReadLockHeader(TDirectory& dir, TLockHeader& h, bool keep_lock);

}  // namespace kxdb
