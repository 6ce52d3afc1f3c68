// sea_archive_fuzz.cpp — any bytes as a self-extracting backup file: the zip
// is looked for from the end, opened and every member read with its CRC
// checked. Whatever the bytes, the reader answers or fails with its own
// error; nothing else may escape.
#include "core/sea_archive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto archive = TSeaArchive::OpenBytes({data, size});
        (void)archive->FirstBadMember();
    } catch (const ESeaArchiveError&) {
    }
    return 0;
}
