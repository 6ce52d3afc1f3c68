// folders.cpp — see folders.h.
#include "core/folders.h"

#include "core/file_names.h"
#include "core/prompt.h"
#include "platform/file_lookup.h"
#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string exe_folder_override;

// The sub-folders of the base folder, spelled here only.
constexpr const char* kBin = "bin";
constexpr const char* kDb = "db";
constexpr const char* kSets = "sets";
constexpr const char* kQvSets = "QVSets";
constexpr const char* kSounds = "BIN/SOUNDS";
constexpr const char* kTemplates = "templates";
constexpr const char* kGroups = "Groups";
constexpr const char* kMatrixCycles = "MatrixCycles";
constexpr const char* kDates = "Dates";
constexpr const char* kAlerts = "alerts";
constexpr const char* kExport = "Export";
constexpr const char* kFormulas = "Formulas6";
constexpr const char* kStandardSubFolders[] = {kBin,    kDb,           kSets,  kQvSets,  kSounds, kTemplates,
                                               kGroups, kMatrixCycles, kDates, kAlerts,  kExport, kFormulas};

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

std::string GetDbFolder() { return WithSlash(Sub(GetBaseFolder(), kDb)); }
std::string GetSetsFolder() { return WithSlash(Sub(GetBaseFolder(), kSets)); }
std::string GetQvSetsFolder() { return WithSlash(Sub(GetBaseFolder(), kQvSets)); }
std::string GetSoundsFolder() { return WithSlash(Sub(GetBaseFolder(), kSounds)); }
std::string GetTemplatesFolder() { return Forced(GetBaseFolder(), kTemplates); }
std::string GetGroupsFolder() { return Forced(GetBaseFolder(), kGroups); }
std::string GetDatesFolder() { return Forced(GetBaseFolder(), kDates); }
std::string GetAlertsFolder() { return Forced(GetBaseFolder(), kAlerts); }
std::string GetExportFolder() { return Forced(GetBaseFolder(), kExport); }
std::string GetMainIniPath() { return Sub(GetBaseFolder(), "QV.INI"); }

bool HasWorkspaceExtension(const std::string& file_name) { return HasOwnExtension(file_name, "qvw"); }

std::string WorkspaceFileName(const std::string& name) { return WithOwnExtension(name, "qvw"); }

std::string WorkspaceNameOf(const std::string& workspace_file) { return NameWithoutOwnExtension(workspace_file, "qvw"); }

std::string GetMatrixCyclesFolder() {
    const std::string base = GetBaseFolder();
    return base.empty() ? std::string() : WithSlash(Forced(base, kMatrixCycles));
}

std::string GetFormulasFolder() {
    const std::string base = GetBaseFolder();
    return base.empty() ? std::string() : WithSlash(Forced(base, kFormulas));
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

namespace {

// Where a path leads, taking its folders as they really are but not its last
// name: deleting a link removes the link, not what it points to.
fs::path PlaceOf(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec).lexically_normal();
    if (abs.has_relative_path() && !abs.has_filename()) abs = abs.parent_path();  // "a/b/" is "a/b"
    if (!abs.has_relative_path()) return abs;                                     // the root
    const fs::path parent = fs::weakly_canonical(abs.parent_path(), ec);
    return (ec ? abs.parent_path() : parent) / abs.filename();
}

// A folder as it really is, links followed.
fs::path RealFolder(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), ec).lexically_normal();
    fs::path real = fs::weakly_canonical(abs, ec);
    if (ec) real = abs;
    if (real.has_relative_path() && !real.has_filename()) real = real.parent_path();
    return real;
}

// True when `outer` is `inner` or one of the folders above it.
bool Holds(const fs::path& outer, const fs::path& inner) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

// Folders whose loss would take the user's account or the installation with
// it: the root, the home folder, the base folder and the folders the program
// keeps its own files in.
std::vector<fs::path> KeptFolders() {
    std::vector<fs::path> kept{fs::path("/")};
    if (const fs::path home = platform::HomeFolder(); !home.empty()) kept.push_back(RealFolder(home.string()));
    const std::string base = GetBaseFolder();
    kept.push_back(RealFolder(base));
    for (const char* name : kStandardSubFolders) kept.push_back(RealFolder(Sub(base, name)));
    return kept;
}

}  // namespace

bool IsKeptFolder(const std::string& path) {
    const fs::path place = PlaceOf(platform::ResolvePathNoCase(fs::path(platform::NativeSeparators(path))));
    for (const fs::path& kept : KeptFolders())
        if (Holds(place, kept)) return true;
    return false;
}

void ShellDeleteFolder(const std::string& path) {
    if (path.empty()) return;
    const auto found = platform::FindPathNoCase(fs::path(platform::NativeSeparators(path)));
    if (!found) return;
    const std::string shown = PlaceOf(*found).string();
    if (IsKeptFolder(found->string())) {
        CurrentPrompt().ShowMessage("\"" + shown + "\" cannot be deleted: it holds the system's or the program's own files.", "");
        return;
    }
    std::error_code ec;
    const bool folder = fs::is_directory(fs::symlink_status(*found, ec));
    const std::string question = folder ? "Are you sure you want to delete the folder \"" + shown +
                                              "\" and all of its contents?"
                                        : "Are you sure you want to delete \"" + shown + "\"?";
    if (CurrentPrompt().AskButtons(question, kBtnYes | kBtnNo) != kMrYes) return;
    fs::remove_all(*found, ec);  // a link is removed, never followed
    if (ec) CurrentPrompt().ShowMessage("Cannot delete \"" + shown + "\": " + ec.message(), "");
}
