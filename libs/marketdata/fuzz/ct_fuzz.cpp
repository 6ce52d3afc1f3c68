// ct_fuzz.cpp — fuzz target of the CT reader: MASTER, one data file and its field description.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("ct");
    folder.WriteFiles(data, size, {"F1.DOP", "MASTER", "F1.DAT"});
    fuzz::Exercise("CT", folder.Path(), {});
    fuzz::Exercise("KXA", folder.Path(), {});
    return 0;
}
