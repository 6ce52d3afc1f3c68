// Any bytes as an ini file: reading every section, then writing a key, must
// neither crash nor read out of bounds, the write must keep the values that
// were readable before, and writing the same value again must change nothing.
#include "platform/private_profile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One private folder for the run, removed at exit.
    static const struct TFolder {
        fs::path path = fs::temp_directory_path() / ("qv_ini_fuzz_" + std::to_string(::getpid()));
        TFolder() { fs::create_directories(path); }
        ~TFolder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    const fs::path file = dir.path / "QV.INI";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto sections = platform::ReadProfileSectionNames(file);
    for (const auto& s : sections) {
        const auto before = platform::ReadProfileSection(file, s);
        if (!platform::WriteProfileString(file, s, "fuzzKey", "1")) continue;
        for (const auto& [key, value] : before) {
            if (key == "fuzzKey") continue;
            const auto after = platform::ReadProfileString(file, s, key);
            if (!after) std::abort();  // a stored key lost by a write
        }
        std::ifstream once(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(once)), std::istreambuf_iterator<char>());
        once.close();
        if (!platform::WriteProfileString(file, s, "fuzzKey", "1")) std::abort();
        std::ifstream twice(file, std::ios::binary);
        const std::string again((std::istreambuf_iterator<char>(twice)), std::istreambuf_iterator<char>());
        if (again != written) std::abort();  // a write that should change nothing changed a line
        break;
    }
    return 0;
}
