// fuzz_folder.h — what the data-file fuzz targets share: a scratch folder
// filled from one input cut into named files (a 16-bit length for each file
// but the last, which takes the rest), and one run of the library over it:
// open, list, read every security, close.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "libs/datafile/kxdb91.h"

namespace kxfuzz {

namespace fs = std::filesystem;

inline const fs::path& Folder() {
    static fs::path dir = [] {
        char templ[] = "/tmp/kxdb-fuzz-XXXXXX";
        const char* made = ::mkdtemp(templ);
        return fs::path(made ? made : "/tmp");
    }();
    return dir;
}

// Empties the folder and writes the files named, in order, from the input.
// A file whose length is 0 is left out, except the first. False when the
// input is too short to hold the lengths.
inline bool FillFolder(const uint8_t* data, size_t size, const std::vector<const char*>& names) {
    const size_t lengths = 2 * (names.size() - 1);
    if (size < lengths) return false;
    const fs::path& dir = Folder();
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    size_t at = lengths;
    for (size_t k = 0; k < names.size(); ++k) {
        size_t len = size - at;
        if (k + 1 < names.size()) len = std::min<size_t>(len, data[2 * k] | (data[2 * k + 1] << 8));
        if (len > 0 || k == 0 || k + 1 == names.size()) {
            std::ofstream f(dir / names[k], std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(len));
        }
        at += len;
    }
    return true;
}

// Opens the folder, reads and changes every security it lists (at most 300)
// and closes it. Whatever the files hold, the library answers with codes.
inline void OpenListReadClose(uint32_t options) {
    if (KXDB1_Initialize("Fuzz", "fuzz", KXDB_INTERFACE_VERSION) != 0) return;
    uint8_t n = 0;
    const int32_t opened = KXDB1_OpenDirectory(Folder().c_str(), &n, options);
    if (opened == 0 || opened == 2) {  // opened, or opened with damage mended
        KXDBSecurityInfo info;
        int rc = KXDB1_GetFirstSecurityInfo(n, &info);
        std::vector<KXDBPriceRecord> recs(512);
        for (int guard = 0; (rc == 0 || rc == 6) && guard < 300; ++guard) {
            if (KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE) == 0) {
                uint16_t count = static_cast<uint16_t>(recs.size());
                KXDB2_ReadMultipleRecs(info.handle, recs.data(), nullptr, &count, 3);
                KXDBDateTime last{20991231, 0};
                count = static_cast<uint16_t>(recs.size());
                KXDB2_ReadBackMultipleRecsAs(info.handle, recs.data(), &last, &count, 0, 'W', 0, 0);
                KXDB2_RemoveDuplicateDataRecs(info.handle, 0);
                KXDB1_UnlockSecurity(info.handle);
            }
            if (rc == 6) break;
            rc = KXDB1_GetNextSecurityInfo(0, &info);
        }
        KXDB1_CloseDirectory(n);
    }
    KXDB1_Shutdown();
}

}  // namespace kxfuzz
