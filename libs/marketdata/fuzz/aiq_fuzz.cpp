// aiq_fuzz.cpp — fuzz target of the AIQ reader: one data file, walked day by day.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("aiq");
    folder.WriteFiles(data, size, {"X.DTA"});
    fuzz::Exercise("AIQ", folder.Path(), {"X"});
    return 0;
}
