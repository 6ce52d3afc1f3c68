// program_path.cpp — see program_path.h.
#include "platform/program_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

// An absolute folder named by an environment variable, or empty.
fs::path EnvFolder(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return {};
    std::error_code ec;
    return fs::is_directory(v, ec) ? fs::path(v) : fs::path();
}

// A folder under $HOME for an XDG variable that is not set.
fs::path XdgFolder(const char* var, const char* under_home) {
    if (const char* v = std::getenv(var); v && v[0] == '/') return v;  // may not exist yet
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / under_home;
}

}  // namespace

fs::path HomeFolder() {
    if (fs::path home = EnvFolder("HOME"); !home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

fs::path ProgramFile() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path TempFolder() {
    fs::path t = EnvFolder("TMPDIR");
    return t.empty() ? fs::path("/tmp") : t;
}

fs::path UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

fs::path UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

fs::path RuntimeFolder() {
    if (fs::path r = EnvFolder("XDG_RUNTIME_DIR"); !r.empty()) return r;
    const fs::path dir = TempFolder() / ("qv-runtime-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    // Another user's folder of that name must not be trusted with our locks.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    return dir;
}

}  // namespace platform
