// DJ folders (a directory file and record files of dates) and TC index files.
#include "fixture_bytes.h"
#include "libs/marketdata/dj_file.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/tc_file.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

namespace {

using fixture::Bytes;

// The cast matches the float dates of the file info; serials of five digits are exact in a float,
// so the tests can compare them with EXPECT_EQ.
float DjTcSerial(int y, int m, int d) { return static_cast<float>(civil::SerialFromYmd(y, m, d)); }

struct DjEntry {
    std::string symbol;
    char class_letter, type;
    std::string name;
    char periodicity;
    std::string exchange;
};

// Builds a 71-byte header with the entry count at offset 45, then one 71-byte entry per item. A
// count of -1 means the true number of entries; another value lets a test claim more entries than
// the file holds.
Bytes MapInfo(const std::vector<DjEntry>& entries, int count = -1) {
    Bytes b;
    b.zeros(45).i16(count >= 0 ? count : static_cast<int>(entries.size())).pad_to(71);
    for (const auto& e : entries) {
        // The padding target is an offset in the whole buffer, so each entry has to add its own
        // start to 71. Within the entry the class letter lands at 8, the type at 10, the name at
        // 20 and the periodicity at 47.
        const size_t at = b.size();
        b.text(e.symbol, 8).u8(e.class_letter).u8(' ').u8(e.type).u8(' ').u16(100).u16(200).zeros(4).text(e.name, 15)
            .zeros(12).u8(e.periodicity).text(e.exchange, 3).zeros(17).i16(1).pad_to(at + 71);
    }
    return b;
}

// Records of `size` bytes whose first two bytes are the date.
Bytes DjRecords(const std::vector<int16_t>& dates, size_t size) {
    Bytes b;
    // The size has to be the one that belongs to the entry's type, or the dates after the first
    // fall at wrong offsets. The rest of the record is zero, which is why the bars read back with
    // zero prices.
    for (int16_t d : dates) b.i16(d).zeros(size - 2);
    return b;
}

class DjFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The type digits fix the record sizes used below: '3' goes with 14 bytes and '8' with 26.
        // The third entry has no symbol, so its data file name is built from "DOWI" instead.
        fixture::Write(dir.path() / "MAPINFO.DAT", MapInfo({
            {"IBM", 'S', '3', "INTL BUS MACH", 'D', "NYS"},
            {"GE", 'S', '1', "GENERAL ELEC", 'W', "NYS"},   // no data file in the folder
            {"", 'I', '8', "DOWI", 'D', "IDX"},
        }));
        fixture::Write(dir.path() / "IBM0S0D", DjRecords({17000, 17001, 17004}, 14));
        fixture::Write(dir.path() / "DOWI0I0D", DjRecords({17000}, 26));  // found by name, class and periodicity
    }
    fixture::TempFolder dir;
};

TEST_F(DjFolder, CountAndDatesComeFromTheRecords) {
    const auto item = fixture::ReadItem("DJ", dir.str(), "IBM0S0D");
    ASSERT_EQ(item.result, 3);
    EXPECT_EQ(item.info.BarCount, 3);
    // Stored dates count from a base 21549 days into the serial numbering, so the last record
    // gives 17004 + 21549 = 38553.
    EXPECT_EQ(item.info.FirstDate, 38549.0f);  // 17000 + 21549
    EXPECT_EQ(item.info.LastDate, 38553.0f);
    EXPECT_EQ(item.info.PriceFormat, 0);
    EXPECT_EQ(item.info.Periodicity, 'D');
    // The date flag alone is set: the reader delivers no prices for these records, and the bar
    // fields stay 0.
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(item.bars.size(), 3u);
    EXPECT_EQ(item.bars[1].DateTime, 38550.0);
    EXPECT_EQ(item.bars[1].Close, 0.0f);
    EXPECT_EQ(fixture::ReadItem("DJ", dir.str(), "DOWI0I0D").result, 1);
    EXPECT_EQ(fixture::ReadItem("DJ", dir.str(), "DOWI0X0D").result, MKT_ERR_NOT_FOUND);  // wrong class letter
}

TEST_F(DjFolder, ListedItemsOpen) {
    ASSERT_EQ(fixture::List("DJ", dir.str()), 0);
    // GE is left out because its data file is not in the folder, and the item without a symbol is
    // shown with blanks in the symbol column.
    const fixture::ItemList expected = {
        {"IBM      D S INTL BUS MACH   NYS", "IBM0S0D"},
        {"         D I DOWI            IDX", "DOWI0I0D"},
    };
    EXPECT_EQ(fixture::Listed(), expected);
    for (const auto& [display, name] : expected) EXPECT_GT(fixture::ReadItem("DJ", dir.str(), name).result, 0) << name;
    // An item limit of 1, with two items to list, ends in the stopped code instead of 0.
    EXPECT_EQ(fixture::List("DJ", dir.str(), 1), MKT_ERR_LIST_STOPPED);
}

TEST(Dj, RecordSizesAndFileNames) {
    struct Case { char type; int32_t size; };
    // A type that is no digit gives size 0, the value that stands for an unknown record.
    const Case kCases[] = {{'1', 6}, {'2', 10}, {'9', 10}, {'3', 14}, {'6', 22}, {'7', 22},
                           {'8', 26}, {'0', 18}, {'4', 18}, {'5', 18}, {'X', 0}};
    for (const auto& c : kCases) EXPECT_EQ(mkt::DJFile::RecordSizeOf(c.type), c.size) << c.type;
    EXPECT_EQ(mkt::DJFile::DataFileName("A+B<C>D|"), "A1B2C3D4");
    EXPECT_EQ(mkt::DJFile::DataFileName("=;\\/LONGER"), "5678LONG");
}

TEST(Dj, BadInput) {
    fixture::TempFolder dir;
    EXPECT_EQ(fixture::ReadItem("DJ", dir.str(), "IBM0S0D").result, MKT_ERR_OPEN);
    EXPECT_EQ(fixture::List("DJ", dir.str()), MKT_ERR_OPEN);
    // 40 bytes end before the count at offset 45, so the directory is found but cannot be read.
    fixture::Write(dir.path() / "mapinfo.dat", Bytes().zeros(40));
    EXPECT_EQ(fixture::ReadItem("DJ", dir.str(), "IBM0S0D").result, MKT_ERR_SHORT_FILE);
    EXPECT_EQ(fixture::List("DJ", dir.str()), MKT_ERR_SHORT_FILE);
    // A count past the entries there are: the entries read, then a short entry.
    fixture::Write(dir.path() / "mapinfo.dat", MapInfo({{"IBM", 'S', 'Z', "INTL", 'D', "NYS"}}, 9));
    fixture::Write(dir.path() / "IBM0S0D", DjRecords({17000}, 14));
    EXPECT_EQ(fixture::ReadItem("DJ", dir.str(), "IBM0S0D").result, MKT_ERR_BAD_TYPE);  // type not a digit
    EXPECT_EQ(fixture::List("DJ", dir.str()), MKT_ERR_SHORT_FILE);
    // The entry read before the failure has already been handed over, so a failed listing can
    // still leave items behind.
    EXPECT_EQ(fixture::Listed().size(), 1u);
    // The type is made valid again, so that the failure below comes from the absent record file
    // and not from the type check.
    fixture::Write(dir.path() / "mapinfo.dat", MapInfo({{"IBM", 'S', '3', "INTL", 'D', "NYS"}}));
    std::filesystem::remove(dir.path() / "IBM0S0D");
    EXPECT_EQ(fixture::ReadItem("DJ", dir.str(), "IBM0S0D").result, MKT_ERR_OPEN);
    // A record file with a partial last record: only whole records count.
    fixture::Write(dir.path() / "IBM0S0D", DjRecords({17000, 17001}, 14).zeros(5));
    // 2 x 14 + 5 = 33 bytes, and 33 / 14 gives 2 whole records.
    const auto item = fixture::ReadItem("DJ", dir.str(), "IBM0S0D");
    EXPECT_EQ(item.result, 2);
    EXPECT_EQ(item.bars.size(), 2u);
}

// A TC index file: header, then records of F MBF fields (date, high, low, close, volume, open, ...).
Bytes TcIndex(const std::string& description, int16_t format, uint8_t fields, const std::vector<std::vector<float>>& records) {
    Bytes b;
    b.text(description, 22).zeros(2).i16(format).u8(fields).pad_to(48);
    for (const auto& r : records)
        for (float v : r) b.mbf(v);
    return b;
}

TEST(Tc, OpensAnIndexFile) {
    fixture::TempFolder dir;
    // The first date has no year part and reads as 5 January 2000. The second splits into 105, 01
    // and 05, and 1900 + 105 gives 2005.
    fixture::Write(dir.path() / "A" / "ALPHACOR.NDX", TcIndex("ALPHA CORP", 300, 7, {
        {105, 12.5f, 11.5f, 12.25f, 1000, 12, 99},    // MMDD of 2000
        {1050105, 13, 12, 12.75f, 2000, 12.5f, 98},
    }));
    const auto item = fixture::ReadItem("TC", dir / "A", "ALPHACORPORATION");  // cut to 8 characters
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.PriceFormat, 2);
    EXPECT_EQ(item.info.FirstDate, DjTcSerial(2000, 1, 5));
    EXPECT_EQ(item.info.LastDate, DjTcSerial(2005, 1, 5));
    // The seventh field is not delivered, so open interest is flagged absent.
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    ASSERT_EQ(item.bars.size(), 2u);
    // The open is the sixth field of the file, behind the volume, so these checks fail if fields
    // are taken in the usual open-high-low-close order.
    EXPECT_EQ(item.bars[0].Open, 12.0f);
    EXPECT_EQ(item.bars[0].High, 12.5f);
    EXPECT_EQ(item.bars[0].Low, 11.5f);
    EXPECT_EQ(item.bars[0].Close, 12.25f);
    EXPECT_EQ(item.bars[0].Volume, 1000.0f);
    EXPECT_EQ(item.bars[0].OpenInterest, 0.0f);
}

TEST(Tc, FieldCountsAndDates) {
    // The stored field count is 9 here but the format is 100, so 6 fields are used; format 1000
    // behaves the same, while format 300 takes its stored 7.
    Bytes old_format = TcIndex("", 100, 9, {});
    Bytes new_format = TcIndex("", 300, 7, {});
    Bytes later_format = TcIndex("", 1000, 9, {});
    EXPECT_EQ(mkt::TCFile::FieldCount(old_format.b.data()), 6);
    EXPECT_EQ(mkt::TCFile::FieldCount(new_format.b.data()), 7);
    EXPECT_EQ(mkt::TCFile::FieldCount(later_format.b.data()), 6);
    EXPECT_EQ(mkt::TCFile::DateOf(105), static_cast<int32_t>(DjTcSerial(2000, 1, 5)));
    EXPECT_EQ(mkt::TCFile::DateOf(1050105), static_cast<int32_t>(DjTcSerial(2005, 1, 5)));
}

TEST(Tc, ListsTheItemsOfTheDataFolder) {
    fixture::TempFolder dir;
    // The folder's own letter picks the names, so "A" gets the AITEM lines and "B" gets BOTHER.
    // Line ends are mixed on purpose, ANOFILE has no index file and is dropped, and "aitem2" keeps
    // the case of the list although its file is in capitals.
    fixture::WriteText(dir.path() / "BASENAME", "TC lists\nAITEM1\r\nBOTHER\naitem2\nANOFILE\nAITEM3");
    fixture::Write(dir.path() / "A" / "AITEM1.ndx", TcIndex("FIRST ITEM", 100, 6, {}));
    fixture::Write(dir.path() / "A" / "AITEM2.NDX", TcIndex("SECOND", 100, 6, {}));
    fixture::Write(dir.path() / "A" / "AITEM3.ndx", TcIndex("THIRD", 100, 6, {}));
    fixture::Write(dir.path() / "B" / "BOTHER.ndx", TcIndex("OTHER", 100, 6, {}));
    const fixture::ItemList expected = {{"AITEM1 FIRST ITEM", "AITEM1"}, {"aitem2 SECOND", "aitem2"}, {"AITEM3 THIRD", "AITEM3"}};
    ASSERT_EQ(fixture::List("TC", dir / "A"), 0);
    EXPECT_EQ(fixture::Listed(), expected);
    ASSERT_EQ(fixture::List("TC", dir / "a" + "/"), 0);  // any case, with a trailing separator
    EXPECT_EQ(fixture::Listed(), expected);
    EXPECT_EQ(fixture::List("TC", dir / "A", 2), MKT_ERR_LIST_STOPPED);
    EXPECT_EQ(fixture::List("TC", dir / "B"), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"BOTHER OTHER", "BOTHER"}}));
    // Without a BASENAME file the listing succeeds with no items; it is not an error.
    fixture::TempFolder no_list;
    std::filesystem::create_directories(no_list.path() / "A");
    EXPECT_EQ(fixture::List("TC", no_list / "A"), 0);
    EXPECT_TRUE(fixture::Listed().empty());
}

TEST(Tc, BadInput) {
    fixture::TempFolder dir;
    EXPECT_EQ(fixture::ReadItem("TC", dir.str(), "NONE").result, MKT_ERR_OPEN);
    fixture::Write(dir.path() / "SHORT.ndx", Bytes().zeros(30));
    EXPECT_EQ(fixture::ReadItem("TC", dir.str(), "SHORT").result, MKT_ERR_SHORT_FILE);
    // A complete header with no record behind it counts as a short file, just as the 30 bytes
    // above do.
    fixture::Write(dir.path() / "EMPTY.ndx", TcIndex("", 100, 6, {}));
    EXPECT_EQ(fixture::ReadItem("TC", dir.str(), "EMPTY").result, MKT_ERR_SHORT_FILE);
    // Format 300 uses the stored count, and 3 fields are too few to hold a bar.
    fixture::Write(dir.path() / "FEW.ndx", TcIndex("", 300, 3, {{1050105, 1, 1}}));
    EXPECT_EQ(fixture::ReadItem("TC", dir.str(), "FEW").result, MKT_ERR_BAD_TYPE);
    // Six fields of 4 bytes make a 24-byte record, so the 10 bytes after it are no whole record
    // and are not counted.
    fixture::Write(dir.path() / "CUT.ndx", TcIndex("", 100, 6, {{1050105, 1, 1, 1, 1, 1}}).zeros(10));
    const auto item = fixture::ReadItem("TC", dir.str(), "CUT");
    EXPECT_EQ(item.result, 1);
    EXPECT_EQ(item.bars.size(), 1u);
}

// A record dated 1050230 (30 February 2005) is damage at its record: the
// bars end before it instead of taking it for 2 March.
TEST(Tc, ARecordDatedOnADayThatIsNotEndsTheBarsAtIt) {
    fixture::TempFolder dir;
    // The other two dates are month 13, and month 0 with day 0.
    for (float date : {1050230.0f, 1051301.0f, 1050000.0f}) {
        fixture::Write(dir.path() / "DAMAGED.ndx", TcIndex("", 100, 6, {
            {1050228, 2, 1, 1.5f, 10, 1.25f},
            {date, 2, 1, 1.5f, 10, 1.25f},
            {1050301, 2, 1, 1.5f, 10, 1.25f},
        }));
        const auto item = fixture::ReadItem("TC", dir.str(), "DAMAGED");
        // The result is still 3, as it counts the records in the file; the damage shows up when
        // the bars are read. The damaged record is numbered from 1, and the sound third record is
        // not delivered.
        EXPECT_EQ(item.result, 3) << date;
        ASSERT_EQ(item.bars.size(), 1u) << date;
        EXPECT_EQ(item.bars[0].DateTime, DjTcSerial(2005, 2, 28)) << date;
        EXPECT_EQ(item.damaged, 2) << date;
    }
    // Prices past any market's end the bars the same way.
    fixture::Write(dir.path() / "HUGE.ndx", TcIndex("", 100, 6, {
        {1050228, 2, 1, 1.5f, 10, 1.25f},
        {1050301, 1.7e38f, 1, 1.5f, 10, 1.25f},
    }));
    const auto huge = fixture::ReadItem("TC", dir.str(), "HUGE");
    EXPECT_EQ(huge.bars.size(), 1u);
    EXPECT_EQ(huge.damaged, 2);
}

}  // namespace
