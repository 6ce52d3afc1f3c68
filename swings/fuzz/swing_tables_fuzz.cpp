// swing_tables_fuzz.cpp — any bytes as the two table files of the swing
// files, "Swings.cds" and "Pivots.cds" (input layout of fuzz/fuzz_files.h),
// every set of them loaded over a chart of 40 daily bars and saved in place.
// Nothing crashes; a set that loads and is saved loads back with the same
// record and pivots; a save that is refused leaves both tables as they were.
#include "core/chart.h"
#include "core/folders.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/quiet_core.h"
#include "swings/swing_file_tables.h"
#include "swings/swings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// 40 daily bars from 2 Jan 2023 zigzagging every 5 bars.
std::unique_ptr<TChart> ZigzagChart() {
    std::vector<TBar> bars;
    for (int i = 0; i < 40; ++i) {
        const float c = 100.0f + ((i / 5) % 2 ? -10.0f : 10.0f) * static_cast<float>(i % 5);
        TBar b;
        b.Date = 44928 + i;
        b.Open = b.Close = c;
        b.High = c + 1;
        b.Low = c - 1;
        bars.push_back(b);
    }
    return TChart::CreateFromBars('D', 2, bars);
}

std::string Describe(const TSwings& set) {
    std::string out = set.GetName() + "|" + std::to_string(set.GetMinBars()) + "|";
    for (int i = 1; i <= set.PivotCount(); ++i) {
        const TPivot& p = set.GetPivot(i);
        out += std::to_string(p.GetBarNumber()) + p.Type() + std::to_string(p.Price()) + " ";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzLog log;
    static TQuietFuzzPrompt prompt(kMrOk);
    static fuzz::Folder folder("swing_tables");
    static const bool based = (UseExeFolder(folder.Path("bin") + "/"), true);
    (void)based;
    static std::unique_ptr<TChart> chart = ZigzagChart();
    folder.Remove("db");
    folder.WriteFiles(data, size, {"db/Swings.cds", "db/Pivots.cds"});

    TNamedRowQuery every_set;
    every_set.table = "Swings";
    every_set.key_column = "SwingsNo";
    every_set.owner_column = "ChartNo";
    every_set.type_column = "Type";
    std::vector<TNamedRow> rows;
    try {
        rows = ReadNamedRows(GetDbFolder(), every_set);
    } catch (const std::exception&) {
        return 0;   // refused with the table's name
    }
    for (size_t i = 0; i < rows.size() && i < 4; ++i) {
        std::unique_ptr<TSwings> set = TSwings::LoadOrLog(*chart, rows[i].key);
        if (!set) continue;
        const std::string read = Describe(*set);
        const std::string swings = folder.ReadFile("db/Swings.cds"), pivots = folder.ReadFile("db/Pivots.cds");
        bool saved = false;
        try {
            saved = set->Save();
        } catch (const std::exception&) {
            // A table that takes no write is named in the error; nothing changed.
        }
        if (!saved) {
            fuzz::Check(folder.ReadFile("db/Swings.cds") == swings && folder.ReadFile("db/Pivots.cds") == pivots);
            continue;
        }
        std::unique_ptr<TSwings> again = TSwings::LoadOrLog(*chart, rows[i].key);
        fuzz::Check(again && Describe(*again) == read);
    }
    return 0;
}
