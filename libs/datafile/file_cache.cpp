// file_cache.cpp — cached descriptors, flush thread, byte-range locks, file operations.
#include "libs/datafile/file_cache.h"

#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/datafile/api_lock.h"
#include "libs/datafile/error_codes.h"

namespace kxdb {
namespace {

// A soft limit: OpenCachedFile evicts the oldest unlocked entry once this many are open, and goes
// past it when each entry holds a range lock.
constexpr size_t kCacheSize = 20;
// Ten ranges for the working moment, plus one held per open directory (the
// caller's record in its user file).
constexpr size_t kRangeTableSize = 10 + 125;
// The most that ReadAt and WriteAt pass to one system call, 64512 bytes; a request for 100000
// bytes goes as 64512 and then 35488.
constexpr size_t kChunk = 0xFC00;

// One open descriptor with the keys it is looked up by. A file_number of 0 means none was given
// yet, and a later cache hit may fill it in; dirty means written since the flush thread last
// synced it.
struct TCacheEntry {
    std::string path;
    uint8_t directory = 255;
    bool dirty = false;
    int fd = -1;
    int flags = 0;
    int file_number = 0;
};

// One held byte range. A count of 0 marks the slot as free; a higher count is the number of nested
// locks of exactly this range, of which only the first reached the system.
struct TRangeLock {
    int fd = -1;
    int count = 0;
    int64_t offset = 0;
    int64_t length = 0;
};

// Never destroyed, see api_lock.cpp.
struct TCacheState {
    // Guards the cache, the range table and the failure notes. HoldsRange, InCache, MarkDirty and
    // CloseEntry do not take it themselves, so their callers must hold it.
    std::recursive_mutex mutex;
    std::vector<TCacheEntry> cache;        // front is the newest
    TRangeLock ranges[kRangeTableSize];
    std::thread flusher;
    // The _any variant is needed because std::condition_variable can only wait on a std::mutex,
    // not on a recursive one.
    std::condition_variable_any flush_event;
    bool stop_flusher = false;
    int lock_wait_ms = 10000;
    std::string failed_file;  // of the last open, lock or read refused
    int32_t damage_code = 0;  // of the damage noted, with its message
    std::string damage_text;
};
TCacheState& C() {
    static auto* s = new TCacheState;
    return *s;
}

// Finds the path through the cache, since reads and locks know only the descriptor. A descriptor
// that is not cached leaves the note as it was.
void NoteFailedDescriptor(int fd) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        for (const auto& e : C().cache)
            if (e.fd == fd) {
                // While a damage message stands, failed_file must go on naming the damaged file,
                // so later failures do not replace it.
                if (C().damage_text.empty()) C().failed_file = e.path;
                return;
            }
    } catch (...) {
    }
}

bool HoldsRange(int fd) {
    for (const auto& r : C().ranges)
        if (r.count > 0 && r.fd == fd) return true;
    return false;
}

bool InCache(int fd) {
    for (const auto& e : C().cache)
        if (e.fd == fd) return true;
    return false;
}

// Leaves the entry for the next round of FlushLoop; a descriptor outside the cache is ignored.
void MarkDirty(int fd) {
    for (auto& e : C().cache)
        if (e.fd == fd) e.dirty = true;
}

// Closes the descriptor but leaves the entry in the list, so callers erase it or clear the cache
// afterwards. A second call does nothing because fd is then -1.
int32_t CloseEntry(TCacheEntry& e) {
    if (e.fd < 0) return 0;
    // The system drops the locks with the descriptor and may give its number to the next file
    // opened; a slot left behind would then count as a lock on that other file.
    for (auto& r : C().ranges)
        if (r.fd == e.fd) r = TRangeLock{};
    const int rc = ::close(e.fd);
    e.fd = -1;
    // On Linux the descriptor is gone even when close reports EINTR, so this counts as closed and
    // is not retried.
    if (rc != 0 && errno != EINTR) {
        SetLibraryState(-398);
        return -398;
    }
    return 0;
}

// Runs on the flusher thread and holds the mutex except while it waits, so the cache cannot change
// during a round. An early wake-up merely makes a round come sooner.
void FlushLoop() {
    std::unique_lock<std::recursive_mutex> lk(C().mutex);
    while (!C().stop_flusher) {
        C().flush_event.wait_for(lk, std::chrono::milliseconds(15000));
        // StopFileCache wakes the wait through flush_event; checking again here ends the thread
        // without one more round.
        if (C().stop_flusher) break;
        for (auto& e : C().cache) {
            if (e.dirty && e.fd >= 0) {
                ::fdatasync(e.fd);
                e.dirty = false;
            }
        }
    }
}

// Half-open ranges: 0 to 10 and 10 to 15 only touch and do not overlap, because 10 < 0 + 10 is
// false.
bool Overlaps(int64_t a, int64_t al, int64_t b, int64_t bl) { return a < b + bl && b < a + al; }

// Sets or clears the system's lock on a range; the nesting counts are the caller's business.
// Waiting is done by polling every 25 ms, so that it can end after lock_wait_ms, which a blocking
// fcntl call would not do.
int32_t SystemLock(int fd, int64_t offset, int64_t length, bool lock, bool wait) {
    const int acc = ::fcntl(fd, F_GETFL);
    struct flock fl;
    // Open-file-description locks require l_pid to be 0, which this ensures.
    std::memset(&fl, 0, sizeof fl);
    // The system refuses a write lock on a descriptor opened read-only, so such a descriptor takes
    // a shared lock: two read-only holders do not exclude each other, but both exclude a writer.
    fl.l_type = static_cast<short>(!lock ? F_UNLCK : ((acc & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK));
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
        const int err = errno;
        if (!lock) return CodeFromErrno(err, kErrRangeLock);
        const bool violation = err == EAGAIN || err == EACCES;
        if (err == EINTR) continue;
        if (!violation) return CodeFromErrno(err, kErrRangeLock);
        // The time is checked after a refused try, so at least one attempt is made even with a
        // wait of 0.
        if (!wait || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(C().lock_wait_ms))
            return kErrLockViolation;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace

// Call it only at first or after StopFileCache: the list is cleared without closing descriptors,
// and assigning to a std::thread that is still joinable ends the program.
int32_t StartFileCache() noexcept {
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        C().cache.clear();
        for (auto& r : C().ranges) r = TRangeLock{};
        C().stop_flusher = false;
        // The new thread blocks on the mutex until this function returns and releases it.
        C().flusher = std::thread(FlushLoop);
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

void StopFileCache() noexcept {
    {
        // The mutex must be free again before the join below, since FlushLoop has to reacquire it
        // to leave its wait and see the flag.
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        C().stop_flusher = true;
        C().flush_event.notify_all();
    }
    if (C().flusher.joinable()) C().flusher.join();
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    // Closing comes only after the thread has ended, so no sync can meet a closed descriptor.
    for (auto& e : C().cache) CloseEntry(e);
    C().cache.clear();
    for (auto& r : C().ranges) r = TRangeLock{};
}

// With 0 or less, mode 1 gives up after its first refused try, just as mode 2 does.
void SetLockWait(int milliseconds) noexcept { C().lock_wait_ms = milliseconds; }

void NoteFailedFile(const std::string& path) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        if (C().damage_text.empty()) C().failed_file = path;
    } catch (...) {
    }
}

// Clears the damage along with the file; as long as damage_text is set, NoteFailedFile and
// NoteDamage change nothing.
void ForgetFailedFile() noexcept {
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    C().failed_file.clear();
    C().damage_code = 0;
    C().damage_text.clear();
}

int32_t NoteDamage(int32_t code, const std::string& path, const std::string& what) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        if (!C().damage_text.empty()) return code;  // the first damage found is the one told
        const size_t slash = path.find_last_of('/');
        C().failed_file = path;
        C().damage_code = code;
        // Only the last path component is shown: "/data/F7.DAT" with "bad header" gives "F7.DAT:
        // bad header.".
        C().damage_text = (slash == std::string::npos ? path : path.substr(slash + 1)) + ": " + what + ".";
    } catch (...) {
    }
    return code;
}

// Compares the code so that an error of another kind does not pick up the damage message.
std::string DamageText(int32_t code) {
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    return C().damage_code == code ? C().damage_text : std::string();
}

std::string LastFailedFile() {
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    return C().failed_file;
}

namespace {
// Looks in the cache first, then checks the file on disk, makes room if needed and opens it. A
// negative result is a library code; a successful open or hit ends at the front of the list, which
// keeps it in order of use.
int OpenCachedFile(uint8_t directory, const std::string& path, int flags, int file_number) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        for (size_t i = 0; i < C().cache.size(); ++i) {
            auto& e = C().cache[i];
            // Read-only and writable opens of one file are kept as separate entries, so a caller
            // that wants to write is never handed a read-only descriptor. The directory must match
            // too, while the name is compared without regard to case.
            if (e.directory == directory && (e.flags & kOpenReadOnly) == (flags & kOpenReadOnly) &&
                ::strcasecmp(e.path.c_str(), path.c_str()) == 0) {
                if (flags & kOpenNew) return kErrFileOp;
                // A copy is taken because the erase makes the reference e invalid.
                TCacheEntry hit = e;
                C().cache.erase(C().cache.begin() + static_cast<long>(i));
                if (flags & kOpenTruncate) {
                    if (::ftruncate(hit.fd, 0) != 0) {
                        const int32_t code = CodeFromErrno(errno, kErrFileOp);
                        // The descriptor is still open after a failed truncation, so the entry
                        // goes back into the list; otherwise nothing would close it.
                        C().cache.insert(C().cache.begin(), hit);
                        return code;
                    }
                }
                if (file_number && !hit.file_number) hit.file_number = file_number;
                C().cache.insert(C().cache.begin(), hit);
                return hit.fd;
            }
        }
        struct stat st;
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (exists && (flags & kOpenNew)) return kErrFileOp;
        if (!exists) {
            const int err = errno;
            // A missing file needs kOpenCreate even when kOpenNew or kOpenTruncate is given;
            // without it the open ends here.
            if (err != ENOENT || !(flags & kOpenCreate)) return CodeFromErrno(err, kErrOpen);
        } else {
            if (S_ISDIR(st.st_mode)) return kErrAccess;
            // A file with no write bit at all counts as read-only, as in HasReadOnlyAttribute, and
            // is refused even to a process whose privileges would let it write.
            if (!(flags & kOpenReadOnly) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return kErrAccess;
        }
        if (C().cache.size() >= kCacheSize) {
            // Reuse the oldest entry that holds no byte-range lock.
            size_t victim = C().cache.size();
            // Walks from the back, where the least recently used entries are. Closing an entry
            // with a range lock would release that lock behind its holder's back.
            for (size_t i = C().cache.size(); i-- > 0;)
                if (!HoldsRange(C().cache[i].fd)) { victim = i; break; }
            // Files that hold a lock stay open; the cache then grows past its size.
            if (victim < C().cache.size()) {
                const int32_t rc = CloseEntry(C().cache[victim]);
                C().cache.erase(C().cache.begin() + static_cast<long>(victim));
                // The victim is gone from the list in either case, but a failed close also refuses
                // the open that asked for the room.
                if (rc) return rc;
            }
        }
        int oflags = O_CLOEXEC | ((flags & kOpenReadOnly) ? O_RDONLY : O_RDWR);
        if (!exists && (flags & kOpenCreate)) oflags |= O_CREAT;
        if (flags & kOpenTruncate) oflags |= O_CREAT | O_TRUNC;
        // O_EXCL makes the system refuse a file that appeared since the stat above, and dropping
        // O_TRUNC rules out emptying one.
        if (flags & kOpenNew) oflags = (oflags & ~O_TRUNC) | O_CREAT | O_EXCL;
        const int fd = ::open(path.c_str(), oflags, 0666);
        if (fd < 0) return CodeFromErrno(errno, kErrOpen);
        TCacheEntry e;
        e.path = path;
        e.directory = directory;
        e.fd = fd;
        e.flags = flags;
        e.file_number = file_number;
        C().cache.insert(C().cache.begin(), e);
        return fd;
    } catch (...) {
        return kErrMemory;
    }
}

}  // namespace

int OpenCached(uint8_t directory, const std::string& path, int flags, int file_number) noexcept {
    const int fd = OpenCachedFile(directory, path, flags, file_number);
    if (fd < 0) NoteFailedFile(path);
    return fd;
}

// Goes on after a failed close, so each match is closed and removed; the first failure is the one
// returned. A mode outside 1 to 4 matches nothing.
int32_t CloseCached(int mode, uint8_t directory, int fd, int file_number) noexcept {
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    int32_t result = 0;
    for (size_t i = 0; i < C().cache.size();) {
        auto& e = C().cache[i];
        const bool match = mode == 1 || (mode == 2 && e.directory == directory && e.fd != fd) ||
                           (mode == 3 && e.directory == directory && e.file_number == file_number) ||
                           (mode == 4 && e.fd == fd);
        if (match) {
            const int32_t rc = CloseEntry(e);
            if (rc && !result) result = rc;
            // The next entry has moved into position i, so the index advances only when nothing
            // was erased.
            C().cache.erase(C().cache.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return result;
}

namespace {
// Keeps the range table in step with the system's locks. Only descriptors in the cache are
// accepted, because CloseEntry is what clears their slots.
int32_t LockFileRange(int fd, int64_t offset, int64_t length, int mode) noexcept {
    if (mode < 0 || mode > 2) return kErrLockType;
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    if (!InCache(fd)) return kErrBadHandle;
    TRangeLock* same = nullptr;
    TRangeLock* free_entry = nullptr;
    for (auto& r : C().ranges) {
        if (r.count > 0 && r.fd == fd) {
            // The system never reports a conflict between locks of the same open file, so a
            // partial overlap with a range already held here has to be refused from the table. An
            // identical range is allowed and nests.
            if (r.offset == offset && r.length == length) same = &r;
            else if (mode != 0 && Overlaps(r.offset, r.length, offset, length)) return kErrLockViolation;
        } else if (r.count == 0 && !free_entry) {
            free_entry = &r;
        }
    }
    if (mode == 0) {
        if (same) {
            // After two locks of the same range, the first release lowers the count from 2 to 1
            // and leaves the system lock in place; the second one frees it.
            if (--same->count > 0) return 0;
            *same = TRangeLock{};
        }
        return SystemLock(fd, offset, length, false, false);
    }
    if (same) {
        ++same->count;
        return 0;
    }
    // A full table is answered like a range held by someone else, before the system is asked.
    if (!free_entry) return kErrLockViolation;
    // The slot is filled only once the system has granted the lock, so a refusal leaves the table
    // unchanged.
    const int32_t rc = SystemLock(fd, offset, length, true, mode == 1);
    if (rc) return rc;
    *free_entry = TRangeLock{fd, 1, offset, length};
    return 0;
}

}  // namespace

int32_t LockRange(int fd, int64_t offset, int64_t length, int mode) noexcept {
    const int32_t rc = LockFileRange(fd, offset, length, mode);
    // Only a refused lock is noted for the message; a failed release leaves the last failed file
    // alone.
    if (rc && mode != 0) NoteFailedDescriptor(fd);
    return rc;
}

bool RangeLockedByOthers(int fd, int64_t offset, int64_t length) noexcept {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    // Probing for a write lock finds readers and writers alike, as it conflicts with both. Locks
    // of fd's own open file are not reported.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    // An answer the system cannot give counts as held: the safe side is to
    // take another program for alive.
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
    // The system overwrites fl with a conflicting lock, or sets F_UNLCK when the range could have
    // been locked.
    return fl.l_type != F_UNLCK;
}

namespace {
std::atomic<uint64_t> own_writes{0};
}  // namespace

uint64_t OwnWrites() noexcept { return own_writes.load(std::memory_order_relaxed); }

int32_t ReplaceWholeFile(const std::string& path, const void* data, size_t bytes) noexcept {
    // Counted before the work starts, and so also when it fails: a raised count means the files
    // may have changed, not that they did.
    own_writes.fetch_add(1, std::memory_order_relaxed);
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        // Drops the entries of this name in any directory, together with their range locks; a
        // descriptor left open would go on showing the old contents.
        for (size_t i = 0; i < C().cache.size();) {
            if (::strcasecmp(C().cache[i].path.c_str(), path.c_str()) == 0) {
                CloseEntry(C().cache[i]);
                C().cache.erase(C().cache.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        platform::TFileReplacement file(path);
        const bool ok = file.Write(std::string_view(static_cast<const char*>(data), bytes)) && file.Commit();
        return ok ? 0 : kErrWrite;
    } catch (...) {
        return kErrMemory;
    }
}

// Succeeds only when all the bytes were read. pread takes its own offset and leaves the file
// position alone, so no lock is taken for the transfer.
int32_t ReadAt(int fd, int64_t offset, void* buffer, size_t bytes) noexcept {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < bytes) {
        const size_t n = bytes - done < kChunk ? bytes - done : kChunk;
        const ssize_t r = ::pread(fd, p + done, n, offset + static_cast<int64_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            NoteFailedDescriptor(fd);
            return CodeFromErrno(errno, kErrRead);
        }
        if (r == 0) {
            NoteFailedDescriptor(fd);
            // Tells a read that starts at or past the end from a record cut off partway; in the
            // second case the buffer has been partly filled.
            return done == 0 ? kErrEndOfFile : kErrShortRead;
        }
        done += static_cast<size_t>(r);
    }
    return 0;
}

int32_t WriteAt(int fd, int64_t offset, const void* buffer, size_t bytes) noexcept {
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    own_writes.fetch_add(1, std::memory_order_relaxed);
    const auto* p = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < bytes) {
        const size_t n = bytes - done < kChunk ? bytes - done : kChunk;
        const ssize_t r = ::pwrite(fd, p + done, n, offset + static_cast<int64_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return CodeFromErrno(errno, kErrWrite);
        }
        if (r == 0) return kErrShortWrite;
        done += static_cast<size_t>(r);
        // Marked after each piece, so bytes that reached the file are still synced if a later
        // piece fails.
        MarkDirty(fd);
    }
    return 0;
}

// Lengths are 0 or more and codes are negative, so callers must test the sign before using the
// result.
int64_t FileLength(int fd) noexcept {
    struct stat st;
    if (::fstat(fd, &st) != 0) return CodeFromErrno(errno, kErrFileOp);
    return st.st_size;
}

// Cuts the file or extends it; an extension reads as zeros.
int32_t SetFileLength(int fd, int64_t length) noexcept {
    std::lock_guard<std::recursive_mutex> g(C().mutex);
    own_writes.fetch_add(1, std::memory_order_relaxed);
    if (::ftruncate(fd, length) != 0) return CodeFromErrno(errno, kErrFileOp);
    MarkDirty(fd);
    return 0;
}

// Syncs at once but leaves the dirty flag set, so the flush thread will sync the file again in its
// next round.
int32_t FlushFile(int fd) noexcept {
    return ::fdatasync(fd) == 0 ? 0 : CodeFromErrno(errno, kErrWrite);
}

bool FileExists(const std::string& path) noexcept {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) noexcept {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t DeleteFile(const std::string& path) noexcept {
    return ::unlink(path.c_str()) == 0 ? 0 : CodeFromErrno(errno, kErrFileOp);
}

// An existing file at the target is replaced, as rename does. Cached entries keep the old path
// until RenameCachedEntry is called.
int32_t RenameFile(const std::string& from, const std::string& to) noexcept {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : CodeFromErrno(errno, kErrFileOp);
}

int32_t CreateFolder(const std::string& path) noexcept {
    try {
        // Paths shorter than two characters, such as "/", are answered with success and left
        // untouched.
        if (path.size() < 2) return 0;
        std::string p = path;
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        if (::mkdir(p.c_str(), 0777) == 0 || FolderExists(p)) return 0;
        if (errno != ENOENT) return CodeFromErrno(errno, kErrCreateFolder);
        // Makes one level at a time: "/a/b" gives "/a" at position 2 and "/a/b" at position 4.
        // Starting at 1 skips the leading slash, which would give an empty name.
        for (size_t pos = 1; pos <= p.size(); ++pos) {
            if (pos == p.size() || p[pos] == '/') {
                const std::string level = p.substr(0, pos);
                // A level that exists or refuses access does not stop the walk; the FolderExists
                // check at the end decides.
                if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST && errno != EACCES)
                    return CodeFromErrno(errno, kErrCreateFolder);
            }
        }
        return FolderExists(p) ? 0 : kErrCreateFolder;
    } catch (...) {
        return kErrMemory;
    }
}

// rmdir removes only an empty folder, so its files must be deleted first, for instance with
// DeleteMatching.
int32_t RemoveFolder(const std::string& path) noexcept {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return ::rmdir(p.c_str()) == 0 ? 0 : CodeFromErrno(errno, kErrFolderOp);
}

int32_t DeleteMatching(const std::string& folder, const std::string& prefix, const std::string& suffix) noexcept {
    try {
        DIR* d = ::opendir(folder.c_str());
        // A folder that does not exist has nothing to delete, which counts as success.
        if (!d) return errno == ENOENT ? 0 : CodeFromErrno(errno, kErrFileOp);
        // Names are collected first and deleted after the listing is closed, so that the folder
        // does not change while it is being read.
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            // Keeps prefix and suffix from sharing characters: "abc" does not match prefix "ab"
            // with suffix "bc", since 3 < 4. It also keeps the suffix pointer below inside the
            // name.
            if (n.size() < prefix.size() + suffix.size()) continue;
            if (::strncasecmp(n.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
            if (::strcasecmp(n.c_str() + n.size() - suffix.size(), suffix.c_str()) != 0) continue;
            names.push_back(n);
        }
        ::closedir(d);
        std::string base = folder;
        if (!base.empty() && base.back() != '/') base += '/';
        for (const auto& n : names) {
            const std::string p = base + n;
            // Passes over subfolders whose names match.
            if (!FileExists(p)) continue;
            if (::unlink(p.c_str()) != 0 && errno != ENOENT && errno != EACCES && errno != EPERM)
                return CodeFromErrno(errno, kErrFileOp);
        }
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

int32_t SetReadOnlyAttribute(const std::string& path, bool read_only) noexcept {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return CodeFromErrno(errno, kErrFileOp);
    mode_t mode = st.st_mode & 07777;
    // Setting clears all three write bits, but clearing gives back only the owner's: 0664 becomes
    // 0444 and then 0644.
    mode = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0 ? 0 : CodeFromErrno(errno, kErrFileOp);
}

// A file that is missing or cannot be examined counts as not read-only.
bool HasReadOnlyAttribute(const std::string& path) noexcept {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

}  // namespace kxdb

namespace kxdb {

// OpenCachedFile finds entries by path; with the old name left in place, a request for that name
// would get the renamed file and one for the new name would open a second descriptor.
void RenameCachedEntry(int fd, const std::string& new_path) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> g(C().mutex);
        for (auto& e : C().cache)
            if (e.fd == fd) e.path = new_path;
    } catch (...) {
    }
}

bool IsLiveFile(int fd, const std::string& path) noexcept {
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
    // Device and inode together identify a file, so another file put under the same name is told
    // apart even if its contents are equal.
    return a.st_nlink > 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace kxdb
