// Tests of date lists: how each line of a list reads, what is skipped, and
// that what the editor writes reads back the same.
#include "tools/date_list.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Feeds text to the date list reader and checks the entries and skipped lines that come out, then
// writes entries and reads them back. A list may open with a format line that governs the dates
// below it; without one, dates read as month/day/year with an optional time. Dates are day numbers
// with the time as a fraction, so 870 / 1440.0 is 14:30. The file tests run the same text through
// a temporary folder, and the last test checks that damaged or oversized input gives no date
// outside the calendar.
double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }

// Red sits in the lowest byte; blue, in the top one of the three, is 16711680.
constexpr int32_t kRed = 255;

struct LineCase {
    const char* name;
    const char* text;  // a whole list
    // An empty colour inside an entry means that the line named none that is known, which differs
    // from black, stored as 0.
    std::optional<TDateListEntry> entry;  // its one entry, or none (skipped)
};

TEST(DateList, ReadsEachKindOfLine) {
    // Fields are date, label, colour and thickness, and a thickness that is missing or no number
    // becomes 1. In 2501212008 under dd/mm/yyyy, 25 is the day, the 0 stands under the first
    // slash, 12 is the month, the 1 stands under the second slash and 2008 is the year.
    const LineCase kCases[] = {
        {"digits under yyyymmdd", "yyyymmdd\n20040315,Equinox,Red,2", TDateListEntry{Day(2004, 3, 15), "Equinox", kRed, 2}},
        {"one digit short", "yyyymmdd\n2004031,Equinox,Red,2", std::nullopt},
        {"dd/mm/yyyy with separators", "dd/mm/yyyy\n25/12/2008,Xmas", TDateListEntry{Day(2008, 12, 25), "Xmas", {}, 1}},
        // Digits stand under every character of the format, its separators too.
        {"dd/mm/yyyy as digits", "dd/mm/yyyy\n2501212008,Xmas", TDateListEntry{Day(2008, 12, 25), "Xmas", {}, 1}},
        {"digits shorter than the format", "dd/mm/yyyy\n25122008,Xmas", std::nullopt},
        {"format letters in upper case", "DD.MM.YYYY\n25.12.2008,Xmas,Blue,3",
         TDateListEntry{Day(2008, 12, 25), "Xmas", 16711680, 3}},
        {"two-digit year", "mm-dd-yy\n3-15-04,E", TDateListEntry{Day(2004, 3, 15), "E", {}, 1}},
        {"fixed format with time", "3/15/2004 14:30, Noonish ,Lime,4",
         TDateListEntry{Day(2004, 3, 15) + 870 / 1440.0, "Noonish", 65280, 4}},
        {"fixed format, AM/PM time", "3/15/2004 2:30 PM,x", TDateListEntry{Day(2004, 3, 15) + 870 / 1440.0, "x", {}, 1}},
        {"tabs cut fields", "3/15/2004\tTabbed\tred\t5", TDateListEntry{Day(2004, 3, 15), "Tabbed", kRed, 5}},
        {"unknown colour is the tool's", "3/15/2004,P,Pink,2", TDateListEntry{Day(2004, 3, 15), "P", {}, 2}},
        {"system colour name", "3/15/2004,P,WindowText,2", TDateListEntry{Day(2004, 3, 15), "P", 0, 2}},
        {"thickness not a number", "3/15/2004,T,Red,thick", TDateListEntry{Day(2004, 3, 15), "T", kRed, 1}},
        {"thickness missing", "3/15/2004,T,Red", TDateListEntry{Day(2004, 3, 15), "T", kRed, 1}},
        {"thickness beyond reason", "3/15/2004,T,Red,900", TDateListEntry{Day(2004, 3, 15), "T", kRed, kDateListMaxThickness}},
        {"format line after a byte-order mark", "\xEF\xBB\xBFyyyymmdd\n20040315,E",
         TDateListEntry{Day(2004, 3, 15), "E", {}, 1}},
        {"format line only on the first line", "'note\nyyyymmdd", std::nullopt},
        {"no date", ",label,Red,2", std::nullopt},
        {"impossible date", "2/30/2004,x", std::nullopt},
        {"bad time", "3/15/2004 25:00,x", std::nullopt},
        {"digits without a format line", "20040315,x", std::nullopt},
    };
    for (const LineCase& c : kCases) {
        const TDateList list = ReadDateList(c.text);
        if (c.entry) {
            ASSERT_EQ(list.entries.size(), 1u) << c.name;
            // The tolerance is a millionth of a day, under a tenth of a second, which absorbs the
            // rounding of times held as fractions.
            EXPECT_NEAR(list.entries[0].DateTime, c.entry->DateTime, 1e-6) << c.name;
            EXPECT_EQ(list.entries[0].Label, c.entry->Label) << c.name;
            EXPECT_EQ(list.entries[0].Color, c.entry->Color) << c.name;
            EXPECT_EQ(list.entries[0].Thickness, c.entry->Thickness) << c.name;
            EXPECT_TRUE(list.skipped.empty()) << c.name;
        } else {
            EXPECT_TRUE(list.entries.empty()) << c.name;
            // Exactly one, although most of these lists have one line and some have two: an
            // accepted format line and a comment are not counted as skipped, while a format line
            // below the first line is.
            EXPECT_EQ(list.skipped.size(), 1u) << c.name;
        }
    }
}

// A year of one or two digits is placed in the one two-digit-year window
// that a typed date follows too, under the fixed format and under a format
// line, whether that line writes the year with two letters or four.
TEST(DateList, TwoDigitYearsFallInTheOneWindow) {
    struct Case { const char* text; std::optional<double> date; };
    const Case kCases[] = {
        {"6/15/26,L", Day(2026, 6, 15)},
        {"6/15/29 14:30,L", Day(2029, 6, 15) + 870 / 1440.0},
        {"6/15/30,L", Day(1930, 6, 15)},
        {"6/15/5,L", Day(2005, 6, 15)},
        {"6/15/2026,L", Day(2026, 6, 15)},
        {"6/15/026,L", std::nullopt},  // three digits are no year
        {"dd.mm.yyyy\n15.06.26,L", Day(2026, 6, 15)},
        {"mm-dd-yy\n06-15-99,L", Day(1999, 6, 15)},
        {"yymmdd\n260615,L", Day(2026, 6, 15)},
        {"yyyymmdd\n260615,L", std::nullopt},  // digits alone are as long as the format
    };
    for (const Case& c : kCases) {
        const TDateList list = ReadDateList(c.text);
        if (!c.date) {
            EXPECT_TRUE(list.entries.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(list.entries.size(), 1u) << c.text;
        EXPECT_NEAR(list.entries[0].DateTime, *c.date, 1e-6) << c.text;
    }
    // The editor's line for such an entry is written with the year in full.
    const std::optional<TDateListEntry> entry = ParseDateListLine("6/15/26 9:05,Solstice,Red,2");
    ASSERT_TRUE(entry);
    // The hour is written without a leading zero, the minutes with two digits.
    EXPECT_EQ(FormatDateListEntry(*entry, false), "6/15/2026 9:05,Solstice,Red,2");
}

TEST(DateList, CommentsAndBlanksAreNotEntriesAndSkipsNameTheirLine) {
    const TDateList list = ReadDateList("yyyymmdd\r\n' a comment\r\n\r\n   \r\n  'indented comment\r\n"
                                        "20040315,A\r\nnot a date,B\r\n20081225,C");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].Label, "C");
    ASSERT_EQ(list.skipped.size(), 1u);
    // Lines count from 1 and include the format line, comments and blanks, so the number matches
    // what an editor shows: the bad date is the seventh line.
    EXPECT_EQ(list.skipped[0].line, 7);
    EXPECT_NE(list.skipped[0].reason.find("not a date"), std::string::npos);
}

TEST(DateList, WrittenEntriesReadBack) {
    // The times test the edges: 1439 / 1440.0 is 23:59, which must not round into the next day,
    // and the last entry has neither time nor colour.
    const TDateListEntry entries[] = {
        {Day(2004, 3, 15) + 870 / 1440.0, "Equinox", kRed, 2},
        {Day(1999, 12, 31) + 1439 / 1440.0, "Late", 15793151, 5},  // Cream
        {Day(2026, 1, 1), "Midnight", std::nullopt, 1},
    };
    for (const TDateListEntry& e : entries) {
        // The entry goes out as text and comes back without a format line, so the writer has to
        // use the month/day/year form.
        const std::optional<TDateListEntry> back = ParseDateListLine(FormatDateListEntry(e, false));
        ASSERT_TRUE(back) << e.Label;
        EXPECT_NEAR(back->DateTime, e.DateTime, 1e-6) << e.Label;
        EXPECT_EQ(back->Label, e.Label);
        // Also covers the entry without a colour: it is written as an empty field and must come
        // back empty, not as 0.
        EXPECT_EQ(back->Color, e.Color);
        EXPECT_EQ(back->Thickness, e.Thickness);
    }
    // "Date Only": no time written, read back as midnight.
    const std::string date_only = FormatDateListEntry(entries[0], true);
    // The flag drops the 14:30 for good; reading the line back gives the bare day.
    EXPECT_EQ(date_only, "3/15/2004,Equinox,Red,2");
    EXPECT_DOUBLE_EQ(ParseDateListLine(date_only)->DateTime, Day(2004, 3, 15));
    EXPECT_EQ(FormatDateListEntry(entries[0], false), "3/15/2004 14:30,Equinox,Red,2");
    // A colour without a standard name is an empty field.
    EXPECT_EQ(FormatDateListEntry({Day(2004, 3, 15), "x", 0x123456, 1}, true), "3/15/2004,x,,1");
}

TEST(DateList, FilesLoadSaveAndFailClearly) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_datelist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "list.txt").string();
    SaveDateListLines(path, {"yyyymmdd", "20040315,Equinox,Red,2"});
    EXPECT_EQ(LoadDateListLines(path), (std::vector<std::string>{"yyyymmdd", "20040315,Equinox,Red,2"}));
    // Two lines but one entry, since the first is the format.
    EXPECT_EQ(ReadDateListFile(path).entries.size(), 1u);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    const std::string missing = (dir / "missing.txt").string();
    // Caught by hand rather than with EXPECT_THROW because the message, with the path in it, is
    // checked as well.
    try {
        LoadDateListLines(missing);
        ADD_FAILURE() << "a missing file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open \"" + missing + "\". It may be open in another application.");
    }
    EXPECT_THROW(ReadDateListFile(dir.string()), std::runtime_error);  // a folder is no list
    // A target that cannot be written leaves what was there.
    EXPECT_THROW(SaveDateListLines((dir / "no" / "such.txt").string(), {"x"}), std::runtime_error);
    std::filesystem::remove_all(dir);
}

TEST(DateList, HostileTextGivesSkippedLinesOnly) {
    std::string binary;
    // 37 is odd, so the products run through all 256 byte values, twice over in 512 steps,
    // including zero bytes, line ends and commas.
    for (int i = 0; i < 512; ++i) binary.push_back(static_cast<char>(i * 37));
    // Far too long for any built-in integer type, and used below as day, label, colour and
    // thickness in turn.
    const std::string long_digits(100000, '9');
    // The last text is given its length, 12, because a string made from a plain pointer would end
    // at the zero byte inside it.
    const std::string texts[] = {
        "",
        binary,
        "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n" + std::string(42, '9') + ",x",
        "dddddddddddd/mm/yyyy\n999999999999/1/2004,x",
        long_digits + "/1/2004," + long_digits + "," + long_digits + "," + long_digits,
        "3/15/2004 99999999999999:99:99,x",
        std::string("3/15/2004\0,x", 12),
    };
    for (const std::string& t : texts) {
        const TDateList list = ReadDateList(t);
        // An entry may come out of such text, but its date has to lie in the calendar.
        for (const TDateListEntry& e : list.entries) EXPECT_TRUE(civil::IsSerialInCalendar(e.DateTime));
    }
    // One skipped line means that the long run of d was still taken as a format line and only the
    // impossible day under it was refused.
    EXPECT_EQ(ReadDateList(texts[3]).skipped.size(), 1u);
}

}  // namespace
