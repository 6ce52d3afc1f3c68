// export_guard.h — the guard around the exports that need a ready library:
// the API lock is taken, the library state checked, and every failure turned
// into a result code, so that nothing is thrown across the C boundary.
#pragma once
#include <cstdint>
#include <new>

#include "libs/datafile/api_lock.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"

namespace kxdb {

// Runs `body` under the API lock when the library is ready; otherwise
// returns the library state.
template <typename F>
int32_t Guarded(F body) noexcept {
    TApiLockGuard lock;
    try {
        if (!IsReady()) return LibraryState();
        ForgetFailedFile();
        return body();
    } catch (const std::bad_alloc&) {
        return kErrMemory;
    } catch (...) {
        return kErrFileOp;
    }
}

}  // namespace kxdb
