// demo_report_sets.cpp — the sets of a new installation.
#include "tools/demo_report_sets.h"

#include "platform/file_lookup.h"
#include "tools/report_sets.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct TDemoRow {
    const char* value;
    int distribution;
    std::vector<int> weights;  // from the first weight column; missing ones 0
};

// Turns the short rows above into a full table of the given kind. Row 0 stays as NewSetTable made
// it and the data starts at row 1, hence the extra row in SetRowCount. Column 0 gets the row
// number, column 1 the ratio or count, column 2 the distribution.
TStringTable MakeSet(TSetKind kind, const std::vector<TDemoRow>& rows) {
    TStringTable t = NewSetTable(kind);
    t.SetRowCount(static_cast<int>(rows.size()) + 1);
    const TSetKindInfo& info = SetKindInfo(kind);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        t.SetCell(0, r, std::to_string(r));
        t.SetCell(1, r, rows[i].value);
        t.SetCell(2, r, std::to_string(rows[i].distribution));
        for (int c = info.first_weight_col; c <= info.last_weight_col; ++c) {
            // The weight index counts from the kind's first weight column. A row with weights {2}
            // puts 2 in that column and "0" in those after it; weights beyond the last weight
            // column are ignored.
            const size_t w = static_cast<size_t>(c - info.first_weight_col);
            t.SetCell(c, r, std::to_string(w < rows[i].weights.size() ? rows[i].weights[w] : 0));
        }
    }
    return t;
}

// The same weight in every weight column of a count set.
std::vector<TDemoRow> Counts(std::initializer_list<const char*> counts, int distribution, int weight, int columns) {
    std::vector<TDemoRow> rows;
    // With weight 2 and 7 columns, the count "30" becomes a row whose weights are seven 2s.
    for (const char* c : counts) rows.push_back({c, distribution, std::vector<int>(columns, weight)});
    return rows;
}

// TCR rows: weights for TR.1 TR.3 TR.5 ATP1 ATP2 C:C C C:DC DC:C.
const std::vector<TDemoRow> kDefaultTcr = {
    {"0.382", 2, {2, 1, 1, 2, 1, 1, 1, 1, 1}}, {"0.5", 2, {2, 1, 1, 2, 1, 2, 1, 1, 1}},
    {"0.618", 3, {3, 2, 2, 3, 2, 3, 2, 2, 2}}, {"0.786", 2, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"1", 3, {3, 3, 2, 3, 2, 3, 3, 2, 2}},     {"1.272", 2, {2, 1, 1, 2, 1, 1, 1, 1, 1}},
    {"1.382", 2, {1, 1, 1, 1, 1, 1, 1, 1, 1}}, {"1.5", 2, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"1.618", 3, {3, 2, 2, 3, 2, 3, 2, 2, 2}}, {"2", 2, {2, 1, 1, 2, 1, 2, 1, 1, 1}},
    {"2.618", 2, {2, 1, 1, 2, 1, 2, 1, 1, 1}}, {"3", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"4.236", 1, {1, 1, 0, 1, 0, 1, 1, 0, 0}},
};

// End-of-wave TCR sets: wave 2 and 4 end on retracement times of the wave
// before, waves 3, 5 and C on extensions of it.
std::vector<TDemoRow> EndOfWaveTcr(int wave) {
    // Picks one of three tables: waves 2 and 4 share the first, wave 1 has its own, and any other
    // number falls through to the last one, which serves 3 and 5.
    const bool corrective = wave == 2 || wave == 4;
    if (corrective)
        return {{"0.382", 3, {3, 1, 1, 2, 1, 2, 1, 1, 1}}, {"0.5", 3, {3, 1, 1, 2, 1, 2, 1, 1, 1}},
                {"0.618", 4, {3, 2, 1, 3, 2, 3, 2, 1, 1}}, {"0.786", 2, {2, 1, 1, 1, 1, 1, 1, 1, 1}},
                {"1", 2, {2, 2, 1, 2, 1, 2, 2, 1, 1}},     {"1.618", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}}};
    if (wave == 1)
        return {{"0.618", 2, {2, 2, 2, 2, 2, 1, 1, 1, 1}}, {"1", 3, {3, 3, 3, 2, 2, 2, 2, 1, 1}},
                {"1.618", 3, {3, 2, 2, 3, 2, 2, 2, 1, 1}}, {"2.618", 2, {2, 1, 1, 2, 1, 1, 1, 1, 1}}};
    return {{"0.618", 2, {2, 2, 1, 2, 2, 2, 1, 1, 1}}, {"1", 4, {3, 3, 2, 3, 3, 3, 2, 2, 2}},
            {"1.272", 2, {2, 1, 1, 2, 1, 1, 1, 1, 1}}, {"1.618", 4, {3, 2, 2, 3, 3, 3, 2, 2, 2}},
            {"2", 2, {1, 1, 1, 1, 1, 1, 1, 1, 1}},     {"2.618", 3, {2, 1, 1, 2, 2, 2, 1, 1, 1}}};
}

// A set ready to be saved: the file name without its folder, and the finished table.
struct TDemoFile {
    std::string name;
    TStringTable table;
};

// Builds all the sets in memory before anything is written: ten "default" files, one for each kind
// used here, and three for each of the six wave groups, 28 in all.
std::vector<TDemoFile> DemoFiles() {
    std::vector<TDemoFile> files;
    // The file name is the group followed by the kind's extension, so sets of one group share
    // their base name and differ in the extension. The table is moved in, not copied.
    auto add = [&](const std::string& group, TSetKind kind, TStringTable table) {
        files.push_back({group + SetKindInfo(kind).lower_extension, std::move(table)});
    };
    add("default", TSetKind::kTCR, MakeSet(TSetKind::kTCR, kDefaultTcr));
    // The last three arguments are distribution, weight and number of weight columns. That number
    // should match the kind's weight columns: MakeSet fills a shortfall with zeros and drops a
    // surplus.
    add("default", TSetKind::kCD,
        MakeSet(TSetKind::kCD, Counts({"30", "45", "60", "90", "120", "144", "180", "233", "270", "360"}, 3, 2, 7)));
    add("default", TSetKind::kTD,
        MakeSet(TSetKind::kTD, Counts({"8", "13", "21", "34", "55", "89", "144"}, 2, 2, 7)));
    // BLR: every pivot pair, pivots 5 to 4 and pivots 3 to 2.
    add("default", TSetKind::kBLR,
        MakeSet(TSetKind::kBLR, {{"0.382", 1, {1, 1, 1}},
                                 {"0.5", 1, {1, 1, 1}},
                                 {"0.618", 2, {2, 2, 2}},
                                 {"1", 2, {2, 2, 3}},
                                 {"1.618", 2, {2, 2, 2}},
                                 {"2.618", 1, {1, 1, 1}}}));
    add("default", TSetKind::kBLC,
        MakeSet(TSetKind::kBLC, Counts({"21", "34", "55", "89", "144", "233", "377"}, 2, 1, 12)));
    add("default", TSetKind::kBLT,
        MakeSet(TSetKind::kBLT, Counts({"13", "21", "34", "55", "89", "144"}, 2, 1, 12)));
    add("default", TSetKind::kCT2,
        MakeSet(TSetKind::kCT2, {{"0.382", 2, {2}},
                                 {"0.5", 2, {2}},
                                 {"0.618", 3, {3}},
                                 {"1", 3, {3}},
                                 {"1.272", 2, {2}},
                                 {"1.618", 3, {3}},
                                 {"2", 2, {2}},
                                 {"2.618", 2, {2}}}));
    add("default", TSetKind::kCT3,
        MakeSet(TSetKind::kCT3, {{"0.618", 2, {2}}, {"1", 3, {3}}, {"1.618", 3, {3}}, {"2.618", 2, {2}}}));
    // One weight column is filled for this kind and the next, against 7 or 12 in the count sets
    // above.
    add("default", TSetKind::kCTC,
        MakeSet(TSetKind::kCTC, Counts({"30", "60", "90", "120", "180", "360"}, 2, 2, 1)));
    add("default", TSetKind::kCTT, MakeSet(TSetKind::kCTT, Counts({"13", "21", "34", "55", "89"}, 2, 2, 1)));
    for (const char* wave : {"1", "2", "3", "4", "5", "C"}) {
        const std::string group = std::string("End Of Wave ") + wave;
        // Subtracting '0' turns the digit into its number, '4' into 4. The letter needs its own
        // case because the subtraction would give 19 for 'C'.
        const int n = wave[0] == 'C' ? 3 : wave[0] - '0';  // wave C ends like a wave 3
        add(group, TSetKind::kTCR, MakeSet(TSetKind::kTCR, EndOfWaveTcr(n)));
        // Repeats the split EndOfWaveTcr makes, so the TD and CD counts of waves 2 and 4 are the
        // shorter ones, like their ratios. A change to the split belongs in both places.
        const bool corrective = n == 2 || n == 4;
        add(group, TSetKind::kTD,
            MakeSet(TSetKind::kTD, corrective ? Counts({"5", "8", "13", "21", "34"}, 2, 2, 7)
                                              : Counts({"13", "21", "34", "55", "89"}, 3, 2, 7)));
        add(group, TSetKind::kCD,
            MakeSet(TSetKind::kCD, corrective ? Counts({"7", "14", "21", "30", "45"}, 2, 2, 7)
                                              : Counts({"30", "45", "60", "90", "120"}, 3, 2, 7)));
    }
    return files;
}

}  // namespace

std::vector<std::string> WriteDemoReportSets(const std::string& sets_folder) {
    std::vector<std::string> written;
    std::error_code ec;
    // The error code is dropped: a folder that exists already is no failure, and one that could
    // not be made is left for the save below to run into.
    fs::create_directories(sets_folder, ec);
    for (const TDemoFile& file : DemoFiles()) {
        const fs::path path = fs::path(sets_folder) / file.name;
        // An existing set, perhaps edited by the user, is passed over before the save could
        // replace it, and its path is left out of the result.
        if (platform::FindPathNoCase(path)) continue;
        file.table.SaveToDelimitedFile(path.string());
        written.push_back(path.string());
    }
    return written;
}
