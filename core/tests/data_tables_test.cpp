// Tests of the tables of the data folder: records, lookups, cascades, the
// installation's empty tables, damaged files and two writers at once.
#include "common/item_name.h"
#include "core/chart_rec.h"
#include "core/histogram_tables.h"
#include "core/log.h"
#include "core/pivots_rec.h"
#include "core/qv_tab_rec.h"
#include "core/table_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so a comparison covers the exact bytes. A file that cannot be opened gives
// an empty string, which also fails a comparison with the text a test wrote.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs SQL on a table file directly, as another tool would.
void RawSql(const fs::path& file, const std::string& sql) {
    // sqlite3_open makes the file when it is absent. Tests rely on this to build a replacement
    // table right after fs::remove.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // sqlite3_exec runs all statements in the string, separated by semicolons, so one call can
    // create a table and fill it.
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, and the handle is closed before the
    // result is asserted: a failing ASSERT_EQ returns from the function at once, so later clean-up
    // would be skipped.
    std::string why = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

// Gives the first column of the first row, or -1 when the statement cannot be prepared or yields
// no row. An unreadable table is thus told apart from an empty one, which counts 0.
int64_t RawCount(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // Finalizing comes before closing, since sqlite3_close refuses a connection with a live
    // statement. A null statement, left by a failed prepare, is accepted here.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Gives each test its own folder of new, empty tables and catches the error lines logged
// meanwhile. The helpers that add charts and swing sets go through the record classes, while
// histograms and row counts use plain SQL, so counts do not depend on the code under test.
class DataTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side in separate folders.
        // The tables lie one level down in "db", so removing the parent clears everything, even
        // after a test has removed "db" itself.
        db_ = fs::temp_directory_path() /
              ("qv_tables_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
              "db";
        // Leftovers must go first, because CreateInstallationTables leaves a table that is already
        // there as it is.
        fs::remove_all(db_.parent_path());
        CreateInstallationTables(db_);
        previous_ = SetLog(&log_);
    }
    void TearDown() override {
        // The former log goes back before log_ is destroyed with the fixture; otherwise the log
        // pointer would outlive its object.
        SetLog(previous_);
        fs::remove_all(db_.parent_path());
    }

    // Returns the key that Insert gave the record. In a new folder the keys run 1, 2, 3, and so
    // on, which many tests use as literal numbers.
    int32_t AddChart(const std::string& name, const std::string& file = "F1.DAT") {
        TChartRec c;
        c.SetName(name);
        c.Type = 'D';
        c.Vendor = "CSI";
        c.Dir = "/data/csi";
        c.File = file;
        c.Insert(db_);
        return c.GetKey();
    }
    // The set is inserted before its pivots are stored, since Insert gives it the key under which
    // the pivots are filed.
    int32_t AddSwingSet(int32_t chart, const std::string& name, int pivots) {
        TSwingParams p;
        p.MinBars = 3;
        TSwingsRec s = TSwingsRec::Create(chart, 'M', p);
        s.SetName(name);
        s.Insert(db_);
        std::vector<TPivotsRec> list(static_cast<size_t>(pivots));
        for (int i = 0; i < pivots; ++i) list[static_cast<size_t>(i)].Date = 45000 + i;
        StoreSwingPivots(db_, s.GetKey(), list);
        return s.GetKey();
    }
    // Writes one HISTGRMS row and `rows` detail rows, which go to CPPLines for a custom price
    // report and to HSTSCORS for every other type. The name is pasted into the statement, so it
    // must hold no quote.
    void AddHistogram(int32_t number, int32_t chart, int type, const std::string& name, int rows) {
        RawSql(db_ / "HISTGRMS.cds", "INSERT INTO HISTGRMS VALUES (" + std::to_string(number) + ", '" + name + "', " +
                                         std::to_string(chart) + ", " + std::to_string(type) + ", 0.5)");
        const char* table = type == kCustomPriceReport ? "CPPLines" : "HSTSCORS";
        for (int i = 0; i < rows; ++i)
            RawSql(db_ / (std::string(table) + ".cds"),
                   std::string("INSERT INTO ") + table + " (HistogramNumber) VALUES (" + std::to_string(number) + ")");
    }
    // The default condition "1" is true for each row. The table name also forms the file name, so
    // it must be spelled as the file is on a case-sensitive file system; an unreadable table gives
    // -1.
    int64_t Rows(const std::string& table, const std::string& where = "1") {
        return RawCount(db_ / (table + ".cds"), "SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    // Keeps the error lines the table functions log.
    struct TCapturedLog : TLog {
        // The text is only a view, so emplace_back copies it into a string that stays valid after
        // the call. Lines of other levels are dropped.
        void AddLine(int level, std::string_view text, bool) override {
            if (level == kLogError) lines.emplace_back(text);
        }
        std::vector<std::string> lines;
    };

    fs::path db_;
    TCapturedLog log_;
    TLog* previous_ = nullptr;
};

// ---- the installation's tables ---------------------------------------------

TEST_F(DataTables, InstallationMakesEveryTableOnceWithItsDeclaredColumns) {
    for (const auto& def : InstallationTables()) EXPECT_TRUE(fs::exists(db_ / (def.name + ".cds"))) << def.name;
    // The result lists the tables made by this call, so a second run over a complete folder
    // returns an empty list.
    EXPECT_TRUE(CreateInstallationTables(db_).empty());

    struct SizeCase { const char* table; const char* column; int size; };
    const SizeCase kSizes[] = {
        {"Charts", "name", 60},   {"Charts", "DIR", 254},       {"Charts", "Vendor", 16},
        {"Charts", "File", 60},   {"Charts", "Symbol", 0},      {"Swings", "Name", 60},
        {"Portfols", "Name", 24}, {"Symbols", "Symbol", 33},    {"SymbolGroups", "Name", 30},
        {"HISTGRMS", "Name", 24}, {"DayLightSavings", "Name", 40},
    };
    for (const auto& c : kSizes) {
        TTableDb db(db_, {c.table});
        EXPECT_EQ(db.Table(c.table).Column(c.column).size, c.size) << c.table << "." << c.column;
    }
    // Opened as "autoswings" and asked for as "AutoSwings": a table is matched whatever the case
    // of its name.
    TTableDb autoSwings(db_, {"autoswings"});
    for (const char* col : {"scenarioNo", "MinBars1", "Factor4", "Visible4", "PrimaryDegree", "ReferenceDegree"})
        EXPECT_TRUE(autoSwings.Table("AutoSwings").HasColumn(col)) << col;
}

TEST_F(DataTables, InstallationNeverTouchesATableThatIsThere) {
    fs::remove_all(db_);
    fs::create_directories(db_);
    // The file is no database and its name differs in case from the declared "Charts.cds", yet it
    // counts as the Charts table. It is therefore neither overwritten nor joined by a second file,
    // and one table fewer than declared is made.
    std::ofstream(db_ / "charts.CDS") << "kept as it is";
    auto made = CreateInstallationTables(db_);
    EXPECT_EQ(ReadAll(db_ / "charts.CDS"), "kept as it is");
    EXPECT_FALSE(fs::exists(db_ / "Charts.cds"));
    EXPECT_EQ(made.size(), InstallationTables().size() - 1);
    // No file with ".new" in its name may remain once the tables are made.
    for (const auto& e : fs::directory_iterator(db_))
        EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << "left behind: " << e.path();
}

// ---- charts -----------------------------------------------------------------

// A data folder without its tables is told in one text naming the folder,
// and the files it lacks; an installation's folder has nothing to tell.
TEST_F(DataTables, MissingTablesAreToldNamingTheFolder) {
    EXPECT_EQ(MissingTablesText(db_), "");
    EXPECT_EQ(MissingTablesText(db_.string() + "/"), "") << "the folder as the programs name it";
    fs::rename(db_ / "Charts.cds", db_ / "CHARTS.CDS");
    EXPECT_EQ(MissingTablesText(db_), "") << "a table is found whatever the case of its name";
    fs::remove(db_ / "CHARTS.CDS");
    fs::remove(db_ / "Pivots.cds");
    // All lacking tables are told in one text, with their declared spelling: the file removed was
    // "CHARTS.CDS", but the message says "Charts.cds".
    EXPECT_EQ(MissingTablesText(db_), "The data folder " + db_.string() +
                                          " lacks the tables Charts.cds, Pivots.cds (the portfolios, charts and swing "
                                          "files are kept in them)");
    fs::remove_all(db_);
    // The folder is passed with a trailing slash, and the message names it without one.
    EXPECT_EQ(MissingTablesText(db_.string() + "/"), "The data folder is missing: " + db_.string() +
                                                         " (the portfolios, charts and swing files are kept in its "
                                                         "tables)");
}

// A price-database composite's chart is kept under its marked item name. A
// workspace or portfolio stored before composites were named apart from
// plain symbols holds the composite's name as the user reads it
// ("AAA/BBB D"): that name finds the composite's chart, until a chart of a
// plain security has that very name, which then is the chart: the old name
// could have meant either, and the plain security's is its own name still.
TEST_F(DataTables, ANameStoredBeforeCompositesWereNamedApartFindsTheComposite) {
    // The chart's name is the text the user reads; the file field holds the item name, which for a
    // composite is the marked one.
    auto add = [&](const std::string& name, const std::string& vendor, const std::string& file) {
        TChartRec c;
        c.SetName(name);
        c.Type = 'D';
        c.Vendor = vendor;
        c.Dir = "/data/kx";
        c.File = file;
        c.Insert(db_);
        return c.GetKey();
    };
    const std::string marked = CompositeItemName("AAA", "BBB", '/', "D");
    const int32_t other = add("AAA-BBB D", "KXDBS", CompositeItemName("AAA", "BBB", '-', "D"));
    const int32_t composite = add("AAA/BBB D", "KXDBS", marked);
    const int32_t weekly = add("AAA/BBB W", "KXDBS", CompositeItemName("AAA", "BBB", '/', "W"));
    struct FindCase {
        const char* why;
        std::string name, vendor, file;
        int32_t want;
    };
    // The name, vendor and file must all fit one chart. "AAA-BBB D" with file "AAA/BBB D" finds
    // nothing although each text belongs to some composite: the first is the '-' chart's name, the
    // second the readable form of the '/' chart's item.
    const std::vector<FindCase> kBefore = {
        {"its own name", "AAA/BBB D", "KXDBS", marked, composite},
        {"the name stored before", "AAA/BBB D", "KXDBS", "AAA/BBB D", composite},
        {"another period", "AAA/BBB D", "KXDBS", "AAA/BBB W", -1},
        {"the weekly's own name stored before", "AAA/BBB W", "KXDBS", "AAA/BBB W", weekly},
        {"another operator", "AAA-BBB D", "KXDBS", "AAA/BBB D", -1},
        {"another chart name", "Ratio", "KXDBS", "AAA/BBB D", -1},
        {"another vendor", "AAA/BBB D", "KXDB", "AAA/BBB D", -1},
        {"a marked name is only itself", "AAA/BBB D", "KXDBS", CompositeItemName("AAA", "BBB", '-', "D"), -1},
    };
    for (const auto& c : kBefore) EXPECT_EQ(FindChart(db_, c.name, c.vendor, c.file), c.want) << c.why;
    EXPECT_EQ(FindChart(db_, "AAA-BBB D", "KXDBS", "AAA-BBB D"), other);

    // A plain security whose symbol is AAA/BBB, added after the composite.
    const int32_t plain = add("AAA/BBB D", "KXDBS", "AAA/BBB D");
    EXPECT_EQ(FindChart(db_, "AAA/BBB D", "KXDBS", "AAA/BBB D"), plain);
    EXPECT_EQ(FindChart(db_, "AAA/BBB D", "KXDBS", marked), composite);
}

TEST_F(DataTables, ChartsAreInsertedFoundAndReadBack) {
    EXPECT_EQ(AddChart("S&P 500"), 1);
    EXPECT_EQ(AddChart("Gold", "GC.DAT"), 2);

    TChartRec live = TChartRec::Create("ES #F", 'I', "ES #F", "5", true, "ESIG");
    // Key 0 marks a record that has not been stored; Insert fills in the number.
    EXPECT_EQ(live.GetKey(), 0);
    live.Insert(db_);
    EXPECT_EQ(live.GetKey(), 3);

    TChartRec back = TChartRec::CreateByKey(db_, 3);
    EXPECT_EQ(back.GetName(), "ES #F");
    EXPECT_EQ(back.Type, 'I');
    EXPECT_EQ(back.GetVendor(), "ESIG");
    // Create was given neither a folder nor a file; a live chart stores "X" in both.
    EXPECT_EQ(back.Dir, "X");
    EXPECT_EQ(back.File, "X");
    EXPECT_EQ(back.Symbol, "ES #F");
    EXPECT_EQ(back.Interval, "5");
    EXPECT_TRUE(back.AllSessions);
    EXPECT_EQ(back.PortfolioNo, 0);

    struct FindCase { const char* name; const char* vendor; const char* file; int32_t want; };
    // In the fourth case the name belongs to chart 2 and the file to chart 1, so no single row
    // matches. -1 means not found.
    const FindCase kFinds[] = {
        {"Gold", "CSI", "GC.DAT", 2},
        {"gold", "CSI", "GC.DAT", -1},          // case counts
        {"Gold", "CSI", "gc.dat", -1},
        {"Gold", "CSI", "F1.DAT", -1},
        {"x' OR '1'='1", "CSI", "GC.DAT", -1},  // a name is a value, never statement text
    };
    for (const auto& c : kFinds) EXPECT_EQ(FindChart(db_, c.name, c.vendor, c.file), c.want) << c.name;
    EXPECT_TRUE(ChartExists(db_, 2));
    EXPECT_FALSE(ChartExists(db_, 4));
    // Table and column names are taken in any case here: "charts" and "chartNo" name the same
    // column as "Charts" and "ChartNo".
    EXPECT_EQ(GetMaxKey(db_, "charts", "chartNo"), 3);
}

TEST_F(DataTables, TextsAreCutToTheirDeclaredSizes) {
    TChartRec c;
    c.SetName(std::string(70, 'n'));
    EXPECT_EQ(c.GetName().size(), 60u);
    // The size counts characters, not bytes: 59 letters and two 2-byte characters make 63 bytes,
    // and the result keeps 60 characters in 61 bytes.
    c.SetName(std::string(59, 'n') + "\xC3\xA9\xC3\xA9");  // never cuts inside a character
    EXPECT_EQ(c.GetName(), std::string(59, 'n') + "\xC3\xA9");
    c.Vendor = std::string(20, 'v');
    c.Dir = std::string(300, 'd');
    c.Insert(db_);
    // Vendor and Dir are checked on the record read back, so the limits hold in the stored row: 20
    // characters become 16 and 300 become 254.
    TChartRec back = TChartRec::CreateByKey(db_, c.GetKey());
    EXPECT_EQ(back.Vendor.size(), 16u);
    EXPECT_EQ(back.Dir.size(), 254u);
}

TEST_F(DataTables, UpdateRewritesOnlyItsRow) {
    AddChart("One");
    AddChart("Two");
    TChartRec c = TChartRec::CreateByKey(db_, 2);
    c.SetName("Renamed");
    c.PortfolioNo = 7;
    c.Update(db_);
    EXPECT_EQ(TChartRec::CreateByKey(db_, 2).GetName(), "Renamed");
    EXPECT_EQ(TChartRec::CreateByKey(db_, 2).PortfolioNo, 7);
    EXPECT_EQ(TChartRec::CreateByKey(db_, 1).GetName(), "One");
    TChartRec gone;  // key 0: no row, nothing happens
    gone.Update(db_);
    // An update without a matching row must not turn into an insert, so there are still two rows.
    EXPECT_EQ(Rows("Charts"), 2);
}

TEST_F(DataTables, MissingRowNamesTheTable) {
    try {
        TChartRec::CreateByKey(db_, 42);
        FAIL() << "no error";
    } catch (const ETableError& e) {
        EXPECT_STREQ(e.what(), "Unable to find record in Charts.cds");
    }
    EXPECT_THROW(TSwingsRec::CreateByKey(db_, 1), ETableError);
}

TEST_F(DataTables, ANewChartNumberIsLargerThanEveryNumberGiven) {
    AddChart("A");
    AddChart("B");
    AddChart("C");
    TChartRec::CreateByKey(db_, 3).Delete(db_);
    EXPECT_EQ(AddChart("D"), 4);  // 3 may still be named by a saved workspace
    TChartRec::CreateByKey(db_, 4).Delete(db_);
    TChartRec::CreateByKey(db_, 2).Delete(db_);
    // Only chart 1 is left, so the largest key in the rows is 1, yet the next number is 5. Asking
    // does not use the number up, as the insert that follows still gets 5.
    EXPECT_EQ(GetNextKey(db_, "Charts", "ChartNo"), 5);
    EXPECT_EQ(AddChart("E"), 5);
}

// ---- swing sets and pivots --------------------------------------------------

TEST_F(DataTables, SwingSetsAreInsertedFoundCountedAndCopied) {
    const int32_t chart = AddChart("Chart");
    // The numbers all differ, so two numeric columns swapped on the way in or out would show in
    // the checks below.
    TSwingParams p{5, 2, 1.5f, 0.5f, 3, true, true, 14, 2.25};
    TSwingsRec s = TSwingsRec::Create(chart, 'A', p);
    EXPECT_EQ(s.GetKey(), 0);
    EXPECT_TRUE(s.GetName().empty());
    s.SetName("Primary");
    s.Insert(db_);
    EXPECT_EQ(s.GetKey(), 1);
    AddSwingSet(chart, "Reference", 2);
    // Set 3 belongs to another chart and reuses the name "Primary": set names need to be told
    // apart only within one chart.
    AddSwingSet(AddChart("Other"), "Primary", 1);

    TSwingsRec back = TSwingsRec::CreateByKey(db_, 1);
    EXPECT_EQ(back.ChartNo, chart);
    EXPECT_EQ(back.Type, 'A');
    EXPECT_EQ(back.MinBars, 5);
    EXPECT_EQ(back.TriggerBars, 2);
    EXPECT_FLOAT_EQ(back.SwingPct, 1.5f);
    EXPECT_FLOAT_EQ(back.UpdatePct, 0.5f);
    EXPECT_EQ(back.UpdateMinBars, 3);
    EXPECT_TRUE(back.UseCloses);
    EXPECT_TRUE(back.isATR);
    EXPECT_EQ(back.ATRLength, 14);
    EXPECT_DOUBLE_EQ(back.ATRFactor, 2.25);

    EXPECT_EQ(FindSwingSet(db_, chart, "Reference"), 2);
    // A swing set that is not found gives 0, unlike FindChart, which gives -1. Callers must not
    // mix the two.
    EXPECT_EQ(FindSwingSet(db_, chart, "reference"), 0);
    EXPECT_EQ(FindSwingSet(db_, chart + 1, "Reference"), 0);
    EXPECT_EQ(CountSwingSets(db_, chart), 2);

    auto sets = TChartRec::GetSwingSets(db_, chart);
    ASSERT_EQ(sets.size(), 2u);
    // The sets come back in the order they were inserted, and the set of the other chart is left
    // out.
    EXPECT_EQ(sets[0]->GetName(), "Primary");
    EXPECT_EQ(sets[1]->GetName(), "Reference");

    // Clear lets a loaded record be inserted as a new one. It gets key 4, after sets 1 to 3, and
    // keeps its chart and its parameters, such as the ATR length of 14.
    back.Clear();
    back.SetName("Copy");
    back.Insert(db_);
    EXPECT_EQ(back.GetKey(), 4);
    EXPECT_EQ(CountSwingSets(db_, chart), 3);
    EXPECT_EQ(TSwingsRec::CreateByKey(db_, 4).ATRLength, 14);
}

TEST_F(DataTables, PivotsAreStoredAndReadAsASet) {
    std::vector<TPivotsRec> pivots(2);
    pivots[0].Date = 45292.5;
    pivots[0].Price = 101.25f;
    pivots[0].Type = 'H';
    pivots[0].PriceType = 'C';
    pivots[0].High = 102;
    pivots[0].Low = 99;
    pivots[0].Open = 100;
    pivots[0].Close = 101.25f;
    pivots[1].Date = 45300;
    pivots[1].Type = 'L';
    // The set number comes from the argument, not from the records, whose SwingsNo is not filled
    // in here. No rows 7 or 8 exist in Swings, so pivots are stored without a check that their set
    // exists.
    StoreSwingPivots(db_, 7, pivots);
    StoreSwingPivots(db_, 8, {pivots[1]});

    auto back = LoadSwingPivots(db_, 7);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].SwingsNo, 7);
    EXPECT_DOUBLE_EQ(back[0].Date, 45292.5);
    EXPECT_FLOAT_EQ(back[0].Price, 101.25f);
    EXPECT_EQ(back[0].Type, 'H');
    EXPECT_EQ(back[0].PriceType, 'C');
    EXPECT_FLOAT_EQ(back[0].High, 102);
    EXPECT_FLOAT_EQ(back[0].Low, 99);
    EXPECT_FLOAT_EQ(back[0].Open, 100);
    EXPECT_EQ(back[1].Type, 'L');

    StoreSwingPivots(db_, 7, {pivots[0]});  // replaces, never adds
    EXPECT_EQ(LoadSwingPivots(db_, 7).size(), 1u);
    EXPECT_EQ(LoadSwingPivots(db_, 8).size(), 1u);

    TPivotsRec none = TPivotsRec::CreateByKey(db_, 7);  // reads nothing
    none.Insert(db_);
    none.Update(db_);
    none.Delete(db_);
    EXPECT_EQ(none.SwingsNo, 0);
    // The single-record calls change nothing, although set 7 does have a pivot. One row each for
    // sets 7 and 8 remains; pivots are written only as whole sets.
    EXPECT_EQ(Rows("Pivots"), 2);
}

TEST_F(DataTables, DeletingASwingSetTakesOnlyItsPivots) {
    const int32_t chart = AddChart("C");
    const int32_t a = AddSwingSet(chart, "a", 3);
    const int32_t b = AddSwingSet(chart, "b", 2);
    TSwingsRec::CreateByKey(db_, a).Delete(db_);
    EXPECT_EQ(CountSwingSets(db_, chart), 1);
    EXPECT_TRUE(LoadSwingPivots(db_, a).empty());
    EXPECT_EQ(LoadSwingPivots(db_, b).size(), 2u);
}

// ---- the chart cascade and the histograms -----------------------------------

TEST_F(DataTables, DeletingAChartRemovesEverythingHangingOnItAndNothingElse) {
    const int32_t gone = AddChart("Gone");
    const int32_t kept = AddChart("Kept");
    const int32_t s1 = AddSwingSet(gone, "one", 3);
    const int32_t s2 = AddSwingSet(gone, "two", 4);
    // The kept chart reuses the names "one", "dtp" and "cpp", so a delete that went by name
    // instead of number would be noticed. The row counts 3 to 9 all differ, so a remaining count
    // shows whose rows were left.
    const int32_t s3 = AddSwingSet(kept, "one", 5);
    AddHistogram(1, gone, 0, "dtp", 6);
    AddHistogram(2, gone, kCustomPriceReport, "cpp", 7);
    AddHistogram(3, kept, 0, "dtp", 8);
    AddHistogram(4, kept, kCustomPriceReport, "cpp", 9);

    TChartRec::CreateByKey(db_, gone).Delete(db_);

    EXPECT_FALSE(ChartExists(db_, gone));
    EXPECT_TRUE(ChartExists(db_, kept));
    EXPECT_EQ(CountSwingSets(db_, gone), 0);
    EXPECT_TRUE(LoadSwingPivots(db_, s1).empty());
    EXPECT_TRUE(LoadSwingPivots(db_, s2).empty());
    EXPECT_EQ(LoadSwingPivots(db_, s3).size(), 5u);
    EXPECT_EQ(Rows("HISTGRMS"), 2);
    EXPECT_EQ(Rows("HISTGRMS", "ChartNo = " + std::to_string(kept)), 2);
    // HSTSCORS held 6 + 8 rows and CPPLines 7 + 9; only the kept chart's 8 and 9 remain.
    EXPECT_EQ(Rows("HSTSCORS"), 8);
    EXPECT_EQ(Rows("CPPLines"), 9);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DataTables, HistogramsAreDeletedFromTheTableOfTheirType) {
    AddHistogram(1, 5, 0, "first", 2);
    AddHistogram(2, 5, kCustomPriceReport, "first", 3);
    AddHistogram(3, 5, 1, "other", 4);
    AddHistogram(4, 6, 0, "first", 5);
    EXPECT_EQ(GetHistogramReportType(db_, 2), kCustomPriceReport);
    // An unknown number gives 0, the same value as a histogram of type 0, so the result does not
    // tell whether the histogram exists.
    EXPECT_EQ(GetHistogramReportType(db_, 99), 0);

    // Chart 5 has two histograms named "first". The type selects number 2, whose 3 rows were all
    // that CPPLines held.
    DeleteHistogramOfChart(db_, "first", 5, kCustomPriceReport);
    EXPECT_EQ(Rows("HISTGRMS"), 3);
    EXPECT_EQ(Rows("CPPLines"), 0);

    DeleteHistogramOfChart(db_, "", 5, kAnyReportType);  // the first of the chart, one only
    EXPECT_EQ(Rows("HISTGRMS", "HistogramNumber = 1"), 0);
    EXPECT_EQ(Rows("HISTGRMS"), 2);
    // HSTSCORS began with 2 + 4 + 5 = 11 rows; histogram 1 took its 2 along, while histogram 3 of
    // the same chart keeps its 4.
    EXPECT_EQ(Rows("HSTSCORS"), 9);

    DeleteHistogramOfChart(db_, "x' OR '1'='1", 6, kAnyReportType);
    EXPECT_EQ(Rows("HISTGRMS"), 2);

    DeleteHistogram(db_, 3);
    EXPECT_EQ(Rows("HISTGRMS"), 1);
    EXPECT_EQ(Rows("HSTSCORS"), 5);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DataTables, RowDeletesThatFailAreLoggedAndLeaveTheTable) {
    AddHistogram(1, 5, 0, "h", 2);
    fs::remove(db_ / "HSTSCORS.cds");
    // Both the histogram's row and its detail rows must be reachable. With the detail file gone,
    // the failure is logged rather than thrown, and the HISTGRMS row stays instead of being
    // deleted alone.
    DeleteHistogram(db_, 1);
    ASSERT_EQ(log_.lines.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the line varies with the test's
    // folder.
    EXPECT_EQ(log_.lines[0].rfind("Unable to delete from HISTGRMS. Table file not found: ", 0), 0u) << log_.lines[0];
    EXPECT_EQ(Rows("HISTGRMS"), 1);

    fs::remove(db_ / "Pivots.cds");
    DeleteSwingPivots(db_, 1);
    ASSERT_EQ(log_.lines.size(), 2u);
    EXPECT_EQ(log_.lines[1].rfind("Unable to delete from Pivots. ", 0), 0u) << log_.lines[1];
}

// ---- damaged table files: a clear error naming the file, nothing written -----

TEST_F(DataTables, AFileThatIsNotADatabaseIsNamedAndKept) {
    const std::string text(4096, 'z');
    fs::remove(db_ / "Charts.cds");
    std::ofstream(db_ / "Charts.cds") << text;
    TChartRec c;
    c.SetName("x");
    try {
        c.Insert(db_);
        FAIL() << "no error";
    } catch (const ETableError& e) {
        EXPECT_NE(std::string(e.what()).find((db_ / "Charts.cds").string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not a table file"), std::string::npos) << e.what();
    }
    // The file must stay the same byte for byte: a failed insert may not repair, replace or empty
    // it.
    EXPECT_EQ(ReadAll(db_ / "Charts.cds"), text);
    EXPECT_THROW(FindChart(db_, "x", "", ""), ETableError);

    fs::remove(db_ / "Swings.cds");  // a missing file is named as well
    try {
        CountSwingSets(db_, 1);
        FAIL() << "no error";
    } catch (const ETableError& e) {
        EXPECT_NE(std::string(e.what()).find("Swings.cds"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(db_ / "Swings.cds"));  // the program never makes a table
}

TEST_F(DataTables, AMissingColumnIsNamedAndNothingIsWritten) {
    fs::remove(db_ / "Charts.cds");
    // Every column a chart needs is here except Vendor, so that is the one the error has to name.
    RawSql(db_ / "Charts.cds", "CREATE TABLE Charts (ChartNo INTEGER, Name VARCHAR(60), Type VARCHAR(1), "
                               "PortfolioNo INTEGER, Dir VARCHAR(254), File VARCHAR(60), Symbol TEXT, "
                               "Interval TEXT, AllSessions BOOLEAN);"
                               "INSERT INTO Charts (ChartNo, Name) VALUES (1, 'old')");
    TChartRec c;
    c.SetName("new");
    try {
        c.Insert(db_);
        FAIL() << "no error";
    } catch (const ETableError& e) {
        EXPECT_NE(std::string(e.what()).find((db_ / "Charts.cds").string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Vendor"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Rows("Charts"), 1);
    // A failed insert leaves the record without a key, so it still counts as not stored.
    EXPECT_EQ(c.GetKey(), 0);
}

TEST_F(DataTables, ARowWithANullKeyIsNamedAndNothingIsWritten) {
    // Tables from another tool, whose key columns allow NULL.
    fs::remove(db_ / "Charts.cds");
    fs::remove(db_ / "Swings.cds");
    RawSql(db_ / "Charts.cds",
           "CREATE TABLE charts (chartno INTEGER, name TEXT, type TEXT, portfoliono INTEGER, vendor TEXT, "
           "dir TEXT, file TEXT, symbol TEXT, interval TEXT, allsessions BOOLEAN);"
           "INSERT INTO charts (chartno, name) VALUES (1, 'one'), (NULL, 'broken')");
    RawSql(db_ / "Swings.cds",
           "CREATE TABLE Swings (SwingsNo INTEGER, Name TEXT, ChartNo INTEGER, Type TEXT, TriggerBars INTEGER, "
           "MinBars INTEGER, SwingPct FLOAT, UpdatePct FLOAT, UpdateMinBars INTEGER, UseCloses BOOLEAN, "
           "isATR BOOLEAN, ATRLength INTEGER, ATRFactor DOUBLE);"
           "INSERT INTO Swings (SwingsNo, Name, ChartNo) VALUES (1, 'a', 1), (NULL, 'b', 1)");
    // These pivots belong to set 1 of chart 1, so the failing deletes below have something they
    // could wrongly remove.
    StoreSwingPivots(db_, 1, std::vector<TPivotsRec>(3));

    auto expectNamed = [](const std::function<void()>& op, const std::string& file, const char* column) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const ETableError& e) {
            std::string text = e.what(), lower;
            // tolower is undefined for negative values other than EOF, hence the cast to unsigned
            // char for bytes above 127.
            for (char ch : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_NE(text.find(file), std::string::npos) << text;
            EXPECT_NE(lower.find(column), std::string::npos) << text;  // the column as the file spells it
        }
    };
    TChartRec c;
    c.SetName("new");
    expectNamed([&] { c.Insert(db_); }, "Charts.cds", "chartno");
    TChartRec one = TChartRec::CreateByKey(db_, 1);
    // The chart's own row is sound and can be read, but the delete is refused as long as another
    // row of Charts has a null key.
    expectNamed([&] { one.Delete(db_); }, "Charts.cds", "chartno");
    // With the broken chart row out of the way, the delete gets past Charts and meets the null key
    // in Swings. Without this step the next check would stop at Charts again.
    RawSql(db_ / "Charts.cds", "DELETE FROM charts WHERE chartno IS NULL");
    expectNamed([&] { one.Delete(db_); }, "Swings.cds", "swingsno");
    expectNamed([&] { TChartRec::GetSwingSets(db_, 1); }, "Swings.cds", "swingsno");

    // The refused deletes left chart 1, both swing rows and the 3 pivots; the one chart row
    // missing was removed by the raw statement above.
    EXPECT_TRUE(ChartExists(db_, 1));
    EXPECT_EQ(Rows("Swings"), 2);
    EXPECT_EQ(Rows("Pivots"), 3);
    EXPECT_EQ(Rows("Charts"), 1);
}

TEST_F(DataTables, AChartDeleteThatFailsLateLeavesEveryTableAsItWas) {
    const int32_t chart = AddChart("C");
    const int32_t set = AddSwingSet(chart, "s", 4);
    // A histogram table from another tool holding a damaged row of the chart:
    // the swing sets are already gone inside the transaction when it is met.
    fs::remove(db_ / "HISTGRMS.cds");
    RawSql(db_ / "HISTGRMS.cds", "CREATE TABLE HISTGRMS (HistogramNumber INTEGER, Name TEXT, ChartNo INTEGER, "
                                 "ReportType INTEGER, CPPBinWidth DOUBLE);"
                                 "INSERT INTO HISTGRMS VALUES (NULL, 'h', " + std::to_string(chart) + ", 0, 0)");
    EXPECT_THROW(TChartRec::CreateByKey(db_, chart).Delete(db_), ETableError);
    // The deletes in the swing and pivot files must be rolled back together with the chart's own,
    // although each table is a separate file.
    EXPECT_TRUE(ChartExists(db_, chart));
    EXPECT_EQ(CountSwingSets(db_, chart), 1);
    EXPECT_EQ(LoadSwingPivots(db_, set).size(), 4u);
    EXPECT_EQ(Rows("HISTGRMS"), 1);
}

// ---- two processes writing one table at once ---------------------------------

TEST_F(DataTables, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 25;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        // A SQLite connection must not be carried across fork. The test holds none at this point,
        // only the folder's path, which both children inherit.
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            // An exception becomes exit status 1 instead of running on into the test framework.
            // Leaving through _exit also skips TearDown, which would delete the folder while the
            // other process still writes to it.
            int status = 0;
            try {
                for (int i = 0; i < kEach; ++i) {
                    TChartRec c;
                    c.SetName("p" + std::to_string(child) + "_" + std::to_string(i));
                    c.Insert(db_);
                    // The first child stores sets 100 to 124 and the second 200 to 224. Storing a
                    // set replaces its pivots, so shared numbers would hide lost rows.
                    StoreSwingPivots(db_, 100 * (child + 1) + i, std::vector<TPivotsRec>(2));
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WIFEXITED is false for a child ended by a signal, so a crash fails the test as well as a
        // status of 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Rows("Charts"), 2 * kEach);
    EXPECT_EQ(Rows("Pivots"), 2 * 2 * kEach);
    EXPECT_EQ(RawCount(db_ / "Charts.cds", "SELECT COUNT(DISTINCT ChartNo) FROM Charts"), 2 * kEach);
    // 50 rows with 50 distinct numbers and a largest number of 50 mean that the two processes
    // shared out 1 to 50 without a duplicate or a gap.
    EXPECT_EQ(GetMaxKey(db_, "Charts", "ChartNo"), 2 * kEach);
}

}  // namespace
