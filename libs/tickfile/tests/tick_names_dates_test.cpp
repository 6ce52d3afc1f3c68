// File names built and parsed, and the calendar of the tick files.
#include "libs/tickfile/tick_dates.h"
#include "libs/tickfile/tmtick32.h"
#include "common/civil_date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the naming scheme and the calendar that the tick files rest on. Two tables drive the name
// tests, one row per case: the first goes from parts to a file name, the second from a name back
// to its parts, and each has a companion test for input that must be refused. The date tests then
// cover widening short dates, converting dates to day numbers and back, and stepping over
// weekends. No test touches a file or shares state, so they can run in any order.
struct BuildCase {
    const char* symbol;
    int kind;
    int year;
    int month;
    const char* suffix;
    const char* folder;
    const char* expected;
    int result;
};

const BuildCase kBuildCases[] = {
    {"SP", 'C', 1998, 3, nullptr, "D:\\DATA", "D:\\DATA\\SP_98H.XT", 1},
    {"SP", 'C', 1998, 0, nullptr, "D:\\DATA", "D:\\DATA\\SP_98A.XT", 0},
    {"SP", 'c', 2003, 12, "X1", "D:\\DATA\\", "D:\\DATA\\SP_03ZX1.XT", 1},
    {"SP", 'C', 1998, 'm', nullptr, nullptr, "SP_98M.XT", 1},
    {"SP", 'C', 1998, 'y', nullptr, "", "SP_98?.XT", 1},  // 'Y' is no month letter
    {"SP", 'C', 1998, '1', nullptr, "", "SP_98?.XT", 1},
    {"$SPX", 'I', 2001, 0, nullptr, nullptr, "$SPX__01.XT", 0},
    {"SPX", 'i', 2001, 0, nullptr, nullptr, "$SPX__01.XT", 0},
    {"IBM", 'S', 1998, 5, "ZZ", nullptr, "IBM___98.XT", 0},
    {"IBM", 'S', 1998, 0, nullptr, "D:\\DATA\\OLD.XT", "D:\\DATA\\IBM___98.XT", 0},
    {"IBM", 'S', 1998, 0, nullptr, "/home/u/.ticks/data", "/home/u/.ticks/data/IBM___98.XT", 0},
    {"A/B", 'S', 1998, 0, nullptr, "/d", "/d/A_B___98.XT", 0},
};

TEST(TickNames, BuildTamsellFilenameLaysOutEachKind) {
    for (const auto& c : kBuildCases) {
        // Starts as junk so that a call which leaves the buffer alone cannot pass.
        char out[128] = "junk";
        const int r = BuildTamsellFilename(out, sizeof out, c.symbol, c.kind, c.year, c.month, c.suffix, c.folder);
        EXPECT_STREQ(out, c.expected) << c.symbol << " " << c.expected;
        EXPECT_EQ(r, c.result) << c.expected;
    }
}

TEST(TickNames, BuildTamsellFilenameRefusesWhatItCannotWrite) {
    // The whole path needs 17 characters and a terminator; in 8 bytes the call must fail and leave
    // an empty string, not a cut path.
    char small[8] = "junk";
    EXPECT_EQ(BuildTamsellFilename(small, sizeof small, "SP", 'C', 98, 3, nullptr, "D:\\DATA"), TT_ERR_ARGUMENT);
    EXPECT_STREQ(small, "");
    char out[64];
    EXPECT_EQ(BuildTamsellFilename(out, sizeof out, "SP", 'Q', 98, 3, nullptr, nullptr), TT_ERR_ARGUMENT);
    EXPECT_EQ(BuildTamsellFilename(nullptr, 10, "SP", 'C', 98, 3, nullptr, nullptr), TT_ERR_ARGUMENT);
}

struct ParseCase {
    const char* name;
    int result;
    char kind;
    const char* symbol;
    int year;
    char month;
    const char* suffix;
};

// The symbol keeps its case while the month letter is raised, so sp_98h gives "sp" and 'H'. Years
// stay as two digits: 03 is 3. Letters A and Y still parse as kind C, but with result 0.
const ParseCase kParseCases[] = {
    {"SP_98H.XT", 1, 'C', "SP", 98, 'H', ""},
    {"D:\\DATA\\sp_98h.xt", 1, 'C', "sp", 98, 'H', ""},
    {"/data/SP_03ZX1.XT", 1, 'C', "SP", 3, 'Z', "X1"},
    {"SP_98A.XT", 0, 'C', "SP", 98, 'A', ""},
    {"SP_98Y.XT", 0, 'C', "SP", 98, 'Y', ""},
    {"IBM___98.XT", 0, 'S', "IBM", 98, 0, ""},
    {"$SPX__01.XT", 0, 'I', "$SPX", 1, 0, ""},
};

TEST(TickNames, ParseTamsellFilenameSplitsEachKind) {
    for (const auto& c : kParseCases) {
        char symbol[TT_NAME_SYMBOL_SIZE] = "x", suffix[TT_NAME_SUFFIX_SIZE] = "x", kind = '-', month = '-';
        int year = -1;
        EXPECT_EQ(ParseTamsellFilename(c.name, symbol, &kind, &year, &month, suffix), c.result) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_STREQ(symbol, c.symbol) << c.name;
        EXPECT_EQ(year, c.year) << c.name;
        EXPECT_EQ(month, c.month) << c.name;
        // The suffix is compared for kind C alone; for other kinds the table's value is not
        // checked.
        if (c.kind == 'C') {
            EXPECT_STREQ(suffix, c.suffix) << c.name;
        }
    }
}

TEST(TickNames, ParseTamsellFilenameReportsUnrecognizedNames) {
    for (const char* name : {"ABC.XT", "ABCDE", "", "/data/ABCDEFGH.XT", "SP_9XH.XT"}) {
        const int r = ParseTamsellFilename(name, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Only the low 16 bits are compared, so the upper half of the result is left open.
        EXPECT_EQ(r & 0xFFFF, 0xFFFF) << name;
    }
    EXPECT_EQ(ParseTamsellFilename(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) & 0xFFFF, 0xFFFF);
    EXPECT_EQ(ParseTamsellFilename("SP_98H.XT", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(TickDates, ShortDatesWidenByThePivot) {
    EXPECT_EQ(tmtick::WidenDate(980316), 19980316);
    EXPECT_EQ(tmtick::WidenDate(250102), 20250102);
    // The pivot lies between 29 and 30: 29 widens to 2029 and 30 to 1930. 299999 is no real day,
    // which shows that widening works on the number without checking the calendar.
    EXPECT_EQ(tmtick::WidenDate(299999), 20299999);
    EXPECT_EQ(tmtick::WidenDate(300101), 19300101);
    EXPECT_EQ(tmtick::WidenDate(19980316), 19980316);
}

TEST(TickDates, DayNumbersAreSerialDatesBothWays) {
    // 1900 and 2100 are not leap years and 2000 is, so both century rules are met.
    for (int y : {1900, 1930, 1999, 2000, 2024, 2100, 2155}) {
        for (int m = 1; m <= 12; ++m) {
            for (int d : {1, 15, 28, civil::DaysInMonth(y, m)}) {
                const int date = y * 10000 + m * 100 + d;
                ASSERT_EQ(tmtick::DayNumberOf(date), civil::SerialFromYmd(y, m, d)) << date;
                ASSERT_EQ(tmtick::DateOfDayNumber(tmtick::DayNumberOf(date)), date) << date;
            }
        }
    }
    // A day past the month's end carries over: January 32 is February 1.
    EXPECT_EQ(tmtick::DayNumber(1998, 1, 32), tmtick::DayNumberOf(19980201));
}

TEST(TickDates, WeekdayStepsSkipTheWeekend) {
    struct { int date, k, expected; } cases[] = {
        {19980313, 1, 19980316},   // Friday -> Monday
        {19980316, -1, 19980313},  // Monday -> Friday
        {19980314, 1, 19980316},   // Saturday -> Monday
        {19980315, -1, 19980313},  // Sunday -> Friday
        {19980317, 1, 19980318},
        {980313, 1, 980316},       // a short date stays short
        {19991231, 1, 20000103},
    };
    for (const auto& c : cases) EXPECT_EQ(tmtick::AddDays(c.date, c.k, true), c.expected) << c.date;
    EXPECT_TRUE(tmtick::IsWeekend(19980314));
    EXPECT_TRUE(tmtick::IsWeekend(19980315));
    EXPECT_FALSE(tmtick::IsWeekend(19980316));
    EXPECT_EQ(tmtick::WeekdaySunday0(tmtick::DayNumberOf(19980315)), 0);
}

}  // namespace
