// MT files (26-byte records of floats, a contract list above) and FS files
// (a 164-byte header, 16- or 32-bit records and a volume companion file).
#include "fixture_bytes.h"
#include "libs/marketdata/data_type_table.h"
#include "libs/marketdata/fs_file.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using fixture::Bytes;

Bytes MtRecord(int16_t date, float o, float h, float l, float c, float volume, float oi) {
    Bytes b;
    b.i16(date).f32(o).f32(h).f32(l).f32(c).f32(volume).f32(oi);
    return b;
}

// A contract line: code, description from column 4, price codes at columns 48 and 52.
std::string ContractLine(const std::string& code, const std::string& description, const std::string& at48,
                         const std::string& at52) {
    std::string line = code + "  " + description;
    line.resize(48, ' ');
    line += at48;
    line.resize(52, ' ');
    return line + at52;
}

class MtFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::WriteText(dir.path() / "CCMASTER.LST", "\n" + ContractLine("CL", "CRUDE OIL", "-1", " 3") + "\r\n" +
                                                         "SB  SUGAR\n" + ContractLine("HO", "HEATING OIL", "  ", "x0") +
                                                         "\n");
        const Bytes two = MtRecord(8400, 10, 12, 9, 11, 500, 70).append(MtRecord(8401, 11, 13, 10, 12, 600, 71));
        for (const char* name : {"CLZ.pro", "CLY.PRO", "SBH.pro", "HOZ.pro", "HOY.pro"})
            fixture::Write(dir.path() / "data" / name, two);
        fixture::Write(dir.path() / "data" / "GCZ.pro", MtRecord(8400, 1450, 1450.5f, 1440, 1445, 1, 1));
        fixture::Write(dir.path() / "data" / "EMPTY.pro", Bytes());
    }
    fixture::TempFolder dir;
};

TEST_F(MtFolder, DecodesBarsAndTakesTheFormatFromTheContractList) {
    const auto item = fixture::ReadItem("MT", dir / "data", "CLZ");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.PriceFormat, -3);  // -1 at column 48
    EXPECT_EQ(item.info.FirstDate, 38716.0f);  // 8400: 30 December 2005
    EXPECT_EQ(item.info.LastDate, 38717.0f);
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    ASSERT_EQ(item.bars.size(), 2u);
    EXPECT_EQ(item.bars[0].DateTime, 38716.0);
    EXPECT_EQ(item.bars[0].Open, 10.0f);
    EXPECT_EQ(item.bars[0].High, 12.0f);
    EXPECT_EQ(item.bars[0].Low, 9.0f);
    EXPECT_EQ(item.bars[0].Close, 11.0f);
    EXPECT_EQ(item.bars[0].Volume, 500.0f);
    EXPECT_EQ(item.bars[0].OpenInterest, 70.0f);
    struct Case { const char* name; int32_t code; };
    const Case kCases[] = {
        {"CLY", 3},   // a name ending in Y reads column 52
        {"GCZ", 2},   // no contract line: largest high 1450.5
        {"SBH", 3},   // a line too short for its column: by the prices too (largest high 13)
        {"HOZ", 3},   // blanks at the column give no code, not the code 0: by the prices
        {"HOY", 3},   // so do letters
    };
    for (const auto& c : kCases) EXPECT_EQ(fixture::ReadItem("MT", dir / "data", c.name).info.PriceFormat, c.code) << c.name;
}

TEST_F(MtFolder, ListsWithDescriptions) {
    ASSERT_EQ(fixture::List("MT", dir / "data"), 0);
    const fixture::ItemList expected = {{"CLY CRUDE OIL", "CLY"}, {"CLZ CRUDE OIL", "CLZ"}, {"EMPTY", "EMPTY"},
                                        {"GCZ", "GCZ"}, {"HOY HEATING OIL", "HOY"}, {"HOZ HEATING OIL", "HOZ"},
                                        {"SBH SUGAR", "SBH"}};
    EXPECT_EQ(fixture::Listed(), expected);
    EXPECT_EQ(fixture::List("MT", dir / "data", 3), MKT_ERR_LIST_STOPPED);
}

TEST_F(MtFolder, BadInput) {
    EXPECT_EQ(fixture::ReadItem("MT", dir / "data", "EMPTY").result, MKT_ERR_SHORT_FILE);
    EXPECT_EQ(fixture::ReadItem("MT", dir / "data", "NONE").result, MKT_ERR_OPEN);
    EXPECT_EQ(fixture::ReadItem("MT", dir / "data", "").result, MKT_ERR_EMPTY_NAME);
}

// A record whose prices are no number, infinite or past any market's ends
// the bars at it; the dates and the largest high come from the bars before.
TEST_F(MtFolder, PricesThatAreNoPricesEndTheBarsAtTheirRecord) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; float open, high, volume; };
    const Case kCases[] = {
        {"NaN open", std::numeric_limits<float>::quiet_NaN(), 13, 1},
        {"infinite high", 11, inf, 1},
        {"the largest single", 11, std::numeric_limits<float>::max(), 1},
        {"2e15 high", 11, 2e15f, 1},
        {"NaN volume", 11, 13, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : kCases) {
        fixture::Write(dir.path() / "data" / "SBZ.pro", MtRecord(8400, 10, 12, 9, 11, 500, 70)
                                                            .append(MtRecord(8401, c.open, c.high, 10, 12, c.volume, 71))
                                                            .append(MtRecord(8402, 11, 13, 10, 12, 600, 71)));
        const auto item = fixture::ReadItem("MT", dir / "data", "SBZ");
        SCOPED_TRACE(c.what);
        ASSERT_EQ(item.bars.size(), 1u);
        EXPECT_EQ(item.damaged, 2);
        EXPECT_EQ(item.info.LastDate, 38716.0f);
        EXPECT_EQ(item.info.PriceFormat, 3);  // "SB" has no code: by the largest high, 12
    }
    // A volume is no price: a large one is a count like any other.
    fixture::Write(dir.path() / "data" / "SBZ.pro", MtRecord(8400, 10, 12, 9, 11, 1e20f, 70));
    EXPECT_EQ(fixture::ReadItem("MT", dir / "data", "SBZ").bars.size(), 1u);
}

// An FS header: data start, record size, fraction index and flags.
Bytes FsHeader(uint32_t data_start, uint8_t record_size, uint8_t fraction, uint8_t flags, int32_t first = 0) {
    Bytes b;
    b.i32(first).u32(data_start).zeros(14).u8(record_size).zeros(15).u8(fraction).zeros(2).u8(flags);
    return b.pad_to(164);
}

Bytes Fs16(uint16_t date, uint16_t o, uint16_t h, uint16_t l, uint16_t c) {
    Bytes b;
    b.zeros(4).u16(date).zeros(2).u16(o).u16(h).u16(l).u16(c);
    return b;
}

Bytes Fs32(uint16_t date, uint32_t o, uint32_t h, uint32_t l, uint32_t c) {
    Bytes b;
    b.zeros(4).u16(date).zeros(2).u32(o).u32(h).u32(l).u32(c);
    return b;
}

Bytes Voi32(uint16_t date, uint32_t volume, uint32_t oi) {
    Bytes b;
    b.zeros(4).u16(date).zeros(2).u32(volume).u32(oi);
    return b;
}

TEST(Fs, SixteenBitRecordsWithACompanionFile) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "ITEM.DAT", FsHeader(164, 16, 1, 1).append(Fs16(38355, 100, 110, 90, 105))
                                                .append(Fs16(38356, 105, 120, 100, 119)));
    fixture::Write(dir.path() / "ITEM.DVI", FsHeader(164, 16, 0, 2).append(Voi32(38355, 100000, 7))
                                                .append(Voi32(38356, 200000, 8)));
    const auto item = fixture::ReadItem("FS", dir.str(), "ITEM.DAT");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.BarCount, 2);
    EXPECT_EQ(item.info.FirstDate, 38355.0f);
    EXPECT_EQ(item.info.LastDate, 38356.0f);
    EXPECT_EQ(item.info.PriceFormat, 0);
    EXPECT_EQ(item.info.Periodicity, 'D');
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(item.bars.size(), 2u);
    EXPECT_EQ(item.bars[1].DateTime, 38356.0);
    EXPECT_EQ(item.bars[1].Open, 105.0f);
    EXPECT_EQ(item.bars[1].High, 120.0f);
    EXPECT_EQ(item.bars[1].Low, 100.0f);
    EXPECT_EQ(item.bars[1].Close, 119.0f);
    EXPECT_EQ(item.bars[1].Volume, 200000.0f);
    EXPECT_EQ(item.bars[1].OpenInterest, 8.0f);
}

TEST(Fs, ThirtyTwoBitRecordsWithoutTheirCompanion) {
    fixture::TempFolder dir;
    // Flag 1 promises a companion that is not there: no volume and open interest.
    fixture::Write(dir.path() / "BIG.DAT", FsHeader(200, 24, 0, 3).pad_to(200).append(Fs32(38355, 70000, 80000, 60000, 75000)));
    const auto item = fixture::ReadItem("FS", dir.str(), "BIG.DAT");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(item.bars[0].Open, 70000.0f);
    EXPECT_EQ(item.bars[0].Close, 75000.0f);
    EXPECT_EQ(item.bars[0].Volume, 0.0f);
}

TEST(Fs, LoadsTheItemsFractionRecord) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "ITEM.DAT", FsHeader(164, 16, 2, 0).append(Fs16(1, 1, 1, 1, 1)));
    Bytes fractions;
    fractions.i32(3).i32(80).pad_to(2 * 80 + 4).u8(0xAB).pad_to(3 * 80 + 4 + 80);  // record 2 at 2 x 80 + 4
    fixture::Write(dir.path() / "fsfracs.fil", fractions);
    mkt::FSFile reader(mkt::DataTypeAt(10));
    EXPECT_EQ(reader.FractionRecord()[48], 1);  // preset before loading
    ASSERT_EQ(reader.Open(dir.str(), "ITEM.DAT"), 1);
    EXPECT_EQ(reader.FractionRecord()[0], 0xAB);
    EXPECT_EQ(reader.FractionRecord()[48], 0);
}

TEST(Fs, BadInput) {
    fixture::TempFolder dir;
    EXPECT_EQ(fixture::ReadItem("FS", dir.str(), "NONE.DAT").result, MKT_ERR_OPEN);
    fixture::Write(dir.path() / "SHORT.DAT", Bytes().zeros(100));
    EXPECT_EQ(fixture::ReadItem("FS", dir.str(), "SHORT.DAT").result, MKT_ERR_SHORT_FILE);
    fixture::Write(dir.path() / "OTHER.DAT", FsHeader(164, 16, 0, 0, 7).append(Fs16(1, 1, 1, 1, 1)));
    EXPECT_EQ(fixture::ReadItem("FS", dir.str(), "OTHER.DAT").result, MKT_ERR_BAD_TYPE);
    fixture::Write(dir.path() / "NARROW.DAT", FsHeader(164, 0, 0, 0).append(Fs16(1, 1, 1, 1, 1)));
    EXPECT_EQ(fixture::ReadItem("FS", dir.str(), "NARROW.DAT").result, MKT_ERR_BAD_TYPE);
    // A data start past the end of the file: no records.
    fixture::Write(dir.path() / "FAR.DAT", FsHeader(0xFFFFFFF0u, 16, 0, 0).append(Fs16(1, 1, 1, 1, 1)));
    EXPECT_EQ(fixture::ReadItem("FS", dir.str(), "FAR.DAT").result, 0);
    // The list is empty: the type has no default extension.
    EXPECT_EQ(fixture::List("FS", dir.str()), 0);
    EXPECT_TRUE(fixture::Listed().empty());
}

}  // namespace
