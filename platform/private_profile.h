// private_profile.h — private-profile (ini) files: the one place that parses
// and writes them. Section and key names match without regard to case, values
// come back trimmed and without one enclosing pair of quotes, and every call
// opens the file, does its one read or write and closes it, so a value written
// by one caller is seen by the next read anywhere (nothing is cached).
// The file itself is found without regard to case; a new file gets the name as
// written. A write goes to a file beside the old one that then replaces it, so
// a failed write never loses what was stored. Writers of one file take turns
// through a lock file beside it (".<name>~qvlock"), so two programs writing
// one file at once keep each other's values; a write that cannot have the lock
// in time fails instead of going ahead without it. The lock file is the
// user's alone (one that is not is replaced before it is used), so nobody
// else can hold the lock of the user's settings.
// Settings that hold a secret (a key named for a password, with a value) are
// written to a file readable by its owner alone, from the first byte of the
// write that finds the secret there.
// A write that fails for want of the disk (full, read-only, locked, not
// readable) is told through the write notifier: the user hears of the first
// failure of each file in a run, the log of every one.
// A line that cannot be read (a NUL byte, text that is not UTF-8, a line
// longer than kMaxProfileLineBytes) costs only that line: the damaged lines of
// a file are reported together, once, through the warning handler, every
// other line still reads, and a write changes only the lines it is about,
// leaving the rest byte for byte as stored.
#pragma once
#include "platform/file_replace.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using ProfileEntry = std::pair<std::string, std::string>;  // key, value

// The longest line a settings file may hold, line end not counted.
inline constexpr std::size_t kMaxProfileLineBytes = 16 * 1024;

// Told the text of one log line for each settings file that holds damaged
// lines: the file, how many lines are skipped and which (the first few).
// Told again only when the file's damaged lines change, for each handler
// installed. Installed by whoever owns the log; returns the handler it
// replaces (nullptr: damaged lines are skipped unsaid).
using ProfileWarningHandler = void (*)(std::string_view message);
ProfileWarningHandler SetProfileWarningHandler(ProfileWarningHandler handler);

// Told of writes that failed. Installed by each program's start-up (its
// windows show the message); tests install a recording one.
class IProfileWriteNotifier {
public:
    virtual ~IProfileWriteNotifier() = default;
    // The first failed write of a file in this run: shown to the user.
    virtual void Tell(const std::string& message) = 0;
    // Every failed write, the first included: a line in the log.
    virtual void Log(const std::string& message) = 0;
};
// Installs the notifier (nullptr: failures are only returned) and returns the
// one it replaces. A newly installed notifier has told the user nothing yet.
IProfileWriteNotifier* SetProfileWriteNotifier(IProfileWriteNotifier* notifier);

// While one lives, the failed writes of its thread are gathered here instead
// of being told to the user (the log still gets each): for a window that
// tells the user itself, with the reason, and keeps what was chosen.
class TProfileWriteFailures {
public:
    TProfileWriteFailures();
    ~TProfileWriteFailures();
    TProfileWriteFailures(const TProfileWriteFailures&) = delete;
    TProfileWriteFailures& operator=(const TProfileWriteFailures&) = delete;

    bool Any() const { return !reason_.empty(); }
    // The first failure: the file and why, as the system says it.
    const std::string& File() const { return file_; }
    const std::string& Reason() const { return reason_; }
    // Called by the writers.
    void Note(const std::string& file, const std::string& reason);

private:
    TProfileWriteFailures* outer_;
    std::string file_;
    std::string reason_;
};

// Why the bytes cannot be read whole as a settings file (the first line
// that cannot, and why), or empty when every line can. Nothing is told.
std::string WhyNotProfileText(std::string_view data);

// The value of [section] key, or nothing when the file, section or key is
// missing or the file cannot be read.
std::optional<std::string> ReadProfileString(const std::filesystem::path& file, std::string_view section,
                                             std::string_view key);

// The keys and values of [section] in file order (empty when missing).
std::vector<ProfileEntry> ReadProfileSection(const std::filesystem::path& file, std::string_view section);

// The names of the file's sections in file order.
std::vector<std::string> ReadProfileSectionNames(const std::filesystem::path& file);

// Writes [section] key=value, keeping every other line. Returns false,
// leaving the file as it was, when the file cannot be read, locked or written
// (told to the write notifier) or when a name or value would break the
// file's lines (line breaks, a key with "=", a section with "]") or make a
// line that could not be read back (not told: the caller's text is at fault).
bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Writes several keys of one section in one access. With an owner-only
// `access` the file becomes its owner's alone with this write, from the
// first byte of its new content, as it does with any write of settings that
// hold a password; every later write keeps that.
bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<ProfileEntry>& entries,
                         TFileAccess access = TFileAccess::kAsBefore);

// Erases [section] (every line under it, but for the blank lines that part it
// from what follows) and writes it anew with the entries, in one access.
bool ReplaceProfileSection(const std::filesystem::path& file, std::string_view section,
                           const std::vector<ProfileEntry>& entries);

// Removes one key; true also when it was not there.
bool DeleteProfileKey(const std::filesystem::path& file, std::string_view section, std::string_view key);

// Removes a whole section with every line under it; true also when it was
// not there, false for a name no section can have (empty, or one a write
// would refuse).
bool EraseProfileSection(const std::filesystem::path& file, std::string_view section);

}  // namespace platform
