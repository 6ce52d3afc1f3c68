// file_replace.cpp — see file_replace.h.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <atomic>
#include <mutex>
#include <random>
#include <sstream>
#include <set>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kTempMark = "~qvtmp.";
// Enough of the target's name to tell whose the file is, short enough that
// the temporary name stays within the longest file name a folder allows.
constexpr size_t kNameBytesKept = 96;
constexpr size_t kHostBytesKept = 32;

// When this process started, as the system counts it (a process forked
// from another has its own start): the temporary files of any process of
// ours that is still at work were written after it started. The system
// counts the start in clock ticks since boot, so this errs early by at most
// a tick, on the side of keeping a file. Where it does not say, the time
// this code was loaded.
const std::chrono::system_clock::time_point loaded_at = std::chrono::system_clock::now();

std::chrono::system_clock::time_point ProcessStart() {
    std::ifstream self("/proc/self/stat");
    std::string line;
    std::getline(self, line);
    // The fields after the command name, which may hold blanks, begin after its ')'.
    const size_t close = line.rfind(')');
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    struct timespec since_boot {};
    if (close == std::string::npos || ticks_per_second <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0)
        return loaded_at;
    const auto now = std::chrono::system_clock::now();
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i != 22) continue;
        try {
            const long long ticks = std::stoll(field);
            const auto started_after_boot = std::chrono::microseconds(ticks * 1000000 / ticks_per_second);
            const auto up = std::chrono::seconds(since_boot.tv_sec) + std::chrono::nanoseconds(since_boot.tv_nsec);
            return now - std::chrono::duration_cast<std::chrono::system_clock::duration>(up - started_after_boot);
        } catch (...) {
            break;
        }
    }
    return loaded_at;
}

std::string SystemError(int error) { return std::strerror(error); }

// This machine's name as it goes into a temporary file's name: letters,
// digits and "-" only, so the name splits back without doubt.
std::string HostTag() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) buf[0] = '\0';
    std::string tag;
    for (const char* p = buf; *p && tag.size() < kHostBytesKept; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        tag += plain ? c : '-';
    }
    return tag.empty() ? std::string("host") : tag;
}

// The start of the name kept whole up to `bytes`, not cutting a UTF-8 character.
std::string NamePrefix(const std::string& name, size_t bytes) {
    if (name.size() <= bytes) return name;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// The rights a new file gets: 0666 less the user's mask. Read from the
// process's status, as setting the mask to learn it would race other threads
// that make files meanwhile.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        } catch (...) {
            break;
        }
    }
    return 0644;
}

std::atomic<TPartFileWatch> part_file_watch{nullptr};

// Creates the temporary file `name_template` names (its last six characters
// "XXXXXX" replaced by a free choice of letters and digits) with `mode` from
// its first byte, as mkstemp would with its fixed owner-only rights.
int CreateTempFile(std::string& name_template, mode_t mode) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        static_cast<uint64_t>(::getpid()) << 32 ^
                                        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const size_t at = name_template.size() - 6;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (size_t i = 0; i < 6; ++i) name_template[at + i] = kChars[random() % (sizeof kChars - 1)];
        const int fd = ::open(name_template.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

struct TTempName {
    std::string host;
    long pid = 0;
};

// Splits one of our temporary names; false for any other name.
bool ParseTempName(std::string_view name, TTempName& out) {
    if (name.size() < 2 || name.front() != '.') return false;
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark < 1) return false;
    const std::string_view rest = name.substr(mark + kTempMark.size());
    const size_t dot1 = rest.find('.');
    if (dot1 == std::string_view::npos) return false;
    const size_t dot2 = rest.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, dot1), pid = rest.substr(dot1 + 1, dot2 - dot1 - 1),
                           suffix = rest.substr(dot2 + 1);
    if (host.empty() || pid.empty() || pid.size() > 9 || suffix.size() != 6) return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    long value = 0;
    for (char c : pid) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    for (char c : suffix)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    out.host = std::string(host);
    out.pid = value;
    return value > 0;
}

// Whether a process of that number runs on this machine (any process: a
// number taken again by another program keeps the file, which is the safe side).
bool ProcessLives(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// Whether this user may write over the file. A file nobody may write is
// refused here rather than left to the kernel, which lets the superuser
// replace a file its owner made read-only; otherwise the system's own check
// for this user decides (a file system mounted read-only fails later, saying so).
bool MayReplace(const fs::path& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || (errno != EACCES && errno != EPERM);
}

bool WrittenBeforeStart(const struct stat& st, std::chrono::system_clock::time_point start) {
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                        std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return written < start;
}

void RemoveIn(const fs::path& folder, int depth, const std::string& host, std::chrono::system_clock::time_point start,
              int& removed) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path path = it->path();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth != 0) RemoveIn(path, depth < 0 ? depth : depth - 1, host, start, removed);
            continue;
        }
        TTempName parsed;
        if (!S_ISREG(st.st_mode) || !ParseTempName(path.filename().string(), parsed)) continue;
        if (parsed.host != host || parsed.pid == static_cast<long>(::getpid()) || ProcessLives(parsed.pid) ||
            !WrittenBeforeStart(st, start))
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
}

// The first write into a folder in this run removes what saves killed there
// before left behind: folders the user chooses anywhere get the same care as
// the base folder gets at start-up.
// Kept for the whole life of the process: a library's own shutdown may still
// save while the program's statics are being destroyed.
void SweepFolderOnce(const fs::path& dir) {
    static std::mutex* const mutex = new std::mutex;
    static std::set<std::string>* const swept = new std::set<std::string>;
    std::error_code ec;
    const fs::path key = fs::absolute(dir, ec);
    {
        const std::lock_guard<std::mutex> lock(*mutex);
        if (!swept->insert((ec ? dir : key).string()).second) return;
    }
    int removed = 0;
    RemoveIn(dir, 0, HostTag(), ProcessStart(), removed);
}

}  // namespace

TFileReplacement::TFileReplacement(const fs::path& target_in, TFileAccess access) {
    std::error_code ec;
    target_ = target_in;
    if (fs::is_symlink(fs::symlink_status(target_, ec))) {
        target_ = fs::weakly_canonical(target_, ec);
        if (ec) {
            Fail(ec.message());
            return;
        }
    }
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Fail("it is not a file");
        return;
    }
    if (exists && !MayReplace(target_, st)) {
        Fail("The file is read-only");
        return;
    }
    const mode_t mode = ReplacementMode(access, exists ? static_cast<int>(st.st_mode & 07777) : -1);
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    SweepFolderOnce(dir);
    const std::string name = "." + NamePrefix(target_.filename().string(), kNameBytesKept) + std::string(kTempMark) +
                             HostTag() + "." + std::to_string(::getpid()) + ".XXXXXX";
    temp_ = (dir / name).string();
    fd_ = CreateTempFile(temp_, mode);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        Fail(SystemError(error));
        return;
    }
    struct stat made {};
    if (::fstat(fd_, &made) != 0) {
        Fail(SystemError(errno));
        return;
    }
    if (const TPartFileWatch watch = part_file_watch.load()) watch(temp_, made.st_mode & 07777);
    // The user's mask may have taken rights the old file had; they come back
    // now, before anything is written. An owner-only file gets back at most
    // its owner's own rights.
    if ((made.st_mode & 07777) != mode && ::fchmod(fd_, mode) != 0) Fail(SystemError(errno));
}

TFileReplacement::~TFileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool TFileReplacement::Fail(const std::string& why) {
    if (!failed_) error_ = why;
    failed_ = true;
    return false;
}

bool TFileReplacement::Write(std::string_view data) {
    if (fd_ < 0 || failed_) return false;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(SystemError(errno));
        if (n == 0) return Fail(SystemError(EIO));
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool TFileReplacement::Commit() { return Finish(true); }

bool TFileReplacement::CommitNew() { return Finish(false); }

bool TFileReplacement::Finish(bool replace) {
    if (fd_ < 0 || failed_) return false;
    // The data reaches the disk before the name does: a crash after the
    // rename must not find an empty or partial file under the target's name.
    if (::fsync(fd_) != 0) return Fail(SystemError(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(SystemError(errno));
    if (replace) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(SystemError(errno));
    } else if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system that cannot rename without replacing can still make
        // the name in one step, or refuse it, by a link.
        if (errno != EINVAL && errno != ENOSYS) return Fail(SystemError(errno));
        if (::link(temp_.c_str(), target_.c_str()) != 0) return Fail(SystemError(errno));
        ::unlink(temp_.c_str());
    }
    temp_.clear();
    // And the rename reaches the disk: the folder's entry is what a restart reads.
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        const bool synced = ::fsync(dir_fd) == 0 || errno == EINVAL;  // some file systems cannot, and need not
        const int error = errno;
        ::close(dir_fd);
        if (!synced) return Fail(SystemError(error));
    }
    return true;
}

bool ReplaceFileContents(const fs::path& target, std::string_view data, std::string* error, TFileAccess access) {
    TFileReplacement file(target, access);
    const bool ok = file.Write(data) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

fs::path KeepCopyBeside(const fs::path& file, std::string* error) {
    auto failed = [&](const std::string& why) {
        if (error) *error = why;
        return fs::path();
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return failed(SystemError(errno ? errno : ENOENT));
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return failed(SystemError(EIO));
    // A copy of a file its owner keeps to himself (a settings file with a
    // password) is his alone too.
    struct stat st {};
    const bool private_file = ::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    const TFileAccess access = private_file ? TFileAccess::kOwnerOnly : TFileAccess::kAsBefore;
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path copy = file;
        copy += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
        if (fs::exists(fs::symlink_status(copy, ec))) continue;
        TFileReplacement made(copy, access);
        if (made.Write(data) && made.CommitNew()) return copy;
        if (made.Error() != SystemError(EEXIST)) return failed(made.Error());
    }
    return failed("every name for a copy is taken");
}

mode_t ReplacementMode(TFileAccess access, int old_mode) {
    switch (access) {
    case TFileAccess::kOwnerOnly: return S_IRUSR | S_IWUSR;
    case TFileAccess::kOwnerOnlyProgram: return S_IRWXU;
    case TFileAccess::kAsBefore: break;
    }
    return old_mode >= 0 ? static_cast<mode_t>(old_mode) : NewFileMode();
}

TPartFileWatch SetPartFileWatch(TPartFileWatch watch) { return part_file_watch.exchange(watch); }

bool IsReplacementTempName(std::string_view file_name) {
    TTempName parsed;
    return ParseTempName(file_name, parsed);
}

int RemoveStaleTempFiles(const std::vector<fs::path>& folders, int depth) {
    const std::string host = HostTag();
    int removed = 0;
    const auto start = ProcessStart();
    for (const fs::path& folder : folders)
        if (!folder.empty()) RemoveIn(folder, depth, host, start, removed);
    return removed;
}

}  // namespace platform
