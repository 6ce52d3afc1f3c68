// named_mutex.cpp — see named_mutex.h.
#include "platform/named_mutex.h"

#include "platform/program_path.h"
#include "platform/range_lock.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

// The mapping is not one to one: "a/b" and "a_b" give the same file name, and so the same mutex or
// channel. An empty name becomes "_", and ".x" becomes "_.x".
std::string SafeRuntimeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        out += ok ? c : '_';
    }
    if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
    return out;
}

TNamedMutex::TNamedMutex(std::string_view name) {
    const auto folder = RuntimeFolder();
    if (folder.empty()) return;
    path_ = (folder / ("qv-mutex-" + SafeRuntimeName(name) + ".lock")).string();
    // O_NOFOLLOW refuses a symbolic link at this path. On failure fd_ is negative, and TryLock and
    // Lock then return false.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

TNamedMutex::~TNamedMutex() {
    Unlock();
    if (fd_ >= 0) ::close(fd_);
}

bool TNamedMutex::TryLock() {
    // No count is kept: locking again while held succeeds at once, and a single Unlock releases
    // it.
    if (locked_) return true;
    locked_ = fd_ >= 0 && LockRange(fd_, 0, 1, TLockKind::kExclusive);
    return locked_;
}

bool TNamedMutex::Lock(int timeout_ms) {
    if (locked_) return true;
    locked_ = fd_ >= 0 && LockRangeWait(fd_, 0, 1, TLockKind::kExclusive, timeout_ms);
    return locked_;
}

void TNamedMutex::Unlock() {
    if (locked_ && fd_ >= 0) UnlockRange(fd_, 0, 1);
    locked_ = false;
}

}  // namespace platform
