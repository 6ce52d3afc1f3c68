// tt_fuzz.cpp — fuzz target of the TT reader: one data file under a plain and an index name.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("tt");
    folder.WriteFiles(data, size, {"X.TTD"});
    folder.WriteFiles(data, size, {"$OEX.TTD"});
    fuzz::Exercise("TT", folder.Path(), {"X.TTD", "$OEX.TTD"});
    return 0;
}
