// private_profile.h — private-profile (ini) files: the one place that parses
// and writes them. Section and key names match without regard to case, values
// come back trimmed and without one enclosing pair of quotes, and every call
// opens the file, does its one read or write and closes it, so a value written
// by one caller is seen by the next read anywhere (nothing is cached).
// The file itself is found without regard to case; a new file gets the name as
// written. A write goes to a file beside the old one that then replaces it, so
// a failed write never loses what was stored.
// A line that cannot be read (a NUL byte, text that is not UTF-8, a line
// longer than kMaxProfileLineBytes) costs only that line: it is reported once
// through the warning handler, every other line still reads, and a write
// changes only the lines it is about, leaving the rest byte for byte as stored.
#pragma once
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

// Told the text of one log line for each damaged line of a settings file,
// once per file, line number and line for each handler installed. Installed
// by whoever owns the log; returns the handler it replaces (nullptr: damaged
// lines are skipped unsaid).
using ProfileWarningHandler = void (*)(std::string_view message);
ProfileWarningHandler SetProfileWarningHandler(ProfileWarningHandler handler);

// The value of [section] key, or nothing when the file, section or key is
// missing or the file cannot be read.
std::optional<std::string> ReadProfileString(const std::filesystem::path& file, std::string_view section,
                                             std::string_view key);

// The keys and values of [section] in file order (empty when missing).
std::vector<ProfileEntry> ReadProfileSection(const std::filesystem::path& file, std::string_view section);

// The names of the file's sections in file order.
std::vector<std::string> ReadProfileSectionNames(const std::filesystem::path& file);

// Writes [section] key=value, keeping every other line. Returns false,
// leaving the file as it was, when the file cannot be read or written or when
// a name or value would break the file's lines (line breaks, a key with "=",
// a section with "]") or make a line that could not be read back.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Writes several keys of one section in one access.
bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<ProfileEntry>& entries);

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
