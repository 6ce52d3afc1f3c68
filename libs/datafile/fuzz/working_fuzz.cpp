// working_fuzz.cpp — hostile working files left by a program that ended
// without leaving: the input is cut into MASTER, ~KXDB.SEC, ~KXDB.INX,
// ~KXDB.LCK, ~KXDB.USR and F1.DAT (five 16-bit lengths first, the data file
// last); the folder is opened alone, listed, every security read and closed.
// Whatever the bytes, the library must answer with codes, never crash.
#include <cstddef>
#include <cstdint>

#include "libs/datafile/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (kxfuzz::FillFolder(data, size, {"MASTER", "~KXDB.SEC", "~KXDB.INX", "~KXDB.LCK", "~KXDB.USR", "F1.DAT"}))
        kxfuzz::OpenListReadClose(0);
    return 0;
}
