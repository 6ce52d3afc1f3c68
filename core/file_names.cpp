// file_names.cpp — see file_names.h.
#include "core/file_names.h"

#include "core/text_utils.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Adds, strips and swaps the one extension that belongs to a kind of file and leaves other dots in
// the name alone. HasOwnExtension makes the decision for the functions that add, strip, choose and
// list; Bare drops leading dots first, so ".al" and "al" act alike. Bare returns a view into its
// argument, which must outlive it.
std::string_view Bare(const std::string& extension) {
    std::string_view e(extension);
    while (!e.empty() && e.front() == '.') e.remove_prefix(1);
    return e;
}

// Where the file name begins in `path`.
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

bool HasOwnExtension(const std::string& path, const std::string& extension) {
    const std::string_view ext = Bare(extension);
    if (ext.empty()) return false;
    const std::string_view name = std::string_view(path).substr(NameStart(path));
    // At least one character of name before the dot.
    if (name.size() < ext.size() + 2) return false;
    // The tail is the extension plus its dot: "x.al" with "al" gives ".al" and matches, while a
    // file named just ".al" is too short to get here.
    const std::string_view tail = name.substr(name.size() - ext.size() - 1);
    return tail.front() == '.' && platform::EqualsNoCase(tail.substr(1), ext);
}

std::string WithOwnExtension(const std::string& path, const std::string& extension) {
    const std::string_view ext = Bare(extension);
    if (ext.empty() || HasOwnExtension(path, extension)) return path;
    return path + "." + std::string(ext);
}

std::string WithoutOwnExtension(const std::string& path, const std::string& extension) {
    if (!HasOwnExtension(path, extension)) return path;
    // Cuts the extension and its dot: "v1.5.fft" with "fft" keeps 8 - 3 - 1 = 4 characters,
    // "v1.5".
    return path.substr(0, path.size() - Bare(extension).size() - 1);
}

std::string CompanionPath(const std::string& path, const std::string& own, const std::string& other) {
    return WithoutOwnExtension(path, own) + "." + std::string(Bare(other));
}

std::string NameWithoutOwnExtension(const std::string& path, const std::string& extension) {
    return WithoutOwnExtension(path.substr(NameStart(path)), extension);
}

TFileNameChoice ChosenFileName(const std::string& typed, const std::string& extension,
                               const std::vector<std::string>& replaceable) {
    if (HasOwnExtension(typed, extension)) return {typed, false};
    // The first match in the list wins: "pic.bmp" with own extension "gif" and "bmp" replaceable
    // becomes "pic.gif", with replaced set.
    for (const std::string& other : replaceable) {
        if (!HasOwnExtension(typed, other)) continue;
        return {CompanionPath(typed, other, extension), true};
    }
    return {WithOwnExtension(typed, extension), false};
}

std::string ExtensionChangedMessage(const std::string& name, const std::string& extension) {
    return name + " is not valid. File extension changed to \"." + std::string(Bare(extension)) + "\"";
}

std::vector<std::string> FilesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code nothing is thrown: a missing folder skips the loop, and an error midway
    // ends it with the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
        // listing.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        std::string name = it->path().filename().string();
        if (HasOwnExtension(name, extension)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
    return names;
}
