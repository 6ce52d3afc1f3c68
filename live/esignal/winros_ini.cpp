// winros_ini.cpp — finding and reading the data manager's settings file.
#include "live/esignal/winros_ini.h"

#include "platform/file_lookup.h"
#include "platform/private_profile.h"
#include "platform/program_path.h"

// Finds the settings file by trying one folder after the other, then reads single values from it.
// An empty path from a failed search passes through both readers as an empty result, so callers
// need no check in between.
std::filesystem::path FindWinRosIni() {
    for (const std::filesystem::path& folder :
         {platform::ProgramFile().parent_path(), platform::UserConfigFolder()}) {
        if (folder.empty()) continue;
        if (auto found = platform::FindInFolderNoCase(folder, "WinRos.Ini")) return *found;
    }
    return {};
}

std::string ReadWinRosValue(const std::filesystem::path& ini, std::string_view section, std::string_view key) {
    if (ini.empty()) return {};
    // A missing key and a key with an empty value look the same to the caller.
    return platform::ReadProfileString(ini, section, key).value_or("");
}

std::filesystem::path WinRosStartFolder(const std::filesystem::path& ini) {
    const std::string start = ReadWinRosValue(ini, "winros", "StartPath");
    if (start.empty()) return {};
    return std::filesystem::path(platform::NativeSeparators(start));
}
