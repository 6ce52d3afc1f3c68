// dj_fuzz.cpp — fuzz target of the DJ reader: the directory file and one record file.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("dj");
    folder.WriteFiles(data, size, {"mapinfo.dat", "IBM0S0D"});
    fuzz::Exercise("DJ", folder.Path(), {"IBM0S0D"});
    return 0;
}
