// refresh_tables_fuzz.cpp — any bytes as one table file of a previous
// installation's db/ folder (the first byte chooses which: "charts.cds",
// "Symbols.cds" or "SymbolGroups.cds"), brought to today's sizes as Refreshkit
// does after its copy, then listed as the portfolio dialogs list it. Nothing
// crashes; a second run over what the first left changes nothing, and a
// table no change could be made to is left byte for byte as it was.
#include "fuzz/fuzz_files.h"
#include "installers/refreshkit/table_restructure.h"
#include "swings/swing_file_tables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kTables[] = {"charts.cds", "Symbols.cds", "SymbolGroups.cds"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::Folder folder("refresh_tables");
    if (size < 1) return 0;
    const std::string table = kTables[data[0] % 3];
    folder.Remove("db");
    folder.WriteFiles(data + 1, size - 1, {"db/" + table});
    const std::string stored = folder.ReadFile("db/" + table);

    std::vector<std::string> messages;
    RestructureTables(folder.Root() / "db", messages);
    const std::string first = folder.ReadFile("db/" + table);
    // No backup made means no change was made: the table is as it was.
    if (!std::filesystem::exists(folder.Root() / "db" / "ResturctureBackup")) fuzz::Check(first == stored);

    messages.clear();
    RestructureTables(folder.Root() / "db", messages);
    fuzz::Check(folder.ReadFile("db/" + table) == first);

    try {
        for (const TNamedRow& portfolio : ReadPortfolios(folder.Root() / "db"))
            (void)ReadDataFiles(folder.Root() / "db", portfolio.key);
        (void)ReadDataFiles(folder.Root() / "db", 1);
    } catch (const std::exception&) {
        // A damaged or missing table is refused with its name.
    }
    return 0;
}
