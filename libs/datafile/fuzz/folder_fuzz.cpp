// folder_fuzz.cpp — hostile master and data files: the input is cut into
// MASTER, EMASTER, XMASTER and F1.DAT (three 16-bit lengths first, the data
// file last); the folder is opened, listed, every security read and closed.
// Whatever the bytes, the library must answer with codes, never crash.
#include <cstddef>
#include <cstdint>

#include "libs/datafile/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    if (kxfuzz::FillFolder(data, size, {"MASTER", "EMASTER", "XMASTER", "F1.DAT"}))
        kxfuzz::OpenListReadClose(KXDB_OPEN_MERGE_DUPLICATES);
    return 0;
}
