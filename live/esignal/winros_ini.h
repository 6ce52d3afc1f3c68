// winros_ini.h — the data manager's own settings file, "WinRos.Ini", which
// names the folder the data manager is installed in ([winros] StartPath),
// the server address and the user's login. The file is named without a
// folder: it is looked for, without regard to case, in the program's folder
// and then in the user's configuration folder (where the system-wide
// settings files of such programs live on this platform).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// The file found, or an empty path when there is none.
std::filesystem::path FindWinRosIni();

// [section] key of the file; empty when the file or the key is missing.
std::string ReadWinRosValue(const std::filesystem::path& ini, std::string_view section, std::string_view key);

// The installation folder [winros] StartPath as a path of this platform
// (backslashes turned into slashes); empty when not set.
std::filesystem::path WinRosStartFolder(const std::filesystem::path& ini);
