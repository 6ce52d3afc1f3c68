// ascii_layout_fuzz.cpp — any bytes as a data file's ASCII layout "<name>.inf"
// found and read as the portfolio manager reads it, over the defaults. What
// was read is saved (the file and the base folder's copy) and read back: a
// second save writes the same text as the first.
#include "fuzz/fuzz_files.h"
#include "portfolio/ascii_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("ascii_layout");
    folder.Remove("data");
    folder.Remove("base");
    folder.WriteFiles(data, size, {"data/PRICES.inf"});
    folder.WriteFile("base/.keep", "");
    const std::string base = folder.Path("base");

    const auto found = FindAsciiLayoutFile(folder.Path("data"), "prices.txt", base);
    fuzz::Check(found.has_value());
    TAsciiLayout layout;
    if (!ReadAsciiLayoutFile(*found, layout)) return 0;
    const std::string target = AsciiLayoutTarget(folder.Path("data"), "again.txt");
    SaveAsciiLayout(layout, target, base);
    const std::string first = folder.ReadFile("data/again.inf");
    fuzz::Check(first == AsciiLayoutText(layout) && folder.ReadFile("base/txtinfo.dat") == first);

    TAsciiLayout again;
    fuzz::Check(ReadAsciiLayoutFile(target, again));
    fuzz::Check(AsciiLayoutText(again) == first);
    return 0;
}
