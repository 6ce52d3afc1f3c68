// formula_file_fuzz.cpp — any bytes as a ".FOR" formula file in a folder of
// its own, loaded into a formula table the way the program loads its
// formulas folder. The file compiles, is refused with a message or renamed;
// nothing crashes.
#include "fuzz/quiet_core.h"
#include "studies/formula_edit.h"
#include "studies/formula_table.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzPrompt prompt(kMrYes);
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_formula_file_fuzz_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Fuzz.FOR", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
    formula::TVariables table;
    table.SetChart(nullptr);
    formula::TFormulaEdit edit(table);
    edit.LoadFolder(folder.string());
    if (formula::TFormula* f = table.Find("Fuzz")) {
        try {
            f->GetValue();
        } catch (const std::exception&) {
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
