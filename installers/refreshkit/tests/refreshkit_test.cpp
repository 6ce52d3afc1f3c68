// Refreshkit over a temporary previous installation: the copy steps, the ini
// clean-up, the table restructuring on SQLite fixtures, and the window.
#include "installers/refreshkit/copy_user_files.h"
#include "installers/refreshkit/refresh_form.h"
#include "installers/refreshkit/table_restructure.h"

#include "core/folders.h"
#include "core/qv_table.h"
#include "core/table_schema.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "platform/private_profile.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Runs SQL on a table file, made when missing.
void RefreshSql(const fs::path& file, const std::string& sql) {
    // Opens, runs and closes within one call, so no handle of this helper is left on the file when
    // the code under test opens it next.
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // One call may carry several statements separated by semicolons, such as a CREATE followed by
    // its INSERTs. The run stops at the first statement that fails, and the check below then shows
    // SQLite's message.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    // The message text belongs to SQLite's allocator, so it is released here and only after the
    // check above has used it. Freeing null, the case after a successful run, does nothing.
    sqlite3_free(err);
    sqlite3_close(db);
}

// Every row of the file's table as text, and the declared size of `column`.
struct RefreshTableState {
    // One string per row, each cell followed by "|": the row (1, 'C') reads "1|C|" and SQL NULL
    // reads "NULL|". A field added at the end therefore only appends text to the old string.
    std::vector<std::string> rows;
    // Name and declared type joined by a space, in table order, such as "ALL_DAY BOOLEAN".
    std::vector<std::string> columns;
    // Stays -1 when the table has no such column.
    int size = -1;
    // Compares rows, columns and size together, so one check covers the whole state. Two states
    // are comparable only when they were read for the same column, since `size` belongs to the
    // column asked for.
    bool operator==(const RefreshTableState&) const = default;
};
// The file's stem is passed as the table to open while `table` is the one looked up, so the
// fixtures give a file the name of its table; "charts.cds" holding "Charts" shows that case may
// differ.
RefreshTableState RefreshRead(const fs::path& file, const std::string& table, const std::string& column) {
    RefreshTableState s;
    TTableDb db(file.parent_path(), {fs::path(file).stem().string()});
    const TTableRef& t = db.Table(table);
    for (const TTableColumn& c : t.columns) s.columns.push_back(c.name + " " + c.type);
    if (t.HasColumn(column)) s.size = t.Column(column).size;
    sqlite3_stmt* st = nullptr;
    // Ordering by rowid fixes the sequence, so a plain comparison of two row lists also proves
    // that a change kept the rows in order.
    sqlite3_prepare_v2(db.Handle(), ("SELECT * FROM " + t.Q() + " ORDER BY rowid").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // SQLite returns a null pointer for SQL NULL, which must not be turned into a string
            // directly.
            const unsigned char* v = sqlite3_column_text(st, i);
            row += (v ? reinterpret_cast<const char*>(v) : "NULL") + std::string("|");
        }
        s.rows.push_back(row);
    }
    // The statement has to be finalized before `db` goes out of scope, because it belongs to that
    // connection.
    sqlite3_finalize(st);
    return s;
}

// Gives each test two sibling folders under one temporary root: `base_` is the new installation
// and `old_` the previous one. SetUp creates only the new side; `old_` does not exist until a test
// puts files there, and the window tests rely on that to meet a missing folder. The helpers build
// table files through SQLite and other files as raw bytes.
class RefreshkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // A short name: the error list's rows name paths under it, and the
        // layout check below wants each row whole.
        root_ = fs::temp_directory_path() / ("rk" + std::to_string(::getpid()));
        // Process numbers are reused, so a run that ended early may have left a folder of the same
        // name with old files in it.
        fs::remove_all(root_);
        base_ = root_ / "QV6";
        old_ = root_ / "QV4";
        db_ = base_ / "db";
        // "Groups" is left out on purpose of the checks: the copy has to make that folder itself
        // before "Groups/Week/w.qvw" can arrive.
        for (const char* f : {"bin", "db", "Sets", "QVSets", "Dates", "Templates"}) fs::create_directories(base_ / f);
    }
    void TearDown() override {
        // The hook outlives the test that set it; left in place, the throwing one would fail every
        // restructuring in the tests that follow.
        SetRestructureFaultHook({});
        // Undoes the folder set by the copy test, which points into the tree removed on the next
        // line.
        UseExeFolder("");
        fs::remove_all(root_);
    }
    void Put(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // Binary mode keeps line ends and control bytes exactly as given. The stream is a
        // temporary, so the file is flushed and closed by the end of this statement and can be
        // read at once.
        std::ofstream(file, std::ios::binary) << text;
    }
    // A charts table as an older installation kept it: the fields this
    // version reads, "Dir" of the given width.
    void MakeCharts(const fs::path& folder, int dir_size) {
        fs::create_directories(folder);
        // The widths decide what the restructuring does: "Dir" varies by test, "Name" is 40 and
        // gets widened, "File" is 80 and already fits. The keys 3 and 7 leave gaps, so renumbered
        // rows would show up in a comparison.
        RefreshSql(folder / "charts.cds",
                   "CREATE TABLE \"Charts\" (\"ChartNo\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(40), "
                   "\"Type\" VARCHAR(1), \"PortfolioNo\" INTEGER, \"Vendor\" VARCHAR(16), "
                   "\"Dir\" VARCHAR(" + std::to_string(dir_size) + "), \"File\" VARCHAR(80), \"Symbol\" TEXT, "
                   "\"Interval\" TEXT, \"AllSessions\" BOOLEAN);"
                   "CREATE INDEX \"Charts_Name\" ON \"Charts\" (\"Name\");"
                   "INSERT INTO \"Charts\" (ChartNo, Name, Dir, File, Symbol) VALUES (3, 'Gold', '/data/a', 'GC.DAT', 'GC'),"
                   " (7, 'Bonds', '/d', 'US', 'US');");
    }
    // A table file holding one table of `table`'s fields as this version
    // declares them (one plain field for a table it does not know).
    void MakeTable(const fs::path& file, const std::string& table) {
        fs::create_directories(file.parent_path());
        // Builds the column list from the program's own table definition, so the fixture follows
        // when a declaration changes. The first column opens with a quote alone, later ones with a
        // comma before it, giving "a" T1, "b" T2.
        std::string columns;
        if (const TTableDef* def = FindTableDef(table))
            for (const TColumnDef& c : def->columns) columns += (columns.empty() ? "\"" : ", \"") + c.name + "\" " + c.type;
        else
            columns = "\"x\" TEXT";
        RefreshSql(file, "CREATE TABLE \"" + table + "\" (" + columns + ");");
    }
    // Used where "unchanged" must mean the file itself: equal bytes also rule out a rewrite that
    // happens to keep the same rows.
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Leaves both tables in need of a change: "Symbol" is 20 wide and "SymbolGroups" has no
    // all-day field. The group row with a NULL code checks that NULL survives the change. No
    // charts table is made here.
    void MakeSessionTables(const fs::path& folder) {
        RefreshSql(folder / "Symbols.cds", "CREATE TABLE \"Symbols\" (\"Symbol\" VARCHAR(20), \"Exchange_Code\" INTEGER);"
                                           "INSERT INTO \"Symbols\" VALUES ('ES', 1), ('NQ', 2);");
        RefreshSql(folder / "SymbolGroups.cds",
                   "CREATE TABLE \"SymbolGroups\" (\"Exchange_Code\" INTEGER, \"Base_Code\" VARCHAR(1));"
                   "INSERT INTO \"SymbolGroups\" VALUES (1, 'C'), (2, 'E'), (3, NULL);");
    }
    // The folder name is spelled exactly as the restructuring creates it; correcting it here alone
    // would make the backup checks look in the wrong place.
    fs::path Backup(const char* name) { return db_ / "ResturctureBackup" / name; }

    fs::path root_, base_, old_, db_;
};

TEST_F(RefreshkitTest, WideningKeepsRowsAndBacksUpTheStateBeforeEachChange) {
    std::vector<std::string> messages;
    MakeCharts(db_, 254);
    // The declared size equals the wanted one, 254 against 254, so nothing is altered and no
    // backup is due.
    EXPECT_EQ(WidenTableField(db_, "charts.cds", "Dir", 254, messages), TRestructureResult::kUnchanged);
    EXPECT_FALSE(fs::exists(db_ / "ResturctureBackup")) << "no backup of an untouched table";

    // MakeCharts issues a plain CREATE TABLE, which would fail on the table already in this file.
    fs::remove(db_ / "charts.cds");
    MakeCharts(db_, 100);
    const RefreshTableState before = RefreshRead(db_ / "charts.cds", "Charts", "Dir");
    // The field is asked for as "DIR" but declared as "Dir", which checks matching without regard
    // to case.
    EXPECT_EQ(WidenTableField(db_, "charts.cds", "DIR", 254, messages), TRestructureResult::kChanged);
    const RefreshTableState after_dir = RefreshRead(db_ / "charts.cds", "Charts", "Dir");
    EXPECT_EQ(after_dir.size, 254);
    EXPECT_EQ(after_dir.rows, before.rows);
    // Compares the complete state, so the backup must still declare the old width of 100 as well
    // as hold the old rows.
    EXPECT_EQ(RefreshRead(Backup("charts.cds"), "Charts", "Dir"), before);

    EXPECT_EQ(WidenTableField(db_, "charts.cds", "NAME", 60, messages), TRestructureResult::kChanged);
    // The second change replaced the first backup: it now has "Dir" at 254 and lacks only the new
    // "Name" width. A backup therefore reaches back one change, not to the table as first found.
    EXPECT_EQ(RefreshRead(Backup("charts.cds"), "Charts", "Dir"), after_dir) << "the state before the last change";
    EXPECT_EQ(RefreshRead(db_ / "charts.cds", "Charts", "Name").size, 60);
    // A field wider than the target keeps its width; a missing field is not added.
    EXPECT_EQ(WidenTableField(db_, "charts.cds", "FILE", 60, messages), TRestructureResult::kUnchanged);
    // 80 is more than the 60 asked for, so the field is never narrowed.
    EXPECT_EQ(RefreshRead(db_ / "charts.cds", "Charts", "File").size, 80);
    EXPECT_EQ(WidenTableField(db_, "charts.cds", "Nothing", 60, messages), TRestructureResult::kUnchanged);
    // Finding nothing to do, or no such field, is not an error and tells the user nothing.
    EXPECT_TRUE(messages.empty());
    // The declarations the index and the key kept, and a new chart still gets a fresh number.
    RefreshSql(db_ / "charts.cds", "INSERT INTO \"Charts\" (\"Name\") VALUES ('New')");
    // The highest key was 7, so the new row gets 8 and comes last in rowid order. "ChartNo" is the
    // first column, which is why the row text starts with "8|".
    EXPECT_EQ(RefreshRead(db_ / "charts.cds", "Charts", "Name").rows.back().substr(0, 2), "8|");
}

TEST_F(RefreshkitTest, AllDayIsAddedFalseAndAMissingTableDoesNotStopTheRest) {
    MakeSessionTables(db_);
    const RefreshTableState before = RefreshRead(db_ / "SymbolGroups.cds", "SymbolGroups", "Base_Code");
    std::vector<std::string> messages;
    RestructureTables(db_, messages);  // no charts.cds
    // Three of the five changes concern charts.cds, yet its absence gives a single message.
    ASSERT_EQ(messages.size(), 1u) << "the missing table is told once";
    EXPECT_NE(messages[0].find("charts.cds"), std::string::npos) << messages[0];
    // Widened from 20, which shows that the changes after the missing table still ran.
    EXPECT_EQ(RefreshRead(db_ / "Symbols.cds", "Symbols", "Symbol").size, 33);
    const RefreshTableState after = RefreshRead(db_ / "SymbolGroups.cds", "SymbolGroups", "ALL_DAY");
    ASSERT_EQ(after.columns.size(), 3u);
    // The list of added fields says "All_Day", but the field is stored in upper case.
    EXPECT_EQ(after.columns[2], "ALL_DAY BOOLEAN");
    ASSERT_EQ(after.rows.size(), before.rows.size());
    // The new field is last and holds 0 in every row: "1|C|" becomes "1|C|0|" and "3|NULL|"
    // becomes "3|NULL|0|".
    for (size_t i = 0; i < after.rows.size(); ++i) EXPECT_EQ(after.rows[i], before.rows[i] + "0|");
    // Already there: untouched.
    std::vector<std::string> again;
    // The name given in mixed case has to match the stored "ALL_DAY"; otherwise a second field
    // would be attempted.
    EXPECT_EQ(AddTableField(db_, "SymbolGroups.cds", "All_Day", "BOOLEAN", 0, again), TRestructureResult::kUnchanged);
}

TEST_F(RefreshkitTest, AFailureInsideAChangeLeavesTheTableAsItWas) {
    MakeCharts(db_, 100);
    MakeSessionTables(db_);
    const RefreshTableState charts = RefreshRead(db_ / "charts.cds", "Charts", "Dir");
    const RefreshTableState groups = RefreshRead(db_ / "SymbolGroups.cds", "SymbolGroups", "Base_Code");
    // Throws after a change has begun its transaction but before the commit, so only a rollback
    // can give back the earlier state.
    SetRestructureFaultHook([](const std::string&) { throw std::runtime_error("disk full"); });
    std::vector<std::string> messages;
    RestructureTables(db_, messages);
    // The width is part of this comparison, so "Dir" must be declared at 100 again, not merely
    // keep its rows.
    EXPECT_EQ(RefreshRead(db_ / "charts.cds", "Charts", "Dir"), charts);
    EXPECT_EQ(RefreshRead(db_ / "SymbolGroups.cds", "SymbolGroups", "Base_Code"), groups);
    ASSERT_EQ(messages.size(), 4u) << "Dir, NAME, Symbol and ALL_DAY each failed; FILE fits already";
    // Messages follow the order of the changes, so the first names the charts table and the last
    // the symbol groups.
    EXPECT_NE(messages[0].find("\"charts.cds\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[3].find("\"SymbolGroups.cds\""), std::string::npos) << messages[3];
}

TEST_F(RefreshkitTest, CopiesEveryStepAndCleansTheIniFiles) {
    MakeCharts(old_ / "db", 100);
    // The upper-case extension checks that a table file is recognized whatever the case of ".cds".
    MakeTable(old_ / "db" / "Swings.CDS", "Swings");
    Put(old_ / "db" / "prices.dat", "not a table");
    Put(old_ / "Groups" / "Week" / "w.qvw", "<w/>");
    Put(old_ / "Groups" / "Week" / "Deep" / "d.qvw", "<d/>");
    // The old folder is "sets" in lower case, while the copy is expected under "Sets".
    Put(old_ / "sets" / "a.set", "a");
    Put(old_ / "QVSets" / "b.rcs", "<QV4/>");
    Put(old_ / "Dates" / "d.dat", "d");
    Put(old_ / "Templates" / "t.tpl", "<template/>");
    Put(old_ / "Templates" / ".hidden", "h");
    // Each section mixes keys that the clean-up must remove, those naming old paths and files,
    // with neighbours such as "OpenLast" and "Other" that must stay.
    Put(old_ / "QV.INI", "[Open]\nDefaultWorkspace=/old/w.qvw\nOpenLast=1\n[Portfolio]\nDefaultDir=/old\nDefaultDir1=/o\n"
                         "[Sets]\nLastTRCFile=x\n[Paths]\nCapture=/c\nOther=1\n");
    Put(old_ / "QVDesk.INI", "[DateFileOptions]\nDatafilename=/old/d\nKeep=1\n");
    // The base folder is worked out from the program's folder: ".../QV6/bin/" leads to ".../QV6",
    // whose sibling "QV4" is then taken as the previous installation.
    UseExeFolder((base_ / "bin").string() + "/");
    EXPECT_EQ(PreviousFolderOf(GetBaseFolder()), old_);

    TCopySession session;
    std::vector<std::string> statuses, messages;
    session.status = [&](const std::string& s) { statuses.push_back(s); };
    EXPECT_TRUE(CopyUserFolders(old_, base_, session, messages));
    // The streamed text is evaluated only when the check fails, so indexing the first error is not
    // reached with an empty list.
    EXPECT_TRUE(session.errors.empty()) << session.errors[0];
    EXPECT_EQ(statuses.back(), "Copy Complete !");
    for (const char* f : {"db/charts.cds", "db/Swings.CDS", "Groups/Week/w.qvw", "Groups/Week/Deep/d.qvw",
                          "Sets/a.set", "QVSets/b.rcs", "Dates/d.dat", "Templates/t.tpl", "QV.INI", "QVDesk.INI"})
        EXPECT_TRUE(fs::exists(base_ / f)) << f;
    EXPECT_FALSE(fs::exists(base_ / "db" / "prices.dat"));
    EXPECT_FALSE(fs::exists(base_ / "Templates" / ".hidden"));
    EXPECT_EQ(RefreshRead(db_ / "charts.cds", "Charts", "Dir").size, 254) << "restructured after the copy";
    // A missing key reads as "<gone>", which keeps a removed key apart from one that remains with
    // an empty value.
    const auto ini = [&](const char* file, const char* section, const char* key) {
        return platform::ReadProfileString(base_ / file, section, key).value_or("<gone>");
    };
    EXPECT_EQ(ini("QV.INI", "Open", "DefaultWorkspace"), "<gone>");
    EXPECT_EQ(ini("QV.INI", "Portfolio", "DefaultDir"), "<gone>");
    EXPECT_EQ(ini("QV.INI", "Portfolio", "DefaultDir1"), "<gone>");
    EXPECT_EQ(ini("QV.INI", "Sets", "LastTRCFile"), "<gone>");
    EXPECT_EQ(ini("QV.INI", "Paths", "Capture"), "<gone>");
    EXPECT_EQ(ini("QV.INI", "Open", "OpenLast"), "1");
    EXPECT_EQ(ini("QV.INI", "Paths", "Other"), "1");
    EXPECT_EQ(ini("QVDesk.INI", "DateFileOptions", "Datafilename"), "<gone>");
    EXPECT_EQ(ini("QVDesk.INI", "DateFileOptions", "Keep"), "1");
}

TEST_F(RefreshkitTest, MissingFoldersAndTreeFailuresGiveTheErrorsStatus) {
    MakeTable(old_ / "db" / "a.cds", "a");
    Put(old_ / "Groups" / "Week" / "w.qvw", "<w/>");
    // "Dates" is the one source folder left out, so exactly one error is expected below.
    for (const char* f : {"Sets", "QVSets", "Templates"}) Put(old_ / f / "x", "<x/>");
    Put(old_ / "QV.INI", "[Open]\n");
    TCopySession session;
    std::vector<std::string> statuses, messages;
    session.status = [&](const std::string& s) { statuses.push_back(s); };
    EXPECT_FALSE(CopyUserFolders(old_, base_, session, messages));
    EXPECT_EQ(session.errors, std::vector<std::string>{"Path \"" + (old_ / "Dates").string() + "\" cannot be found."});
    // A missing folder counts as an error but not as an item that was not carried, so the status
    // has no number.
    EXPECT_EQ(statuses.back(), "Copy Complete with errors.");

    // A file where the tree needs a folder.
    fs::create_directories(old_ / "Dates");
    Put(old_ / "Dates" / "d", "d");
    // The first copy already made "Groups/Week" as a folder; it must go before a plain file can
    // take that name.
    fs::remove_all(base_ / "Groups");
    Put(base_ / "Groups" / "Week", "in the way");
    // A fresh session starts with an empty error list, so the count below covers the second copy
    // alone.
    TCopySession tree;
    tree.status = [&](const std::string& s) { statuses.push_back(s); };
    EXPECT_FALSE(CopyUserFolders(old_, base_, tree, messages));
    ASSERT_EQ(tree.errors.size(), 1u);
    EXPECT_NE(tree.errors[0].find("Week"), std::string::npos) << tree.errors[0];
    EXPECT_NE(tree.errors[0].find(": Not a directory"), std::string::npos) << tree.errors[0];
    EXPECT_EQ(statuses.back(), "Copy Complete with errors. Not carried: 1 file or folder, listed below.");
}

// Files that cannot be carried are each listed with the system's reason and
// the rest goes on: the later files of their folder, the later folders, the
// ini files and their clean-up; the end says how many were not carried.
// Made as root meets them: a target its owner made read-only, a target that
// is a folder.
TEST_F(RefreshkitTest, FilesThatCannotBeCarriedAreListedWithTheReasonAndTheRestGoesOn) {
    MakeTable(old_ / "db" / "a.cds", "a");
    Put(old_ / "Groups" / "Week" / "w.qvw", "<w/>");
    Put(old_ / "Groups" / "Week" / "x.qvw", "<x/>");
    Put(old_ / "Groups" / "Year" / "y.qvw", "<y/>");
    Put(old_ / "Sets" / "a.set", "a");
    Put(old_ / "Sets" / "b.set", "b");
    for (const char* f : {"QVSets", "Dates", "Templates"}) Put(old_ / f / "x", "<x/>");
    Put(old_ / "QV.INI", "[Open]\nDefaultWorkspace=/old/w.qvw\nOpenLast=1\n");
    Put(base_ / "Groups" / "Week" / "w.qvw", "mine");
    fs::permissions(base_ / "Groups" / "Week" / "w.qvw", fs::perms::owner_read);
    // A folder with something in it cannot be replaced by a file, so copying "a.set" onto it must
    // fail.
    fs::create_directories(base_ / "Sets" / "a.set" / "in the way");

    TCopySession session;
    std::vector<std::string> statuses, messages;
    session.status = [&](const std::string& s) { statuses.push_back(s); };
    EXPECT_FALSE(CopyUserFolders(old_, base_, session, messages));
    ASSERT_EQ(session.errors.size(), 2u);
    EXPECT_EQ(session.errors[0], "Cannot create file \"" + (base_ / "Groups" / "Week" / "w.qvw").string() +
                                     "\": The file is read-only.");
    // Only the beginning is compared, because the reason after the colon is the system's own
    // wording.
    EXPECT_EQ(session.errors[1].rfind("Cannot create file \"" + (base_ / "Sets" / "a.set").string() + "\": ", 0), 0u)
        << session.errors[1];
    // The errors name the target that could not be written, while this list names the source files
    // left behind, in the same order.
    EXPECT_EQ(session.not_carried, (std::vector<std::string>{(old_ / "Groups" / "Week" / "w.qvw").string(),
                                                             (old_ / "Sets" / "a.set").string()}));
    EXPECT_EQ(statuses.back(), "Copy Complete with errors. Not carried: 2 files or folders, listed below.");
    for (const char* f : {"db/a.cds", "Groups/Week/x.qvw", "Groups/Year/y.qvw", "Sets/b.set", "QVSets/x", "Dates/x",
                          "Templates/x", "QV.INI"})
        EXPECT_TRUE(fs::exists(base_ / f)) << f;
    std::ifstream kept(base_ / "Groups" / "Week" / "w.qvw");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "mine");
    // The clean-up of the settings still ran although two files had failed before it.
    EXPECT_EQ(platform::ReadProfileString(base_ / "QV.INI", "Open", "DefaultWorkspace").value_or("<gone>"), "<gone>");
    fs::permissions(base_ / "Groups" / "Week" / "w.qvw", fs::perms::owner_all);
}

// A carried file is read before it replaces anything: a charts table that
// is no table, one of another shape, one cut short, a table of another name,
// settings that are not text and a set that is not XML each leave the new
// installation's file as it was, are listed with the reason, and the sound
// files beside them are still carried.
TEST_F(RefreshkitTest, CarriedFilesAreCheckedBeforeTheyReplaceAnything) {
    // A whole table of some pages, to cut.
    const fs::path whole = root_ / "whole" / "Charts.cds";
    MakeTable(whole, "Charts");
    // One transaction around the 300 inserts means one commit instead of 300.
    std::string rows = "BEGIN;";
    for (int i = 1; i <= 300; ++i)
        rows += "INSERT INTO \"Charts\" (ChartNo, Name, Dir) VALUES (" + std::to_string(i) + ", 'chart " +
                std::to_string(i) + "', '/a/long/folder/name/for/the/page/count');";
    RefreshSql(whole, rows + "COMMIT;");
    const std::string whole_bytes = Bytes(whole);
    // More than three pages of 4096 bytes, so half the file is over 6144 bytes: the header and
    // first page survive the cut, and the damage lies in the pages that are gone.
    ASSERT_GT(whole_bytes.size(), 3u * 4096u);

    // `what` labels a failing case, `make` writes the bad charts table at the given path, and
    // `reason` is the start of the explanation expected for it.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"text", [&](const fs::path& f) { Put(f, "ChartNo,Name\n1,Gold\n"); }, "it is not a table file"},
        {"another shape",
         [&](const fs::path& f) { RefreshSql(f, "CREATE TABLE \"Charts\" (\"a\" TEXT, \"b\" TEXT);"); },
         "its table \"Charts\" has no field \"ChartNo\""},
        {"cut short", [&](const fs::path& f) { Put(f, whole_bytes.substr(0, whole_bytes.size() / 2)); },
         "it is damaged"},
        {"another name", [&](const fs::path& f) { MakeTable(f, "Other"); }, "it holds no table named \"Charts\""},
    };
    for (const auto& c : cases) {
        // Every case starts from empty folders, so a file carried in one case cannot satisfy the
        // checks of the next.
        fs::remove_all(old_);
        fs::remove_all(db_);
        // The new installation: its demo chart, its settings, a set.
        MakeTable(db_ / "Charts.cds", "Charts");
        RefreshSql(db_ / "Charts.cds", "INSERT INTO \"Charts\" (ChartNo, Name) VALUES (1, 'Demo');");
        Put(base_ / "QV.INI", "[Open]\nOpenLast=1\n");
        Put(base_ / "QVSets" / "fork.al", "<QV4 version=\"4.01\"><set/></QV4>");
        const std::string charts_before = Bytes(db_ / "Charts.cds");

        fs::create_directories(old_ / "db");
        c.make(old_ / "db" / "Charts.cds");
        MakeTable(old_ / "db" / "Swings.cds", "Swings");
        Put(old_ / "QV.INI", std::string("[Open]\nOpenLast=0\n") + std::string("\0\x01\x02", 3));
        // The tags are never closed, so this is not well-formed XML; "good.al" beside it is.
        Put(old_ / "QVSets" / "fork.al", "<QV4><set>");
        Put(old_ / "QVSets" / "good.al", "<QV4 version=\"4.01\"><set/></QV4>");
        for (const char* f : {"Groups/g.qvw", "Sets/s.tcr", "Dates/d.txt", "Templates/t.tpl"})
            Put(old_ / f, std::string(f).ends_with("txt") || std::string(f).ends_with("tcr") ? "text" : "<ok/>");

        TCopySession session;
        std::vector<std::string> statuses, messages;
        session.status = [&](const std::string& s) { statuses.push_back(s); };
        EXPECT_FALSE(CopyUserFolders(old_, base_, session, messages)) << c.what;
        // The new table already has today's declarations, so the restructuring after the copy has
        // no reason to touch it either.
        EXPECT_EQ(Bytes(db_ / "Charts.cds"), charts_before) << c.what << ": the new table is kept";
        EXPECT_EQ(RefreshRead(db_ / "Charts.cds", "Charts", "Name").rows.size(), 1u) << c.what;
        // The new installation says 1 and the rejected file 0, so this tells which one is in
        // place.
        EXPECT_EQ(platform::ReadProfileString(base_ / "QV.INI", "Open", "OpenLast").value_or(""), "1") << c.what;
        EXPECT_EQ(Bytes(base_ / "QVSets" / "fork.al"), "<QV4 version=\"4.01\"><set/></QV4>") << c.what;
        for (const char* f : {"db/Swings.cds", "QVSets/good.al", "Groups/g.qvw", "Sets/s.tcr", "Dates/d.txt",
                              "Templates/t.tpl"})
            EXPECT_TRUE(fs::exists(base_ / f)) << c.what << ": " << f;

        // The errors come in copying order: the table first, then the set, and the settings file
        // last.
        ASSERT_EQ(session.errors.size(), 3u) << c.what;
        const std::string charts_error = session.errors[0];
        EXPECT_EQ(charts_error.rfind("\"" + (old_ / "db" / "Charts.cds").string() + "\" is not carried: " + c.reason, 0),
                  0u)
            << charts_error;
        EXPECT_NE(charts_error.find(". This installation's file is kept."), std::string::npos) << charts_error;
        EXPECT_NE(session.errors[1].find("fork.al\" is not carried: it is not an XML document"), std::string::npos)
            << session.errors[1];
        EXPECT_NE(session.errors[2].find("QV.INI\" is not carried: it is not a settings file (line 3"),
                  std::string::npos)
            << session.errors[2];
        EXPECT_EQ(session.not_carried.size(), 3u);
        EXPECT_EQ(statuses.back(), "Copy Complete with errors. Not carried: 3 files or folders, listed below.");
        // Nothing was written beside the previous installation's table.
        EXPECT_FALSE(fs::exists(old_ / "db" / "Charts.cds-journal")) << c.what;
    }
}

TEST_F(RefreshkitTest, WindowAsksToLocateAndAlwaysEndsWithTheNote) {
    TForm1 form(base_.string() + "/");
    std::vector<QString> questions;
    int notes = 0;
    // Stands in for the question box: it records the text and answers "no".
    form.confirm = [&](const QString& q) {
        questions.push_back(q);
        return false;
    };
    std::vector<QString> messages;
    form.show_closing_note = [&] { ++notes; };
    form.show_message = [&](const QString& m) { messages.push_back(m); };
    form.show();
    EXPECT_EQ(form.windowTitle(), "Copy Previous QV Files");
    EXPECT_EQ(form.PreviousFolder(), old_);
    // `old_` was never created in this test, so the click has to lead to the question.
    QTest::mouseClick(form.CopyButton, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].toStdString(), "Cannot find original QV4 folder. Do you want locate it?\n\n  ( Expected path is \"" +
                                              old_.string() + "\" )\n");
    EXPECT_TRUE(form.isVisible());
    // An iterator over an empty folder equals the end iterator.
    EXPECT_EQ(fs::directory_iterator(db_), fs::directory_iterator()) << "nothing copied";

    // Yes, and a folder chosen: the copy runs from there.
    MakeTable(root_ / "Elsewhere" / "db" / "a.cds", "a");
    form.confirm = [](const QString&) { return true; };
    form.choose_folder = [&] { return QString::fromStdString((root_ / "Elsewhere").string()); };
    QTest::mouseClick(form.CopyButton, Qt::LeftButton);
    EXPECT_TRUE(fs::exists(db_ / "a.cds"));
    EXPECT_EQ(form.StatusLabel->text(), "Copy Complete with errors.");
    EXPECT_GT(form.ErrorList->count(), 0);
    // The error list takes its room below the texts; every text still shows whole.
    QApplication::processEvents();
    // A picture of the window is saved only when this variable names a folder; the check itself
    // does not depend on it.
    if (const char* shots = std::getenv("QV_LAYOUT_SHOTS"); shots && *shots)
        form.grab().save(QString::fromUtf8(shots) + "/refreshkit_errors.png");
    std::string clipped;
    for (const std::string& line : clipped_texts::Find(&form)) clipped += "\n  " + line;
    EXPECT_EQ(clipped, "");
    EXPECT_EQ(form.DoNotCopyButton->text(), "Close");
    // The chosen folder brought no charts table, so the restructuring has a missing table to
    // report.
    ASSERT_FALSE(messages.empty()) << "the tables that could not be restructured";
    EXPECT_NE(messages[0].toStdString().find("charts.cds"), std::string::npos);

    QTest::mouseClick(form.DoNotCopyButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // Two copy attempts came before, yet the note appears once, on closing.
    EXPECT_EQ(notes, 1);

    TForm1 other(base_.string() + "/");
    int other_notes = 0;
    other.show_closing_note = [&] { ++other_notes; };
    other.show();
    QTest::mouseClick(other.DoNotCopyButton, Qt::LeftButton);
    EXPECT_EQ(other_notes, 1) << "\"Do Not Copy\" still shows the closing note";
    TRunInstructionsForm note;
    EXPECT_EQ(note.windowTitle(), "QV Installation Complete");
}

// An action that fails past the window's own messages (here the folder
// dialog) is told by the program's application object; the window stays and
// goes on working.
TEST_F(RefreshkitTest, AFailingActionIsToldAndTheWindowStays) {
    TScriptedPrompt prompt;
    TForm1 form(base_.string() + "/");
    int notes = 0;
    form.show_closing_note = [&] { ++notes; };
    form.confirm = [](const QString&) { return true; };
    // The exception leaves through the button's click handler, past the code that reports copy
    // errors.
    form.choose_folder = []() -> QString { throw std::runtime_error("The folder dialog cannot be shown."); };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    {
        // Lives for this one click and ends before the checks.
        TUnwindThroughQt unwinding;
        QTest::mouseClick(form.CopyButton, Qt::LeftButton);
    }
    // The user sees the exception's own text, unchanged and once.
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"The folder dialog cannot be shown."});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(fs::directory_iterator(db_), fs::directory_iterator()) << "nothing copied";
    // After the failure the window must still close in the normal way and show its note.
    QTest::mouseClick(form.DoNotCopyButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(notes, 1);
}

}  // namespace
