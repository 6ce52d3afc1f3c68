// Tests of the in-memory table copy the editing dialogs work on, and of the
// base-code letters their format lists store.
#include "core/table_copy.h"

#include "core/base_codes.h"
#include "core/table_schema.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates the installation's empty tables in a folder of its own for each test. Rows go in through
// TTableDb, and the tests then load, edit and save them through TTableCopy and load again to see
// what was stored.
class TableCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests apart, even when they run at the
        // same time.
        db_ = fs::temp_directory_path() / ("qv_copy_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(db_);
        CreateInstallationTables(db_);
    }
    void TearDown() override { fs::remove_all(db_); }
    // Fields not named here stay null, which the tests rely on for Base_Code. The database object
    // is gone on return, before a test loads the table.
    void AddGroup(int64_t code, const std::string& name, double open) {
        TTableDb db(db_, {"SymbolGroups"});
        db.InsertRow(db.Table("SymbolGroups"),
                     TFieldList().Add("Exchange_Code", code).Add("Name", name).Add("OpenTime", open));
    }
    fs::path db_;
};

TEST_F(TableCopy, SavesWhatWasChangedAndKeepsEverythingElseAsStored) {
    AddGroup(4, "US Stocks", 0.395833);
    AddGroup(9, "bonds", 0.3125);
    TTableCopy t;
    t.Load(db_, "symbolgroups");
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Int(1, "exchange_code"), 9);
    EXPECT_TRUE(t.IsNull(0, "Base_Code"));
    // The next key is the highest one plus one, 9 + 1, and the gap after 4 is not filled.
    EXPECT_EQ(t.NextKey("Exchange_Code"), 10);
    EXPECT_EQ(t.FindText("Name", "US STOCKS"), 0);
    // The result lists row numbers. By plain character codes "US Stocks" would come before
    // "bonds", since capitals sort first.
    EXPECT_EQ(t.SortedBy("Name"), (std::vector<int>{1, 0}));  // without regard to case

    t.Set(1, "Name", std::string("Bonds"));
    const int added = t.Append();
    // The appended row has no key yet and does not disturb the count, so it gets 10.
    t.Set(added, "Exchange_Code", t.NextKey("Exchange_Code"));
    t.Set(added, "Name", std::string(40, 'x'));  // longer than the field
    // Deleted last, so the row numbers used above still mean the rows they were taken for.
    t.Delete(0);
    t.Save();

    TTableCopy back;
    back.Load(db_, "SymbolGroups");
    ASSERT_EQ(back.RowCount(), 2);
    // Row 0 is now the former row 1. Only its name was set, so its time must return unchanged and
    // its null must not become 0.
    EXPECT_EQ(back.Text(0, "Name"), "Bonds");
    EXPECT_DOUBLE_EQ(back.Float(0, "OpenTime"), 0.3125);
    EXPECT_TRUE(back.IsNull(0, "Base_Code"));
    EXPECT_EQ(back.Int(1, "Exchange_Code"), 10);
    EXPECT_EQ(back.Text(1, "Name"), std::string(30, 'x'));
}

TEST_F(TableCopy, AnEmptyTableStartsKeysAtOne) {
    TTableCopy t;
    t.Load(db_, "DayLightSavings");
    EXPECT_EQ(t.NextKey("Record_Number"), 1);
    // Must come before Append: without a row the row number is refused, and once row 0 exists only
    // the unknown field is left to raise.
    EXPECT_THROW(t.Int(0, "Name"), std::out_of_range);
    t.Append();
    EXPECT_THROW(t.Set(0, "NoSuchField", int64_t{1}), ETableError);
}

TEST_F(TableCopy, AFileThatCannotBeReadRaisesAndLeavesTheCopyAsItWas) {
    AddGroup(1, "A", 0);
    TTableCopy t;
    t.Load(db_, "SymbolGroups");
    { std::ofstream(db_ / "Symbols.cds", std::ios::trunc) << "not a table"; }
    // The braces above close the stream, so its text is in the file before this load.
    EXPECT_THROW(t.Load(db_, "Symbols"), ETableError);
    EXPECT_THROW(t.Load(db_, "Missing"), ETableError);
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.Text(0, "Name"), "A");

    TTableCopy never;
    EXPECT_THROW(never.Save(), ETableError);  // nothing read, nothing written over
}

TEST(BaseCodes, LettersRunFromAWithWLastAndEmptyCountsAsO) {
    // Up to index 18 the letter is 'A' plus the index, so 14 gives 'O'. Index 19 breaks the run
    // and gives 'W' instead of 'T'.
    const struct { int index; char letter; const char* format; } cases[] = {
        {0, 'A', "10000"}, {4, 'E', "1"}, {10, 'K', "1/32"}, {14, 'O', ".0001"}, {17, 'R', "1/256"},
        {18, 'S', "32nds and tenths of 32nds"}, {19, 'W', "32nds and half of 32nds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseCodeLetter(c.index), c.letter) << c.index;
        EXPECT_EQ(BaseCodeIndex(c.letter), c.index) << c.letter;
        EXPECT_EQ(BaseCodeFormats()[c.index], c.format) << c.index;
    }
    // An empty code reads as 14 but 14 is written as 'O', so the round trip does not bring back
    // the empty code.
    EXPECT_EQ(BaseCodeIndex('\0'), 14);
    EXPECT_EQ(BaseCodeIndex('s'), 18);
    EXPECT_EQ(BaseCodeIndex('T'), -1);
    // 19 is the last index. The '\0' returned outside the range would read back as 14, so it must
    // be checked before it is stored.
    EXPECT_EQ(BaseCodeLetter(20), '\0');
    EXPECT_EQ(BaseCodeLetter(-1), '\0');
}

}  // namespace
