// user_keys.cpp — see user_keys.h.
#include "platform/user_keys.h"

#include "platform/private_profile.h"
#include "platform/program_path.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// "\Software\\Ostrand\QV\" -> "Software\Ostrand\QV".
std::string NormalKeyPath(std::string_view key_path) {
    std::string out;
    for (char c : key_path) {
        // Turned before the next test, so that a mixed pair such as "\/" counts as a doubled
        // separator.
        if (c == '/') c = '\\';
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    // The loop lets one trailing backslash through, since it cannot know that nothing follows.
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace

fs::path UserKeysFile() {
    const fs::path config = UserConfigFolder();
    // Without the check, an empty folder would give the relative path "qvsuite/userkeys.ini", in
    // whatever folder the program runs.
    return config.empty() ? fs::path() : config / "qvsuite" / "userkeys.ini";
}

std::optional<std::string> ReadUserKey(std::string_view key_path, std::string_view value_name) {
    const fs::path file = UserKeysFile();
    if (file.empty()) return std::nullopt;
    return ReadProfileString(file, NormalKeyPath(key_path), value_name);
}

bool WriteUserKey(std::string_view key_path, std::string_view value_name, std::string_view value) {
    const fs::path file = UserKeysFile();
    if (file.empty()) return false;
    std::error_code ec;
    // Stops one level above the file's folder, because create_directories would make that one with
    // the default mode instead of 0700. If the folder exists, mkdir fails and leaves its mode
    // alone. Neither result is checked; the caller gets that of the write.
    fs::create_directories(file.parent_path().parent_path(), ec);
    ::mkdir(file.parent_path().c_str(), 0700);  // the keys are the user's own
    return WriteProfileString(file, NormalKeyPath(key_path), value_name, value);
}

}  // namespace platform
