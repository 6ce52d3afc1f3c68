// folders.cpp — see folders.h.
#include "core/folders.h"

#include "core/prompt.h"
#include "platform/file_lookup.h"
#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string exe_folder_override;

std::string WithSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// base + name, the existing entry whatever its case, else as written.
std::string Sub(const std::string& base, const std::string& name) {
    return platform::ResolvePathNoCase(fs::path(base + name)).string();
}

// A sub-folder that is created when missing.
std::string Forced(const std::string& base, const std::string& name) {
    std::string path = Sub(base, name);
    ForceFolder(path);
    return path;
}

}  // namespace

std::string GetExeFolder() {
    if (!exe_folder_override.empty()) return exe_folder_override;
    const fs::path exe = platform::ProgramFile();
    return exe.empty() ? std::string() : WithSlash(exe.parent_path().string());
}

void UseExeFolder(const std::string& exe_folder) {
    exe_folder_override = exe_folder.empty() ? std::string() : WithSlash(platform::NativeSeparators(exe_folder));
}

std::string BaseFolderOf(const std::string& exe_folder) {
    const std::string path = WithSlash(platform::NativeSeparators(exe_folder));
    // Look at every component "/bin/" whatever its case; the base folder ends
    // with the separator before the first one.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (slash + 4 < path.size() && path[slash + 4] == '/' &&
            platform::EqualsNoCase(std::string_view(path).substr(slash + 1, 3), "bin"))
            return path.substr(0, slash + 1);
    }
    return {};
}

std::string GetBaseFolder() { return BaseFolderOf(GetExeFolder()); }

std::string GetDbFolder() { return WithSlash(Sub(GetBaseFolder(), "db")); }
std::string GetSetsFolder() { return WithSlash(Sub(GetBaseFolder(), "sets")); }
std::string GetQvSetsFolder() { return WithSlash(Sub(GetBaseFolder(), "QVSets")); }
std::string GetSoundsFolder() { return WithSlash(Sub(GetBaseFolder(), "BIN/SOUNDS")); }
std::string GetTemplatesFolder() { return Forced(GetBaseFolder(), "templates"); }
std::string GetGroupsFolder() { return Forced(GetBaseFolder(), "Groups"); }
std::string GetDatesFolder() { return Forced(GetBaseFolder(), "Dates"); }
std::string GetAlertsFolder() { return Forced(GetBaseFolder(), "alerts"); }
std::string GetExportFolder() { return Forced(GetBaseFolder(), "Export"); }
std::string GetMainIniPath() { return Sub(GetBaseFolder(), "QV.INI"); }

std::string GetMatrixCyclesFolder() {
    const std::string base = GetBaseFolder();
    return base.empty() ? std::string() : WithSlash(Forced(base, "MatrixCycles"));
}

std::string GetFormulasFolder() {
    const std::string base = GetBaseFolder();
    return base.empty() ? std::string() : WithSlash(Forced(base, "Formulas6"));
}

std::string GetTempFolder() {
    std::string t = WithSlash(platform::TempFolder().string());
    return t.size() <= 254 ? t : std::string("/tmp/");
}

bool IsOwnFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

std::string UserTempFolder() {
    const std::string dir = GetTempFolder() + "qv-user-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    // Someone else's folder (or a link) of that name must never receive our files.
    if (!IsOwnFolder(dir)) return {};
    ::chmod(dir.c_str(), 0700);
    return dir + "/";
}

std::string GetShellFolderPath(int csidl) {
    fs::path p;
    switch (csidl) {
        case kCsidlLocalAppData: p = platform::UserDataFolder(); break;
        case kCsidlAppData: p = platform::UserConfigFolder(); break;
        case kCsidlPersonal: p = platform::HomeFolder(); break;
        default: return {};
    }
    if (p.empty()) return {};
    std::error_code ec;
    fs::create_directories(p, ec);  // the data folders may not exist on a fresh account
    return fs::is_directory(p, ec) ? p.string() : std::string();
}

std::string GetLocalAppDataFolder() { return GetShellFolderPath(kCsidlLocalAppData); }

void ForceFolder(const std::string& path) {
    if (path.empty()) return;
    const fs::path target = platform::ResolvePathNoCase(fs::path(path));
    std::error_code ec;
    if (fs::exists(target, ec)) return;
    ::mkdir(target.c_str(), 0777);  // one level; the umask applies, a failure is left to the writer
}

void ShellDeleteFolder(const std::string& path) {
    if (path.empty()) return;
    const auto found = platform::FindPathNoCase(fs::path(path));
    if (!found) return;
    std::string name = found->filename().string();
    if (name.empty()) name = found->parent_path().filename().string();
    std::error_code ec;
    const bool folder = fs::is_directory(fs::symlink_status(*found, ec));
    const std::string question = folder ? "Are you sure you want to delete the folder \"" + name +
                                              "\" and all of its contents?"
                                        : "Are you sure you want to delete \"" + name + "\"?";
    if (CurrentPrompt().AskButtons(question, kBtnYes | kBtnNo) != kMrYes) return;
    fs::remove_all(*found, ec);  // a link is removed, never followed
    if (ec) CurrentPrompt().ShowMessage("Cannot delete \"" + name + "\": " + ec.message(), "");
}
