// named_mutex.h — a mutex that programs share by name ("QV_TS", a program's
// single-instance mutex). It is a lock file in the user's runtime folder held
// by an open-file-description lock: the lock goes with the holder, also when
// the holder dies, so no stale lock is left behind.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// `name` as a file name of the runtime folder: characters other than letters,
// digits, "_", "-" and "." become "_", and it never starts with ".".
std::string SafeRuntimeName(std::string_view name);

class TNamedMutex {
public:
    // Opens (creating when missing) the mutex of that name. Characters other
    // than letters, digits, "_", "-" and "." become "_" in the file name.
    explicit TNamedMutex(std::string_view name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Takes the mutex without waiting; false when another holder has it.
    bool TryLock();
    // Waits up to `timeout_ms` for it.
    bool Lock(int timeout_ms);
    void Unlock();
    bool IsLocked() const { return locked_; }
    const std::string& FilePath() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool locked_ = false;
};

}  // namespace platform
