// base_layout.cpp — see base_layout.h.
#include "core/base_layout.h"

#include "core/folders.h"
#include "core/global_options.h"
#include "platform/file_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Creates the folder unless an entry of that name (any case) is there.
bool EnsureFolder(const fs::path& path, TLayoutResult& r) {
    const fs::path target = platform::ResolvePathNoCase(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) return true;
    if (fs::exists(fs::symlink_status(target, ec))) {
        r.error = target.string() + " is there but is not a folder";
        return false;
    }
    if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) {
        r.error = "Cannot create folder " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    r.created.push_back(target.string());
    return true;
}

// Writes a new file; one that exists in any case is kept as it is. The file
// is created exclusively, so a file that appears meanwhile is not replaced.
bool EnsureFile(const fs::path& path, const std::string& text, TLayoutResult& r) {
    if (platform::FindPathNoCase(path)) return true;
    const fs::path target = platform::ResolvePathNoCase(path);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        r.error = "Cannot create " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        r.error = "Cannot write " + target.string() + ": " + std::strerror(errno);
        ::unlink(target.c_str());  // ours, and incomplete
        return false;
    }
    r.created.push_back(target.string());
    return true;
}

// The entries of the base folder and of its folders, one level down.
std::set<std::string> Entries(const fs::path& base) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        out.insert(it->path().string());
        if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
        std::error_code ec2;
        for (fs::directory_iterator in(it->path(), ec2); !ec2 && in != end; in.increment(ec2))
            out.insert(in->path().string());
    }
    return out;
}

}  // namespace

TLayoutResult LayOutBaseFolder(const std::string& base_folder) {
    TLayoutResult r;
    if (base_folder.empty()) {
        r.error = "No base folder given";
        return r;
    }
    const fs::path base = fs::path(platform::NativeSeparators(base_folder));
    std::error_code ec;
    if (!fs::is_directory(platform::ResolvePathNoCase(base), ec)) {
        fs::create_directories(base, ec);
        if (ec) {
            r.error = "Cannot create folder " + base.string() + ": " + ec.message();
            return r;
        }
        r.created.push_back(base.string());
    }
    const fs::path resolved = platform::ResolvePathNoCase(base);
    if (!EnsureFolder(resolved / "bin", r)) return r;
    const auto before = Entries(resolved);

    // The folder functions name every sub-folder; they work as if the
    // program ran from this base folder's bin.
    const std::string previous = GetExeFolder();
    UseExeFolder(platform::ResolvePathNoCase(resolved / "bin").string());
    const std::string folders[] = {GetDbFolder(),        GetSetsFolder(),   GetQvSetsFolder(),
                                   GetSoundsFolder(),    GetTemplatesFolder(), GetGroupsFolder(),
                                   GetMatrixCyclesFolder(), GetDatesFolder(), GetAlertsFolder(),
                                   GetExportFolder(),    GetFormulasFolder()};
    const std::string ini = GetMainIniPath();
    UseExeFolder(previous);
    // Some of those functions make their folder on first use.
    for (const auto& e : Entries(resolved))
        if (!before.count(e)) r.created.push_back(e);

    for (std::string f : folders) {
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        if (!EnsureFolder(f, r)) return r;
    }
    if (!EnsureFile(ini, DefaultMainIniText(), r)) return r;
    // No exchange holidays until the user lists them.
    if (!EnsureFile(resolved / "Holidays.Qv", "", r)) return r;
    r.ok = true;
    return r;
}
