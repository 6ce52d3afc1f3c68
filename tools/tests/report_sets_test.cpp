// Tests of the report sets: the kinds, QV.INI [Sets], the files of the sets
// folder, a set read for a report, the check of an edited grid and the CT2
// copy in QvDesk.Ini, and the demo installation's sets and ratio rows.
#include "tools/report_sets.h"

#include "tools/demo_ratio_sets.h"
#include "tools/demo_report_sets.h"

#include "core/counts_list.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "core/ratio_list.h"
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a private folder tree with bin and sets side by side, and points the exe folder
// at bin. The sets folder, QV.INI and QvDesk.Ini are then found through that setting, so a test
// starts with no keys and no set files, and the defaults it sees are the code's own.
class ReportSets : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. The folder is emptied
        // first because an aborted run may have left files under the same id, and a leftover key
        // or set would change the defaults the tests check.
        root_ = fs::temp_directory_path() / ("qv_rsets_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "sets");
        UseExeFolder((root_ / "bin").string());
    }
    void TearDown() override {
        // The exe folder setting outlives the test object, so it is reset before the folder it
        // names is deleted.
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // Binary mode keeps "\r\n" and "\n" exactly as the test spells them. The stream is a temporary
    // that closes at the end of its statement, so the file is complete before its path is
    // returned.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / "sets" / name, std::ios::binary) << text;
        return (root_ / "sets" / name).string();
    }
    fs::path root_;
};

TEST_F(ReportSets, KindsTheirFilesAndGrids) {
    // A kind's strings cannot be derived from one another: the extensions of the first six kinds
    // are upper case and the last four lower case, the default files are all lower case, and the
    // key of TCR is spelled LastTRCFile.
    const struct {
        TSetKind kind;
        const char* tab;
        const char* ext;
        int cols;
        int rows;
        const char* key;
        const char* file;
    } cases[] = {
        {TSetKind::kTCR, "TCR", ".TCR", 12, 18, "LastTRCFile", "default.tcr"},
        {TSetKind::kCD, "CD", ".CD", 10, 30, "LastCDFile", "default.cd"},
        {TSetKind::kTD, "TD", ".TD", 10, 30, "LastTDFile", "default.td"},
        {TSetKind::kBLR, "BLR", ".BLR", 6, 18, "LastBLRFile", "default.blr"},
        {TSetKind::kBLC, "BLC", ".BLC", 15, 30, "LastBLCFile", "default.blc"},
        {TSetKind::kBLT, "BLT", ".BLT", 15, 30, "LastBLTFile", "default.blt"},
        {TSetKind::kCT2, "CT2", ".ct2", 4, 18, "LastCT2File", "default.ct2"},
        {TSetKind::kCT3, "CT3", ".ct3", 4, 18, "LastCT3File", "default.ct3"},
        {TSetKind::kCTC, "CTC", ".ctc", 4, 30, "LastCTCFile", "default.ctc"},
        {TSetKind::kCTT, "CTT", ".ctt", 4, 30, "LastCTTFile", "default.ctt"},
    };
    for (const auto& c : cases) {
        const TSetKindInfo& info = SetKindInfo(c.kind);
        EXPECT_STREQ(info.tab, c.tab);
        EXPECT_STREQ(info.extension, c.ext);
        EXPECT_EQ(info.grid_cols(), c.cols) << c.tab;
        EXPECT_EQ(info.new_rows, c.rows) << c.tab;
        EXPECT_STREQ(info.ini_key, c.key);
        // With no [Sets] keys every kind's last file is its default in the sets folder.
        EXPECT_EQ(GetLastSetFile(c.kind), GetSetsFolder() + c.file);
    }
    // The ten kinds are numbered 0 to 9, so 10 is the first number past the table and must throw
    // instead of reading beyond it.
    EXPECT_THROW(SetKindInfo(10), std::out_of_range);
    // No such file exists here, so the path is made with a lower-case extension although the
    // kind's own is ".BLC".
    EXPECT_EQ(SetGroupPath("End Of Wave 3", TSetKind::kBLC), GetSetsFolder() + "End Of Wave 3.blc");
}

TEST_F(ReportSets, LastFilesKindAndReportType) {
    // With no [Sets] section the first kind and report type 0 are the answers.
    EXPECT_EQ(GetLastSetKind(), TSetKind::kTCR);
    EXPECT_EQ(GetLastReportType(), 0);
    // Saving a file also makes its kind the last one used, while the files remembered for other
    // kinds stay as they were.
    SaveLastSetFile(TSetKind::kBLT, "/x/sets/mine.blt");
    EXPECT_EQ(GetLastSetKind(), TSetKind::kBLT);
    EXPECT_EQ(GetLastSetFile(TSetKind::kBLT), "/x/sets/mine.blt");
    EXPECT_EQ(ReadIniString("QV.INI", "Sets", "LastBLTFile", ""), "/x/sets/mine.blt");
    EXPECT_EQ(GetLastSetFile(TSetKind::kTCR), GetSetsFolder() + "default.tcr");
    // A stored name without a folder is taken in the sets folder; "\" is read as a separator.
    WriteIniString("QV.INI", "Sets", "LastCDFile", "weekly.cd");
    EXPECT_EQ(GetLastSetFile(TSetKind::kCD), GetSetsFolder() + "weekly.cd");
    // A path that brings its own folder is not put under the sets folder; only its separators
    // change.
    WriteIniString("QV.INI", "Sets", "LastTDFile", "C:\\QV\\sets\\a.td");
    EXPECT_EQ(GetLastSetFile(TSetKind::kTD), "C:/QV/sets/a.td");
    SetLastSetKind(TSetKind::kCT3);
    // The kind is stored as its number, counted from 0 for TCR, so CT3 is 7. Reordering the kinds
    // would change the meaning of ini files already written.
    EXPECT_EQ(ReadIniInteger("QV.INI", "Sets", "LastSet", -1), 7);
    // A stored number outside 0 to 9 falls back to TCR instead of being cast to a kind that does
    // not exist.
    WriteIniInteger("QV.INI", "Sets", "LastSet", 42);
    EXPECT_EQ(GetLastSetKind(), TSetKind::kTCR);

    // Only the low seven bits of the report type are written.
    const struct {
        // For example 0x82 is binary 10000010; without the top bit 2 is left. -1 has every bit
        // set, so its low seven give 0x7F.
        int type;
        int stored;
    } types[] = {{1, 1}, {3, 3}, {0x82, 2}, {0x7F, 0x7F}, {-1, 0x7F}};
    for (const auto& t : types) {
        SaveLastReportType(t.type);
        // The fallback -5 cannot come out of a seven-bit mask, so a key that was not written would
        // show up as a failure.
        EXPECT_EQ(ReadIniInteger("QV.INI", "Sets", "LastReport", -5), t.stored) << t.type;
        EXPECT_EQ(GetLastReportType(), t.stored);
    }
    EXPECT_EQ(GetReportTypeCode(0), "DTP");
    EXPECT_EQ(GetReportTypeCode(1), "FTB");
    EXPECT_EQ(GetReportTypeCode(2), "CTP");
    // Type 3 can be stored but has no code, so callers must be ready for an empty string.
    EXPECT_EQ(GetReportTypeCode(3), "");
}

TEST_F(ReportSets, FilesOfAKindAndTheirNames) {
    // Three of these must not be listed as TCR sets: "x.tcr.bak" ends in another extension, "y.cd"
    // is of another kind and "tcr" has no dot. The extension matches in any case.
    for (const char* name : {"b.tcr", "A.TCR", "default.tcr", "c.Tcr", "x.tcr.bak", "y.cd", "tcr"}) Write(name, "");
    // A folder is left out even when its name ends in the right extension.
    fs::create_directories(root_ / "sets" / "folder.tcr");
    EXPECT_EQ(ListSetFiles(TSetKind::kTCR), (std::vector<std::string>{"A.TCR", "b.tcr", "c.Tcr", "default.tcr"}));
    EXPECT_EQ(ListSetFiles(TSetKind::kCD), (std::vector<std::string>{"y.cd"}));
    EXPECT_TRUE(ListSetFiles(TSetKind::kCTT).empty());
    // Only the kind's extension is one: every other dot belongs to the name.
    EXPECT_EQ(SetNameOf(GetSetsFolder() + "End Of Wave 1.v2.tcr", TSetKind::kTCR), "End Of Wave 1.v2");
    // ".5" is not the extension of the kind, so it stays; cutting at the last dot would give "wave
    // 2".
    EXPECT_EQ(SetNameOf(GetSetsFolder() + "wave 2.5", TSetKind::kTCR), "wave 2.5");

    // The whole name is compared without regard to case, and nothing is trimmed: " default" with a
    // leading blank is a different name.
    for (const char* name : {"default", "Default", "DEFAULT", "dEfAuLt"}) EXPECT_TRUE(IsDefaultSetName(name)) << name;
    for (const char* name : {"default2", "defaults", " default", ""}) EXPECT_FALSE(IsDefaultSetName(name)) << name;
    for (const char* name : {"mine", "End Of Wave 1", "a.b"}) EXPECT_TRUE(IsPlainSetName(name)) << name;
    // A plain name must stay inside the sets folder once it is joined to it, so separators of
    // either style and ".." anywhere are refused, as are control characters such as a tab. A
    // single dot inside a name is fine.
    for (const char* name : {"", ".", "..", "../up", "a/b", "a\\b", "/abs", "x..y", "tab\there"})
        EXPECT_FALSE(IsPlainSetName(name)) << name;
}

TEST_F(ReportSets, ASetReadForAReportKeepsItsUsedRows) {
    // The first line holds the titles; after it each line is row number, ratio, distribution and
    // then the weights from column 3 on. The quotes keep the comma of "1,5" inside one cell, where
    // it is a decimal comma.
    const std::string path = Write("r.tcr",
                                   ",Ratio,Dist,TR.1,TR.3\r\n"
                                   "1,0.618,1,3,0\r\n"
                                   "2,,4,3,3\r\n"      // no ratio: skipped
                                   "3,0,4,3,3\r\n"     // ratio 0: skipped
                                   "4,\"1,5\",0,3,3\r\n"  // distribution 0: skipped
                                   "5,\"1,5\",4,x,2\r\n");  // weight read only when asked
    const TReportSet set = ReadReportSet(path, TSetKind::kTCR);
    EXPECT_EQ(set.Title(3), "TR.1");
    EXPECT_EQ(set.Title(4), "TR.3");
    // Asking for a title past the end of the heading line gives an empty string, not an error.
    EXPECT_EQ(set.Title(20), "");
    ASSERT_EQ(set.rows.size(), 2u);
    // The row field keeps the number the row has in the grid, not its position in the list: the
    // second row kept is row 5.
    EXPECT_EQ(set.rows[0].row, 1);
    EXPECT_DOUBLE_EQ(set.rows[0].ratio, 0.618);
    EXPECT_EQ(set.rows[0].distribution, 1);
    EXPECT_EQ(set.rows[0].Weight(3), 3);
    EXPECT_EQ(set.rows[0].Weight(4), 0);
    EXPECT_EQ(set.rows[1].row, 5);
    EXPECT_DOUBLE_EQ(set.rows[1].ratio, 1.5);
    EXPECT_EQ(set.rows[1].Weight(4), 2);
    // The "x" did not stop the file from being read. A weight is converted when it is asked for,
    // so callers have to expect the error at this point.
    try {
        set.rows[1].Weight(3);
        ADD_FAILURE() << "accepted x";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cell does not contain integer value");
    }
    EXPECT_THROW(set.rows[0].Weight(9), EConvertError);  // beyond the line: empty

    // Blanks around a count are ignored, so " 21 " is 21. Row 2 has a count of 0 and row 3 a blank
    // one, and both are skipped just as unused ratios are. Plain "\n" line ends are read as well.
    const TReportSet counts = ReadReportSet(Write("c.td", ",Count,Dist,P7\n1, 21 ,2,1\n2,0,1,1\n3, ,1,1\n"),
                                            TSetKind::kTD);
    ASSERT_EQ(counts.rows.size(), 1u);
    EXPECT_EQ(counts.rows[0].count, 21);

    // An unused row is skipped, but a row that is in use and holds bad text stops the reading. An
    // empty distribution counts as bad text, unlike an empty ratio or count.
    const struct {
        const char* text;
        TSetKind kind;
    } bad[] = {
        {",C,D,W\n1,2.5,1,1\n", TSetKind::kCD},  // a count that is not an integer
        {",C,D,W\n1,5,x,1\n", TSetKind::kTD},    // a distribution that is not one
        {",R,D,W\n1,0.5,,1\n", TSetKind::kCT2},  // an empty distribution
    };
    for (const auto& b : bad) {
        try {
            ReadReportSet(Write("bad.set", b.text), b.kind);
            ADD_FAILURE() << b.text;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Cell does not contain integer value") << b.text;
        }
    }
    EXPECT_THROW(ReadReportSet(Write("bad.ct2", ",R,D,W\n1,abc,1,1\n"), TSetKind::kCT2), EConvertError);
    const std::string missing = GetSetsFolder() + "none.tcr";
    try {
        ReadReportSet(missing, TSetKind::kTCR);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
}

TEST_F(ReportSets, AGridIsCheckedRowByRowFromTheRatioColumn) {
    // Makes a heading row and one row to check. The table is built with rows before columns, while
    // SetCell takes the column first. Short rows are filled up with "1", which is valid as ratio,
    // count, distribution and weight, so only the cells a case spells out can fail.
    auto grid = [](TSetKind kind, std::vector<std::string> row) {
        TStringTable t(2, SetKindInfo(kind).grid_cols());
        row.resize(t.ColCount(), "1");
        for (int c = 1; c < t.ColCount(); ++c) t.SetCell(c, 1, row[c]);
        return t;
    };
    const struct {
        TSetKind kind;
        std::vector<std::string> row;  // from column 0
        // Column 0 holds the row labels and is not checked, which leaves 0 free to mean a valid
        // row.
        int bad_col;                   // 0: valid
    } cases[] = {
        {TSetKind::kTCR, {"", "0,5", "4", "3"}, 0},   // "0,5" is a ratio
        {TSetKind::kTCR, {"", "0.5", "5", "3"}, 2},   // distribution of 5
        {TSetKind::kTCR, {"", "0.5", "1", "4"}, 3},   // weight of 4
        {TSetKind::kTCR, {"", "-0.5", "1", "1"}, 1},  // negative ratio
        {TSetKind::kTCR, {"", "x", "1", "1"}, 1},
        {TSetKind::kCD, {"", "-3", "1", "1"}, 1},     // negative count
        {TSetKind::kCD, {"", "1.5", "1", "1"}, 1},    // count not an integer
        {TSetKind::kBLT, {"", "8", "1", "1", ""}, 4}, // empty weight cell
        {TSetKind::kCTT, {"", "0", "0", "0"}, 0},
        {TSetKind::kCT2, {"", "", "1", "1"}, 1},      // empty ratio
        {TSetKind::kCT3, {"", "2", "-1", "1"}, 2},
    };
    for (const auto& c : cases) {
        // The check differs from reading a set: an empty ratio is refused here but merely skipped
        // there, and a row of zeros may be saved although no report will use it.
        const auto bad = FindInvalidSetCell(grid(c.kind, c.row), c.kind);
        if (c.bad_col == 0) EXPECT_FALSE(bad.has_value()) << SetKindInfo(c.kind).tab << " " << c.row[1];
        else EXPECT_EQ(bad, (TCellPos{c.bad_col, 1})) << SetKindInfo(c.kind).tab << " " << c.row[1];
    }
    // The first bad cell in reading order: row by row, then left to right.
    TStringTable t(3, 4);
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 4; ++c) t.SetCell(c, r, "1");
    // Row 2 gets two bad cells, the right one first, so the result cannot come from the order of
    // writing. 9 is too large for a weight and 7 for a distribution; column 2 is reported.
    t.SetCell(3, 2, "9");
    t.SetCell(2, 2, "7");
    EXPECT_EQ(FindInvalidSetCell(t, TSetKind::kCT2), (TCellPos{2, 2}));
    EXPECT_STREQ(kInvalidSetMessage,
                 "Distributions must be between 0 and 4.\n\rWeights must be between 0 and 3.\n\rGrid not saved.");
}

TEST_F(ReportSets, TheCt2GridIsCopiedIntoQvDesk) {
    const TQvDeskIni ini;
    // The grid below has rows 1 to 3 under its heading, so R4 has no row to replace it.
    ini.WriteString("CT2Ratios", "R4", "1,9.000");  // beyond the grid: kept
    EXPECT_FALSE(ReadCT2UseInternal());
    TStringTable t(4, 4);
    t.SetCell(1, 1, "0.618");
    t.SetCell(1, 2, "0");
    // The written value is cut to 63 characters in all: "1," and then 61 of the 80 digits.
    t.SetCell(1, 3, std::string(80, '1'));
    WriteCT2Mirror(t, true);
    EXPECT_EQ(ini.ReadString("CT2Ratios", "R1", ""), "1,0.618");
    // The number before the comma is the tick. A ratio of 0 is written unticked, any of the others
    // here ticked.
    EXPECT_EQ(ini.ReadString("CT2Ratios", "R2", ""), "0,0");
    EXPECT_EQ(ini.ReadString("CT2Ratios", "R3", "").size(), 63u);
    EXPECT_EQ(ini.ReadString("CT2Ratios", "R4", ""), "1,9.000");
    EXPECT_EQ(ini.ReadString("CT2Ratios", "UseInternal", ""), "True");
    EXPECT_EQ(ini.ReadString("CT2Ratios", "UseLongLines", ""), "False");
    EXPECT_EQ(ini.ReadString("CT2Ratios", "ShowLabels", ""), "True");
    EXPECT_TRUE(ReadCT2UseInternal());
    // The word is compared without regard to case, so a hand-edited value still counts.
    ini.WriteString("CT2Ratios", "UseInternal", "tRuE");
    EXPECT_TRUE(ReadCT2UseInternal());
    WriteCT2Mirror(t, false);
    EXPECT_FALSE(ReadCT2UseInternal());
}

}  // namespace

namespace {

TEST_F(ReportSets, DemoSetsAreValidAndTitledAndNeverOverwritten) {
    // The user's file has an upper-case extension, so the demo writer must find it whatever its
    // case; otherwise a second file would appear beside it.
    Write("End Of Wave 2.TD", "mine\r\n");
    const auto written = WriteDemoReportSets(GetSetsFolder());
    // Ten default sets, plus three kinds for each of six groups, less the one the user already
    // has: 27.
    EXPECT_EQ(written.size(), 10u + 6 * 3 - 1);
    for (int k = 0; k < kSetKindCount; ++k) {
        const auto kind = static_cast<TSetKind>(k);
        const std::string path = SetGroupPath("Default", kind);
        // The name asked for is "Default" but the file is "default.tcr" and so on: once a file
        // exists, its own spelling is returned.
        EXPECT_EQ(path, GetSetsFolder() + SetKindInfo(kind).default_file);
        const TStringTable t = LoadSetTable(path);
        EXPECT_FALSE(FindInvalidSetCell(t, kind).has_value()) << path;
        EXPECT_EQ(t.ColCount(), SetKindInfo(kind).grid_cols()) << path;
        // A grid can be valid and still have no used row, so this is checked separately.
        EXPECT_FALSE(ReadReportSet(path, kind).rows.empty()) << path;
    }
    const TReportSet tcr = ReadReportSet(GetSetsFolder() + "default.tcr", TSetKind::kTCR);
    // Columns 0 to 2 are row number, ratio and distribution. The nine weight columns 3 to 11 take
    // titles 0 to 8.
    for (int c = 3; c <= 11; ++c) EXPECT_EQ(tcr.Title(c), kTcrKindTitles[c - 3]);
    const TReportSet blr = ReadReportSet(GetSetsFolder() + "default.blr", TSetKind::kBLR);
    EXPECT_EQ(blr.Title(3), "TCR");
    EXPECT_EQ(blr.Title(5), "ATP1");
    for (const char* group : kSetGroups)
        for (TSetKind kind : {TSetKind::kTCR, TSetKind::kTD, TSetKind::kCD}) {
            const std::string path = SetGroupPath(group, kind);
            const TStringTable t = LoadSetTable(path);
            if (path.ends_with("End Of Wave 2.TD")) {
                EXPECT_EQ(t.Cell(0, 0), "mine");
                // The user's text is no set grid, so the checks below do not apply to it.
                continue;
            }
            EXPECT_FALSE(FindInvalidSetCell(t, kind).has_value()) << path;
            if (kind == TSetKind::kTCR) {
                EXPECT_EQ(t.Cell(11, 0), "DC:C") << path;
            }
        }
    // The files of the first run now all exist, so a second run has nothing left to write.
    EXPECT_TRUE(WriteDemoReportSets(GetSetsFolder()).empty());
}

// The ratio and count rows a demo installation starts with: the usual
// Fibonacci ratios and counts ticked, read back through the tools' own
// loaders, and a section the user already has never touched.
std::vector<float> Ticked(const TRatioList& list) {
    std::vector<float> out;
    // Rows are taken in list order, because the tests compare them position by position.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Row(i).Enabled) out.push_back(list.Row(i).Ratio);
    return out;
}

std::vector<int32_t> Ticked(const TCountsList& list) {
    std::vector<int32_t> out;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Row(i).Enabled) out.push_back(list.Row(i).Count);
    return out;
}

TEST_F(ReportSets, DemoRatioRowsTickTheUsualRatiosAndCountsAndKeepAUsersSection) {
    // The user's own expansion rows: one row ticked, nothing else.
    const TQvDeskIni desk;
    // One key is enough to make the section the user's own; the demo rows must not be merged into
    // it.
    desk.WriteString("FibPriceExpRatios", "R1", "1,3.000");

    // The sections have to be written before the lists below are created, since those read them
    // back from the ini file.
    const std::vector<std::string> written = WriteDemoRatioSets();
    EXPECT_EQ(std::count(written.begin(), written.end(), "FibPriceExpRatios"), 0);
    EXPECT_EQ(std::count(written.begin(), written.end(), "Time2Ratios"), 1);

    // The price sets tick 1.272 and the time sets do not. The wave 4 set expects the same ticks,
    // so 0.236 is not among them.
    const std::vector<float> projection = {0.382f, 0.5f, 0.618f, 1, 1.272f, 1.618f, 2.618f};
    const std::vector<float> time = {0.382f, 0.5f, 0.618f, 1, 1.618f, 2.618f};
    const struct {
        const char* name;
        TRatioList list;
        std::vector<float> ticked;
    } ratios[] = {
        {"retracement", TRatioList::CreateProjectionSet("FibPriceRetRatios"), projection},
        {"wave 4 from 0.236", TRatioList::CreateProjectionSet236("FibWave4RetW1_3"), projection},
        {"time 2", TRatioList::CreateInternalSet("Time2Ratios"), time},
        {"time 3", TRatioList::CreateLongLineSet("Time3Ratios"), time},
        {"the user's expansion", TRatioList::CreateProjectionSet("FibPriceExpRatios"), {3}},
    };
    for (const auto& r : ratios) {
        const std::vector<float> got = Ticked(r.list);
        // Stops here on a different length, because the loop below indexes both lists.
        ASSERT_EQ(got.size(), r.ticked.size()) << r.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.ticked[i], 0.0005) << r.name << " row " << i;
    }
    const std::vector<int32_t> fibonacci = {13, 21, 34, 55, 89, 144};
    EXPECT_EQ(Ticked(TCountsList::CreateTradingDayCounts()), fibonacci);
    EXPECT_EQ(Ticked(TCountsList::CreatePriceCounts()), fibonacci);

    // A second run finds every section there and writes nothing.
    EXPECT_TRUE(WriteDemoRatioSets().empty());
}

TEST_F(ReportSets, DemoRatioRowsThatCannotBeWrittenAreReported) {
    fs::create_directories(root_ / "QvDesk.Ini");  // a folder where the file should be
    // An empty result already means that every section was there, so a failed write has to throw
    // to be told apart from it.
    EXPECT_THROW(WriteDemoRatioSets(), std::runtime_error);
}

}  // namespace
