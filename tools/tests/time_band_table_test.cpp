// Tests of the time bands' table of markets: empty rows, the CSV file, the
// values a row gives the pane and the demo table.
#include "tools/time_band_table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace time_band_table_test {

struct TTimeBandDir {
    TTimeBandDir() {
        root = std::filesystem::temp_directory_path() / ("qv_timeband_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~TTimeBandDir() { std::filesystem::remove_all(root); }
    std::string Read(const std::string& name) const {
        std::ifstream in(root / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path root;
};

TStringTable TimeBandRows(const std::vector<std::vector<std::string>>& rows) {
    TStringTable table = NewTimeBandTable();
    for (const auto& r : rows) table.AddRow(r);
    return table;
}

}  // namespace time_band_table_test

TEST(TimeBandTable, RowsOfBlanksAndZerosGo) {
    using time_band_table_test::TimeBandRows;
    TStringTable table = TimeBandRows({
        {"", "", "0", " 0 ", "", "0"},   // blanks and zeros: removed
        {"Gold", "", "0", "0"},         // a named row of zeros stays
        {" ", "\t"},                    // blanks only: removed
        {"", "", "0", "5"},             // a number stays
        {},
    });
    RemoveEmptyTimeBandRows(table);
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(0, 1), "Gold");
    EXPECT_EQ(table.Cell(3, 2), "5");
    EXPECT_EQ(table.Cell(0, 0), "Market") << "the title row is never removed";
}

// Where a row is once the empty rows went: a kept row moves up past the
// removed ones before it; a removed row gives the row that took its place,
// the last row when none did.
TEST(TimeBandTable, ARowIsFollowedWhileEmptyRowsGo) {
    using time_band_table_test::TimeBandRows;
    struct Case {
        int row, expected;
    };
    // Rows 1 and 3 go; 2 (Gold) becomes 1, 4 (Oil) becomes 2.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}};
    for (const Case& c : cases) {
        TStringTable table = TimeBandRows({{}, {"Gold", "", "1"}, {"", "", "0"}, {"Oil"}, {}});
        EXPECT_EQ(RemoveEmptyTimeBandRows(table, c.row), c.expected) << "row " << c.row;
        EXPECT_EQ(table.RowCount(), 3) << "row " << c.row;
    }
    TStringTable blank = TimeBandRows({{}, {}});
    EXPECT_EQ(RemoveEmptyTimeBandRows(blank, 2), 0) << "no row left";
}

TEST(TimeBandTable, ValuesOfARowsGroup) {
    using time_band_table_test::TimeBandRows;
    const TStringTable table = TimeBandRows({{" S&P ", "1/2/24", "13", " 21 ", "x", "", "8", "13", "-3", "34"}});
    struct Case {
        int first_col;
        TTimeBandValues expected;
    } cases[] = {
        {kBullHigh, {13, 21, 0, 0, "S&P"}},  // not a whole number, empty: 0
        {kBullLow, {8, 13, -3, 34, "S&P"}},
        {kBearLow, {0, 0, 0, 0, "S&P"}},
        {kTimeBandNoGroup, {0, 0, 13, 21, "S&P"}},
    };
    for (const Case& c : cases) {
        const TTimeBandValues v = TimeBandValuesOf(table, 1, c.first_col);
        EXPECT_EQ(v.top_left, c.expected.top_left) << c.first_col;
        EXPECT_EQ(v.top_right, c.expected.top_right) << c.first_col;
        EXPECT_EQ(v.bottom_left, c.expected.bottom_left) << c.first_col;
        EXPECT_EQ(v.bottom_right, c.expected.bottom_right) << c.first_col;
        EXPECT_EQ(v.name, c.expected.name) << c.first_col;
    }
    EXPECT_EQ(TimeBandValuesOf(table, 5, kBullHigh).name, "") << "a row outside the table gives nothing";
}

TEST(TimeBandTable, CsvRoundTripAndFailures) {
    time_band_table_test::TTimeBandDir dir;
    const std::string path = (dir.root / "timeband.txt").string();
    TStringTable table = time_band_table_test::TimeBandRows(
        {{"Gold", "2/3/24", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
         {"Bonds, long", "", "5"}});
    SaveTimeBandTable(table, path);
    EXPECT_EQ(dir.Read("timeband.txt"),
              "Gold,2/3/24,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n\"Bonds, long\",,5,,,,,,,,,,,,,,,\r\n");
    TStringTable back = NewTimeBandTable();
    LoadTimeBandTable(back, path);
    ASSERT_EQ(back.RowCount(), 3);
    EXPECT_EQ(back.ColCount(), kTimeBandCols);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(back.Row(r), table.Row(r)) << r;

    // A short line is padded, a long one cut to the 18 columns.
    {
        std::ofstream out(path, std::ios::binary);
        out << "A,1\nB,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n";
    }
    LoadTimeBandTable(back, path);
    ASSERT_EQ(back.RowCount(), 3);
    EXPECT_EQ(back.Cell(1, 1), "1");
    EXPECT_EQ(back.Cell(17, 2), "18");
    EXPECT_EQ(back.ColCount(), kTimeBandCols);

    // Missing or unreadable: an error, and the table keeps what it held.
    EXPECT_THROW(LoadTimeBandTable(back, (dir.root / "none.txt").string()), std::runtime_error);
    EXPECT_THROW(LoadTimeBandTable(back, dir.root.string()), std::runtime_error);
    EXPECT_EQ(back.Cell(0, 1), "A");
    EXPECT_THROW(SaveTimeBandTable(table, (dir.root / "no" / "such" / "t.txt").string()), std::runtime_error);

    InsertTimeBandRow(back, 1);
    EXPECT_EQ(back.RowCount(), 4);
    EXPECT_EQ(back.Cell(0, 1), "");
    EXPECT_EQ(back.Cell(0, 2), "A");
}

TEST(TimeBandTable, DemoTableIsWrittenOnce) {
    time_band_table_test::TTimeBandDir dir;
    const std::string sets = (dir.root / "sets").string() + "/";
    ASSERT_TRUE(WriteDemoTimeBands(sets));
    TStringTable table = NewTimeBandTable();
    LoadTimeBandTable(table, sets + "timeband.txt");
    RemoveEmptyTimeBandRows(table);
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(TimeBandValuesOf(table, 1, kBullHigh).top_left, 13);
    {
        std::ofstream out(sets + "timeband.txt", std::ios::binary);
        out << "Mine,,1\n";
    }
    EXPECT_FALSE(WriteDemoTimeBands(sets)) << "the user's table is kept";
    EXPECT_EQ(dir.Read("sets/timeband.txt"), "Mine,,1\n");
}
