// text_fuzz.cpp — fuzz target of the text readers: a layout file, a
// comma-separated file with a header line and one more text file, read with
// every text type's preset.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("text");
    folder.WriteFiles(data, size, {"txtinfo.inf", "B.csv", "A.dat"});
    fuzz::Exercise("TXT", folder.Path(), {"A"});
    fuzz::Exercise("CQG", folder.Path(), {"B"});
    fuzz::Exercise("QLK", folder.Path(), {"B"});
    for (const char* type : {"CSF", "CAN", "QVI"}) fuzz::ReadItem(type, folder.Path(), "A.dat");
    return 0;
}
