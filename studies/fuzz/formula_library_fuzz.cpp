// formula_library_fuzz.cpp — any bytes as a formula library ("MyAlerts.xml"
// and its kin). The list loads what it can read or reports the file, and
// its groups and menus can be listed; nothing crashes.
#include "fuzz/quiet_core.h"
#include "studies/formula_list.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzPrompt prompt(kMrCancel);
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("qv_formula_library_fuzz_" + std::to_string(::getpid()) + ".xml"))
                                        .string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TFormulaList list(path);
    std::vector<std::string> groups;
    list.GetGroups(groups);
    TFormulaCaptions captions;
    for (const std::string& g : groups) list.GetGroupFormulas(captions, g);
    for (int i = 0; i < list.Count(); ++i) (void)list.IndexOfFormula(list.GetMenuGroup(i), list.GetCaption(i));
    std::filesystem::remove(path);
    return 0;
}
