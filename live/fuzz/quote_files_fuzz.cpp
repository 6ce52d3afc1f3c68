// quote_files_fuzz.cpp — any bytes as the Quotes window's two files: the
// watch list quotes.qv and the column layout QuoteGrid.qv (input layout of
// fuzz/fuzz_files.h). Each reads or is refused, and what a read file is
// saved as reads back to the same save.
#include "fuzz/fuzz_files.h"
#include "fuzz/quiet_core.h"
#include "live/quote_list.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The list read from `from`, saved as `to`; the saved bytes.
std::string ResaveQuoteList(const fuzz::Folder& folder, const std::string& from, const std::string& to) {
    TQuoteRecordList list(folder.Path(from));
    list.LoadFromFile();
    TQuoteRecordList saved(folder.Path(to));
    for (int i = 0; i < list.Count(); ++i) saved.AddSymbol(list.GetRecord(i)->GetSymbol(), false);
    saved.SaveToFile();
    return folder.ReadFile(to);
}

std::string ResaveQuoteColumns(const fuzz::Folder& folder, const std::string& from, const std::string& to) {
    TQuoteColumns columns;
    columns.Load(folder.Path(from));
    columns.Save(folder.Path(to));
    return folder.ReadFile(to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzLog log;
    static TQuietFuzzPrompt prompt(kMrNo);
    static fuzz::Folder folder("quote_files");
    folder.Remove("alerts");
    folder.WriteFiles(data, size, {"alerts/quotes.qv", "alerts/QuoteGrid.qv"});

    const std::string list = ResaveQuoteList(folder, "alerts/quotes.qv", "alerts/quotes1.qv");
    fuzz::Check(ResaveQuoteList(folder, "alerts/quotes1.qv", "alerts/quotes2.qv") == list);

    // The layout is read over the default columns, so a saved layout of fewer
    // than the six defaults gains them back once; from then on it is stable.
    ResaveQuoteColumns(folder, "alerts/QuoteGrid.qv", "alerts/grid1.qv");
    const std::string columns = ResaveQuoteColumns(folder, "alerts/grid1.qv", "alerts/grid2.qv");
    fuzz::Check(ResaveQuoteColumns(folder, "alerts/grid2.qv", "alerts/grid3.qv") == columns);

    // A list that does not read is kept aside before it is written over.
    TQuoteRecordList over(folder.Path("alerts/quotes.qv"));
    if (!over.LoadFromFile()) {
        const std::string unread = folder.ReadFile("alerts/quotes.qv");
        over.SaveToFile();
        fuzz::Check(folder.ReadFile("alerts/quotes.qv.bak") == unread);
    }
    return 0;
}
