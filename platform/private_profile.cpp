// private_profile.cpp — see private_profile.h.
// The file is held as its lines, each with its bytes exactly as stored (line
// end included), so a write replaces, adds or removes only the lines it is
// about and every other line goes back to disk unchanged.
#include "platform/private_profile.h"

#include "common/utf8_text.h"

#include "platform/code_page.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"
#include "platform/range_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {
namespace {

// An ini file is a few kilobytes; anything far larger is not one of ours and
// is neither parsed nor rewritten.
constexpr std::uintmax_t kMaxIniBytes = 16u * 1024u * 1024u;

std::atomic<ProfileWarningHandler> warning_handler{nullptr};
// One damaged line of a file: its number, why, and a hash of its bytes.
struct TDamagedLine {
    size_t number = 0;
    const char* why = nullptr;
    size_t hash = 0;
};
// The damaged lines the handler has been told of, per file: numbers and
// hashes, so that a file damaged anew is told again. Made on first use, as a
// handler may be installed while the program is still starting.
struct TReported {
    std::mutex mutex;
    std::map<std::string, std::vector<std::pair<size_t, size_t>>> files;
};
TReported& Reported() {
    static TReported reported;
    return reported;
}

enum class TLineKind {
    kOther,    // blank, comment, or text that is neither a section nor a key
    kSection,  // [name]
    kKey,      // key=value
    kDamaged,  // cannot be read: skipped, and kept as stored
};

// Lines before the first section belong to the nameless one; lines after a
// damaged line that would open a section belong to none, so that their keys
// are not taken for keys of the section above it.
constexpr int kNoHeader = -1;
constexpr int kUnreadableHeader = -2;

struct TLine {
    std::string raw;  // as stored, line end included
    TLineKind kind = TLineKind::kOther;
    std::string name;   // section name or key, trimmed
    std::string value;  // kKey: trimmed
    int owner = kNoHeader;  // index of the section line above, or one of the two above
};

struct TProfile {
    std::vector<TLine> lines;
    std::string eol = "\n";  // for added lines: the file's own line end
};

enum class LoadResult { kLoaded, kMissing, kFailed };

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

// Why a line's text (line end not counted) cannot be read, or nullptr when it can.
const char* Damage(std::string_view text) {
    if (text.size() > kMaxProfileLineBytes) return "it is longer than the longest line allowed";
    if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    if (!IsUtf8(text)) return "it is not UTF-8 text";
    return nullptr;
}

// Tells the damaged lines of a file in one message, once for the life of the
// program, not at every one of the many reads that each parse the file anew.
void ReportDamage(const fs::path& path, const std::vector<TDamagedLine>& damaged) {
    const ProfileWarningHandler handler = warning_handler.load();
    if (!handler || damaged.empty()) return;
    {
        std::vector<std::pair<size_t, size_t>> seen;
        for (const TDamagedLine& d : damaged) seen.emplace_back(d.number, d.hash);
        TReported& reported = Reported();
        const std::lock_guard<std::mutex> lock(reported.mutex);
        if (reported.files.size() > 1000) reported.files.clear();  // bounded, whatever the files are
        std::vector<std::pair<size_t, size_t>>& told = reported.files[path.string()];
        if (told == seen) return;
        told = std::move(seen);
    }
    constexpr size_t kLinesNamed = 5;
    const size_t n = damaged.size();
    std::string which;
    for (size_t i = 0; i < n && i < kLinesNamed; ++i)
        which += (i ? "; line " : "line ") + std::to_string(damaged[i].number) + ": " + damaged[i].why;
    if (n > kLinesNamed) which += "; and " + std::to_string(n - kLinesNamed) + " more";
    handler("Settings file \"" + path.string() + "\": " + std::to_string(n) +
            (n == 1 ? " line cannot be read and is skipped (" : " lines cannot be read and are skipped (") + which +
            "). The file keeps them as they are.");
}

// The text of a line without its line end.
std::string_view TextOf(const TLine& line) {
    std::string_view t = line.raw;
    if (!t.empty() && t.back() == '\n') t.remove_suffix(1);
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
    return t;
}

bool EndsLine(const TLine& line) { return !line.raw.empty() && (line.raw.back() == '\n' || line.raw.back() == '\r'); }

// The line's first character that is not a blank, or NUL when there is none.
char FirstChar(const TLine& line) {
    const size_t at = line.raw.find_first_not_of(" \t\r\n");
    return at == std::string::npos ? '\0' : line.raw[at];
}

bool IsBlank(const TLine& line) { return line.kind == TLineKind::kOther && FirstChar(line) == '\0'; }

void Classify(TLine& line, std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return;
    const std::string_view t = text.substr(start);
    if (t.front() == ';' || t.front() == '#') return;
    if (t.front() == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) return;
        line.kind = TLineKind::kSection;
        line.name = Trim(t.substr(1, close - 1));
        return;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    line.kind = TLineKind::kKey;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
}

// Gives every line the section line it falls under.
void Reindex(TProfile& profile) {
    int owner = kNoHeader;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        TLine& line = profile.lines[i];
        if (line.kind == TLineKind::kSection) owner = static_cast<int>(i);
        else if (line.kind == TLineKind::kDamaged && FirstChar(line) == '[') owner = kUnreadableHeader;
        line.owner = line.kind == TLineKind::kSection ? static_cast<int>(i) : owner;
    }
}

// Splits the bytes into lines ending in "\r\n", "\n" or "\r" (the last one
// may end in none), notes the damaged ones in `damaged` and classifies the rest.
TProfile ParseText(std::string_view data, std::vector<TDamagedLine>& damaged) {
    TProfile profile;
    bool eol_found = false;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find_first_of("\r\n", pos);
        size_t next = end;
        if (end == std::string_view::npos) end = next = data.size();
        else next = end + ((data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? 2 : 1);
        TLine line;
        line.raw = std::string(data.substr(pos, next - pos));
        if (!eol_found && next > end) {
            profile.eol = std::string(data.substr(end, next - end));
            eol_found = true;
        }
        std::string_view text = data.substr(pos, end - pos);
        if (pos == 0) text = WithoutUtf8ByteOrderMark(text);
        if (const char* why = Damage(text)) {
            line.kind = TLineKind::kDamaged;
            damaged.push_back({profile.lines.size() + 1, why, std::hash<std::string_view>{}(text)});
        } else
            Classify(line, text);
        profile.lines.push_back(std::move(line));
        pos = next;
    }
    Reindex(profile);
    return profile;
}

// ParseText, the damaged lines reported.
TProfile Parse(const fs::path& path, std::string_view data) {
    std::vector<TDamagedLine> damaged;
    TProfile profile = ParseText(data, damaged);
    ReportDamage(path, damaged);
    return profile;
}

// Reads and parses the file. A file that is missing loads as empty.
LoadResult Load(const fs::path& path, TProfile& profile) {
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
    profile = Parse(path, text.str());
    return LoadResult::kLoaded;
}

std::string Serialize(const TProfile& profile) {
    std::string out;
    for (const auto& line : profile.lines) out += line.raw;
    return out;
}

// Whether the line lies in [section] (the nameless one before any section
// line when `section` is empty).
bool InSection(const TProfile& profile, const TLine& line, std::string_view section) {
    if (line.owner == kUnreadableHeader) return false;
    if (line.owner == kNoHeader) return section.empty();
    return EqualsNoCase(profile.lines[static_cast<size_t>(line.owner)].name, section);
}

bool IsKeyOf(const TProfile& profile, const TLine& line, std::string_view section, std::string_view key) {
    return line.kind == TLineKind::kKey && EqualsNoCase(line.name, key) && InSection(profile, line, section);
}

// A text to be written: on one line, and a line that reads back.
bool Writable(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos && !Damage(s); }

bool SafeSection(std::string_view s) {
    return Writable(s) && s.find(']') == std::string_view::npos && !Trim(s).empty();
}

bool SafeKey(std::string_view k) {
    const std::string t = Trim(k);
    return Writable(k) && k.find('=') == std::string_view::npos && !t.empty() && t.front() != '[' &&
           t.front() != ';' && t.front() != '#';
}

// Inserts a line before index `at`, giving the line above a line end first
// when it is the file's last and has none.
void InsertLine(TProfile& profile, size_t at, const std::string& text) {
    if (at > 0 && !EndsLine(profile.lines[at - 1])) profile.lines[at - 1].raw += profile.eol;
    TLine line;
    line.raw = text + profile.eol;
    Classify(line, text);
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    Reindex(profile);
}

// The index of the last line of [section] that opens it, if any.
std::optional<size_t> LastHeader(const TProfile& profile, std::string_view section) {
    std::optional<size_t> found;
    for (size_t i = 0; i < profile.lines.size(); ++i)
        if (profile.lines[i].kind == TLineKind::kSection && EqualsNoCase(profile.lines[i].name, section)) found = i;
    return found;
}

// Sets [section] key=value: the key line that reads is rewritten in place;
// a new key goes after the last key of the section, a new section at the end.
void SetValue(TProfile& profile, std::string_view section, std::string_view key, std::string_view value) {
    for (size_t i = profile.lines.size(); i-- > 0;) {
        TLine& line = profile.lines[i];
        if (!IsKeyOf(profile, line, section, key)) continue;
        const std::string end = line.raw.substr(TextOf(line).size());
        line.value = Trim(value);
        line.raw = line.name + "=" + std::string(value) + end;
        return;
    }
    const std::string text = Trim(key) + "=" + std::string(value);
    if (const auto header = LastHeader(profile, section)) {
        size_t at = *header + 1;
        for (size_t i = at; i < profile.lines.size() && profile.lines[i].owner == static_cast<int>(*header); ++i)
            if (profile.lines[i].kind == TLineKind::kKey) at = i + 1;
        InsertLine(profile, at, text);
        return;
    }
    if (!profile.lines.empty() && !IsBlank(profile.lines.back())) InsertLine(profile, profile.lines.size(), "");
    InsertLine(profile, profile.lines.size(), "[" + Trim(section) + "]");
    InsertLine(profile, profile.lines.size(), text);
}

bool EntriesWritable(const std::vector<ProfileEntry>& entries) {
    for (const auto& [key, value] : entries)
        if (!SafeKey(key) || !Writable(Trim(key) + "=" + value)) return false;
    return true;
}

bool SetEntries(TProfile& profile, std::string_view section, const std::vector<ProfileEntry>& entries) {
    if (!EntriesWritable(entries)) return false;
    for (const auto& [key, value] : entries) SetValue(profile, section, Trim(key), value);
    return true;
}

// Removes the lines for which `gone` holds (given the line and its index).
void RemoveLines(TProfile& profile, const std::function<bool(const TLine&, size_t)>& gone) {
    std::vector<bool> drop(profile.lines.size());
    for (size_t i = 0; i < profile.lines.size(); ++i) drop[i] = gone(profile.lines[i], i);
    std::vector<TLine> kept;
    for (size_t i = 0; i < profile.lines.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(profile.lines[i]));
    profile.lines = std::move(kept);
    Reindex(profile);
}

// The path on disk to read, found without regard to case.
fs::path ReadPath(const fs::path& file) { return ResolvePathNoCase(file); }

// How long a write waits for another program's write of the same file.
constexpr int kWriteLockTimeoutMs = 10000;

// Whether a lock file may serve: a plain file of this user's that nobody
// else may open. Anyone who could open it could hold the lock and keep the
// user's settings from being written.
bool OwnLockFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 &&
           (st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
}

// Puts a fresh lock file of the user's own in place of `lock` (another
// user's, a link, or one an older build left open to others). Empty when
// done, else why not.
std::string ReplaceLockFile(const fs::path& lock) {
    std::string temp = lock.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const bool made = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const int made_errno = errno;
    ::close(fd);
    if (!made || ::rename(temp.c_str(), lock.c_str()) != 0) {
        const std::string why = std::strerror(made ? errno : made_errno);
        ::unlink(temp.c_str());
        return why;
    }
    return {};
}

// Holds the write lock of one settings file for one read-modify-write, so two
// programs writing one file at once cannot lose each other's values. The lock
// is taken on a file of its own beside the settings file, which stays while
// the settings file is replaced by every write; it is never removed, only
// replaced when it is not the user's alone. A lock taken on a file that its
// name no longer names keeps nobody out, so after the lock is had the name
// is checked to still name the locked file, and the lock taken again if not.
class TWriteLock {
public:
    explicit TWriteLock(const fs::path& path) {
        const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
        const fs::path lock = dir / ("." + path.filename().string() + "~qvlock");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteLockTimeoutMs);
        for (int attempt = 0; attempt < 10; ++attempt) {
            fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR);
            const int open_errno = errno;
            struct stat st {};
            const bool usable = fd_ >= 0 && ::fstat(fd_, &st) == 0 && OwnLockFile(st);
            if (!usable) {
                if (fd_ >= 0) ::close(fd_);
                fd_ = -1;
                struct stat there {};
                if (::lstat(lock.c_str(), &there) != 0) {  // nothing there: the folder refused it
                    error_ = std::strerror(open_errno);
                    return;
                }
                if (const std::string why = ReplaceLockFile(lock); !why.empty()) {
                    error_ = "its lock file \"" + lock.string() + "\" is not the user's own and cannot be replaced (" +
                             why + ")";
                    return;
                }
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            if (!LockRangeWait(fd_, 0, 0, TLockKind::kExclusive, static_cast<int>(std::max<long long>(0, left.count())))) {
                error_ = "another program kept it locked for longer than " +
                         std::to_string(kWriteLockTimeoutMs / 1000) + " seconds";
                ::close(fd_);
                fd_ = -1;
                return;
            }
            struct stat named {};
            if (::lstat(lock.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) return;
            ::close(fd_);
            fd_ = -1;
        }
        error_ = "its lock file \"" + lock.string() + "\" kept being replaced";
    }
    ~TWriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

std::atomic<IProfileWriteNotifier*> write_notifier{nullptr};
// The files whose failed write the user has been told of in this run.
struct TToldFiles {
    std::mutex mutex;
    std::set<std::string> files;
};
TToldFiles& ToldFiles() {
    static TToldFiles told;
    return told;
}

thread_local TProfileWriteFailures* gathered_failures = nullptr;

// The user hears of the first failed write of a file, unless a window that
// tells its own is gathering them; the log gets every one.
void ReportWriteFailure(const fs::path& path, const std::string& why) {
    IProfileWriteNotifier* const notifier = write_notifier.load();
    if (gathered_failures) {
        gathered_failures->Note(path.string(), why);
        if (notifier)
            notifier->Log("Unable to write the settings file \"" + path.string() + "\" (" + why + ").");
        return;
    }
    if (!notifier) return;
    bool first = false;
    {
        TToldFiles& told = ToldFiles();
        const std::lock_guard<std::mutex> lock(told.mutex);
        first = told.files.insert(path.string()).second;
    }
    const std::string message = "Unable to write the settings file \"" + path.string() + "\" (" + why +
                                "); settings made now will not be kept.";
    notifier->Log(message);
    if (first) notifier->Tell(message);
}

// Whether the settings hold a secret: a key named for a password with a
// value. Such a file is read and written by its owner alone.
bool HoldsSecret(const TProfile& profile) {
    for (const TLine& line : profile.lines) {
        if (line.kind != TLineKind::kKey || CleanValue(line.value).empty()) continue;
        std::string name = line.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("password") != std::string::npos) return true;
    }
    return false;
}

// One read-modify-write access: loads the file (a file that cannot be read at
// all is left alone), lets `change` edit it and writes it back when it changed.
// Nothing is written without the file's write lock. A change that refuses
// its text fails quietly; a file that cannot be read, locked or written is
// reported.
bool Modify(const fs::path& file, const std::function<bool(TProfile&)>& change,
            TFileAccess access = TFileAccess::kAsBefore) {
    const fs::path path = ResolvePathNoCase(file);
    const TWriteLock lock(path);
    if (!lock.Held()) {
        ReportWriteFailure(path, lock.Error());
        return false;
    }
    TProfile profile;
    const LoadResult loaded = Load(path, profile);
    if (loaded == LoadResult::kFailed) {
        ReportWriteFailure(path, "it cannot be read as a settings file");
        return false;
    }
    const std::string before = Serialize(profile);
    if (!change(profile)) return false;
    const std::string after = Serialize(profile);
    // Whatever the caller asked, content with a secret in it goes to a file
    // its owner's alone from its first byte.
    if (access == TFileAccess::kAsBefore && HoldsSecret(profile)) access = TFileAccess::kOwnerOnly;
    // A file that must be its owner's alone and is not yet is written all
    // the same, to narrow it.
    struct stat st {};
    const bool open_to_others = ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    const bool narrow = access != TFileAccess::kAsBefore && open_to_others;
    if (loaded == LoadResult::kLoaded && after == before && !narrow) return true;
    std::string why;
    if (ReplaceFileContents(path, after, &why, access)) return true;
    ReportWriteFailure(path, why);
    return false;
}

}  // namespace

TProfileWriteFailures::TProfileWriteFailures() : outer_(gathered_failures) { gathered_failures = this; }

TProfileWriteFailures::~TProfileWriteFailures() { gathered_failures = outer_; }

void TProfileWriteFailures::Note(const std::string& file, const std::string& reason) {
    if (!reason_.empty()) return;
    file_ = file;
    reason_ = reason.empty() ? std::string("unknown reason") : reason;
}

IProfileWriteNotifier* SetProfileWriteNotifier(IProfileWriteNotifier* notifier) {
    TToldFiles& told = ToldFiles();
    const std::lock_guard<std::mutex> lock(told.mutex);
    told.files.clear();  // a new notifier has told the user nothing yet
    return write_notifier.exchange(notifier);
}

ProfileWarningHandler SetProfileWarningHandler(ProfileWarningHandler handler) {
    TReported& reported = Reported();
    const std::lock_guard<std::mutex> lock(reported.mutex);
    reported.files.clear();  // a new handler has been told nothing yet
    return warning_handler.exchange(handler);
}

std::string WhyNotProfileText(std::string_view data) {
    if (data.size() > kMaxIniBytes) return "it is larger than a settings file may be";
    std::vector<TDamagedLine> damaged;
    ParseText(data, damaged);
    if (damaged.empty()) return {};
    return "line " + std::to_string(damaged.front().number) + " cannot be read: " + damaged.front().why;
}

std::optional<std::string> ReadProfileString(const fs::path& file, std::string_view section, std::string_view key) {
    TProfile profile;
    if (Load(ReadPath(file), profile) != LoadResult::kLoaded) return std::nullopt;
    const std::string s = Trim(section), k = Trim(key);
    // A key written twice reads as its last line.
    for (size_t i = profile.lines.size(); i-- > 0;)
        if (IsKeyOf(profile, profile.lines[i], s, k)) return CleanValue(profile.lines[i].value);
    return std::nullopt;
}

std::vector<ProfileEntry> ReadProfileSection(const fs::path& file, std::string_view section) {
    TProfile profile;
    std::vector<ProfileEntry> out;
    if (Load(ReadPath(file), profile) != LoadResult::kLoaded) return out;
    const std::string s = Trim(section);
    for (const auto& line : profile.lines) {
        if (line.kind != TLineKind::kKey || !InSection(profile, line, s)) continue;
        auto same = std::find_if(out.begin(), out.end(), [&](const ProfileEntry& e) { return EqualsNoCase(e.first, line.name); });
        if (same != out.end()) same->second = CleanValue(line.value);
        else out.emplace_back(line.name, CleanValue(line.value));
    }
    return out;
}

std::vector<std::string> ReadProfileSectionNames(const fs::path& file) {
    TProfile profile;
    std::vector<std::string> out;
    if (Load(ReadPath(file), profile) != LoadResult::kLoaded) return out;
    for (const auto& line : profile.lines) {
        if (line.kind != TLineKind::kSection || line.name.empty()) continue;
        if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return EqualsNoCase(n, line.name); }))
            out.push_back(line.name);
    }
    return out;
}

bool WriteProfileString(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
    return WriteProfileStrings(file, section, {{std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const fs::path& file, std::string_view section, const std::vector<ProfileEntry>& entries,
                         TFileAccess access) {
    if (!SafeSection(section) || !EntriesWritable(entries)) return false;
    return Modify(file, [&](TProfile& profile) { return SetEntries(profile, Trim(section), entries); }, access);
}

bool ReplaceProfileSection(const fs::path& file, std::string_view section, const std::vector<ProfileEntry>& entries) {
    if (!SafeSection(section) || !EntriesWritable(entries)) return false;
    const std::string name = Trim(section);
    return Modify(file, [&](TProfile& profile) {
        // The first line that opens the section stays where it is, and so do
        // the blank lines that part it from what follows; every other line of
        // the section goes.
        std::optional<size_t> first;
        size_t keep_from = 0;
        for (size_t i = 0; i < profile.lines.size(); ++i) {
            const TLine& line = profile.lines[i];
            if (!first && line.kind == TLineKind::kSection && EqualsNoCase(line.name, name)) first = i;
            if (first && line.owner == static_cast<int>(*first) && !IsBlank(line)) keep_from = i + 1;
        }
        RemoveLines(profile, [&](const TLine& line, size_t i) {
            const bool kept = first && line.owner == static_cast<int>(*first) && (i == *first || i >= keep_from);
            return !kept && InSection(profile, line, name);
        });
        if (entries.empty() && !LastHeader(profile, name)) {
            if (!profile.lines.empty() && !IsBlank(profile.lines.back())) InsertLine(profile, profile.lines.size(), "");
            InsertLine(profile, profile.lines.size(), "[" + name + "]");
        }
        return SetEntries(profile, name, entries);
    });
}

bool DeleteProfileKey(const fs::path& file, std::string_view section, std::string_view key) {
    const std::string s = Trim(section), k = Trim(key);
    return Modify(file, [&](TProfile& profile) {
        RemoveLines(profile, [&](const TLine& line, size_t) { return IsKeyOf(profile, line, s, k); });
        return true;
    });
}

bool EraseProfileSection(const fs::path& file, std::string_view section) {
    if (!SafeSection(section)) return false;
    const std::string s = Trim(section);
    return Modify(file, [&](TProfile& profile) {
        RemoveLines(profile, [&](const TLine& line, size_t) { return InSection(profile, line, s); });
        return true;
    });
}

}  // namespace platform
