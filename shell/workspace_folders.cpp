// workspace_folders.cpp — see workspace_folders.h.
#include "shell/workspace_folders.h"

#include "core/folders.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"


#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Checks and builds the paths of workspace files, keeping no state between calls. IsInsideFolder
// compares paths made absolute by Resolved, while IsValidEntryName and WorkspaceFolderProblem
// judge a name and a folder before anything is written. WorkspaceSavePath tests only the folder,
// so the name has to pass IsValidEntryName first. FlipTarget steps through the sorted list that
// ListWorkspaceFiles reads afresh from disk each time.
fs::path Resolved(const std::string& path) {
    // Links are followed for the part of the path that exists and the rest is tidied as text, so a
    // file not yet created can be tested too.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) p = fs::absolute(fs::path(path), ec).lexically_normal();
    // A trailing separator leaves an empty last component; drop it.
    if (!p.empty() && p.filename().empty()) p = p.parent_path();
    return p;
}
}  // namespace

bool IsInsideFolder(const std::string& path, const std::string& root, bool allow_root) {
    if (path.empty() || root.empty()) return false;
    const fs::path p = Resolved(path);
    const fs::path r = Resolved(root);
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi)
        if (pi == p.end() || *pi != *ri) return false;
    // Components left over mean the path lies below the root; none left means it is the root, and
    // allow_root decides.
    return pi != p.end() || allow_root;
}

bool IsValidEntryName(const std::string& name) {
    const std::string t = Trim(name);
    if (t.empty() || t == "." || t == "..") return false;
    // Unsigned matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and
    // accented names refused as control characters.
    for (unsigned char c : t)
        if (c == '/' || c == '\\' || c < 0x20) return false;
    return true;
}

std::string WorkspaceFolderProblem(const std::string& folder) {
    if (folder.empty()) return "there is no such folder";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

std::string WorkspaceSavePath(const std::string& folder, const std::string& name) {
    // A workspace goes only where the user chose: never under a relative
    // name, which would land in whatever folder the process stands in.
    if (folder.empty() || !fs::path(folder).is_absolute()) return {};
    std::string out = folder;
    // "/g" and "/g/" both lead to "/g/" plus the file name.
    if (!out.empty() && out.back() != '/') out += '/';
    return out + WorkspaceFileName(Trim(name));
}

std::vector<std::string> ListWorkspaceFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so one entry that cannot be examined is skipped without ending
        // the loop.
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        const std::string name = it->path().filename().string();
        if (HasWorkspaceExtension(name)) names.push_back(name);
    }
    // Names differing only in case fall back to an exact comparison, so the order does not depend
    // on how the folder lists them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = UpperCase(a), ub = UpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

std::string FlipTarget(const std::string& current_file, bool forward) {
    const fs::path current(current_file);
    const fs::path folder = current.parent_path();
    const auto names = ListWorkspaceFiles(folder.string());
    if (names.empty()) return {};
    const int n = static_cast<int>(names.size());
    int index = -1;
    const std::string name = current.filename().string();
    for (int i = 0; i < n; ++i)
        if (platform::EqualsNoCase(names[i], name)) {
            index = i;
            break;
        }
    // With three files, forward from 2 gives 0 and back from 0 gives 2. An unlisted name (-1) goes
    // forward to 0 and back to 2.
    int next;
    if (forward) next = index + 1 >= n ? 0 : index + 1;
    else next = index <= 0 ? n - 1 : index - 1;
    return (folder / names[next]).string();
}

std::string CopyChartFilePath() {
    const std::string dir = UserTempFolder();
    // The name is appended directly, so the folder text has to end in a separator.
    return dir.empty() ? std::string() : dir + "QVCopyChart.xml";
}
