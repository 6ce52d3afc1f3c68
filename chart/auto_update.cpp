// auto_update.cpp — see auto_update.h.
#include "chart/auto_update.h"

#include "chart/chart_reload.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"
#include "platform/range_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TFileLook LookAtFile(const fs::path& path) {
    TFileLook look;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return look;
    look.exists = true;
    look.size = static_cast<uintmax_t>(st.st_size);
    look.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return look;
}

bool FileLockedByWriter(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = platform::RangeLockedByOther(fd, 0, 0, platform::TLockKind::kShared);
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

void TAutoUpdate::Prime(const fs::path& file) {
    file_ = file;
    look_ = LookAtFile(file);
}

TAutoUpdate::TStep TAutoUpdate::Check(const fs::path& file) {
    if (file.empty()) {
        RetryCount = 0;
        return TStep::kReload;
    }
    const TFileLook look = LookAtFile(file);
    const bool quiet = look.exists && file == file_ && look == look_ && !FileLockedByWriter(file);
    file_ = file;
    look_ = look;
    if (quiet) {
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
    Prime(file);
    return step;
}
