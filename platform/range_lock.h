// range_lock.h — byte-range locks on shared files, as several programs on one
// machine or across a network coordinate on a shared data folder. The locks
// are open-file-description locks: they belong to one open of the file (two
// opens conflict even inside one process), go away when that open is closed,
// and are honoured by network file systems that pass locks on.
#pragma once
#include <cstdint>

namespace platform {

enum class TLockKind { kShared, kExclusive };

// Takes the lock without waiting; false when another open holds a conflicting
// one or the range is not valid. A length of 0 reaches to the end of the file
// and beyond.
bool LockRange(int fd, uint64_t offset, uint64_t length, TLockKind kind);

// Tries again until `timeout_ms` has passed.
bool LockRangeWait(int fd, uint64_t offset, uint64_t length, TLockKind kind, int timeout_ms);

// Releases the range; true also when nothing was locked there.
bool UnlockRange(int fd, uint64_t offset, uint64_t length);

// True when some other open holds a lock that would conflict with `kind`.
bool RangeLockedByOther(int fd, uint64_t offset, uint64_t length, TLockKind kind);

}  // namespace platform
