// mt_fuzz.cpp — fuzz target of the MT reader: the contract list and one data file.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("mt");
    folder.WriteFiles(data, size, {"ccmaster.lst", "d/CLZ.pro"});
    fuzz::Exercise("MT", folder.Path("d"), {"CLZ"});
    return 0;
}
