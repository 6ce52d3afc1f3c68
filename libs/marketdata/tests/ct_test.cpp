// Kalvexion folders read natively: MASTER, F<n>.DAT and the optional F<n>.DOP.
#include "fixture_bytes.h"
#include "libs/marketdata/quotelink4.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

namespace {

using fixture::Bytes;

float CtSerial(int y, int m, int d) { return static_cast<float>(civil::SerialFromYmd(y, m, d)); }

struct Entry {
    uint8_t file_number, fields;
    std::string name;
    char periodicity;
    std::string symbol;
    uint8_t width = 0;  // 0: 4 x fields
};

Bytes Master(const std::vector<Entry>& entries) {
    Bytes b;
    b.u16(static_cast<uint32_t>(entries.size())).u16(static_cast<uint32_t>(entries.size())).zeros(45).u32(0);
    for (const auto& e : entries) {
        b.u8(e.file_number).u16(101).u8(e.width ? e.width : 4 * e.fields).u8(e.fields).zeros(2).text(e.name, 16)
            .zeros(2).mbf(1050103).mbf(1050104).u8(e.periodicity).u16(0).text(e.symbol, 14)
            .u8(e.symbol.size() >= 14 ? 0 : ' ')  // zero after a symbol that fills the field
            .u8(' ').u8(0);
    }
    return b;
}

// A data file: the header record with the count plus one, then the records.
Bytes DataFile(int fields, const std::vector<std::vector<float>>& records, int header_count = -1) {
    Bytes b;
    b.u16(0).u16(header_count >= 0 ? header_count : static_cast<int>(records.size()) + 1).zeros(4 * fields - 4);
    for (const auto& r : records)
        for (float v : r) b.mbf(v);
    return b;
}

class CtFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::Write(dir.path() / "MASTER", Master({
            {1, 7, "INTL BUS MACH", 'D', "IBM"},
            {2, 8, "ES MINI", 'I', "ES"},
            {3, 7, "SUBFOLDER  <DIR>", 'D', "SUB"},
            {4, 7, "GOLD", 'D', "GC"},
            {5, 5, "NO SYMBOL", 'D', ""},
        }));
        // Seven fields without a description file: date, open, high, low, close, volume, open interest.
        fixture::Write(dir.path() / "F1.DAT", DataFile(7, {
            {1050103, 10, 10500, 9, 10.5f, 1000, 77},
            {1050104, 11, 10400, 10, 11, 2000, 78},
        }));
        fixture::Write(dir.path() / "F2.DAT", DataFile(8, {{1050103, 103000, 1, 2, 0.5f, 1.5f, 10, 0}}));
        fixture::WriteText(dir.path() / "F2.DOP",
                           "\"DATE\",0,0\r\n\"TIME\",5,5\r\n\"OPEN\",5,5\r\n\"HIGH\",5,5\r\n\"LOW\",5,5\r\n"
                           "\"CLOSE\",5,-3\r\n\"VOL\",0,0\r\n\"OI\",0,0\r\n\x1A");
        // A description that names only four fields: they take columns 1 to 4, OPEN keeps its default.
        fixture::Write(dir.path() / "F4.DAT", DataFile(7, {{1050103, 95.5f, 90, 92, 91, 5, 6}}));
        fixture::WriteText(dir.path() / "f4.dop", "\"DATE\",0,0\n\"HIGH\",5,5\n\"LOW\",5,5\n\"CLOSE\",5,5\n");
        fixture::Write(dir.path() / "F5.DAT", DataFile(5, {{1050103, 3, 2, 2.5f, 100}, {1050104, 32767, 2, 2, 1}}));
    }
    fixture::TempFolder dir;
};

TEST_F(CtFolder, SevenFieldsByDefault) {
    const std::string key = std::string("IBM") + std::string(13, ' ') + "D";
    const auto item = fixture::ReadItem("CT", dir.str(), key);
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.BarCount, 2);
    EXPECT_EQ(item.info.FirstDate, CtSerial(2005, 1, 3));
    EXPECT_EQ(item.info.LastDate, CtSerial(2005, 1, 4));
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    EXPECT_FLOAT_EQ(item.info.LargestValue, 10500.0f);
    EXPECT_EQ(item.info.PriceFormat, 1);  // largest high above 10000
    ASSERT_EQ(item.bars.size(), 2u);
    EXPECT_EQ(item.bars[0].DateTime, CtSerial(2005, 1, 3));
    EXPECT_EQ(item.bars[0].Open, 10.0f);
    EXPECT_EQ(item.bars[0].High, 10500.0f);
    EXPECT_EQ(item.bars[0].Close, 10.5f);
    EXPECT_EQ(item.bars[0].Volume, 1000.0f);
    EXPECT_EQ(item.bars[0].OpenInterest, 77.0f);
    // The key is compared without regard to case, over 17 characters.
    EXPECT_EQ(fixture::ReadItem("KX", dir.str(), "ibm" + std::string(13, ' ') + "d and more").result, 2);
}

TEST_F(CtFolder, IntradayWithADescriptionFile) {
    const auto item = fixture::ReadItem("CT", dir.str(), std::string("ES MINI") + std::string(9, ' ') + "I");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(item.info.PriceFormat, -3);  // CLOSE's second number
    EXPECT_EQ(item.info.Periodicity, 'I');
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, CtSerial(2005, 1, 3) + (10 * 1800 + 30 * 30) / 43200.0);
    EXPECT_EQ(item.bars[0].Low, 0.5f);
}

TEST_F(CtFolder, DescriptionNamingSomeFields) {
    const auto item = fixture::ReadItem("CT", dir.str(), "GC" + std::string(14, ' ') + "D");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(item.info.PriceFormat, 3);  // largest high 95.5
    EXPECT_EQ(item.bars[0].High, 95.5f);  // column 2
    EXPECT_EQ(item.bars[0].Open, 95.5f);  // OPEN keeps its default column 2
    EXPECT_EQ(item.bars[0].Close, 92.0f);
    EXPECT_EQ(item.bars[0].Volume, 5.0f);
}

TEST_F(CtFolder, AnEndMarkerInTheSecondColumnEndsTheReading) {
    const auto item = fixture::ReadItem("CT", dir.str(), "NO SYMBOL" + std::string(7, ' ') + "D");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(item.bars.size(), 1u);
}

TEST_F(CtFolder, KeysAndLists) {
    // KXA keys every security by its symbol, intraday or not.
    EXPECT_EQ(fixture::ReadItem("KXA", dir.str(), "ES" + std::string(14, ' ') + "I").result, 1);
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), "ES" + std::string(14, ' ') + "I").result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), "SUB" + std::string(13, ' ') + "D").result, MKT_ERR_NOT_FOUND);

    ASSERT_EQ(fixture::List("CT", dir.str(), 1), 0);  // this list cannot be stopped
    ASSERT_EQ(fixture::Listed().size(), 4u);
    EXPECT_EQ(fixture::Listed()[0], (std::pair<std::string, std::string>{"INTL BUS MACH    D",
                                                                        "IBM" + std::string(13, ' ') + "D"}));
    EXPECT_EQ(fixture::Listed()[1].second, "ES MINI" + std::string(9, ' ') + "I");
    for (const auto& [display, item] : fixture::Listed())
        EXPECT_EQ(fixture::ReadItem("CT", dir.str(), item).result > 0, true) << item;
    ASSERT_EQ(fixture::List("KXA", dir.str()), 0);
    EXPECT_EQ(fixture::Listed()[1].first, "ES" + std::string(14, ' ') + "I");
}

// A symbol of all 14 characters, daily and weekly: each entry has a name of
// its own and opens its own data.
TEST(CtLongSymbol, DailyAndWeeklyEntriesKeepTheirOwnNames) {
    fixture::TempFolder dir;
    const std::string symbol = "ABCDEFGHIJKLMN";
    fixture::Write(dir.path() / "MASTER", Master({{1, 5, "LONG DAILY", 'D', symbol}, {2, 5, "LONG WEEKLY", 'W', symbol}}));
    fixture::Write(dir.path() / "F1.DAT", DataFile(5, {{1050103, 1, 2, 1.5f, 10}, {1050104, 1, 2, 1.75f, 11}}));
    fixture::Write(dir.path() / "F2.DAT", DataFile(5, {{1050107, 3, 4, 3.5f, 12}}));
    ASSERT_EQ(fixture::List("CT", dir.str()), 0);
    ASSERT_EQ(fixture::Listed().size(), 2u);
    const std::string daily = fixture::Listed()[0].second, weekly = fixture::Listed()[1].second;
    EXPECT_EQ(daily, symbol + "  D");
    EXPECT_EQ(weekly, symbol + "  W");
    const auto d = fixture::ReadItem("CT", dir.str(), daily);
    const auto w = fixture::ReadItem("CT", dir.str(), weekly);
    ASSERT_EQ(d.result, 2);
    ASSERT_EQ(w.result, 1);
    EXPECT_FLOAT_EQ(d.bars[1].Close, 1.75f);
    EXPECT_FLOAT_EQ(w.bars[0].Close, 3.5f);
    EXPECT_EQ(w.info.Periodicity, 'W');
}

// A field ended by a zero before its last characters keys as its text,
// whatever older bytes follow the zero: the names of earlier lists still open.
TEST(CtZeroEndedFields, KeyAsTheirTextUpToTheZero) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "MASTER", Master({
        {1, 5, "DAILY", 'D', std::string("IBM\0OLD", 7)},
        {2, 5, std::string("ES MINI\0STALE", 13), 'I', "ES"},
    }));
    fixture::Write(dir.path() / "F1.DAT", DataFile(5, {{1050103, 1, 2, 1.5f, 10}}));
    fixture::Write(dir.path() / "F2.DAT", DataFile(5, {{1050103, 3, 4, 3.5f, 12}, {1050104, 3, 4, 3.75f, 13}}));
    ASSERT_EQ(fixture::List("CT", dir.str()), 0);
    ASSERT_EQ(fixture::Listed().size(), 2u);
    const struct { const char* key; int32_t bars; } kCases[] = {{"IBM", 1}, {"ES MINI", 2}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fixture::Listed()[i].second, kCases[i].key);
        EXPECT_EQ(fixture::ReadItem("CT", dir.str(), kCases[i].key).result, kCases[i].bars) << kCases[i].key;
    }
}

TEST(CtBadInput, MissingAndDamagedFiles) {
    fixture::TempFolder dir;
    const std::string key = "IBM" + std::string(13, ' ') + "D";
    const auto no_master = fixture::ReadItem("CT", dir.str(), key);
    EXPECT_EQ(no_master.result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(no_master.failure, (dir.path() / "MASTER").string() +
                                     ": there is no such file; the folder's securities are listed in it");
    EXPECT_EQ(fixture::List("CT", dir.str()), 0);
    fixture::Write(dir.path() / "MASTER", Master({{1, 7, "INTL BUS MACH", 'D', "IBM"}}));
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), key).result, MKT_ERR_OPEN);  // no F1.DAT
    // The library names the file that is missing, not the folder or the item.
    char unopened[512];
    EXPECT_EQ(MktUnopenedFile(unopened, sizeof unopened), static_cast<int32_t>((dir.path() / "F1.DAT").string().size()));
    EXPECT_EQ(std::string(unopened), (dir.path() / "F1.DAT").string());
    char small[4] = "abc";
    EXPECT_EQ(MktUnopenedFile(small, sizeof small), -1);
    EXPECT_STREQ(small, "");
    fixture::Write(dir.path() / "F1.DAT", Bytes().u16(0));
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), key).result, MKT_ERR_SHORT_FILE);
    // Another failure, after a missing F1.DOP passed over: no file to name.
    EXPECT_EQ(MktUnopenedFile(unopened, sizeof unopened), 0);
    EXPECT_STREQ(unopened, "");
    // A header claiming more records than the file holds: the records there are.
    fixture::Write(dir.path() / "F1.DAT", DataFile(7, {{1050103, 1, 2, 0.5f, 1, 1, 1}}, 500));
    const auto item = fixture::ReadItem("CT", dir.str(), key);
    EXPECT_EQ(item.result, 1);
    EXPECT_EQ(item.bars.size(), 1u);
    // A MASTER whose count runs past its end, and entries with odd field counts.
    Bytes master = Master({{1, 9, "WIDE", 'D', "W", 12}, {1, 0, "ZERO", 'D', "Z", 0}});
    master[0] = 200;
    fixture::Write(dir.path() / "MASTER", master);
    // Nine fields in 12-byte records: 56 bytes hold 3 records, but nine fields
    // have no default columns, so no record has a date: the file is damaged
    // at its first record and gives no bar.
    const std::string wide_key = "W" + std::string(15, ' ') + "D";
    MktFileInfo info{};
    ASSERT_EQ(MktFileOpen("CT", dir.str().c_str(), wide_key.c_str(), &info), 3);
    MktBarRec bar{};
    EXPECT_EQ(MktReadBar(&bar), 0);
    uint8_t is_line = 1;
    EXPECT_EQ(MktDamagedPlace(&is_line), 1);
    EXPECT_EQ(is_line, 0);
    MktFileClose();
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), "Z" + std::string(15, ' ') + "D").result, MKT_ERR_BAD_TYPE);
}

// A failed open names the file at fault and what is wrong with it: the MASTER
// entry that gives records no field, a data file shorter than its header.
TEST(CtBadInput, AFailedOpenNamesTheFileAndWhatIsWrong) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "MASTER", Master({{1, 0, "ZERO", 'D', "Z", 0}, {2, 7, "CUT", 'D', "C"}}));
    fixture::Write(dir.path() / "F1.DAT", DataFile(7, {{1050103, 1, 2, 0.5f, 1, 1, 1}}));
    fixture::Write(dir.path() / "F2.DAT", Bytes().u16(0));
    const std::string zero = "Z" + std::string(15, ' ') + "D";
    const auto no_field = fixture::ReadItem("CT", dir.str(), zero);
    EXPECT_EQ(no_field.result, MKT_ERR_BAD_TYPE);
    EXPECT_EQ(no_field.failure, (dir.path() / "MASTER").string() + ": the entry of " + zero +
                                    " gives its records no field (width and field count 0)");
    const auto cut = fixture::ReadItem("CT", dir.str(), "C" + std::string(15, ' ') + "D");
    EXPECT_EQ(cut.result, MKT_ERR_SHORT_FILE);
    EXPECT_EQ(cut.failure, (dir.path() / "F2.DAT").string() + ": the file ends before a header or record it must hold");
}

// An entry whose width byte is 0 has records of 4 bytes a field, up to 1,020
// bytes for 255 fields: each is read whole, at its own width, and its fields
// past the eighth are never bars' fields.
TEST(CtBadInput, AZeroWidthWithManyFieldsReadsRecordsOfTheirWholeWidth) {
    for (int fields : {65, 64 + 63, 200, 255}) {
        SCOPED_TRACE(fields);
        fixture::TempFolder dir;
        Bytes master = Master({{1, static_cast<uint8_t>(fields), "MANY", 'D', "MANY"}});
        master[53 + 3] = 0;  // the width byte
        fixture::Write(dir.path() / "MASTER", master);
        fixture::WriteText(dir.path() / "F1.DOP", "\"DATE\",0,0\r\n\"HIGH\",0,0\r\n\"LOW\",0,0\r\n\"CLOSE\",0,0\r\n");
        std::vector<std::vector<float>> records;
        for (int r = 0; r < 3; ++r) {
            std::vector<float> record(static_cast<size_t>(fields), 1.0e8f);  // bytes that would overrun a short buffer
            record[0] = static_cast<float>(1050103 + r);
            record[1] = 12.0f + r;
            record[2] = 11.0f;
            record[3] = 11.5f;
            records.push_back(record);
        }
        fixture::Write(dir.path() / "F1.DAT", DataFile(fields, records));
        const auto item = fixture::ReadItem("CT", dir.str(), "MANY" + std::string(12, ' ') + "D");
        ASSERT_EQ(item.result, 3);
        ASSERT_EQ(item.bars.size(), 3u);
        EXPECT_EQ(item.bars[2].DateTime, CtSerial(2005, 1, 5));
        EXPECT_EQ(item.bars[2].High, 14.0f);
        EXPECT_EQ(item.bars[2].Close, 11.5f);
        EXPECT_EQ(item.info.LargestValue, 14.0f);
    }
}

// A count word of 0 says nothing of the records behind it, and records past
// one that reads fewer are bars all the same where they read as bars of the
// series: as the data-file library does, the reader takes them, under either
// code. A record past the count that is no bar (no date) is not taken.
TEST(CtBadInput, ACountWordOfZeroOrOfFewerReadsTheBarsTheFileHolds) {
    fixture::TempFolder dir;
    const std::string key = "IBM" + std::string(13, ' ') + "D";
    fixture::Write(dir.path() / "MASTER", Master({{1, 7, "INTL BUS MACH", 'D', "IBM"}}));
    for (uint16_t count : {0, 2}) {
        fixture::Write(dir.path() / "F1.DAT",
                       DataFile(7, {{1050103, 1, 2, 0.5f, 1, 1, 1}, {1050104, 2, 3, 1.5f, 2, 2, 2},
                                    {1050105, 3, 4, 2.5f, 3, 3, 3}}, count));
        for (const char* code : {"CT", "KX"}) {
            const auto read = fixture::ReadItem(code, dir.str(), key);
            EXPECT_EQ(read.result, 3) << code << " " << count;
            EXPECT_EQ(read.info.BarCount, 3) << code << " " << count;
            ASSERT_EQ(read.bars.size(), 3u) << code << " " << count;
            EXPECT_EQ(read.bars[2].DateTime, CtSerial(2005, 1, 5)) << code << " " << count;
            EXPECT_EQ(read.bars[2].High, 4.0f) << code << " " << count;
        }
    }
    fixture::Write(dir.path() / "F1.DAT",
                   DataFile(7, {{1050103, 1, 2, 0.5f, 1, 1, 1}, {1050104, 2, 3, 1.5f, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0}}, 3));
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), key).result, 2);
    // The header alone, with a count word of 0: no bars.
    fixture::Write(dir.path() / "F1.DAT", DataFile(7, {}, 0));
    EXPECT_EQ(fixture::ReadItem("CT", dir.str(), key).result, 0);
}

// A record with a valid date and prices of 1.7e38 (the largest the older
// binary singles hold) is damage: the bars end before it, and neither the
// largest value nor the price format is taken from it. So is a time that is
// no time of day, which would carry the bar into the next days.
TEST(CtDamage, PricesPastAnyMarketsAndTimesThatAreNoneEndTheBarsAtTheirRecord) {
    struct Case { const char* what; int fields; std::vector<float> damaged; };
    const Case kCases[] = {
        {"huge high", 7, {1050105, 12, 1.7e38f, 11, 12, 100, 5}},
        {"huge close below zero", 7, {1050105, 12, 13, 11, -1.7e38f, 100, 5}},
        {"time 25:00", 8, {1050105, 250000, 12, 13, 11, 12, 100, 5}},
        {"time 09:75", 8, {1050105, 97500, 12, 13, 11, 12, 100, 5}},
        {"time below zero", 8, {1050105, -93000, 12, 13, 11, 12, 100, 5}},
    };
    for (const auto& c : kCases) {
        fixture::TempFolder dir;
        fixture::Write(dir.path() / "MASTER", Master({{1, static_cast<uint8_t>(c.fields), "HUGE", 'D', "HG"}}));
        std::vector<float> first = {1050103, 10, 12, 9, 11, 100, 5};
        std::vector<float> last = {1050106, 10, 12, 9, 11, 100, 5};
        if (c.fields == 8) {
            first.insert(first.begin() + 1, 93000);
            last.insert(last.begin() + 1, 93000);
        }
        fixture::Write(dir.path() / "F1.DAT", DataFile(c.fields, {first, c.damaged, last}));
        const auto item = fixture::ReadItem("CT", dir.str(), "HG" + std::string(14, ' ') + "D");
        SCOPED_TRACE(c.what);
        ASSERT_EQ(item.bars.size(), 1u);
        EXPECT_EQ(item.damaged, 2);
        EXPECT_FLOAT_EQ(item.info.LargestValue, 12.0f);
        EXPECT_EQ(item.info.PriceFormat, 3);  // by the largest high before the damage
    }
}

}  // namespace
