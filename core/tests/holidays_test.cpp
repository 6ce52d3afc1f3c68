/*
 * Checks the reading of the holiday file and the question whether a given day is listed in it.
 * Some tests build a THolidayList straight from a path. The others go through LoadHolidays, which
 * finds the file from the program folder, fills the list that Holidays returns and reports a
 * failure through the prompt. That way needs UseExeFolder first, and TearDown clears the setting
 * again.
 */
#include "core/holidays.h"

#include "common/civil_date.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }

class HolidayFile : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv_holidays_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "BIN");
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // Binary mode keeps line breaks and odd bytes exactly as given. The temporary stream closes at
    // the end of its statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / name, std::ios::binary) << text;
        return (root_ / name).string();
    }
    fs::path root_;
};

TEST_F(HolidayFile, FindsListedDaysWhateverTheTimeOfDayOrTheFilesOrder) {
    struct Case { const char* text; };
    const Case files[] = {
        {"20090101\n20090525\n20090704\n"},
        {"20090704\r\n\r\n20090101\r\n 20090525 \r\n\n"},  // unsorted, blank lines, blanks around
        {"20090525\n20090704\n20090101"},                    // no final line break
        {"\xEF\xBB\xBF" "20090101\r\n20090525\r\n20090704\r\n"},  // a spreadsheet's byte-order mark
    };
    for (const auto& f : files) {
        const THolidayList list(Write("Holidays.Qv", f.text));
        ASSERT_TRUE(list.Loaded());
        // Blank lines are not counted, so all four versions hold three entries.
        EXPECT_EQ(list.Lines().size(), 3u);
        // 15.5 / 24 is half past three in the afternoon; only the whole day counts.
        EXPECT_TRUE(list.IsHoliday(Day(2009, 7, 4) + 15.5 / 24)) << f.text;
        EXPECT_TRUE(list.IsHoliday(Day(2009, 1, 1))) << f.text;
        EXPECT_TRUE(list.IsHoliday(Day(2009, 5, 25))) << f.text;
        EXPECT_FALSE(list.IsHoliday(Day(2009, 7, 5))) << f.text;
        EXPECT_FALSE(list.IsHoliday(Day(2008, 7, 4))) << f.text;
    }
}

// A date written with dashes is not recognised, and bad lines do not stop the good one after them
// from being read.
TEST_F(HolidayFile, StrangeLinesAndDatesMatchNothing) {
    const THolidayList list(Write("Holidays.Qv", "garbage\n2009-07-04\n\xff\xfe\n20091225\n"));
    ASSERT_TRUE(list.Loaded());
    EXPECT_TRUE(list.IsHoliday(Day(2009, 12, 25)));
    EXPECT_FALSE(list.IsHoliday(Day(2009, 7, 4)));
    // NaN and 1e300 do not fit an integer day number, and converting them would be undefined, so
    // they must be answered without that step.
    const double odd[] = {std::nan(""), 1e300, -1e300, 0.0, -700000.0};
    for (double d : odd) EXPECT_FALSE(list.IsHoliday(d)) << d;
}

// The file is written in lower case, and the path returned has that spelling.
TEST_F(HolidayFile, TheProgramsListIsFoundAboveTheProgramFolder) {
    Write("holidays.qv", "20091225\n");
    UseExeFolder((root_ / "BIN").string());
    EXPECT_EQ(GetHolidaysPath(), (root_ / "holidays.qv").string());
    TScriptedPrompt prompt;
    LoadHolidays();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(Holidays().IsHoliday(Day(2009, 12, 25)));
}

// Each failed load gives its own message, so the second one, with the file gone altogether, brings
// the count to two.
TEST_F(HolidayFile, AnUnreadableOrMissingFileIsToldAndHoldsNoHoliday) {
    UseExeFolder((root_ / "BIN").string());
    fs::create_directories(root_ / "Holidays.Qv");  // a folder where the file should be
    TScriptedPrompt prompt;
    LoadHolidays();
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to load Holidays file."});
    EXPECT_FALSE(Holidays().IsHoliday(Day(2009, 12, 25)));
    fs::remove_all(root_ / "Holidays.Qv");
    LoadHolidays();
    EXPECT_EQ(prompt.messages.size(), 2u);
}

}  // namespace
