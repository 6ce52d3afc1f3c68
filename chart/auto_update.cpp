// auto_update.cpp — see auto_update.h.
#include "chart/auto_update.h"

#include "chart/chart_reload.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"
#include "platform/range_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace fs = std::filesystem;

namespace {

// The system breaks a lease with a signal to its holder (SIGIO), whose
// default action ends the program. The test holds its lease for a moment
// only, but a writer opening the file in that moment must cost nothing:
// the signal is ignored unless some part of the program handles it.
void IgnoreLeaseBreaks() {
    static const bool ignored = [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) != 0) return false;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return false;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGIO, &ignore, nullptr) == 0;
    }();
    (void)ignored;
}

// A lock another open holds on the file that keeps readers out: a
// byte-range lock for writing, or a whole-file lock for writing.
bool LockedByOther(int fd) {
    if (platform::RangeLockedByOther(fd, 0, 0, platform::TLockKind::kShared)) return true;
    int r;
    do r = ::flock(fd, LOCK_SH | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

}  // namespace

bool FileInUseByWriter(const fs::path& path) {
    // Without waiting: an open another program's lease would hold up fails at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    IgnoreLeaseBreaks();
    bool in_use = false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN) {
        in_use = true;   // open for writing somewhere
    } else {
        in_use = LockedByOther(fd);   // no lease on this file here: the locks tell
    }
    ::close(fd);
    return in_use;
}

bool FileLockedByWriter(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool locked = LockedByOther(fd);
    ::close(fd);
    return locked;
}

fs::path FileToWatch(const std::string& vendor, const std::string& folder, const std::string& file) {
    if (folder.empty() || file.empty()) return {};
    const fs::path dir = platform::NativeSeparators(folder);
    const std::string code = UpperCase(Trim(vendor));
    fs::path candidate = dir / platform::NativeSeparators(code == "QLK" ? file + ".csv" : file);
    candidate = platform::ResolvePathNoCase(candidate);
    std::error_code ec;
    if (code == "QLK" || code == "QVI" || fs::is_regular_file(candidate, ec)) return candidate;
    // Text charts name their file without the extension their layout adds.
    const std::string stem = UpperCase(file);
    for (fs::directory_iterator it(platform::ResolvePathNoCase(dir), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (UpperCase(p.stem().string()) == stem && UpperCase(p.extension().string()) != ".INF" &&
            fs::is_regular_file(p, ec))
            return p;
    }
    return {};
}

TAutoUpdate::TStep TAutoUpdate::Check(const fs::path& file) {
    if (file.empty() || !FileInUseByWriter(file)) {
        RetryCount = 0;
        return TStep::kReload;
    }
    if (RetryCount < kMaxRetries) {
        ++RetryCount;
        return TStep::kRetry;
    }
    RetryCount = 0;
    Log().LogError("Cannot update. File is in use by another application.");
    return TStep::kGiveUp;
}

TAutoUpdate::TStep TAutoUpdate::UpdateChart(TChart& chart, bool& reloaded) {
    reloaded = false;
    const fs::path file = FileToWatch(chart.GetVendor(), chart.GetDataDirectory(), chart.GetDataFileName());
    const TStep step = Check(file);
    if (step != TStep::kReload) return step;
    // A file that stays unreadable is reported once, not at every tick.
    reloaded = ReloadChartBars(chart, reload_failing_);
    reload_failing_ = !reloaded;
    return step;
}
