// The text readers: layouts from layout files and presets, the date and time
// texts, the acceptance of lines, each vendor's text format, item lists and
// damaged input, all through the library's exports.
#include "fixture_bytes.h"
#include "common/civil_date.h"
#include "libs/marketdata/text_file.h"
#include "libs/marketdata/text_layout.h"
#include "libs/marketdata/text_vendor_files.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace {

using fixture::Flags;
using fixture::ReadItem;
using fixture::WriteText;

double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
double Time(int h, int m, int s = 0) { return (h * 1800 + m * 30 + (s + 1) / 2) / 43200.0 + 1.0 / 864000.0; }

// The layout file as the portfolio manager writes it, keys padded to one width.
std::string LayoutText(const std::string& delimit, int skip, int dt, int ti, int op, int hi, int lo, int cl, int vol,
                       int oi, const std::string& dtformat, const std::string& tiformat, const std::string& ext,
                       int cf) {
    auto row = [](const char* key, const std::string& value) { return std::string(key) + value + "\r\n"; };
    return row("delimit  = ", delimit) + row("skip     = ", std::to_string(skip)) +
           row("dt       = ", std::to_string(dt)) + row("ti       = ", std::to_string(ti)) +
           row("op       = ", std::to_string(op)) + row("hi       = ", std::to_string(hi)) +
           row("lo       = ", std::to_string(lo)) + row("cl       = ", std::to_string(cl)) +
           row("vol      = ", std::to_string(vol)) + row("oi       = ", std::to_string(oi)) +
           row("dtformat = ", dtformat) + row("tiformat = ", tiformat) + row("ext      = ", ext) +
           row("cf       = ", std::to_string(cf));
}

class TextReaders : public ::testing::Test {
protected:
    fixture::TempFolder dir;
    std::string folder = dir.str();
};

TEST_F(TextReaders, ALayoutFileGivesTheInfoRecordAndTheBars) {
    WriteText(dir.path() / "txtinfo.inf",
              LayoutText(",", 1, 1, 0, 2, 3, 4, 5, 6, 7, "MM_DD_CCYY", "N_A", "prn", -3));
    // Windows text: CR LF line ends, a heading the skip passes over, an
    // empty line, and a Ctrl-Z after which nothing counts.
    WriteText(dir.path() / "IBM.prn",
              "Date,Open,High,Low,Close,Vol,OI\r\n"
              "01/03/2005,10.5,11.25,10,11,1200,5\r\n"
              "\r\n"
              "01/04/2005,11,12.75,10.5,12,1300,6\r\n"
              "01/05/2005,12,12.5,11.5,11.75,900,7\r\n"
              "\x1A"
              "01/06/2005,1,2000,1,1,1,1\r\n");
    const auto item = ReadItem("TXT", folder, "IBM");
    ASSERT_EQ(item.result, 3);
    EXPECT_EQ(item.info.BarCount, 3);
    EXPECT_EQ(item.info.FirstDate, Day(2005, 1, 3));
    EXPECT_EQ(item.info.LastDate, Day(2005, 1, 5));
    EXPECT_EQ(item.info.Periodicity, 'I');  // three days over three bars: under 0.9 days apart
    EXPECT_FLOAT_EQ(item.info.LargestValue, 12.75f);
    EXPECT_EQ(item.info.PriceFormat, -3);
    EXPECT_EQ(Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(item.bars.size(), 3u);
    EXPECT_EQ(item.bars[1].DateTime, Day(2005, 1, 4));
    EXPECT_FLOAT_EQ(item.bars[1].Open, 11);
    EXPECT_FLOAT_EQ(item.bars[1].High, 12.75f);
    EXPECT_FLOAT_EQ(item.bars[1].Low, 10.5f);
    EXPECT_FLOAT_EQ(item.bars[1].Close, 12);
    EXPECT_FLOAT_EQ(item.bars[1].Volume, 1300);
    EXPECT_FLOAT_EQ(item.bars[1].OpenInterest, 6);
}

// Every line of `text` as ReadTextModeLine hands it out, at most `max` characters a line.
std::vector<std::string> TextModeLines(const fixture::TempFolder& dir, const std::string& text, size_t max,
                                       bool drop_rest) {
    WriteText(dir.path() / "lines.txt", text);
    mkt::File file;
    std::vector<std::string> lines;
    if (file.OpenInFolder(dir.str(), "lines.txt") != 0) return lines;
    char buffer[300];
    size_t length = 0;
    bool ended = false;
    while (mkt::ReadTextModeLine(file, buffer, max, length, drop_rest, ended)) lines.emplace_back(buffer, length);
    return lines;
}

TEST_F(TextReaders, WindowsTextModeLines) {
    using Lines = std::vector<std::string>;
    struct Case { std::string text; size_t max; bool drop_rest; Lines lines; };
    const Case kCases[] = {
        {"a\r\nb\nc", 254, false, {"a", "b", "c"}},
        {"a\r\n\r\nb\r\n", 254, false, {"a", "", "b"}},
        {"a\rb\r\n", 254, false, {"a", "b"}},
        {"ab\x1A\r\ncd\r\n", 254, false, {"ab"}},       // Ctrl-Z ends the text
        {"\x1A", 254, false, {}},
        {"abcdef\nxy\n", 4, false, {"abcd", "ef", "xy"}},  // the rest of a long line is the next line
        {"abcdef\nxy\n", 4, true, {"abcd", "xy"}},         // or is dropped
        {std::string(300, 'x') + "\n", 254, false, {std::string(254, 'x'), std::string(46, 'x')}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(TextModeLines(dir, c.text, c.max, c.drop_rest), c.lines) << c.text.substr(0, 20);
}

TEST_F(TextReaders, TheItemsOwnLayoutComesBeforeTxtinfoAndTheFolderAbove) {
    const std::string daily = "20050103 1 2 3 4\n20050104 2 3 4 5\n";
    fixture::TempFolder base;
    const std::string data = base / "data";
    WriteText(base.path() / "TXTINFO.INF", LayoutText("_", 0, 1, 0, 0, 2, 0, 5, 0, 0, "CCYYMMDD", "N_A", "txt", 2));
    WriteText(base.path() / "data" / "A.txt", daily);
    auto a = ReadItem("TXT", data, "A");
    ASSERT_EQ(a.result, 2);  // the layout of the folder above
    EXPECT_EQ(ReadItem("TXT", data + "/", "A").result, 2);
    EXPECT_FLOAT_EQ(a.bars[1].Close, 5);
    EXPECT_EQ(a.info.PriceFormat, 2);

    WriteText(base.path() / "data" / "txtinfo.inf", LayoutText("_", 0, 1, 0, 0, 2, 0, 4, 0, 0, "CCYYMMDD", "N_A", "txt", 2));
    EXPECT_FLOAT_EQ(ReadItem("TXT", data, "A").bars[1].Close, 4);  // the folder's own
    WriteText(base.path() / "data" / "a.INF", LayoutText("_", 0, 1, 0, 0, 2, 0, 3, 0, 0, "CCYYMMDD", "N_A", "txt", 2));
    EXPECT_FLOAT_EQ(ReadItem("TXT", data, "A").bars[1].Close, 3);  // the item's own, any case

    fixture::TempFolder lone;
    WriteText(lone.path() / "sub" / "A.txt", daily);
    EXPECT_EQ(ReadItem("TXT", lone / "sub", "A").result, MKT_ERR_OPEN);  // no layout anywhere
}

TEST(TextDates, FormatsAndTheTwoDigitYearWindow) {
    struct Case { const char* text; const char* format; double day; };
    const Case kCases[] = {
        {"1/5/05", "MM_DD_YY", Day(2005, 1, 5)},
        {"01-05-2005", "mm_dd_ccyy", Day(2005, 1, 5)},
        {"05.01.05", "DD_MM_YY", Day(2005, 1, 5)},
        {"2005/1/5", "CCYY_MM_DD", Day(2005, 1, 5)},
        {"950105", "YYMMDD", Day(1995, 1, 5)},
        {"50105", "YYMMDD", Day(2005, 1, 5)},       // one digit short: read as if zero-padded
        {"090105", "YYMMDD", Day(2009, 1, 5)},
        {"100105", "YYMMDD", Day(2010, 1, 5)},       // after 2009 still this century
        {"291231", "YYMMDD", Day(2029, 12, 31)},
        {"300101", "YYMMDD", Day(1930, 1, 1)},
        {"20050105", "CCYYMMDD", Day(2005, 1, 5)},
        {"\"20050105", "CCYYMMDD", Day(2005, 1, 5)},
        {"01052005", "MMDDCCYY", Day(2005, 1, 5)},
        {"050110", "DDMMYY", Day(2010, 1, 5)},
        {"1050105", "YYYMMDD", Day(2005, 1, 5)},
        {"1280105", "YYYMMDD", Day(2028, 1, 5)},
        {"950105", "YYYMMDD", Day(1995, 1, 5)},
        {"Date", "MM_DD_CCYY", 0},                  // a heading gives no date
        {"Date", "CCYYMMDD", 0},
        // Digits that name no day are damage, told apart from a heading.
        {"13/45/2005", "MM_DD_CCYY", mkt::kNoSuchDay},
        {"02/30/2006", "MM_DD_CCYY", mkt::kNoSuchDay},
        {"13/01/2006", "MM_DD_CCYY", mkt::kNoSuchDay},
        {"20060230", "CCYYMMDD", mkt::kNoSuchDay},
        {"1050229", "YYYMMDD", mkt::kNoSuchDay},
        {"2004/2/29", "CCYY_MM_DD", Day(2004, 2, 29)},
        {"", "YYMMDD", 0},
        {"950105", "N/A", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(mkt::DateTextToDay(c.text, mkt::FindDateFormat(c.format)), c.day) << c.text << " " << c.format;
    EXPECT_EQ(mkt::FindDateFormat("MM/DD/CCYY"), -1);
}

TEST(TextTimes, SeparatedAndFixedForms) {
    // Digits that name no time of day make no date-time: a time of 0 would
    // make the bar one of midnight.
    const double kNoTime = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* text; const char* format; double fraction; };
    const Case kCases[] = {
        {"09:30", "HH_MM", Time(9, 30)},
        {"0930", "HHMM", Time(9, 30)},
        {"930", "HHMM", Time(9, 30)},
        {"09:30:15", "HH_MM_SS", Time(9, 30, 15)},
        {"093015", "HHMMSS", Time(9, 30, 15)},
        {"00:00", "HH_MM", 1.0 / 864000.0},
        {"Time", "HH_MM", 0},
        {"25:61", "HH_MM", kNoTime},
        {"2400", "HHMM", Time(24, 0)},
        {"2401", "HHMM", kNoTime},
        {"0960", "HHMM", kNoTime},
        {"093061", "HHMMSS", kNoTime},
        {"0930", "N_A", 0},
    };
    for (const auto& c : kCases) {
        const double got = mkt::TimeTextToFraction(c.text, mkt::FindTimeFormat(c.format));
        if (std::isnan(c.fraction)) {
            EXPECT_TRUE(std::isnan(got)) << c.text << " " << c.format << " gave " << got;
        } else {
            EXPECT_DOUBLE_EQ(got, c.fraction) << c.text << " " << c.format;
        }
    }
    EXPECT_NEAR(mkt::TimeTextToFraction("09:30", 2), 0.3958333 + 1.0 / 864000.0, 1e-7);
}

TEST(TextLayoutKeys, KeyLinesValuesAndRejections) {
    mkt::Layout layout;
    using R = mkt::KeyLineResult;
    EXPECT_EQ(layout.ApplyKeyLine("  delimit  = _;  trailing"), R::Applied);
    EXPECT_EQ(layout.delimiters, " ;");
    EXPECT_EQ(layout.ApplyKeyLine("HI=12"), R::Applied);
    EXPECT_EQ(layout.columns[3], 12);
    EXPECT_EQ(layout.column_count, 12);
    EXPECT_EQ(layout.ApplyKeyLine("vol = -4"), R::Applied);  // no column before the first
    EXPECT_EQ(layout.columns[6], 0);
    EXPECT_EQ(layout.ApplyKeyLine("FormatCode=16"), R::Applied);
    EXPECT_EQ(layout.price_code, 16);
    EXPECT_EQ(layout.ApplyKeyLine("ext = abcdefghij"), R::Applied);
    EXPECT_EQ(layout.ext, "abcdef");
    EXPECT_EQ(layout.ApplyKeyLine("colour = red"), R::Applied);  // another program's key
    EXPECT_EQ(layout.ApplyKeyLine("dtformat = MM/DD/CCYY"), R::Rejected);
    EXPECT_EQ(layout.date_format, -1);
    EXPECT_EQ(layout.ApplyKeyLine("tiformat = hh_mm"), R::Applied);
    EXPECT_EQ(layout.time_format, 2);
    EXPECT_EQ(layout.ApplyKeyLine("no key here"), R::NotKeyLine);
}

TEST_F(TextReaders, AnUnknownFormatNameEndsTheLayoutFile) {
    // The keys after the rejected line are not read: no close column.
    WriteText(dir.path() / "txtinfo.inf",
              "delimit = ,\nskip = 0\ndt = 1\nhi = 2\ndtformat = YYYY.MM.DD\ncl = 3\next = csv\n");
    WriteText(dir.path() / "X", "20050103,5,4\n");
    const auto item = ReadItem("TXT", folder, "X");
    ASSERT_EQ(item.result, 0);  // no date format: no line carries a date
    EXPECT_EQ(Flags(item.info), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 0, 0}));
}

TEST_F(TextReaders, DamagedLinesGiveZerosOrKeepThePreviousValues) {
    WriteText(dir.path() / "txtinfo.inf", LayoutText(",", 0, 1, 2, 3, 4, 5, 6, 7, 0, "CCYYMMDD", "HHMM", "csv", 2));
    WriteText(dir.path() / "D.csv",
              "DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOL\n"  // a heading that skip does not pass over
              "20050103,0930,1,2,0.5,1.5,100\n"
              "20050103,0931,1x,2,,1.6,abc\n"      // damaged number, an empty column in place
              "20050103,0932,3,4\n"                // columns past the line's end
              "20050103,0931,9,9,9,9,9\n"          // earlier than the line before it
              "garbage\n");
    const auto item = ReadItem("TXT", folder, "D");
    ASSERT_EQ(item.result, 3);
    ASSERT_EQ(item.bars.size(), 3u);
    EXPECT_EQ(item.info.FirstDate, Day(2005, 1, 3));
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, Day(2005, 1, 3) + Time(9, 30));
    EXPECT_FLOAT_EQ(item.bars[1].Open, 0);
    EXPECT_FLOAT_EQ(item.bars[1].Low, 0);
    EXPECT_FLOAT_EQ(item.bars[1].Close, 1.6f);
    EXPECT_FLOAT_EQ(item.bars[1].Volume, 0);
    EXPECT_FLOAT_EQ(item.bars[2].Open, 3);
    EXPECT_FLOAT_EQ(item.bars[2].High, 4);
    EXPECT_FLOAT_EQ(item.bars[2].Close, 1.6f);  // kept from the line before
    EXPECT_EQ(item.unreadable_line, 3) << "the heading's words are no bar; the damaged open is";
}

// A last line cut before its close takes the previous line's close, as a
// line lacking a column does; the line is told, not passed over in silence.
TEST_F(TextReaders, AShortLastLineIsToldByItsLine) {
    WriteText(dir.path() / "txtinfo.inf", LayoutText(",", 0, 1, 0, 2, 3, 4, 5, 0, 0, "CCYYMMDD", "N_A", "csv", 2));
    struct Case { const char* last; int32_t told; float close; };
    const Case cases[] = {
        {"20050105,3,4,2\n", 3, 2.5f},         // no close
        {"20050105,3,4\n", 3, 2.5f},           // no low or close
        {"20050105,3,4,2,3.5\n", 0, 3.5f},     // whole
        {"20050105,3,4,2,3.5,9,9", 0, 3.5f},    // more than asked, no line end
    };
    for (const auto& c : cases) {
        WriteText(dir.path() / "S.csv", std::string("20050103,1,2,0.5,1.5\n20050104,2,3,1,2.5\n") + c.last);
        MktFileInfo info{};
        ASSERT_EQ(MktFileOpen("TXT", folder.c_str(), "S", &info), 3) << c.last;
        MktBarRec bar{};
        for (int i = 0; i < 3; ++i) ASSERT_EQ(MktReadBar(&bar), 1) << c.last;
        EXPECT_FLOAT_EQ(bar.Close, c.close) << c.last;
        EXPECT_EQ(MktShortPriceLine(), c.told) << c.last;
        MktFileClose();
    }
    EXPECT_EQ(MktShortPriceLine(), 0) << "nothing open";
}

// Where no comma parts the columns, a comma is the decimal point, as files
// written under a comma locale have it; a price that still reads as no
// number is delivered as 0 and its line is told.
TEST_F(TextReaders, DecimalCommasWhereTheCommaPartsNoColumns) {
    WriteText(dir.path() / "txtinfo.inf",
              LayoutText(";", 0, 1, 0, 2, 3, 4, 5, 6, 0, "DD_MM_CCYY", "N_A", "csv", 2));
    WriteText(dir.path() / "EU.csv",
              "Datum;Erster;Hoch;Tief;Schluss;Volumen\r\n"
              "03.01.2005;12,50;12,80;12,10;12,60;1200\r\n"
              "04.01.2005; 12,6 ;13;12.5;12,90;\r\n"
              "05.01.2005;1.234,50;13,10;12,70;13,00;900\r\n"
              "06.01.2005;13;13,2;x;13,1;900\r\n");
    const auto item = ReadItem("TXT", folder, "EU");
    ASSERT_EQ(item.result, 4);
    ASSERT_EQ(item.bars.size(), 4u);
    EXPECT_FLOAT_EQ(item.bars[0].Open, 12.5f);
    EXPECT_FLOAT_EQ(item.bars[0].High, 12.8f);
    EXPECT_FLOAT_EQ(item.bars[0].Low, 12.1f);
    EXPECT_FLOAT_EQ(item.bars[0].Close, 12.6f);
    EXPECT_FLOAT_EQ(item.bars[0].Volume, 1200);
    EXPECT_FLOAT_EQ(item.bars[1].Open, 12.6f);
    EXPECT_FLOAT_EQ(item.bars[1].Low, 12.5f) << "a point still reads";
    EXPECT_FLOAT_EQ(item.bars[1].Volume, 0) << "an empty column is 0";
    EXPECT_FLOAT_EQ(item.bars[2].Open, 0) << "a group separator is no decimal point";
    EXPECT_FLOAT_EQ(item.bars[2].High, 13.1f);
    EXPECT_FLOAT_EQ(item.info.LargestValue, 13.2f);
    EXPECT_EQ(item.unreadable_line, 4) << "the first bar with a price that is no number";
}

TEST_F(TextReaders, PeriodicityFollowsTheSpacingOfTheBars) {
    WriteText(dir.path() / "txtinfo.inf", LayoutText("_", 0, 1, 0, 0, 2, 0, 2, 0, 0, "CCYYMMDD", "N_A", "dat", -99));
    struct Case { const char* name; int step; int lines; int32_t letter; };
    const Case kCases[] = {{"days", 1, 252, 'D'}, {"weeks", 7, 52, 'W'}, {"months", 30, 24, 'M'},
                           {"quarters", 91, 8, 'Q'}, {"years", 365, 4, 'A'}, {"empty", 1, 0, 'I'}};
    for (const auto& c : kCases) {
        std::string text;
        for (int i = 0; i < c.lines; ++i) {
            const auto ymd = civil::YmdFromSerial(Day(2004, 1, 1) + i * c.step);
            text += std::to_string(ymd.year * 10000 + ymd.month * 100 + ymd.day) + " 12.5\n";
        }
        WriteText(dir.path() / (std::string(c.name) + ".dat"), text);
        const auto item = ReadItem("TXT", folder, c.name);
        EXPECT_EQ(item.result, c.lines) << c.name;
        EXPECT_EQ(item.info.Periodicity, c.letter) << c.name;
        if (c.lines) {
            EXPECT_EQ(item.info.PriceFormat, 3) << c.name;  // automatic: above 10
        }
    }
}

// A "cf" whose value holds no number gives no price code, not the code 0
// (which would show 12.5 as 13): the code follows the size of the prices.
TEST_F(TextReaders, ACodeThatIsNoNumberIsNotTakenForWholeNumbers) {
    WriteText(dir.path() / "x.dat", "20040101 12.5\n20040102 12.75\n");
    for (const char* cf : {"abc", "x1", "-", "0"}) {
        SCOPED_TRACE(cf);
        std::string layout = LayoutText("_", 0, 1, 0, 0, 2, 0, 2, 0, 0, "CCYYMMDD", "N_A", "dat", 7);
        layout.replace(layout.rfind("7\r\n"), 1, cf);  // "cf" is the last line
        WriteText(dir.path() / "txtinfo.inf", layout);
        const auto item = ReadItem("TXT", folder, "x");
        ASSERT_EQ(item.result, 2);
        EXPECT_EQ(item.info.PriceFormat, std::string(cf) == "0" ? 0 : 3);
    }
}

// A line whose date names no day, lies where no bar can, or has a time that
// is no time of day is damage at its line: the bars before it are read, and
// the lines after it are not passed over one by one as earlier than it. The
// periodicity follows the bars read, not a date of the year 9999.
TEST_F(TextReaders, ALineDatedOnADayThatIsNotEndsTheBarsAtItsLine) {
    WriteText(dir.path() / "txtinfo.inf", LayoutText(",", 1, 1, 2, 3, 4, 5, 6, 0, 0, "CCYYMMDD", "HHMM", "csv", 2));
    std::string sound = "Date,Time,Open,High,Low,Close\n";
    for (int i = 0; i < 20; ++i) {
        const auto ymd = civil::YmdFromSerial(Day(2006, 1, 2) + i);
        sound += std::to_string(ymd.year * 10000 + ymd.month * 100 + ymd.day) + ",1600,10,12,9,11\n";
    }
    struct Case { const char* what; const char* line; };
    const Case kCases[] = {
        {"30 February", "20060230,1600,10,12,9,11"},
        {"month 13", "20061301,1600,10,12,9,11"},
        {"day 0", "20060200,1600,10,12,9,11"},
        {"31 December 9999", "99991231,1600,10,12,9,11"},
        {"far ahead", "21500101,1600,10,12,9,11"},
        {"time 25:99", "20060122,2599,10,12,9,11"},
        {"1e39 close, infinite as a single", "20060122,1600,10,12,9,1e39"},
        {"1e16 open", "20060122,1600,1e16,12,9,11"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        WriteText(dir.path() / "D.csv", sound + c.line + "\n20060123,1600,10,12,9,11\n20060124,1600,10,12,9,11\n");
        const auto item = ReadItem("TXT", folder, "D");
        EXPECT_EQ(item.result, 20);
        EXPECT_EQ(item.bars.size(), 20u);
        EXPECT_EQ(item.damaged, 22) << "the heading is line 1";
        EXPECT_TRUE(item.damaged_line);
        EXPECT_EQ(item.info.Periodicity, 'D');
        EXPECT_EQ(item.info.LastDate, Day(2006, 1, 21));
    }
    // A heading in the middle holds no date at all: it is passed over, as before.
    WriteText(dir.path() / "D.csv", sound + "Date,Time,Open,High,Low,Close\n20060122,1600,10,12,9,11\n");
    const auto item = ReadItem("TXT", folder, "D");
    EXPECT_EQ(item.bars.size(), 21u);
    EXPECT_EQ(item.damaged, 0);
}

// A last line without its end may be one another program is still writing:
// asked, the open leaves it for later, neither a bar nor damage, while it
// lacks a column of the layout; the next open without asking reads it; a
// line that holds every column is a bar; a line ended by Ctrl-Z has its end.
TEST_F(TextReaders, AnUnendedLastLineIsLeftWhenAsked) {
    WriteText(dir.path() / "txtinfo.inf", LayoutText(",", 0, 1, 0, 2, 3, 4, 5, 0, 0, "CCYYMMDD", "N_A", "csv", 2));
    const std::string two = "20050103,100,110,90,105\r\n20050104,105,112,101,110.5\r\n";
    struct Case { const char* what; std::string last; size_t asked, plain; int32_t plain_damage; };
    const Case kCases[] = {
        {"cut in the low", "20050105,110,111,10", 2, 3, 0},
        {"cut after the low's comma", "20050105,110,111,109,", 2, 3, 0},
        {"cut in the date", "2005010", 2, 2, 3},
        // By its columns the line is whole; a close cut short would look the same.
        {"whole but unended", "20050105,110,111,109,110.25", 3, 3, 0},
        {"ended", "20050105,110,111,109,110.25\r\n", 3, 3, 0},
        {"ended by Ctrl-Z", "20050105,110,111,109,110.25\x1A", 3, 3, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        WriteText(dir.path() / "G.csv", two + c.last);
        const auto asked = ReadItem("TXT", folder, "G", true);
        EXPECT_EQ(asked.result, static_cast<int32_t>(c.asked));
        EXPECT_EQ(asked.bars.size(), c.asked);
        EXPECT_EQ(asked.damaged, 0);
        const auto plain = ReadItem("TXT", folder, "G");
        EXPECT_EQ(plain.bars.size(), c.plain);
        EXPECT_EQ(plain.damaged, c.plain_damage);
    }
    // The other text types leave it alike.
    WriteText(dir.path() / "Q.csv", "SP,D\nheading\n01/03/2005,,100,110,90,105\n01/04/2005,,105,112,101,11");
    EXPECT_EQ(ReadItem("QLK", folder, "Q", true).bars.size(), 1u);
    EXPECT_EQ(ReadItem("QLK", folder, "Q").bars.size(), 2u);
}

// A line without its end that is found again as it was at the file's last
// read is the file's last bar: its writer is done with it. One that changed
// between the reads is still being written and is left again.
TEST_F(TextReaders, AnUnendedLineFoundUnchangedIsABar) {
    WriteText(dir.path() / "txtinfo.inf", LayoutText(",", 0, 1, 0, 2, 3, 4, 5, 0, 0, "CCYYMMDD", "N_A", "csv", 2));
    const std::string two = "20050103,100,110,90,105\r\n20050104,105,112,101,110.5\r\n";
    const std::filesystem::path g = dir.path() / "G.csv";
    WriteText(g, two + "20050105,110,11");
    EXPECT_EQ(ReadItem("TXT", folder, "G", true).bars.size(), 2u) << "first seen";
    WriteText(g, two + "20050105,110,111,10");
    EXPECT_EQ(ReadItem("TXT", folder, "G", true).bars.size(), 2u) << "grown since the last read";
    auto item = ReadItem("TXT", folder, "G", true);
    ASSERT_EQ(item.bars.size(), 3u) << "unchanged since the last read";
    EXPECT_FLOAT_EQ(item.bars[2].Low, 10.0f);
    EXPECT_EQ(item.damaged, 0);

    // The whole line a plain open took stays at every read after it.
    WriteText(g, two + "20050105,110,111,109,110.25");
    ASSERT_EQ(ReadItem("TXT", folder, "G").bars.size(), 3u);
    for (int read = 0; read < 3; ++read) {
        item = ReadItem("TXT", folder, "G", true);
        ASSERT_EQ(item.bars.size(), 3u) << "read " << read;
        EXPECT_FLOAT_EQ(item.bars[2].Close, 110.25f) << "read " << read;
    }

    // A line cut in its date and left so is damage, as a plain open finds it.
    WriteText(g, two + "2005010");
    EXPECT_EQ(ReadItem("TXT", folder, "G", true).damaged, 0) << "first seen: left";
    item = ReadItem("TXT", folder, "G", true);
    EXPECT_EQ(item.bars.size(), 2u);
    EXPECT_EQ(item.damaged, 3);

    // The same text at the end of another file is that file's first sight.
    WriteText(dir.path() / "H.csv", two + "2005010");
    item = ReadItem("TXT", folder, "H", true);
    EXPECT_EQ(item.bars.size(), 2u);
    EXPECT_EQ(item.damaged, 0);
}

TEST_F(TextReaders, CanLinesGroupDateAndTimeTokens) {
    WriteText(dir.path() / "ES.can",
              "title = whatever\r\n"
              "01 05 2005 09 30 1200.5 1202 1199 1201\r\n"
              "01 05 2005 09 35 1201 1203.25 1200 1203\r\n");
    const auto item = ReadItem("CAN", folder, "ES.can");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.Periodicity, 'I');
    EXPECT_EQ(Flags(item.info), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(item.bars[1].DateTime, Day(2005, 1, 5) + Time(9, 35));
    EXPECT_FLOAT_EQ(item.bars[0].Open, 1200.5f);
    EXPECT_FLOAT_EQ(item.bars[1].High, 1203.25f);
    EXPECT_FLOAT_EQ(item.bars[1].Close, 1203);
    EXPECT_EQ(item.info.PriceFormat, 2);
}

TEST_F(TextReaders, CqgHeadersNameThePeriodicityAndTheScale) {
    WriteText(dir.path() / "SP.csv",
              "SP,5,FormatCode=16\n"
              "Date,Time,Open,High,Low,Close,Vol\n"
              "01/05/2005,09:30,1.5,2.25,1,2,3\n");
    auto item = ReadItem("CQG", folder, "SP");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(item.info.Periodicity, 'I');
    EXPECT_EQ(item.info.PriceFormat, 16);  // a CQG code is taken as it is
    EXPECT_FLOAT_EQ(item.bars[0].High, 2.25f);

    WriteText(dir.path() / "GC.csv",
              "GC,Daily,FormatCode=66\n"
              "skipped\n"
              "01/05/2005,x,1.5,2.25,1,2,3,4\n");
    item = ReadItem("CQG", folder, "GC");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(item.info.Periodicity, 'D');
    EXPECT_EQ(item.info.PriceFormat, 0);  // whole numbers scaled by 10^6
    EXPECT_FLOAT_EQ(item.bars[0].High, 2250000.0f);
    EXPECT_FLOAT_EQ(item.bars[0].Volume, 3000000.0f);
    EXPECT_FLOAT_EQ(item.bars[0].OpenInterest, 4000000.0f);
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, Day(2005, 1, 5));

    WriteText(dir.path() / "EMPTY.csv", "");
    EXPECT_EQ(ReadItem("CQG", folder, "EMPTY").result, MKT_ERR_BAD_TYPE);
    EXPECT_EQ(ReadItem("CQG", folder, "NONE").result, MKT_ERR_OPEN);
    EXPECT_EQ(ReadItem("CQG", folder, "").result, MKT_ERR_EMPTY_NAME);
}

TEST(QlkCodes, MappedAsTheFilesWriteThem) {
    struct Case { int32_t code, mapped; };
    const Case kCases[] = {{1, -1}, {10, -10}, {11, 1}, {14, 4}, {15, 15}, {16, 66}, {17, 7}, {20, 10},
                           {21, 10}, {22, 100}, {31, -8}, {35, -8}, {34, 34}, {36, -6}, {37, -5}, {38, -3}, {99, 99}};
    for (const auto& c : kCases) EXPECT_EQ(mkt::QLKFile::MapPriceCode(c.code), c.mapped) << c.code;
}

TEST_F(TextReaders, QlkLeavesOutLinesWithoutPricesAndCountsWhatItDelivers) {
    WriteText(dir.path() / "CL.csv",
              "CL,1,FormatCode=16\n"
              "heading\n"
              "01/05/2005,09:30,0,0,0,0,5\n"   // no close held yet: left out
              "01/05/2005,09:31,1,2,0.5,1.5,5\n"
              "01/05/2005,09:32,0,0,0,0,7\n"   // repeats the last close
              "01/05/2005,09:33,1,2,0.5,1.25,5\n");
    const auto item = ReadItem("QLK", folder, "CL");
    ASSERT_EQ(item.result, 3);
    ASSERT_EQ(item.bars.size(), 3u);
    EXPECT_EQ(item.info.PriceFormat, 0);
    EXPECT_FLOAT_EQ(item.bars[0].Close, 1500000.0f);
    EXPECT_FLOAT_EQ(item.bars[1].Open, 1500000.0f);
    EXPECT_FLOAT_EQ(item.bars[1].Low, 1500000.0f);
    EXPECT_FLOAT_EQ(item.bars[1].Volume, 7000000.0f);

    WriteText(dir.path() / "NG.csv", "NG,D,FormatCode=8\nh\n01/05/2005,,1,2,0.5,1.5,5,1\n01/06/2005,,0,0,0,0,5,1\n");
    const auto daily = ReadItem("QLK", folder, "NG");
    EXPECT_EQ(daily.result, 1);  // a daily line without prices is never a bar
    EXPECT_EQ(daily.bars.size(), 1u);
    EXPECT_EQ(daily.info.PriceFormat, -8);
}

TEST_F(TextReaders, CsfLinesAreDailyAndEmptyColumnsKeepTheirPlace) {
    WriteText(dir.path() / "C.csf", "950103,1,2,0.5,1.5,100,7\n100104,,3,1,2,,8\n");
    const auto item = ReadItem("CSF", folder, "C.csf");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.FirstDate, Day(1995, 1, 3));
    EXPECT_EQ(item.info.LastDate, Day(2010, 1, 4));
    EXPECT_EQ(item.info.Periodicity, 'D');
    EXPECT_FLOAT_EQ(item.bars[1].Open, 0);
    EXPECT_FLOAT_EQ(item.bars[1].High, 3);
    EXPECT_FLOAT_EQ(item.bars[1].Close, 2);
    EXPECT_FLOAT_EQ(item.bars[1].Volume, 0);
    EXPECT_FLOAT_EQ(item.bars[1].OpenInterest, 8);
}

TEST_F(TextReaders, QviFilesTakeThePeriodicityFromTheirName) {
    const std::string lines = "1050103 0930 1 2 0.5 1.5 10\n1050103 0930 1 3 0.5 2.5 11\n";
    WriteText(dir.path() / "ES.qvt", "ticks = 5\nmin = 1\ncolumns\n" + lines);
    WriteText(dir.path() / "ES.qvd", "ticks = 5\nmin = 1\ncolumns\n" + lines);
    WriteText(dir.path() / "ES.qvi", "min = 15\nx\ny\n" + lines);
    WriteText(dir.path() / "ES.qvx", lines);
    const auto ticks = ReadItem("QVI", folder, "ES.qvt");
    EXPECT_EQ(ticks.result, 2);  // tick files keep lines of equal times
    EXPECT_EQ(ticks.info.Periodicity, 'T');
    EXPECT_DOUBLE_EQ(ticks.bars[1].DateTime, Day(2005, 1, 3) + Time(9, 30));
    // A tick file's lines are bars in the order they come, earlier times too;
    // a line whose date is no date still ends them.
    const std::filesystem::path other = dir.path() / "other";
    std::filesystem::create_directories(other);
    WriteText(other / "BACK.qvt", "ticks = 5\nmin = 1\ncolumns\n" + lines + "1050103 0929 1 2 0.5 1.5 12\n");
    EXPECT_EQ(ReadItem("QVI", other.string(), "BACK.qvt").bars.size(), 3u);
    WriteText(other / "BAD.qvt", "ticks = 5\nmin = 1\ncolumns\n" + lines + "0000000 0929 1 2 0.5 1.5 12\n");
    EXPECT_EQ(ReadItem("QVI", other.string(), "BAD.qvt").bars.size(), 2u);
    const auto daily = ReadItem("QVI", folder, "ES.qvd");
    EXPECT_EQ(daily.result, 1);
    EXPECT_EQ(daily.info.FieldFlags[MKT_FIELD_TIME], 0);
    EXPECT_DOUBLE_EQ(daily.bars[0].DateTime, Day(2005, 1, 3));

    ASSERT_EQ(fixture::List("QVI", folder), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"ES.qvd", "ES.qvd"}, {"ES.qvi 15min", "ES.qvi"}, {"ES.qvt 5tks", "ES.qvt"}}));
}

// The preset text types share the one check: a line dated on a day that is
// not, or with a time that is no time of day, ends the bars at its line.
TEST_F(TextReaders, EveryTextTypeEndsItsBarsAtALineDatedOnADayThatIsNot) {
    struct Case { const char* type; const char* file; std::string text; int32_t line; };
    const Case cases[] = {
        {"CSF", "C.csf", "950103,1,2,0.5,1.5,100,7\n950230,1,2,0.5,1.5,100,7\n950106,1,2,0.5,1.5,100,7\n", 2},
        {"CAN", "ES.can", "title = x\r\n01 05 2005 09 30 1 2 0.5 1.5\r\n02 30 2005 09 35 1 2 0.5 1.5\r\n"
                          "01 06 2005 09 30 1 2 0.5 1.5\r\n", 3},
        {"CAN", "TM.can", "title = x\r\n01 05 2005 09 30 1 2 0.5 1.5\r\n01 05 2005 09 75 1 2 0.5 1.5\r\n"
                          "01 06 2005 09 30 1 2 0.5 1.5\r\n", 3},
        {"QVI", "ES.qvd", "ticks = 5\nmin = 1\ncolumns\n1050103 0930 1 2 0.5 1.5 10\n1051301 0930 1 2 0.5 1.5 10\n"
                          "1050105 0930 1 2 0.5 1.5 10\n", 5},
        {"QVI", "ES.qvt", "ticks = 5\nmin = 1\ncolumns\n1050103 0930 1 2 0.5 1.5 10\n1050103 2599 1 2 0.5 1.5 10\n"
                          "1050103 0931 1 2 0.5 1.5 10\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteText(dir.path() / c.file, c.text);
        const auto item = ReadItem(c.type, folder, c.file);
        EXPECT_EQ(item.result, 1);
        EXPECT_EQ(item.bars.size(), 1u);
        EXPECT_EQ(item.damaged, c.line);
        EXPECT_TRUE(item.damaged_line);
    }
}

// A spreadsheet that saves text as UTF-8 often puts a byte-order mark before
// the first line: every text type reads such a file, and a layout file
// written so, as it reads the same without the mark.
TEST_F(TextReaders, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
    const std::string bom = "\xEF\xBB\xBF";
    WriteText(dir.path() / "txtinfo.inf", bom + LayoutText(",", 0, 1, 0, 2, 3, 4, 5, 6, 7, "MM_DD_CCYY", "N_A", "prn", -3));
    struct Case { const char* type; const char* file; std::string text; double first; };
    const Case cases[] = {
        {"TXT", "IBM", "01/03/2005,10.5,11.25,10,11,1200,5\r\n01/04/2005,11,12.75,10.5,12,1300,6\r\n",
         Day(2005, 1, 3)},
        {"CSF", "C.csf", "950103,1,2,0.5,1.5,100,7\n950104,1,2,0.5,1.5,100,7\n", Day(1995, 1, 3)},
        {"CAN", "ES.can", "title = x\r\n01 05 2005 09 30 1 2 0.5 1.5\r\n01 06 2005 09 30 1 2 0.5 1.5\r\n",
         Day(2005, 1, 5)},
        {"QVI", "ES.qvd", "ticks = 5\nmin = 1\ncolumns\n1050103 0930 1 2 0.5 1.5 10\n1050104 0930 1 2 0.5 1.5 10\n",
         Day(2005, 1, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = c.file + std::string(c.type == std::string("TXT") ? ".prn" : "");
        WriteText(dir.path() / file, bom + c.text);
        const auto item = ReadItem(c.type, folder, c.file);
        EXPECT_EQ(item.result, 2);
        ASSERT_EQ(item.bars.size(), 2u);
        EXPECT_EQ(std::floor(item.bars[0].DateTime), c.first);
        EXPECT_EQ(item.damaged, 0);
        EXPECT_FALSE(item.damaged_line);
    }
    // The mark is dropped at the file's start only.
    EXPECT_EQ(TextModeLines(dir, bom + "a\n" + bom + "b\n", 254, false), (std::vector<std::string>{"a", bom + "b"}));
}

TEST_F(TextReaders, ItemListsOfTheTextTypes) {
    WriteText(dir.path() / "txtinfo.inf", "ext = prn\ndt = 1\n");
    for (const char* name : {"A.prn", "B.PRN", "C.csv", "D.csv", "E.csf", "F.can", "G.can"}) WriteText(dir.path() / name, "");
    ASSERT_EQ(fixture::List("TXT", folder), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"A", "A"}, {"B", "B"}}));
    EXPECT_EQ(fixture::List("CQG", folder, 1), MKT_ERR_LIST_STOPPED);
    EXPECT_EQ(fixture::List("QLK", folder), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"C", "C"}, {"D", "D"}}));
    EXPECT_EQ(fixture::List("CSF", folder, 1), 0);  // runs to the end whatever the callback says
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"E.csf", "E.csf"}}));
    EXPECT_EQ(fixture::List("CAN", folder, 1), MKT_ERR_LIST_STOPPED);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"F.can", "F.can"}}));

    fixture::TempFolder bare;
    EXPECT_EQ(fixture::List("TXT", bare.str()), 0);  // no layout: nothing listed
    EXPECT_TRUE(fixture::Listed().empty());
}

}  // namespace
