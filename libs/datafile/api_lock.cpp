// api_lock.cpp — the re-entrant API lock and the library state.
#include "libs/datafile/api_lock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kxdb {
namespace {

// Never destroyed: the library shuts itself down while the process exits,
// after other objects of static duration may already be gone.
struct TLockState {
    std::mutex mutex;
    std::condition_variable free;
    std::thread::id owner;
    int nesting = 0;
    int32_t state = -400;
};
TLockState& L() {
    static TLockState* s = new TLockState;
    return *s;
}

}  // namespace

int32_t ApiLock(int32_t mode) noexcept {
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lk(L().mutex);
    switch (mode) {
        case 1:
            if (L().nesting > 0 && L().owner == me) {
                ++L().nesting;
                return 0;
            }
            L().free.wait(lk, [] { return L().nesting == 0; });
            L().owner = me;
            L().nesting = 1;
            return 0;
        case 0:
            if (L().nesting > 0 && L().owner == me && --L().nesting == 0) {
                L().owner = {};
                L().free.notify_one();
            }
            return 0;
        case 2:
            if (L().nesting > 0 && L().owner == me) {
                L().nesting = 0;
                L().owner = {};
                L().free.notify_one();
            }
            return 0;
        default:
            return mode - 2;
    }
}

int32_t LibraryState() noexcept { return L().state; }

void SetLibraryState(int32_t state) noexcept {
    if (L().state == -398) return;
    L().state = state;
}

}  // namespace kxdb
