// file_cache.h — the thin file layer every part of the library uses: a cache
// of 20 open files reused most-recently-used first, a flush thread that
// writes dirty files to disk every 15 seconds, the caller's table of byte-range
// locks, and record-addressed reads and writes that answer with library codes.
// Byte-range locks are open-file-description locks: they belong to the cached
// descriptor, survive other descriptors of the process being closed, and hold
// across network file systems.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kxdb {

inline constexpr int kOpenCreate = 0x01;
inline constexpr int kOpenTruncate = 0x02;
inline constexpr int kOpenReadOnly = 0x04;
// Makes a new file: refused (-292) when one of the name is there, so that
// no file is ever made over another.
inline constexpr int kOpenNew = 0x08;

int32_t StartFileCache() noexcept;   // 0 or -394 when the flush thread cannot start
void StopFileCache() noexcept;       // stops the thread, closes every cached file

// Opens `path` through the cache; returns the descriptor (>= 0) or a code.
int OpenCached(uint8_t directory, const std::string& path, int flags, int file_number = 0) noexcept;

// The file of the last open, byte-range lock or read that failed (a
// security's data file refused to this caller is noted by its lock rule),
// for the message a caller shows; each export starts with none.
void NoteFailedFile(const std::string& path) noexcept;
void ForgetFailedFile() noexcept;
std::string LastFailedFile();

// A damaged file: the one a call refused, or mended and kept, with what is
// wrong with it ("entry 7 (GOLD) has periodicity 'd' ..."). It becomes the
// last failed file, and the message of `code` reads "<file name>: <what>."
// until the next export starts; a file noted later by the calls above does
// not take its place. Returns `code`.
int32_t NoteDamage(int32_t code, const std::string& path, const std::string& what) noexcept;
// The message of a damage noted with `code`; empty when none was.
std::string DamageText(int32_t code);

// Closes cached files: mode 1 all, 2 those of a directory, 3 those of a
// directory's data-file number, 4 the one descriptor. With mode 2 a given
// descriptor is kept open (the user file whose lock is still needed).
int32_t CloseCached(int mode, uint8_t directory, int fd = -1, int file_number = 0) noexcept;

// Byte-range lock of [offset, offset + length): mode 1 waits up to 10 seconds,
// mode 2 tries once, mode 0 releases. Same range twice nests.
int32_t LockRange(int fd, int64_t offset, int64_t length, int mode) noexcept;
void SetLockWait(int milliseconds) noexcept;  // how long mode 1 waits (10000)

// Whether another open file, of this program or another, holds a byte-range
// lock over part of [offset, offset + length) (length 0: to the file's end).
bool RangeLockedByOthers(int fd, int64_t offset, int64_t length) noexcept;

// Writes `path` whole: the bytes go to a file beside it that then takes its
// name, so that a program killed meanwhile leaves the old file or the new
// one, never a part. Cached descriptors of the old file are closed first, so
// only a caller that nobody else shares the file with may use it.
int32_t ReplaceWholeFile(const std::string& path, const void* data, size_t bytes) noexcept;

// How many writes (of bytes, of a length, of a whole file) this process's
// library has made so far: what it keeps of the folder's files holds while
// the count and the files' stamps stand.
uint64_t OwnWrites() noexcept;

int32_t ReadAt(int fd, int64_t offset, void* buffer, size_t bytes) noexcept;
int32_t WriteAt(int fd, int64_t offset, const void* buffer, size_t bytes) noexcept;
int64_t FileLength(int fd) noexcept;  // or a negative code
int32_t SetFileLength(int fd, int64_t length) noexcept;
int32_t FlushFile(int fd) noexcept;

bool FileExists(const std::string& path) noexcept;    // a folder does not count
bool FolderExists(const std::string& path) noexcept;
int32_t DeleteFile(const std::string& path) noexcept; // missing counts as done? no: -296
int32_t RenameFile(const std::string& from, const std::string& to) noexcept;
int32_t CreateFolder(const std::string& path) noexcept;  // with missing parents
int32_t RemoveFolder(const std::string& path) noexcept;
// Deletes every file of `folder` whose name starts with `prefix` and ends
// with `suffix` (case ignored); missing files and refused access are no error.
int32_t DeleteMatching(const std::string& folder, const std::string& prefix, const std::string& suffix) noexcept;
int32_t SetReadOnlyAttribute(const std::string& path, bool read_only) noexcept;
bool HasReadOnlyAttribute(const std::string& path) noexcept;

}  // namespace kxdb

namespace kxdb {

// Holds a byte-range lock for the rest of a scope: every way out, an early
// return included, releases it. status() is LockRange's answer; a guard whose
// lock was refused holds nothing.
class TRangeGuard {
public:
    TRangeGuard(int fd, int64_t offset, int64_t length, int mode) noexcept
        : fd_(fd), offset_(offset), length_(length), status_(LockRange(fd, offset, length, mode)) {}
    ~TRangeGuard() { Release(); }
    TRangeGuard(const TRangeGuard&) = delete;
    TRangeGuard& operator=(const TRangeGuard&) = delete;
    int32_t status() const noexcept { return status_; }
    void Release() noexcept {
        if (status_ == 0 && !released_) LockRange(fd_, offset_, length_, 0);
        released_ = true;
    }

private:
    int fd_;
    int64_t offset_, length_;
    int32_t status_;
    bool released_ = false;
};

// Closes a cached descriptor when its scope ends, unless Keep() was called;
// declared before the TRangeGuard of the same descriptor, it closes after
// the lock is released.
class TCachedFileGuard {
public:
    TCachedFileGuard(uint8_t directory, int fd) noexcept : directory_(directory), fd_(fd) {}
    ~TCachedFileGuard() {
        if (!kept_) CloseCached(4, directory_, fd_);
    }
    TCachedFileGuard(const TCachedFileGuard&) = delete;
    TCachedFileGuard& operator=(const TCachedFileGuard&) = delete;
    void Keep() noexcept { kept_ = true; }

private:
    uint8_t directory_;
    int fd_;
    bool kept_ = false;
};

// Gives a cached descriptor a new name after its file was linked or renamed.
void RenameCachedEntry(int fd, const std::string& new_path) noexcept;
// Whether the descriptor's file is still the one the path names (not deleted or replaced).
bool IsLiveFile(int fd, const std::string& path) noexcept;
}  // namespace kxdb
