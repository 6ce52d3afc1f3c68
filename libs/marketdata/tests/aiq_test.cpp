// AIQ files: 512-byte blocks, one record slot per weekday from the first day.
#include "fixture_bytes.h"
#include "libs/marketdata/aiq_file.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/trading_calendar.h"

#include <gtest/gtest.h>

namespace {

using fixture::Bytes;
using mkt::TTradingCalendar;

// Arguments run day, month, year, so 30 June 2005 is Day(30, 6, 2005). The result counts days as
// the file header does; adding kSerialOffset gives the serial that bars carry.
int32_t Day(int d, int m, int y) { return TTradingCalendar::DayNumber(d, m, y); }
double AiqSerial(int d, int m, int y) { return Day(d, m, y) + TTradingCalendar::kSerialOffset; }

// The two bytes of a header day.
Bytes& DayBytes(Bytes& b, int32_t day) {
    // Days from 0 up are stored low byte first: 9135 is 0x23AF, so the bytes are AF 23.
    if (day >= 0) return b.u8(day & 0xFF).u8(day >> 8);
    // Days -256 to -1 have a high byte of 128 and the low byte holds day + 256, so -1 becomes FF
    // 80.
    if (day >= -256) return b.u8(day + 256).u8(128);
    // Lower days are shifted by 65536 + 256, which skips the values the branch above uses: -257
    // becomes 65535 (FF FF) and -32768 becomes 33024 (00 81).
    const int32_t v = day + 65792;
    return b.u8(v & 0xFF).u8(v >> 8);
}

Bytes HeaderBlock(char record_format, char display_format, int32_t first, int32_t last) {
    Bytes b;
    // These fields fix the layout: 8 + 35 + 1 bytes put the record format at offset 44 and the
    // display format at 45, and the 26 zeros bring the first day to offset 72. Changing any width
    // moves everything behind it.
    b.text("IBM", 8).text("INTL BUSINESS MACHINES", 35).u8(0).u8(record_format).u8(display_format).zeros(26);
    DayBytes(b, first);
    DayBytes(b, last);
    DayBytes(b, last);
    return b.pad_to(512);
}

// A "D" record: four prices as whole part and hundredths, then the volume.
Bytes RecordD(int o, int h, int l, int c, uint32_t volume) {
    Bytes b;
    // Each price takes three bytes, so 12345 is stored as 123 and 45. With the four-byte volume a
    // record is 16 bytes, 32 to a block.
    for (int v : {o, h, l, c}) b.u16(v / 100).u8(v % 100);
    return b.u32(volume);
}

// A file whose slots hold the given records (slot = weekday number from the first day).
Bytes AiqFile(const Bytes& header, const std::vector<std::pair<int, Bytes>>& slots, size_t record_size,
              size_t per_block) {
    Bytes file = header;
    file.zeros(512);  // block 2 is not read
    for (const auto& [w, record] : slots) {
        // Records never straddle blocks. With 16-byte records slot 39 is in the second data block
        // at place 7: 1024 + 512 + 112 = 1648. With 20-byte records 25 fit and the last 12 bytes
        // of a block stay unused.
        const size_t at = 1024 + (w / per_block) * 512 + (w % per_block) * record_size;
        // The buffer must reach the end of the record first, because std::copy does not grow it.
        file.pad_to(at + record.size());
        std::copy(record.b.begin(), record.b.end(), file.b.begin() + static_cast<long>(at));
    }
    // Rounds up to whole blocks: five 16-byte slots end at 1104, so the file becomes 1536 bytes.
    return file.pad_to((file.size() + 511) / 512 * 512);
}

TEST(Aiq, WalksTheCalendarPastWeekendsHolidaysAndEmptySlots) {
    fixture::TempFolder dir;
    // Thursday 30 June to Wednesday 6 July 2005; Monday 4 July is a holiday.
    const Bytes header = HeaderBlock('D', 'D', Day(30, 6, 2005), Day(6, 7, 2005));
    // Slots count weekdays, holidays included: 0 is Thursday, 1 Friday, 2 the Monday holiday, 3
    // Tuesday and 4 Wednesday. The weekend takes no slot, but the holiday does, so leaving it out
    // would date the later records a day early.
    fixture::Write(dir.path() / "IBM.DTA", AiqFile(header, {
        {0, RecordD(12345, 12400, 12300, 12350, 7)},
        {1, RecordD(12350, 12500, 12350, 12480, 8)},
        {2, RecordD(1, 1, 1, 1, 1)},            // the holiday: never delivered
        {3, RecordD(1000, 0, 0, 0, 9)},         // only an open: passed over
        {4, RecordD(0, 0, 0, 12600, 10)},       // only a close: delivered
    }, 16, 32));
    const auto item = fixture::ReadItem("AIQ", dir.str(), "IBM");
    ASSERT_EQ(item.result, 3);
    EXPECT_EQ(item.info.PriceFormat, 2);
    // Counts the bars delivered, not the five weekday slots between the first and last day.
    EXPECT_EQ(item.info.BarCount, 3);
    EXPECT_EQ(item.info.FirstDate, static_cast<float>(AiqSerial(30, 6, 2005)));
    EXPECT_EQ(item.info.LastDate, static_cast<float>(AiqSerial(6, 7, 2005)));
    // The flags stand for date, time, open, high, low, close, volume and open interest; these
    // records have neither time nor open interest.
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    ASSERT_EQ(item.bars.size(), 3u);
    EXPECT_EQ(item.bars[0].DateTime, AiqSerial(30, 6, 2005));
    EXPECT_FLOAT_EQ(item.bars[0].Open, 123.45f);
    EXPECT_FLOAT_EQ(item.bars[0].Close, 123.5f);
    // Volume is stored in hundreds, so 7 reads as 700.
    EXPECT_EQ(item.bars[0].Volume, 700.0f);
    EXPECT_EQ(item.bars[1].DateTime, AiqSerial(1, 7, 2005));
    EXPECT_EQ(item.bars[2].DateTime, AiqSerial(6, 7, 2005));
    EXPECT_FLOAT_EQ(item.bars[2].Close, 126.0f);
    EXPECT_EQ(item.bars[2].OpenInterest, 0.0f);
}

TEST(Aiq, RecordFormats) {
    struct Case { char format; char display; Bytes record; size_t size, per_block; float open; int32_t code; };
    const Case kCases[] = {
        {'I', 'I', Bytes().u32(70000).u32(1).u32(1).u32(1).u32(5), 20, 25, 70000.0f, 0},
        {'F', 'F', Bytes().u16(101).u8(16).u16(1).u8(0).u16(1).u8(0).u16(1).u8(0).u32(5), 16, 32, 101.5f, -3},
        {'4', '4', Bytes().u16(12).u16(3456).u16(1).u16(0).u16(1).u16(0).u16(1).u16(0).u32(5), 20, 25, 12.3456f, 4},
        {'X', 'Q', Bytes().u16(77).u16(1).u16(1).u16(1).u32(5), 12, 42, 77.0f, 'Q'},
    };
    for (const auto& c : kCases) {
        fixture::TempFolder dir;
        // Slot 39 of a Monday start: the Friday eight weeks on.
        const int32_t first = Day(10, 1, 2005), day = first + 53;
        // Slot 39 is seven weeks of five plus four, hence 7 * 7 + 4 = 53 calendar days. The slots
        // before it hold no prices, so the single bar must come from this one.
        fixture::Write(dir.path() / "X.DTA", AiqFile(HeaderBlock(c.format, c.display, first, day), {{39, c.record}},
                                                     c.size, c.per_block));
        const auto item = fixture::ReadItem("AIQ", dir.str(), "X");
        ASSERT_EQ(item.result, 1) << c.format;
        EXPECT_EQ(item.info.PriceFormat, c.code) << c.format;
        EXPECT_EQ(item.bars[0].DateTime, day + TTradingCalendar::kSerialOffset) << c.format;
        EXPECT_FLOAT_EQ(item.bars[0].Open, c.open) << c.format;
        EXPECT_EQ(item.bars[0].Volume, 500.0f) << c.format;
    }
}

// The offset is written out by hand here, independent of the formula in AiqFile, so an error
// shared by that helper and the reader would still show.
TEST(Aiq, SlotThirtyNineOfFormatDLiesInBlockFourAtOffset112) {
    fixture::TempFolder dir;
    const int32_t first = Day(10, 1, 2005);
    Bytes file = HeaderBlock('D', 'D', first, first + 53);
    file.zeros(512 * 3);
    const Bytes record = RecordD(500, 500, 500, 500, 1);
    std::copy(record.b.begin(), record.b.end(), file.b.begin() + 3 * 512 + 112);
    fixture::Write(dir.path() / "X.DTA", file);
    const auto item = fixture::ReadItem("AIQ", dir.str(), "X");
    ASSERT_EQ(item.result, 1);
    EXPECT_EQ(item.bars[0].DateTime, first + 53 + TTradingCalendar::kSerialOffset);
}

TEST(Aiq, NamesAndHeaderDays) {
    // CON is a reserved device name on Windows, hence the added XX. The comparison heeds case, as
    // the next line shows, and an extension already given is replaced by .DTA.
    EXPECT_EQ(mkt::AIQFile::DataFileName("CON"), "CONXX.DTA");
    EXPECT_EQ(mkt::AIQFile::DataFileName("con"), "con.DTA");
    EXPECT_EQ(mkt::AIQFile::DataFileName("IBM.dta"), "IBM.DTA");
    struct Case { uint8_t b0, b1; int32_t day; };
    // The pairs sit at the edges of the three ranges DayBytes writes, so encoder and decoder must
    // change together.
    const Case kCases[] = {{0xAF, 0x23, 9135}, {0xFF, 0x7F, 32767}, {0x00, 0x80, -256}, {0xFF, 0x80, -1},
                           {0x00, 0x81, -32768}, {0xFF, 0xFF, -257}};
    for (const auto& c : kCases) EXPECT_EQ(mkt::AIQFile::DecodeDay(c.b0, c.b1), c.day) << int(c.b0) << "," << int(c.b1);
}

TEST(Aiq, BadInput) {
    fixture::TempFolder dir;
    EXPECT_EQ(fixture::ReadItem("AIQ", dir.str(), "NONE").result, MKT_ERR_OPEN);
    fixture::Write(dir.path() / "SHORT.DTA", Bytes().zeros(100));
    EXPECT_EQ(fixture::ReadItem("AIQ", dir.str(), "SHORT").result, MKT_ERR_OPEN);
    // A Sunday as both first and last day: nothing to deliver.
    fixture::Write(dir.path() / "SUN.DTA", HeaderBlock('D', 'D', 9498, 9498).zeros(1024));
    // Zero bars is a successful open, not an error code.
    EXPECT_EQ(fixture::ReadItem("AIQ", dir.str(), "SUN").result, 0);
    // The open names its file, so the caller can say which file holds no bars.
    MktFileInfo info{};
    // Opened directly because MktOpenedFile has a name to give only until MktFileClose.
    ASSERT_EQ(MktFileOpen("AIQ", dir.str().c_str(), "SUN", &info), 0);
    char opened[512];
    EXPECT_GT(MktOpenedFile(opened, sizeof opened), 0);
    EXPECT_EQ(std::string(opened), (dir.path() / "SUN.DTA").string());
    MktFileClose();
    EXPECT_EQ(MktOpenedFile(opened, sizeof opened), 0) << "nothing open";
    EXPECT_STREQ(opened, "");
    // A last day far past the end of the file: only the days the file holds.
    const int32_t first = Day(10, 1, 2005);
    fixture::Write(dir.path() / "LONG.DTA", AiqFile(HeaderBlock('D', 'D', first, 32767),
                                                    {{0, RecordD(100, 100, 100, 100, 1)}}, 16, 32));
    const auto item = fixture::ReadItem("AIQ", dir.str(), "LONG");
    // The file has one data block of 32 slots, with only slot 0 filled; the walk must stop at its
    // end, not at day 32767.
    EXPECT_EQ(item.result, 1);
    EXPECT_EQ(item.bars.size(), 1u);
    // The last day before the first: no bars.
    fixture::Write(dir.path() / "BACK.DTA", AiqFile(HeaderBlock('D', 'D', first, -32768),
                                                    {{0, RecordD(100, 100, 100, 100, 1)}}, 16, 32));
    // Slot 0 holds a sound record, so the zero comes from the reversed days alone.
    EXPECT_EQ(fixture::ReadItem("AIQ", dir.str(), "BACK").result, 0);
}

// A file shorter than its header block names itself and what is wrong with
// it, where a missing file leaves the naming to the caller.
TEST(Aiq, AFileShorterThanItsHeaderSaysSo) {
    fixture::TempFolder dir;
    for (size_t size : {0u, 1u, 511u}) {
        fixture::Write(dir.path() / "CUT.DTA", Bytes().zeros(size));
        const auto item = fixture::ReadItem("AIQ", dir.str(), "CUT");
        // A missing file gives the same code, so only the failure text tells the two apart.
        EXPECT_EQ(item.result, MKT_ERR_OPEN) << size;
        EXPECT_EQ(item.failure, (dir.path() / "CUT.DTA").string() +
                                    ": the file is shorter than its header block of 512 bytes") << size;
        EXPECT_EQ(fixture::ExportText(MktUnopenedFile), "") << "the file itself opened";
    }
    EXPECT_EQ(fixture::ReadItem("AIQ", dir.str(), "NONE").failure, "");
}

TEST(Aiq, ListsDataFilesByName) {
    fixture::TempFolder dir;
    // The contents are all zeros, so the listed names can come only from the file names.
    fixture::Write(dir.path() / "IBM.DTA", Bytes().zeros(512));
    fixture::Write(dir.path() / "ge.dta", Bytes().zeros(512));
    fixture::Write(dir.path() / "notes.txt", Bytes().zeros(1));
    // A folder with a matching extension must not be listed.
    std::filesystem::create_directories(dir.path() / "SUB.DTA");
    ASSERT_EQ(fixture::List("AIQ", dir.str()), 0);
    // Upper case sorts before lower case here; an order that ignored case would put ge first. The
    // extension matches in either case.
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"IBM.DTA", "IBM"}, {"ge.dta", "ge"}}));
    // A limit of one item stops the listing, which is reported by a code of its own.
    EXPECT_EQ(fixture::List("AIQ", dir.str(), 1), MKT_ERR_LIST_STOPPED);
    fixture::TempFolder empty;
    EXPECT_EQ(fixture::List("AIQ", empty.str()), 0);
    EXPECT_TRUE(fixture::Listed().empty());
}

}  // namespace
