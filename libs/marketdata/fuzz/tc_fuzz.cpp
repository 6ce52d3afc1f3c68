// tc_fuzz.cpp — fuzz target of the TC reader: an index file and the list of the folder above.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("tc");
    folder.WriteFiles(data, size, {"basename", "A/AITEM.ndx"});
    fuzz::Exercise("TC", folder.Path("A"), {"AITEM"});
    return 0;
}
