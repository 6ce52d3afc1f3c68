// api_lock.h — the library-wide re-entrant lock every export takes, and the
// library state (not initialized, ready, damaged).
// A thread may take the lock again while it holds it (exports call exports);
// other threads wait. The state is read and changed only under the lock.
#pragma once
#include <cstdint>

namespace kxdb {

// 1 takes the lock, 0 releases it once, 2 releases it whatever the nesting.
int32_t ApiLock(int32_t mode) noexcept;

class TApiLockGuard {
public:
    TApiLockGuard() noexcept { ApiLock(1); }
    ~TApiLockGuard() { ApiLock(0); }
    TApiLockGuard(const TApiLockGuard&) = delete;
    TApiLockGuard& operator=(const TApiLockGuard&) = delete;
};

int32_t LibraryState() noexcept;
// Sets the state; once damaged the library stays damaged.
void SetLibraryState(int32_t state) noexcept;
inline bool IsReady() noexcept { return LibraryState() == -399; }

}  // namespace kxdb
