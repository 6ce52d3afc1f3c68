// file_lookup.h — finding files and folders without regard to case.
// The stored files and the settings name files in any case ("QV.INI",
// "Holidays.Qv", "BIN\SOUNDS\"); Linux file systems are case-sensitive, so
// every open of such a name goes through here. New files are created with the
// name as written; a found path keeps the case it has on disk.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Turns the backslashes of a path read from a stored file into slashes. The
// stored text itself is kept as it is; convert only at use.
std::string NativeSeparators(std::string_view stored_path);

// ASCII case-insensitive comparison of two names.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

// The entry of `dir` whose name equals `name` without regard to case: the
// exact name first, then the first match in directory order.
std::optional<std::filesystem::path> FindInFolderNoCase(const std::filesystem::path& dir,
                                                        std::string_view name);

// Resolves every component of `path` without regard to case. Returns the
// path as it exists on disk, or nothing when some component is missing.
std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& path);

// The path to open for `path`: the existing entry found without regard to
// case, or, when there is none, the path with its existing folders resolved
// and the missing tail kept as written (so a new file gets the name as written).
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& path);

}  // namespace platform
