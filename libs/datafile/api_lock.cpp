// api_lock.cpp — the re-entrant API lock and the library state.
#include "libs/datafile/api_lock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kxdb {
namespace {

std::mutex g_mutex;
std::condition_variable g_free;
std::thread::id g_owner;
int g_nesting = 0;
int32_t g_state = -400;

}  // namespace

int32_t ApiLock(int32_t mode) noexcept {
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lk(g_mutex);
    switch (mode) {
        case 1:
            if (g_nesting > 0 && g_owner == me) {
                ++g_nesting;
                return 0;
            }
            g_free.wait(lk, [] { return g_nesting == 0; });
            g_owner = me;
            g_nesting = 1;
            return 0;
        case 0:
            if (g_nesting > 0 && g_owner == me && --g_nesting == 0) {
                g_owner = {};
                g_free.notify_one();
            }
            return 0;
        case 2:
            if (g_nesting > 0 && g_owner == me) {
                g_nesting = 0;
                g_owner = {};
                g_free.notify_one();
            }
            return 0;
        default:
            return mode - 2;
    }
}

int32_t LibraryState() noexcept { return g_state; }

void SetLibraryState(int32_t state) noexcept {
    if (g_state == -398) return;
    g_state = state;
}

}  // namespace kxdb
