// private_profile.cpp — see private_profile.h.
#include "platform/private_profile.h"

#include "platform/file_lookup.h"
#include "platform/range_lock.h"

// Bytes are kept as they are: no wide-character conversion is wanted.
#define SI_NO_CONVERSION
// This is the only unit that includes the parser, so its templates are built here.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <list>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {
namespace {

// An ini file is a few kilobytes; anything far larger is not one of ours and
// is neither parsed nor rewritten.
constexpr std::uintmax_t kMaxIniBytes = 16u * 1024u * 1024u;

enum class LoadResult { kLoaded, kMissing, kFailed };

// Reads the file into a fresh parser. A file that is missing loads as empty.
LoadResult Load(const fs::path& path, CSimpleIniA& ini) {
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetQuotes(false);
    ini.SetSpaces(false);
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return LoadResult::kMissing;
    if (!fs::is_regular_file(status)) return LoadResult::kFailed;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxIniBytes) return LoadResult::kFailed;
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadResult::kFailed;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return LoadResult::kFailed;
    std::string data = text.str();
    // A NUL would end the parse early and silently drop the rest on the next write.
    if (data.find('\0') != std::string::npos) return LoadResult::kFailed;
    if (ini.LoadData(data) < 0) return LoadResult::kFailed;
    return LoadResult::kLoaded;
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Trimmed, and without one enclosing pair of matching quotes.
std::string CleanValue(std::string_view raw) {
    std::string v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool SafeSection(std::string_view s) {
    return !HasLineBreak(s) && s.find(']') == std::string_view::npos && !Trim(s).empty();
}

bool SafeKey(std::string_view k) {
    const std::string t = Trim(k);
    return !HasLineBreak(k) && k.find('=') == std::string_view::npos && !t.empty() && t.front() != '[' &&
           t.front() != ';' && t.front() != '#';
}

bool SafeValue(std::string_view v) { return !HasLineBreak(v); }

// The path on disk to read, found without regard to case.
fs::path ReadPath(const fs::path& file) { return ResolvePathNoCase(file); }

// Writes `data` beside `target` and renames it over the target. A symbolic
// link is followed, so the file it names is the one replaced.
bool ReplaceFile(const fs::path& target_in, const std::string& data) {
    std::error_code ec;
    fs::path target = target_in;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec) return false;
    }
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string tmpl = (dir / hidden).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = true;
    const char* p = data.data();
    size_t left = data.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else { p += n; left -= static_cast<size_t>(n); }
    }
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmpl.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

// One read-modify-write access: loads the file (an unreadable existing file
// is left alone), lets `change` edit it and writes it back.
// Holds an exclusive lock on the file now at `path` for one read-modify-write,
// so two programs writing one ini file at once do not lose each other's
// values. A writer replaces the file, so the lock is taken again when the
// name has come to stand for a newer file meanwhile.
class TWriteLock {
public:
    explicit TWriteLock(const fs::path& path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd_ < 0) return;  // no file yet, or one we cannot write: nothing to hold
            struct stat held {}, now {};
            if (LockRangeWait(fd_, 0, 0, TLockKind::kExclusive, 5000) && ::fstat(fd_, &held) == 0 &&
                ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino)
                return;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TWriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

private:
    int fd_ = -1;
};

bool Modify(const fs::path& file, const std::function<bool(CSimpleIniA&)>& change) {
    const fs::path path = ResolvePathNoCase(file);
    const TWriteLock lock(path);
    CSimpleIniA ini;
    if (Load(path, ini) == LoadResult::kFailed) return false;
    if (!change(ini)) return false;
    std::string out;
    if (ini.Save(out) < 0) return false;
    return ReplaceFile(path, out);
}

std::vector<ProfileEntry> SectionEntries(const CSimpleIniA& ini, const std::string& section) {
    std::vector<ProfileEntry> out;
    CSimpleIniA::TNamesDepend keys;
    if (!ini.GetAllKeys(section.c_str(), keys)) return out;
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& k : keys) {
        const char* v = ini.GetValue(section.c_str(), k.pItem, nullptr);
        out.emplace_back(k.pItem, CleanValue(v ? v : ""));
    }
    return out;
}

// The section's name as stored, so a key added to [options] lands in an
// existing [Options] rather than a second section.
std::string StoredSectionName(const CSimpleIniA& ini, std::string_view section) {
    const std::string wanted = Trim(section);
    CSimpleIniA::TNamesDepend names;
    ini.GetAllSections(names);
    for (const auto& n : names)
        if (EqualsNoCase(n.pItem, wanted)) return n.pItem;
    return wanted;
}

bool SetEntries(CSimpleIniA& ini, const std::string& section, const std::vector<ProfileEntry>& entries) {
    for (const auto& [key, value] : entries) {
        if (!SafeKey(key) || !SafeValue(value)) return false;
        if (ini.SetValue(section.c_str(), Trim(key).c_str(), value.c_str()) < 0) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadProfileString(const fs::path& file, std::string_view section, std::string_view key) {
    CSimpleIniA ini;
    if (Load(ReadPath(file), ini) != LoadResult::kLoaded) return std::nullopt;
    const char* v = ini.GetValue(Trim(section).c_str(), Trim(key).c_str(), nullptr);
    if (!v) return std::nullopt;
    return CleanValue(v);
}

std::vector<ProfileEntry> ReadProfileSection(const fs::path& file, std::string_view section) {
    CSimpleIniA ini;
    if (Load(ReadPath(file), ini) != LoadResult::kLoaded) return {};
    return SectionEntries(ini, Trim(section));
}

std::vector<std::string> ReadProfileSectionNames(const fs::path& file) {
    CSimpleIniA ini;
    std::vector<std::string> out;
    if (Load(ReadPath(file), ini) != LoadResult::kLoaded) return out;
    CSimpleIniA::TNamesDepend names;
    ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& n : names)
        if (n.pItem[0] != '\0') out.emplace_back(n.pItem);
    return out;
}

bool WriteProfileString(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
    return WriteProfileStrings(file, section, {{std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const fs::path& file, std::string_view section, const std::vector<ProfileEntry>& entries) {
    if (!SafeSection(section)) return false;
    return Modify(file, [&](CSimpleIniA& ini) {
        return SetEntries(ini, StoredSectionName(ini, section), entries);
    });
}

bool ReplaceProfileSection(const fs::path& file, std::string_view section, const std::vector<ProfileEntry>& entries) {
    if (!SafeSection(section)) return false;
    return Modify(file, [&](CSimpleIniA& ini) {
        const std::string name = StoredSectionName(ini, section);
        ini.Delete(name.c_str(), nullptr);
        if (entries.empty()) return ini.SetValue(name.c_str(), nullptr, nullptr) >= 0;
        return SetEntries(ini, name, entries);
    });
}

bool DeleteProfileKey(const fs::path& file, std::string_view section, std::string_view key) {
    return Modify(file, [&](CSimpleIniA& ini) {
        ini.Delete(StoredSectionName(ini, section).c_str(), Trim(key).c_str());
        return true;
    });
}

bool EraseProfileSection(const fs::path& file, std::string_view section) {
    return Modify(file, [&](CSimpleIniA& ini) {
        ini.Delete(StoredSectionName(ini, section).c_str(), nullptr);
        return true;
    });
}

}  // namespace platform
