// The contract table and rollover tables built from a roll file or by roll
// rules over contract files written byte by byte.
#include "libs/tickfile/tests/tick_test_support.h"
#include "libs/tickfile/contract_table.h"
#include "libs/tickfile/tick_dates.h"
#include "libs/tickfile/tmtick32.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ticktest;

namespace {

struct LineCase { const char* line; bool ok; const char* third; const char* months; };
const LineCase kLines[] = {
    {"S&P      SP   SP  SPX      HMUZ  X 1 2 3 4 F 5 6 7 8 9", true, "SP", "HMUZ"},
    {"sp sp sp sp hmuz", true, "sp", "HMUZ"},
    {"ENERGY CRUD CL CRUDEOIL AFGHJKMNQUVXZ", true, "CL", "AFGHJKMNQUVXZ"},
    {"* a comment line", false, "", ""},
    {"\tSP SP SP SP HMUZ", false, "", ""},
    {"", false, "", ""},
    {"TOOLONGNAME SP SP SP HMUZ", false, "", ""},  // 9 characters in an 8-character column
    {"SP SP SPX SP HMUZ", false, "", ""},          // 3 in the 2-character column
    {"SP SP SP SP AFGHJKMNQUVXZBC", false, "", ""},
    {"SP SP SP SP", false, "", ""},
    {"SP SP SP SP HMUZ X 99999999999 zz", true, "SP", "HMUZ"},  // unused numbers may be anything
};

TEST(ContractTable, LinesAreReadWithBoundedFields) {
    for (const auto& c : kLines) {
        tmtick::TContractRecord r;
        EXPECT_EQ(tmtick::ParseContractLine(c.line, r), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(r.names[2], c.third) << c.line;
            EXPECT_EQ(r.months, c.months) << c.line;
        }
    }
}

TEST(ContractTable, LookupByAnyNameColumnAndMonth) {
    TempFolder dir;
    {
        std::ofstream t(dir / "comcons.xtc");
        t << "* futures\nS&P SP SP SPX HMUZ\nENERGY CRUD CL CRUDEOIL FGHJKMNQUVXZ\n"
          << std::string(400, 'x') << "\n";
    }
    const std::string table = dir.path().string() + "/";
    struct { const char* symbol; char month; int position; } cases[] = {
        {"CL", '?', 2}, {"cl", 'F', 2}, {"crudeoil", 0, 2}, {"CRUD", 'Y', 2},
        {"CL", 'A', 0}, {"SPX", 'M', 1}, {"SP", 'F', 0}, {"NG", '?', 0},
        {"SP_98H.XT", '?', 1}, {"SP_98F.XT", '?', 0},  // a tick-file name brings its own month
    };
    for (const auto& c : cases) {
        tmtick::TContractRecord r;
        EXPECT_EQ(tmtick::LookupContract(table, c.symbol, c.month, r), c.position) << c.symbol << " " << c.month;
    }
    tmtick::TContractRecord r;
    EXPECT_EQ(tmtick::LookupContract(dir.path().string() + "/none/", "SP", '?', r), 0);
}

// Contract files of SP for March, June and September 1998: every weekday
// from 2 January to the contract's expiry, opening at base + i and closing
// at base + i + 2 (hundredths), the June contract 0.10 above March and the
// September 0.10 above June. The March contract's last day has one tick.
class Rollover : public ::testing::Test {
protected:
    void SetUp() override {
        struct { const char* name; int64_t base; int expiry; } contracts[] = {
            {"SP_98H.XT", 1000, 19980320}, {"SP_98M.XT", 1010, 19980619}, {"SP_98U.XT", 1020, 19980918}};
        for (const auto& c : contracts) {
            std::vector<Day> days;
            int i = 0;
            for (int d = 19980102; d <= c.expiry; d = tmtick::AddDays(d, 1, true), ++i) {
                if (d == 19980320 && c.expiry == 19980320)
                    days.push_back(DayOf(d, Ticks({{930, c.base + i}})));
                else
                    days.push_back(DayOf(d, Ticks({{930, c.base + i}, {1000, c.base + i + 2}})));
            }
            Header h;
            WriteFile(dir / c.name, BuildFile(h, days));
        }
        std::filesystem::create_directories(dir.path() / "db");
        std::ofstream t(dir.path() / "db" / "COMCONS.XTC");
        t << "* name columns, months\nS&P SP SP SPX HMUZ\nBOND US US TBOND HMUZ\n";
        std::filesystem::create_directories(dir.path() / "rolls");
        std::ofstream r(dir.path() / "rolls" / "SP-9957.ROL");
        r << "980316 9806 1.5\n19980615 199809 2.0\n";
    }

    int Build(const char* symbol, int mode, int rule, int first, int last, int capacity = 16) {
        entries.assign(static_cast<size_t>(std::max(capacity, 1)), RolloverEntry{-1, -1.0f, -1, '-', 0});
        const std::string folder = dir.path().string();
        const std::string rolls = (dir.path() / "rolls").string();
        const std::string table = (dir.path() / "db").string() + "/";
        return BuildRolloverTable(symbol, folder.c_str(), mode, rule, first, last, capacity, entries.data(),
                                  rolls.c_str(), table.c_str());
    }

    struct Row { int date; float adjustment; int year; char month; };
    void Expect(int count, const std::vector<Row>& rows, int rule, char mode) {
        ASSERT_EQ(count, static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(entries[i].date, rows[i].date) << i;
            EXPECT_NEAR(entries[i].adjustment, rows[i].adjustment, 1e-5) << i;
            EXPECT_EQ(entries[i].year, rows[i].year) << i;
            EXPECT_EQ(entries[i].month, rows[i].month) << i;
        }
        EXPECT_EQ(entries[rows.size()].date, TT_ROLL_END_DATE);
        EXPECT_EQ(entries[rows.size()].year, rule);
        EXPECT_EQ(entries[rows.size()].month, mode);
    }

    TempFolder dir;
    std::vector<RolloverEntry> entries;
};

// The contract table and a roll file saved by a spreadsheet start with a
// byte-order mark: their first lines read as without it.
TEST_F(Rollover, TablesStartingWithAByteOrderMarkReadAsWithout) {
    std::ofstream(dir.path() / "db" / "COMCONS.XTC", std::ios::binary)
        << "\xEF\xBB\xBF" "S&P SP SP SPX HMUZ\r\nBOND US US TBOND HMUZ\r\n";
    std::ofstream(dir.path() / "rolls" / "SP-9957.ROL", std::ios::binary)
        << "\xEF\xBB\xBF" "980316 9806 1.5\r\n19980615 199809 2.0\r\n";
    Expect(Build("SP", 'L', 9957, 980302, 19980612), {{19980313, 3.5f, 1998, 'H'}, {19980612, 2.0f, 1998, 'M'}}, 9957, 'L');
}

TEST_F(Rollover, ARollFileGivesRollDatesAndCumulatedGaps) {
    // 16 March 1998 ends March on the Friday before and makes June current.
    Expect(Build("SP", 'L', 9957, 980302, 19980612), {{19980313, 3.5f, 1998, 'H'}, {19980612, 2.0f, 1998, 'M'}}, 9957, 'L');
    EXPECT_FLOAT_EQ(entries[2].adjustment, 0.0f);
    // Past the file's last line the current contract runs to the last date.
    Expect(Build("SP", 'L', 9967, 19980302, 19980710),
           {{19980313, 3.5f, 1998, 'H'}, {19980612, 2.0f, 1998, 'M'}, {19980709, 0.0f, 1998, 'U'}}, 9967, 'L');
    Expect(Build("SP", 'N', 9957, 19980302, 19980612), {{19980313, 0.0f, 1998, 'H'}, {19980612, 0.0f, 1998, 'M'}}, 9957, 'N');
    Expect(Build("SP", 'F', 9957, 19980302, 19980612), {{19980313, 0.0f, 1998, 'H'}, {19980612, -1.5f, 1998, 'M'}}, 9957, 'F');
    EXPECT_FLOAT_EQ(entries[2].adjustment, -3.5f);
    // A roll date before the first date is passed over.
    Expect(Build("SP", 'L', 9957, 19980401, 19980612), {{19980612, 2.0f, 1998, 'M'}}, 9957, 'L');
}

TEST_F(Rollover, TheSymbolMayComeFromTheFolderAndTheRollFileFromItsPath) {
    entries.assign(8, RolloverEntry{});
    const std::string folder = (dir.path() / "SP_98H.XT").string();
    const std::string roll_file = (dir.path() / "rolls" / "SP-9957.ROL").string();
    const std::string table = (dir.path() / "db").string() + "/";
    EXPECT_EQ(BuildRolloverTable("", folder.c_str(), 'L', 9957, 19980302, 19980612, 8, entries.data(), roll_file.c_str(),
                                 table.c_str()),
              2);
    EXPECT_EQ(entries[1].month, 'M');
}

TEST_F(Rollover, RollRulesFindTheRollDayInTheContractFiles) {
    // 105: the last day with data before the 5th of the month before delivery;
    // the gap is the next contract's close that day less this one's.
    Expect(Build("SP", 'L', 105, 19980102, 19980601),
           {{19980204, 0.2f, 1998, 'H'}, {19980504, 0.1f, 1998, 'M'}, {19980804, 0.0f, 1998, 'U'}}, 105, 'L');
    Expect(Build("SP", 'N', 105, 19980102, 19980601),
           {{19980204, 0.0f, 1998, 'H'}, {19980504, 0.0f, 1998, 'M'}, {19980804, 0.0f, 1998, 'U'}}, 105, 'N');
    // 0: the last day of the contract's month with more than one tick; -3: three days of data before it.
    Expect(Build("SP", 'L', 0, 19980102, 19980301), {{19980319, 0.0f, 1998, 'H'}}, 0, 'L');
    Expect(Build("SP", 'L', -3, 19980102, 19980301), {{19980316, 0.0f, 1998, 'H'}}, -3, 'L');
}

TEST_F(Rollover, FailuresReturnTheirCodes) {
    EXPECT_EQ(Build("NG", 'L', 9957, 19980302, 19980612), TT_ROLL_NO_SYMBOL);
    EXPECT_EQ(Build("US", 'L', 9957, 19980302, 19980612), TT_ROLL_NO_CONTRACT);
    EXPECT_EQ(Build("SP", 'L', 9957, 19980302, 19980710, 3), TT_ROLL_TABLE_FULL);  // three entries and the end
    EXPECT_EQ(entries[0].date, 19980313);  // what was written stays
    EXPECT_EQ(Build("SP", 'L', 9957, 19980302, 19980710, 0), TT_ROLL_TABLE_FULL);
    std::filesystem::remove(dir.path() / "rolls" / "SP-9957.ROL");
    EXPECT_EQ(Build("SP", 'L', 9957, 19980302, 19980612), TT_ROLL_NO_ROLL_FILE);
    EXPECT_EQ(BuildRolloverTable("SP", "", 'L', 105, 0, 0, 4, nullptr, "", ""), TT_ERR_ARGUMENT);
}

TEST_F(Rollover, AMalformedContractTableFindsNothing) {
    std::filesystem::create_directories(dir.path() / "bad");
    {
        std::ofstream t(dir.path() / "bad" / "COMCONS.XTC", std::ios::binary);
        t << "SPXXXXXXXXXXXX SP SP SP HMUZ\n" << std::string("\x01\x02SP SP SP SP HMUZ\n", 19)
          << std::string(3000, 'S') << "\n\xff\xfe\n";
    }
    entries.assign(4, RolloverEntry{});
    const std::string folder = dir.path().string();
    const std::string table = (dir.path() / "bad").string() + "/";
    EXPECT_EQ(BuildRolloverTable("SP", folder.c_str(), 'L', 105, 19980102, 19980601, 4, entries.data(), "", table.c_str()),
              TT_ROLL_NO_SYMBOL);
}

}  // namespace
