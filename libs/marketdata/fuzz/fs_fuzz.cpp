// fs_fuzz.cpp — fuzz target of the FS reader: a data file, its companion file and the fraction table.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("fs");
    folder.WriteFiles(data, size, {"fsfracs.fil", "ITEM.DVI", "ITEM.DAT"});
    fuzz::Exercise("FS", folder.Path(), {"ITEM.DAT"});
    return 0;
}
