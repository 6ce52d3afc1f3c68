// api_lock.cpp — the re-entrant API lock and the library state.
#include "libs/datafile/api_lock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace kxdb {
namespace {

// Never destroyed: the library shuts itself down while the process exits,
// after other objects of static duration may already be gone.
//
// Every export takes the lock, so a record read one call at a time takes it
// once per record: the uncontended path is a plain mutex and no more. The
// nesting count is only touched by the thread that holds the mutex, and the
// owner is atomic so a thread can ask, without the mutex, whether it is the
// owner: only the owner ever finds itself there.
struct TLockState {
    std::mutex mutex;
    std::atomic<std::thread::id> owner{};
    int nesting = 0;
    int32_t state = -400;
};
TLockState& L() {
    static TLockState* s = new TLockState;
    return *s;
}

}  // namespace

int32_t ApiLock(int32_t mode) noexcept {
    TLockState& l = L();
    const auto me = std::this_thread::get_id();
    const bool mine = l.owner.load(std::memory_order_relaxed) == me;
    switch (mode) {
        case 1:
            if (mine) {
                ++l.nesting;
                return 0;
            }
            l.mutex.lock();
            l.owner.store(me, std::memory_order_relaxed);
            l.nesting = 1;
            return 0;
        case 0:
            if (mine && l.nesting > 0 && --l.nesting == 0) {
                l.owner.store(std::thread::id{}, std::memory_order_relaxed);
                l.mutex.unlock();
            }
            return 0;
        case 2:
            if (mine && l.nesting > 0) {
                l.nesting = 0;
                l.owner.store(std::thread::id{}, std::memory_order_relaxed);
                l.mutex.unlock();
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
