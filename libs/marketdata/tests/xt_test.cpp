// The XT reader over the real tick-file library, loaded by name, on tick
// files written byte by byte: the bar sizes and sessions the caller asks for,
// the count that leaves out the empty bars closing the last day, yearly files
// read with the year before, and files that are not there.
#include "common/civil_date.h"
#include "libs/marketdata/data_type_table.h"
#include "libs/marketdata/tick_library_link.h"
#include "libs/marketdata/xt_file.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/tickfile/tests/tick_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ticktest;

double XtDay(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
double Hhmm(int hhmm) { return (hhmm / 100 * 1800 + hhmm % 100 * 30) / 43200.0 + 1.0 / 864000.0; }

struct Request {
    bool day = true, evening = false, per_day = false;
    int32_t size = 5;
};

struct XtItem {
    int32_t result = 0;
    MktFileInfo info{};
    std::vector<MktBarRec> bars;
};

XtItem ReadXt(const std::string& folder, const std::string& name, const Request& r) {
    XtItem item;
    item.info.FieldFlags[0] = r.day;
    item.info.FieldFlags[1] = r.evening;
    item.info.FieldFlags[2] = r.per_day;
    item.info.BarCount = r.size;
    item.result = MktFileOpen("XT", folder.c_str(), name.c_str(), &item.info);
    MktBarRec bar{};
    while (item.result > 0 && MktReadBar(&bar)) item.bars.push_back(bar);
    MktFileClose();
    return item;
}

class XtReader : public ::testing::Test {
protected:
    TempFolder dir;
    std::string folder = dir.path().string();
};

TEST(TickLibraryLink, LoadedByNameBesideTheReaders) {
    EXPECT_TRUE(mkt::TickLibraryLinked());
    void* handle = mkt::LoadTickLibrary();
    ASSERT_NE(handle, nullptr);
    for (const char* name : {"AllocateTickBars", "FreeTickBars", "GetTickBars"})
        EXPECT_NE(mkt::FindTickFunction(handle, name), nullptr) << name;
    mkt::ReleaseTickLibrary(handle);
}

TEST_F(XtReader, MinuteBarsByTradingDayWithoutTheEmptyBarsClosingTheLastDay) {
    const Part first = MakePart(Ticks({{947, 1000}, {949, 1005}, {950, 1002}, {951, 998}, {1559, 1010}}), true, 100, {}, 990);
    WriteFile(dir / "SP_98M.xt", BuildFile(Header{}, {DayOf(19980316, std::nullopt, first, true),
                                                       DayOf(19980317, Ticks({{931, 1000}, {936, 1001}}))}));
    const XtItem item = ReadXt(folder, "SP_98M", Request{});
    // 78 five-minute bars on the first day, flat ones inside it counted; the
    // second day ends after its second bar.
    ASSERT_EQ(item.result, 80);
    EXPECT_EQ(item.info.BarCount, 80);
    EXPECT_EQ(item.bars.size(), 80u);
    EXPECT_EQ(item.info.FirstDate, XtDay(1998, 3, 16));
    EXPECT_EQ(item.info.LastDate, XtDay(1998, 3, 17));
    EXPECT_EQ(item.info.PriceFormat, 2);
    EXPECT_EQ(item.info.Periodicity, 'T');
    EXPECT_EQ(item.info.FieldFlags[MKT_FIELD_OPEN_INTEREST], 0);
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, XtDay(1998, 3, 16) + Hhmm(935));
    EXPECT_FLOAT_EQ(item.bars[0].Close, 9.90f);
    EXPECT_FLOAT_EQ(item.bars[0].Volume, 0);
    EXPECT_DOUBLE_EQ(item.bars[3].DateTime, XtDay(1998, 3, 16) + Hhmm(950));
    EXPECT_FLOAT_EQ(item.bars[3].Open, 10.00f);
    EXPECT_FLOAT_EQ(item.bars[3].High, 10.05f);
    EXPECT_FLOAT_EQ(item.bars[3].Low, 10.00f);
    EXPECT_FLOAT_EQ(item.bars[3].Close, 10.05f);
    EXPECT_FLOAT_EQ(item.bars[3].Volume, 2);  // ticks, up and down
    EXPECT_DOUBLE_EQ(item.bars[79].DateTime, XtDay(1998, 3, 17) + Hhmm(940));
    EXPECT_FLOAT_EQ(item.bars[79].Close, 10.01f);
}

TEST_F(XtReader, BarsPerDaySplitTheWantedSessions) {
    Header header;
    header.day_end = 1615;  // 405 minutes: 9 bars of 45
    WriteFile(dir / "ES_98M.xt", BuildFile(header, {DayOf(19980316, Ticks({{931, 1000}, {1614, 1010}}))}));
    Request r;
    r.per_day = true;
    r.size = 9;
    const XtItem item = ReadXt(folder, "ES_98M", r);
    ASSERT_EQ(item.result, 9);
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, XtDay(1998, 3, 16) + Hhmm(1015));
    EXPECT_DOUBLE_EQ(item.bars[1].DateTime, XtDay(1998, 3, 16) + Hhmm(1100));
    EXPECT_FLOAT_EQ(item.bars[8].Close, 10.10f);

    r.day = false;  // no session wanted: no bars
    EXPECT_EQ(ReadXt(folder, "ES_98M", r).result, 0);
}

TEST_F(XtReader, YearlyFilesAndIndexesJoinTheYearBefore) {
    auto day_file = [&](const std::string& name, int date) {
        WriteFile(dir / (name + ".xt"), BuildFile(Header{}, {DayOf(date, Ticks({{931, 1000}, {1000, 1010}}))}));
    };
    day_file("$SPX__07Y", 20070103);
    Request daily;
    daily.size = TT_BARS_DAILY;
    XtItem alone = ReadXt(folder, "$SPX__07Y", daily);
    EXPECT_EQ(alone.result, 1);
    EXPECT_EQ(alone.info.FirstDate, XtDay(2007, 1, 3));

    day_file("$SPX__06Y", 20061229);
    const XtItem joined = ReadXt(folder, "$SPX__07Y", daily);
    ASSERT_EQ(joined.result, 2);
    EXPECT_EQ(joined.info.FirstDate, XtDay(2006, 12, 29));
    EXPECT_EQ(joined.info.LastDate, XtDay(2007, 1, 3));
    EXPECT_FLOAT_EQ(joined.bars[1].Close, 10.10f);

    day_file("NQ00Y", 20000104);
    day_file("NQ99Y", 19991230);
    EXPECT_EQ(ReadXt(folder, "NQ00Y", daily).info.FirstDate, XtDay(1999, 12, 30));  // 99 comes before 00
}

// A day of more bars than the set holds at first is read whole, and the
// day after it still follows.
TEST_F(XtReader, ADayOfFiveHundredMinuteBarsIsReadWhole) {
    Header header;
    header.day_end = 1750;  // 500 minutes from 9:30
    std::vector<Tick> ticks;
    for (int m = 0; m < 500; ++m) ticks.push_back({Minute(930) + m, 1000 + m % 10, 100});
    WriteFile(dir / "NQ_98M.xt", BuildFile(header, {DayOf(19980316, ticks), DayOf(19980317, Ticks({{930, 1200}}))}));
    Request r;
    r.size = 1;
    const XtItem item = ReadXt(folder, "NQ_98M", r);
    ASSERT_EQ(item.result, 501);
    ASSERT_EQ(item.bars.size(), 501u);
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, XtDay(1998, 3, 16) + Hhmm(931));
    EXPECT_FLOAT_EQ(item.bars[0].Close, 10.00f);
    EXPECT_DOUBLE_EQ(item.bars[499].DateTime, XtDay(1998, 3, 16) + Hhmm(1750));
    EXPECT_FLOAT_EQ(item.bars[499].Close, 10.09f);
    EXPECT_DOUBLE_EQ(item.bars[500].DateTime, XtDay(1998, 3, 17) + Hhmm(931));
    EXPECT_FLOAT_EQ(item.bars[500].Close, 12.00f);
}

// A reader opened directly, to see the library's set behind the bar records.
struct OpenXt {
    MktFileInfo info{};
    mkt::XTFile file{mkt::DataTypeAt(mkt::FindDataType("XT"))};
    int32_t result = 0;
    OpenXt(const std::string& folder, const std::string& name, const Request& r) {
        info.FieldFlags[0] = r.day;
        info.FieldFlags[1] = r.evening;
        info.FieldFlags[2] = r.per_day;
        info.BarCount = r.size;
        file.SetInfo(&info);
        result = file.Open(folder, name);
    }
};

// A day whose ticks all lie in the session the chart leaves out has no bars
// in any set: the set is not grown for it.
TEST_F(XtReader, ADayOfTicksOnlyInTheSessionLeftOutKeepsTheSet) {
    Header header;
    header.evening_start = 1730;
    header.evening_end = 1800;
    const Part evening = MakePart(Ticks({{1731, 1000}, {1736, 1001}}), true);
    const Part day = MakePart(Ticks({{931, 1000}, {936, 1001}}), true);
    WriteFile(dir / "EV_98M.xt", BuildFile(header, {DayOf(19980316, evening, std::nullopt, true),
                                                     DayOf(19980317, std::nullopt, day, true),
                                                     DayOf(19980318, evening, day, true)}));
    const struct { bool day, evening; int32_t bars; } kCases[] = {
        {true, false, 78 + 2},  // the evening-only day left out; five-minute bars 9:30 to 16:00
        {false, true, 6 + 2},   // the day-only day left out; 17:30 to 18:00
    };
    for (const auto& c : kCases) {
        Request r;
        r.day = c.day;
        r.evening = c.evening;
        OpenXt xt(folder, "EV_98M", r);
        EXPECT_EQ(xt.result, c.bars) << "day " << c.day;
        EXPECT_EQ(xt.file.BarSet().capacity, mkt::XTFile::kCapacity) << "day " << c.day;
    }
}

// A day too long for the set is asked again in a larger one; its first tick
// takes the side the day before ended on, not the side the failed fill
// reached.
TEST_F(XtReader, ADayAskedAgainStartsFromTheSideTheDayBeforeEndedOn) {
    std::vector<Tick> rising;
    for (int m = 0; m < 500; ++m) rising.push_back({Minute(931) + m / 2, 1000 + m, 100});
    WriteFile(dir / "UP_98M.xt", BuildFile(Header{}, {DayOf(19980316, Ticks({{931, 1000}, {932, 990}})),
                                                     DayOf(19980317, rising)}));
    Request r;
    r.size = -1;  // a bar per tick
    OpenXt xt(folder, "UP_98M", r);
    // The count pass read the long day last, in the grown set.
    ASSERT_EQ(xt.result, 2 + 500);
    const TickBarSet& set = xt.file.BarSet();
    ASSERT_GT(set.capacity, mkt::XTFile::kCapacity);
    ASSERT_EQ(set.dates[0], 19980317);
    EXPECT_EQ(set.upTicks[0], 0);
    EXPECT_EQ(set.downTicks[0], 1);  // the day before ended on a fall
    EXPECT_EQ(set.upTicks[1], 1);
}

// Bar size 0: every tick of every day, the last day's too, with its price
// as all four prices and a volume of one tick.
TEST_F(XtReader, SingleTicksComeOutWithTheirPrices) {
    WriteFile(dir / "YM_98M.xt", BuildFile(Header{}, {DayOf(19980316, Ticks({{931, 1000}, {932, 1005}})),
                                                       DayOf(19980317, Ticks({{940, 990}, {941, 995}, {945, 1001}}))}));
    Request r;
    r.size = 0;
    const XtItem item = ReadXt(folder, "YM_98M", r);
    ASSERT_EQ(item.result, 5);
    ASSERT_EQ(item.bars.size(), 5u);
    const struct { double at; float price; } expected[] = {
        {XtDay(1998, 3, 16) + Hhmm(931), 10.00f}, {XtDay(1998, 3, 16) + Hhmm(932), 10.05f},
        {XtDay(1998, 3, 17) + Hhmm(940), 9.90f},  {XtDay(1998, 3, 17) + Hhmm(941), 9.95f},
        {XtDay(1998, 3, 17) + Hhmm(945), 10.01f},
    };
    for (size_t i = 0; i < 5; ++i) {
        const MktBarRec& b = item.bars[i];
        EXPECT_DOUBLE_EQ(b.DateTime, expected[i].at) << i;
        for (float v : {b.Open, b.High, b.Low, b.Close}) EXPECT_FLOAT_EQ(v, expected[i].price) << i;
        EXPECT_FLOAT_EQ(b.Volume, 1) << i;
    }
}

TEST(XtNames, YearDigitsAndWideDates) {
    struct Case { const char* name; size_t at; };
    const Case kCases[] = {{"SP_98M", 3}, {"$SPX__07Y", 6}, {"IBM_07", 4}, {"IBM", std::string::npos},
                           {"Y", std::string::npos}, {"A9Z", std::string::npos}};
    for (const auto& c : kCases) EXPECT_EQ(mkt::XTFile::YearDigitsAt(c.name), c.at) << c.name;
    EXPECT_EQ(mkt::XTFile::WideDate(980316), 19980316);
    EXPECT_EQ(mkt::XTFile::WideDate(70103), 20070103);
    EXPECT_EQ(mkt::XTFile::WideDate(20070103), 20070103);
}

// The bars are asked for day by day up to the header's last date; a last date
// past the ten years a file's index holds is damage, read up to those years
// rather than asked for until the far date (which would never end).
TEST_F(XtReader, ALastDateFarPastTheFileEndsWithinItsYears) {
    for (int last : {19981231, 20071231, 99991231, 0x7FFFFFFF}) {
        Header header;
        header.last_date = last;
        WriteFile(dir / "SP_98M.xt", BuildFile(header, {DayOf(19980316, Ticks({{931, 1000}, {1559, 1010}}))}));
        Request r;
        r.per_day = true;
        r.size = 1;
        const XtItem item = ReadXt(folder, "SP_98M", r);
        ASSERT_EQ(item.result, 1) << last;
        ASSERT_EQ(item.bars.size(), 1u) << last;
        EXPECT_DOUBLE_EQ(std::floor(item.bars[0].DateTime), XtDay(1998, 3, 16)) << last;
    }
}

// A header factor under which no price can be shown (past 7 decimals, or a
// fraction finer than 2048ths) is refused, naming the tick file and the
// factor, before any bar is made of it; the factors of the table open with
// their price-format codes. The header holds an i16: its ends are tried.
TEST_F(XtReader, AFactorUnderWhichNoPriceCanBeShownIsRefusedNamingIt) {
    const std::string past_decimals = "it puts them past the 7 decimals a price is shown with";
    const std::string past_fractions = "a negative factor is a fraction, from -1 (eighths) to -9 (2048ths)";
    struct Case { int scale; bool refused; int32_t price_format; };
    const Case kCases[] = {
        {-32768, true, 0}, {-99, true, 0}, {-50, true, 0}, {-11, true, 0}, {-10, true, 0},
        {-9, false, -11},  {-8, false, -10}, {-7, false, -9}, {-6, false, -8},   {-2, false, -4}, {-1, false, -3}, {0, false, 0}, {7, false, 7},
        {8, true, 0},      {23, true, 0},   {99, true, 0},   {32767, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.scale);
        Header header;
        header.price_scale = c.scale;
        WriteFile(dir / "SP_98M.xt", BuildFile(header, {DayOf(19980316, Ticks({{931, 1000}, {1559, 1010}}))}));
        Request r;
        r.per_day = true;
        r.size = 1;
        const XtItem item = ReadXt(folder, "SP_98M", r);
        if (!c.refused) {
            ASSERT_EQ(item.result, 1);
            EXPECT_EQ(item.info.PriceFormat, c.price_format);
            EXPECT_GT(item.bars[0].High, 0.0f);
            continue;
        }
        EXPECT_EQ(item.result, MKT_ERR_BAD_TYPE);
        EXPECT_TRUE(item.bars.empty());
        char text[1024] = "";
        MktOpenFailureText(text, sizeof text);
        EXPECT_EQ(std::string(text), (dir.path() / "SP_98M.xt").string() + ": the conversion factor " +
                                         std::to_string(c.scale) + " (in its header) is not one its prices can be "
                                         "read by: " + (c.scale > 0 ? past_decimals : past_fractions) +
                                         "; no price of the file can be shown");
    }
}

TEST_F(XtReader, MissingOrShortFilesHaveNoBars) {
    EXPECT_EQ(ReadXt(folder, "NONE_98M", Request{}).result, 0);
    WriteFile(dir / "CUT_98M.xt", ticktest::Bytes(100, 0));
    EXPECT_EQ(ReadXt(folder, "CUT_98M", Request{}).result, 0);
    EXPECT_EQ(ReadXt(folder, "", Request{}).result, MKT_ERR_EMPTY_NAME);
}

// What the charting program tells of an item (no bars, damage, a price
// code it shows in another) names the tick file with its ".xt", as the user
// finds it in the folder: whole, cut short, or not there at all.
TEST_F(XtReader, TheFileOpenedIsTheTickFileWithItsExtension) {
    WriteFile(dir / "SP_98M.xt", BuildFile(Header{}, {DayOf(19980316, Ticks({{931, 1000}, {1559, 1010}}))}));
    WriteFile(dir / "CUT_98M.xt", ticktest::Bytes(100, 0));
    struct Case { const char* item; int32_t result; };
    const Case kCases[] = {{"SP_98M", 1}, {"CUT_98M", 0}, {"NONE_98M", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.item);
        MktFileInfo info{};
        info.FieldFlags[0] = 1;
        info.FieldFlags[2] = 1;
        info.BarCount = 1;
        EXPECT_EQ(MktFileOpen("XT", folder.c_str(), c.item, &info), c.result);
        char opened[1024] = "";
        MktOpenedFile(opened, sizeof opened);
        EXPECT_EQ(std::string(opened), (dir.path() / (std::string(c.item) + ".xt")).string());
        MktFileClose();
    }
}

TEST_F(XtReader, ItemsAreTheTickFilesOfTheFolder) {
    WriteFile(dir / "SP_98M.xt", ticktest::Bytes(146, 0));
    WriteFile(dir / "other.txt", ticktest::Bytes(1, 0));
    std::vector<std::pair<std::string, std::string>> items;
    static std::vector<std::pair<std::string, std::string>>* sink;
    sink = &items;
    EXPECT_EQ(MktGetItemList("XT", folder.c_str(),
                             [](const char* text, const char* name) -> uint8_t { sink->emplace_back(text, name); return 1; }),
              0);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"SP_98M.xt", "SP_98M"}}));
}

}  // namespace
