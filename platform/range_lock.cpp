// range_lock.cpp — see range_lock.h.
#include "platform/range_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>

namespace platform {
namespace {

// Builds the lock description, refusing a range that off_t cannot express. The end is checked by
// subtraction because offset + length could wrap around: with offset kMax and length 1, 1 > 0
// refuses it.
bool Fill(struct flock& fl, short type, uint64_t offset, uint64_t length) {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > kMax || length > kMax || (length != 0 && length > kMax - offset)) return false;
    fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required by open-file-description locks
    return true;
}

bool Set(int fd, short type, uint64_t offset, uint64_t length) {
    struct flock fl;
    if (fd < 0 || !Fill(fl, type, offset, length)) return false;
    int r;
    // F_OFD_SETLK returns at once on a conflict, so the loop repeats only calls cut short by a
    // signal.
    do r = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

short TypeOf(TLockKind kind) { return kind == TLockKind::kShared ? F_RDLCK : F_WRLCK; }

}  // namespace

bool LockRange(int fd, uint64_t offset, uint64_t length, TLockKind kind) {
    return Set(fd, TypeOf(kind), offset, length);
}

// Polls with LockRange every 5 ms. The deadline is checked after a try, so a timeout of 0 still
// makes one attempt.
bool LockRangeWait(int fd, uint64_t offset, uint64_t length, TLockKind kind, int timeout_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (LockRange(fd, offset, length, kind)) return true;
        if (errno != EAGAIN && errno != EACCES) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool UnlockRange(int fd, uint64_t offset, uint64_t length) { return Set(fd, F_UNLCK, offset, length); }

bool RangeLockedByOther(int fd, uint64_t offset, uint64_t length, TLockKind kind) {
    struct flock fl;
    if (fd < 0 || !Fill(fl, TypeOf(kind), offset, length)) return false;
    // The kernel overwrites `fl` with a conflicting lock, or sets only its type to F_UNLCK when
    // there is none. False also covers a failed query, so it does not prove the range free.
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace platform
