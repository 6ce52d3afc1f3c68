// file_lookup.cpp — see file_lookup.h.
#include "platform/file_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform {

std::string NativeSeparators(std::string_view stored_path) {
    std::string out(stored_path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only A to Z are folded, whatever the locale; bytes from 0x80 up must match exactly, so
        // accented letters that differ in case stay different.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<fs::path> FindInFolderNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    const fs::path exact = (dir.empty() ? fs::path(".") : dir) / fs::path(std::string(name));
    // The link itself is tested, not its target, so a dangling symbolic link still counts as
    // found. An empty folder means the current one, and the result then carries no "./" prefix.
    if (fs::exists(fs::symlink_status(exact, ec))) return dir.empty() ? fs::path(std::string(name)) : exact;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end;
    // An error in opening or reading the folder ends the search, and the caller sees the same
    // empty result as for a missing name.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsNoCase(entry, name)) return dir.empty() ? fs::path(entry) : dir / entry;
    }
    return std::nullopt;
}

namespace {

// Walks the components; `found` gets the resolved prefix and `rest` the
// components that do not exist.
void Resolve(const fs::path& path, fs::path& found, fs::path& rest) {
    found.clear();
    rest.clear();
    bool missing = false;
    for (const auto& part : path) {
        const std::string s = part.string();
        if (missing) { rest /= part; continue; }
        // These parts are taken without a search; the empty one comes from a trailing slash, which
        // is kept.
        if (s == "/" || s.empty() || s == "." || s == "..") { found /= part; continue; }
        auto hit = FindInFolderNoCase(found, s);
        if (hit) {
            // The hit already includes the folder searched, so it replaces the prefix instead of
            // being appended.
            found = *hit;
        } else {
            missing = true;
            rest /= part;
        }
    }
}

}  // namespace

std::optional<fs::path> FindPathNoCase(const fs::path& path) {
    fs::path found, rest;
    Resolve(fs::path(NativeSeparators(path.string())), found, rest);
    if (!rest.empty()) return std::nullopt;
    return found;
}

fs::path ResolvePathNoCase(const fs::path& path) {
    fs::path found, rest;
    Resolve(fs::path(NativeSeparators(path.string())), found, rest);
    // Joining an empty rest would add a trailing slash to a file's path. With only "bin" on disk,
    // "BIN\New\a.qv" gives "bin" and "New/a.qv", joined as "bin/New/a.qv".
    return rest.empty() ? found : found / rest;
}

}  // namespace platform
