// folder_fuzz.cpp — hostile master and data files: the input is cut into
// MASTER, EMASTER, XMASTER and F1.DAT (three 16-bit lengths first, the data
// file last); the folder is opened, listed, every security read and closed.
// Whatever the bytes, the library must answer with codes, never crash.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libs/datafile/kxdb91.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static fs::path dir = [] {
        char templ[] = "/tmp/kxdb-fuzz-XXXXXX";
        const char* made = ::mkdtemp(templ);
        return fs::path(made ? made : "/tmp");
    }();
    return dir;
}

void Put(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const fs::path& dir = Folder();
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    size_t at = 6;
    const char* names[3] = {"MASTER", "EMASTER", "XMASTER"};
    for (int k = 0; k < 3; ++k) {
        size_t len = static_cast<size_t>(data[2 * k] | (data[2 * k + 1] << 8));
        if (len > size - at) len = size - at;
        if (len > 0 || k == 0) Put(dir / names[k], data + at, len);
        at += len;
    }
    Put(dir / "F1.DAT", data + at, size - at);

    if (KXDB1_Initialize("Fuzz", "fuzz", KXDB_INTERFACE_VERSION) != 0) return 0;
    uint8_t n = 0;
    if (KXDB1_OpenDirectory(dir.c_str(), &n, KXDB_OPEN_MERGE_DUPLICATES) == 0) {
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
    return 0;
}
