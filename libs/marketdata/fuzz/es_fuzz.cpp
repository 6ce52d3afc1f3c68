// es_fuzz.cpp — fuzz target of the ES reader: the binary symbol file and a daily and an intraday data file.
#include "libs/marketdata/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("es");
    folder.WriteFiles(data, size, {"hoursnew.dat", "d/ESH7.D"});
    folder.WriteFiles(data, size, {"hoursnew.dat", "d/ES.60"});
    fuzz::Exercise("ES", folder.Path("d"), {"ESH7.D", "ES.60"});
    return 0;
}
