// CSI folders: the master file, the data file of an item and the close-symbol search.
#include "fixture_bytes.h"
#include "libs/marketdata/quotelink4.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

namespace {

using fixture::Bytes;

float CsiSerial(int y, int m, int d) { return static_cast<float>(civil::SerialFromYmd(y, m, d)); }

struct MasterRec {
    std::string name;
    char type;
    std::string month, year, factor;
    std::string commodity;  // two letters at offset 36
    char cs_flag;
    std::string symbol;     // six characters at offset 45
    char record_flag;       // '0' active, '1' free
};

Bytes Master(const std::vector<MasterRec>& recs, bool end_record = true) {
    Bytes b;
    int n = 0;
    for (const auto& r : recs) {
        b.text(std::to_string(++n), 4).text(r.name, 20).text(std::string(1, r.type), 1).text(r.month, 2)
            .text(r.year, 2).text(r.factor, 2).text("", 5).text(r.commodity, 2).text(std::string(1, r.cs_flag), 1)
            .text("N", 1).text("", 5).text(r.symbol, 6).text(std::string(1, r.record_flag), 1).text("", 2).text("", 10);
    }
    if (end_record) b.text("9999", 64);
    return b;
}

// One 32-byte data record: date, day of week, the four 16-bit prices, volume,
// open interest and the two bytes of extension bits.
Bytes Record(float date, uint8_t dow, uint16_t o, uint16_t h, uint16_t l, uint16_t c, uint32_t vol, uint32_t oi,
             uint8_t ext29 = 0, uint8_t ext31 = 0) {
    Bytes b;
    b.mbf(date).u8(dow).u16(o).u16(h).u16(l).u16(c).zeros(4).u16(vol).u8(vol >> 16).u16(oi).u8(oi >> 16).zeros(6)
        .u8(ext29).u8(0).u8(ext31);
    return b;
}

// Header: six MBF values; the third is the largest price, the fifth and sixth
// the first and last dates. The second is chosen so its low byte, the
// header's fifth byte, looks like a weekday.
Bytes Header(float largest, float first, float last) {
    Bytes b;
    b.mbf(0).u8(3).u8(0).u8(0).u8(0x81).mbf(largest).mbf(0).mbf(first).mbf(last).zeros(8);
    return b;
}

class CsiFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::Write(dir.path() / "QMaster", Master({
            {"S&P 500", 'D', "12", "06", "-1", "SP", 'C', "SP", '0'},
            {"S&P MARCH", 'D', "12", "03", "-1", "SP", 'C', "SP", '0'},
            {"INTL BUSINESS MACH", 'D', "", "", " 2", "", 'S', "IBM", '0'},
            {"FREED", 'D', "", "", "2", "", 'S', "OLD", '1'},
            {"GOLD", 'W', "", "", "0", "", 'I', "GOLDUS", '0'},
        }));
        Bytes sp = Header(123.5f, 1061201, 1061201);
        sp.append(Record(1061201, 5, 1234, 1240, 1230, 1236, 10, 20));
        fixture::Write(dir.path() / "F001.DTA", sp);
        Bytes ibm = Header(150.25f, 1050103, 1050105);
        ibm.append(Record(1050103, 1, 12345, 12400, 12300, 12350, 70000, 5))
            .append(Record(1050104, 6, 1, 1, 1, 1, 1, 1))                 // a Saturday slot: not a bar
            .append(Record(50105, 3, 0, 0, 0, 0, 0, 0, 0x40, 0x01));       // extension bits
        fixture::Write(dir.path() / "f003.dta", ibm);
    }
    fixture::TempFolder dir;
};

TEST_F(CsiFolder, OpensAStockAndDecodesItsBars) {
    const auto item = fixture::ReadItem("CSI", dir.str(), "IBM   D");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.PriceFormat, 2);
    EXPECT_EQ(item.info.BarCount, 2);
    EXPECT_EQ(item.info.FirstDate, CsiSerial(2005, 1, 3));
    EXPECT_EQ(item.info.LastDate, CsiSerial(2005, 1, 5));
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    EXPECT_FLOAT_EQ(item.info.LargestValue, 150.25f);
    ASSERT_EQ(item.bars.size(), 2u);
    const MktBarRec& b = item.bars[0];
    EXPECT_EQ(b.DateTime, CsiSerial(2005, 1, 3));
    EXPECT_FLOAT_EQ(b.Open, 123.45f);
    EXPECT_FLOAT_EQ(b.High, 124.0f);
    EXPECT_FLOAT_EQ(b.Low, 123.0f);
    EXPECT_FLOAT_EQ(b.Close, 123.5f);
    EXPECT_EQ(b.Volume, 70000.0f);
    EXPECT_EQ(b.OpenInterest, 5.0f);
    // Byte 29 0x40 adds 65536 to the open; byte 31 bit 0 adds 262144 to the close.
    EXPECT_EQ(item.bars[1].DateTime, CsiSerial(2005, 1, 5));
    EXPECT_FLOAT_EQ(item.bars[1].Open, 655.36f);
    EXPECT_FLOAT_EQ(item.bars[1].Close, 2621.44f);
}

TEST_F(CsiFolder, FindsAnItemByEveryKey) {
    struct Case { const char* type; const char* name; int32_t result; };
    const Case kCases[] = {
        {"CSI", "IBM   D", 2},            // symbol and type letter
        {"CSI", "intl business mach", 2}, // trimmed item name
        {"CSI", "SP 1206D", 1},           // commodity key
        {"csis", "sp1206d", 1},           // old-form key, any case
        {"CSI", "S&P 500", 1},
        {"CSI", "OLD   D", -10},          // a freed record is never found
        {"CSI", "XYZ", -10},
        {"CSI", "SP 120D", -21},          // not there, but close symbols are
        {"CSI", "", -9},
    };
    for (const auto& c : kCases) {
        const auto item = fixture::ReadItem(c.type, dir.str(), c.name);
        EXPECT_EQ(item.result, c.result) << c.type << " '" << c.name << "'";
    }
}

TEST_F(CsiFolder, CommodityFactorGivesFractions) {
    const auto item = fixture::ReadItem("CSI", dir.str(), "SP 1206D");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(item.info.PriceFormat, -3);
    EXPECT_FLOAT_EQ(item.bars[0].Open, 123.5f);  // 1234 with factor -1
    EXPECT_EQ(item.bars[0].DateTime, CsiSerial(2006, 12, 1));
}

TEST_F(CsiFolder, SymbolMatchesStayInsideTheCallersBuffer) {
    char out[64];
    EXPECT_EQ(MktGetCSISymbolMatches(dir.str().c_str(), "SP 120D", out, sizeof out), 0);
    EXPECT_STREQ(out, "SP 1206D;SP 1203D;");
    struct Case { int32_t size; const char* text; };
    const Case kCases[] = {{19, "SP 1206D;SP 1203D;"}, {18, "SP 1206D;"}, {10, "SP 1206D;"}, {9, ""}, {1, ""}};
    for (const auto& c : kCases) {
        char small[32];
        std::memset(small, 'x', sizeof small);
        MktGetCSISymbolMatches(dir.str().c_str(), "SP 120D", small, c.size);
        EXPECT_STREQ(small, c.text) << "size " << c.size;
        EXPECT_EQ(small[c.size], 'x') << "size " << c.size;  // nothing written past the buffer
    }
    EXPECT_EQ(MktGetCSISymbolMatches(dir.str().c_str(), "NOTHING", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    fixture::TempFolder empty;
    EXPECT_EQ(MktGetCSISymbolMatches(empty.str().c_str(), "SP 120D", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(MktFileClose(), 0);  // its reader is gone
}

TEST_F(CsiFolder, ListsActiveItemsWithOrWithoutNames) {
    ASSERT_EQ(fixture::List("CSI", dir.str()), 0);
    const fixture::ItemList expected = {
        {"S&P 500 SP 1206 D", "SP 1206D"},
        {"S&P MARCH SP 1203 D", "SP 1203D"},
        {"INTL BUSINESS MACH IBM    D", "IBM   D"},
        {"GOLD GOLDUS   W", "GOLDUS  W"},
    };
    EXPECT_EQ(fixture::Listed(), expected);
    ASSERT_EQ(fixture::List("CSIS", dir.str()), 0);
    EXPECT_EQ(fixture::Listed()[0].first, "SP 1206 D");
    EXPECT_EQ(fixture::List("CSI", dir.str(), 1), MKT_ERR_LIST_STOPPED);
    EXPECT_EQ(fixture::Listed().size(), 1u);
    EXPECT_EQ(MktFileClose(), 0);
}

TEST(CsiBadInput, MissingOrDamagedFilesGiveCodes) {
    fixture::TempFolder dir;
    EXPECT_EQ(fixture::ReadItem("CSI", dir.str(), "IBM   D").result, MKT_ERR_OPEN);  // no master file
    EXPECT_EQ(fixture::List("CSI", dir.str()), 0);
    EXPECT_TRUE(fixture::Listed().empty());

    fixture::Write(dir.path() / "qmaster", Bytes{});
    EXPECT_EQ(fixture::ReadItem("CSI", dir.str(), "IBM   D").result, MKT_ERR_SHORT_FILE);
    EXPECT_EQ(fixture::List("CSI", dir.str()), MKT_ERR_SHORT_FILE);

    // A master file cut short of its end record: not found.
    fixture::Write(dir.path() / "qmaster", Master({{"IBM", 'D', "", "", "2", "", 'S', "IBM", '0'}}, false));
    EXPECT_EQ(fixture::ReadItem("CSI", dir.str(), "XYZ").result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(fixture::ReadItem("CSI", dir.str(), "IBM   D").result, MKT_ERR_OPEN);  // no f001.dta

    Bytes cut = Header(1, 1050103, 1050103);
    cut.b.resize(20);
    fixture::Write(dir.path() / "f001.dta", cut);
    EXPECT_EQ(fixture::ReadItem("CSI", dir.str(), "IBM   D").result, MKT_ERR_SHORT_FILE);

    // A record cut short at the end of the file is not a bar.
    Bytes partial = Header(1, 1050103, 1050103);
    partial.append(Record(1050103, 1, 1, 1, 1, 1, 1, 1)).append(Record(1050104, 2, 1, 1, 1, 1, 1, 1));
    partial.b.resize(partial.size() - 5);
    fixture::Write(dir.path() / "f001.dta", partial);
    const auto item = fixture::ReadItem("CSI", dir.str(), "IBM   D");
    EXPECT_EQ(item.result, 1);
    EXPECT_EQ(item.bars.size(), 1u);
}

// A record whose date names no day is damage where it lies: the bars before
// it are delivered, and neither it nor the sound record after it comes out
// as a bar of another day.
TEST(CsiDamage, ARecordDatedOnADayThatIsNotEndsTheBarsAtIt) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "qmaster", Master({{"IBM", 'D', "", "", " 2", "", 'S', "IBM", '0'}}));
    struct Case { const char* what; float date; };
    const Case kCases[] = {
        {"30 February 2006", 1060230},
        {"month 13", 1061301},
        {"day 0", 1060200},
        {"day 32", 1060132},
    };
    for (const auto& c : kCases) {
        Bytes file = Header(1, 1060227, 1060301);
        file.append(Record(1060227, 1, 100, 110, 90, 105, 10, 0))
            .append(Record(c.date, 2, 101, 111, 91, 106, 10, 0))
            .append(Record(1060301, 3, 102, 112, 92, 107, 10, 0));
        fixture::Write(dir.path() / "f001.dta", file);
        const auto item = fixture::ReadItem("CSI", dir.str(), "IBM   D");
        EXPECT_EQ(item.result, 3) << c.what;
        ASSERT_EQ(item.bars.size(), 1u) << c.what;
        EXPECT_EQ(item.bars[0].DateTime, CsiSerial(2006, 2, 27)) << c.what;
        EXPECT_EQ(item.damaged, 2) << c.what;
        EXPECT_FALSE(item.damaged_line) << c.what;
    }
}

// A conversion factor under which no price can be shown is refused: the
// open fails, naming the data file, the item and the factor, rather than
// deliver bars whose prices all read 0 (past 7 decimals) or lose their
// fraction (below -9, 2048ths). Every other factor the field can hold (two
// characters: -9 to 99) opens with its price-format code: the fractions
// from eighths to 2048ths (512ths, 1024ths and 2048ths among them, which a
// tick file is written in as well), whole numbers and up to 7 decimals.
TEST(CsiFactor, EveryFactorTheFieldHoldsOpensUnlessNoPriceCanBeShown) {
    fixture::TempFolder dir;
    Bytes file = Header(1, 1060227, 1060228);
    file.append(Record(1060227, 1, 12345, 12400, 12300, 12350, 10, 0))
        .append(Record(1060228, 2, 12346, 12401, 12301, 12351, 10, 0));
    fixture::Write(dir.path() / "f001.dta", file);
    const std::string past_decimals =
        ") is not one its prices can be read by: it puts them past the 7 decimals a price is shown with; no price of "
        "the file can be shown";
    // Rows whose prices are worked out by hand; every other factor of the
    // field follows below.
    struct Case { const char* factor; int32_t price_format; float open; };
    const Case kCases[] = {
        {"-9", -11, 12.0f + 345.0f / 2048}, {"-8", -10, 12.0f + 345.0f / 1024}, {"-7", -9, 12.0f + 345.0f / 512},
        {"-6", -8, 12.0f + 345.0f / 256},   {"-2", -4, 123.0f + 45.0f / 16},    {"-1", -3, 1234.0f + 5.0f / 8},
        {"0", 0, 12345.0f},                 {" 7", 7, 0.0012345f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string("factor '") + c.factor + "'");
        fixture::Write(dir.path() / "qmaster", Master({{"ACME INDUSTRIES", 'D', "", "", c.factor, "", 'S', "ACME", '0'}}));
        const auto item = fixture::ReadItem("CSI", dir.str(), "ACME  D");
        ASSERT_EQ(item.result, 2) << item.failure;
        EXPECT_EQ(item.info.PriceFormat, c.price_format);
        EXPECT_FLOAT_EQ(item.bars[0].Open, c.open);
        EXPECT_TRUE(item.failure.empty()) << item.failure;
    }
    for (int32_t factor = -9; factor <= 99; ++factor) {
        SCOPED_TRACE(factor);
        fixture::Write(dir.path() / "qmaster",
                       Master({{"ACME INDUSTRIES", 'D', "", "", std::to_string(factor), "", 'S', "ACME", '0'}}));
        const auto item = fixture::ReadItem("CSI", dir.str(), "ACME  D");
        if (factor <= 7) {
            ASSERT_EQ(item.result, 2) << item.failure;
            EXPECT_EQ(item.info.PriceFormat, factor < 0 ? factor - 2 : factor);
            EXPECT_TRUE(item.failure.empty()) << item.failure;
            continue;
        }
        EXPECT_EQ(item.result, MKT_ERR_BAD_TYPE);
        EXPECT_TRUE(item.bars.empty());
        EXPECT_EQ(item.failure, (dir.path() / "f001.dta").string() + ": the conversion factor " +
                                    std::to_string(factor) + " (item ACME INDUSTRIES, record 1 of \"qmaster\"" +
                                    past_decimals);
    }
}

}  // namespace
