// user_keys.h — per-user keys, in place of the current user's registry branch:
// values under a key path ("Software\Ostrand\QV", value "Path") kept in an ini
// file in the user's configuration folder, one section per key path.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file that holds the keys: <configuration folder>/qvsuite/userkeys.ini;
// empty when the user has no configuration folder.
std::filesystem::path UserKeysFile();

// Key paths match without regard to case and to leading or doubled backslashes.
std::optional<std::string> ReadUserKey(std::string_view key_path, std::string_view value_name);
bool WriteUserKey(std::string_view key_path, std::string_view value_name, std::string_view value);

}  // namespace platform
