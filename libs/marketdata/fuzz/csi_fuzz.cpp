// csi_fuzz.cpp — fuzz target of the CSI reader: the master file and one data file.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("csi");
    folder.WriteFiles(data, size, {"qmaster", "f001.dta"});
    fuzz::Exercise("CSI", folder.Path(), {"IBM   D"});
    char matches[64];
    MktGetCSISymbolMatches(folder.Path().c_str(), "IBM   D", matches, sizeof matches);
    return 0;
}
