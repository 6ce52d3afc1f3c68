// ES files (28-byte records, price code from a symbol file above) and TT files
// (16-byte records of 16-bit prices with a price code in the header).
#include "fixture_bytes.h"
#include "libs/marketdata/es_file.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/tt_file.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using fixture::Bytes;

float Serial(int y, int m, int d) { return static_cast<float>(civil::SerialFromYmd(y, m, d)); }

// Builds one 48-byte symbol record: a length byte, ten bytes of symbol filled with zero bytes, and
// the price code at offset 11.
Bytes HoursRecord(const std::string& symbol, uint8_t code) {
    Bytes b;
    b.u8(static_cast<uint32_t>(symbol.size())).text(symbol, 10, '\0').u8(code);
    return b.pad_to(48);
}

// The seven 4-byte fields make 28 bytes. What the last one means depends on the file: open
// interest in a daily file, the time as HHMM in an intraday one.
Bytes EsRecord(int32_t date, float o, float h, float l, float c, int32_t volume, int32_t last) {
    Bytes b;
    b.i32(date).f32(o).f32(h).f32(l).f32(c).i32(volume).i32(last);
    return b;
}

class EsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The symbol file sits one folder above the data files, where the reader looks for it. ES
        // is the second record, so a lookup that stops at the first one would get the code of NQ.
        fixture::Write(dir.path() / "HOURSNEW.DAT", HoursRecord("NQ", 2).append(HoursRecord("ES", 7)));
        // The two records write their years differently: 1050103 is 1900 + 105, and 50104 has year
        // part 5; both must come out in 2005.
        fixture::Write(dir.path() / "data" / "ESH7.D",
                       EsRecord(1050103, 10131, 10200, 10100, 10131, 500, 42).append(EsRecord(50104, 10200, 10200, 10200, 10200, 1, 43)));
        fixture::Write(dir.path() / "data" / "ES.60", EsRecord(1050103, 10131, 10131, 10131, 10131, 5, 930).zeros(1));
    }
    fixture::TempFolder dir;
};

TEST_F(EsFolder, DailyFileWithFractionsFromTheSymbolFile) {
    const auto item = fixture::ReadItem("ES", dir / "data", "ESH7.D");
    ASSERT_EQ(item.result, 2);
    // Byte 7 becomes factor -3. Factors count from -1 for eighths, so -3 is thirty-seconds, and
    // the price format names the power of two: 32 = 2^5 gives -5.
    EXPECT_EQ(item.info.PriceFormat, -5);  // byte 7: thirty-seconds
    EXPECT_EQ(item.info.FirstDate, Serial(2005, 1, 3));
    EXPECT_EQ(item.info.LastDate, Serial(2005, 1, 4));
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    // In 10131 the last two digits are the numerator, so it reads 101 and 31/32, not 101.31.
    EXPECT_FLOAT_EQ(item.bars[0].Open, 101.0f + 31.0f / 32);
    EXPECT_FLOAT_EQ(item.bars[0].Low, 101.0f);
    EXPECT_EQ(item.bars[0].Volume, 500.0f);
    EXPECT_EQ(item.bars[0].OpenInterest, 42.0f);
    EXPECT_EQ(item.bars[0].DateTime, Serial(2005, 1, 3));
}

TEST_F(EsFolder, IntradayFileTakesItsTimeFromTheLastField) {
    const auto item = fixture::ReadItem("ES", dir / "data/", "ES.60");  // a trailing separator is the same folder
    ASSERT_EQ(item.result, 1);                                          // 29 bytes: one whole record
    EXPECT_EQ(item.info.Periodicity, 'I');
    // The time flag is set and the open interest flag is cleared, because the last field has been
    // used up as the time.
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 0}));
    // 930 is 9 hours and 30 minutes, counted here in two-second units: 16200 + 900 = 17100 of the
    // 43200 in a day. The added 1/864000 day is a tenth of a second that the reader puts on top of
    // the time.
    EXPECT_DOUBLE_EQ(item.bars[0].DateTime, Serial(2005, 1, 3) + (9 * 1800 + 30 * 30) / 43200.0 + 1 / 864000.0);
    EXPECT_EQ(item.bars[0].OpenInterest, 0.0f);
}

TEST_F(EsFolder, TextSymbolFileAndMissingSymbols) {
    fixture::TempFolder other;
    // A line holds six fields, with the quoted symbol first and the price code last. The code is
    // already a factor here, so -3 means thirty-seconds directly, without the mapping used for the
    // binary file.
    fixture::WriteText(other.path() / "symb.es", "\"GC\",Gold,COMEX,100,x,4\n\"ZB\",Bonds,CBT,1,x,-3\n");
    fixture::Write(other.path() / "d" / "GCZ5.W", EsRecord(1050107, 45025, 1, 1, 1, 1, 1));
    fixture::Write(other.path() / "d" / "ZBH6.M", EsRecord(1050107, 10131, 1, 1, 1, 1, 1));
    fixture::Write(other.path() / "d" / "CLZ5.D", EsRecord(1050107, 5012, 1, 1, 1, 1, 1));
    struct Case { const char* name; int32_t code; char periodicity; float open; };
    // Code 4 reads 45025 as 4.5025. A symbol missing from the file falls back to 2 decimals, so
    // 5012 becomes 50.12. The letter after the dot gives the periodicity.
    const Case kCases[] = {
        {"GCZ5.W", 4, 'W', 4.5025f},
        {"ZBH6.M", -5, 'M', 101.0f + 31.0f / 32},
        {"CLZ5.D", 2, 'D', 50.12f},  // not in the symbol file
    };
    for (const auto& c : kCases) {
        const auto item = fixture::ReadItem("ES", other / "d", c.name);
        ASSERT_EQ(item.result, 1) << c.name;
        EXPECT_EQ(item.info.PriceFormat, c.code) << c.name;
        EXPECT_EQ(item.info.Periodicity, c.periodicity) << c.name;
        EXPECT_FLOAT_EQ(item.bars[0].Open, c.open) << c.name;
    }
}

TEST(Es, PriceCodesOfTheBinarySymbolFile) {
    struct Case { uint8_t stored; int32_t code; };
    // 0 and 4 stand for themselves; from 5 to 10 the factor is 4 minus the stored byte, so 5 gives
    // -1 and 10 gives -6. Bytes above that, such as 11 and 255, fall back to 2 decimals.
    const Case kCases[] = {{0, 0}, {4, 4}, {5, -1}, {7, -3}, {10, -6}, {11, 2}, {255, 2}};
    for (const auto& c : kCases) EXPECT_EQ(mkt::ESFile::HoursPriceCode(c.stored), c.code) << int(c.stored);
}

TEST(Es, BadInputAndLists) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "d" / "ESH7.D", EsRecord(1050103, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(fixture::ReadItem("ES", dir / "d", "ESH7.D").result, MKT_ERR_NOT_FOUND);  // no symbol file anywhere above
    // The symbol file has to exist before the next check, or the open would fail with the
    // not-found code and never reach the missing data file.
    fixture::Write(dir.path() / "hoursnew.dat", HoursRecord("ES", 2));
    EXPECT_EQ(fixture::ReadItem("ES", dir / "d", "MISSING.D").result, MKT_ERR_OPEN);
    fixture::Write(dir.path() / "d" / "EMPTY.D", Bytes());
    // An empty data file opens with a count of 0, unlike the TT reader, which refuses a file
    // without records.
    EXPECT_EQ(fixture::ReadItem("ES", dir / "d", "EMPTY.D").result, 0);
    // The names probe the extension rule: a period letter in either case or a number of minutes is
    // taken, while X, 0 and the four digits of 1234 are not. Neither symbol file may appear as an
    // item.
    for (const char* name : {"A.5", "A.X", "B.w", "C.60", "D.0", "E.1234", "hoursnew.dat", "symb.es"})
        fixture::Write(dir.path() / "d" / name, Bytes().zeros(28));
    ASSERT_EQ(fixture::List("ES", dir / "d"), 0);
    std::vector<std::string> names;
    for (const auto& [display, item] : fixture::Listed()) names.push_back(item);
    EXPECT_EQ(names, (std::vector<std::string>{"A.5", "B.w", "C.60", "EMPTY.D", "ESH7.D"}));
    EXPECT_EQ(fixture::List("ES", dir / "d", 2), MKT_ERR_LIST_STOPPED);
}

// Without a symbol file the open fails, and says which files it looked for
// and where, not that the data file (which is there) cannot be opened.
TEST(Es, NoSymbolFileNamesTheFilesLookedFor) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "d" / "ESH7.D", EsRecord(1050103, 1, 1, 1, 1, 1, 1));
    // The message repeats the folder as the caller wrote it, so the form with a trailing separator
    // must keep it in the text.
    for (const std::string& folder : {dir / "d", dir / "d/"}) {
        const auto item = fixture::ReadItem("ES", folder, "ESH7.D");
        EXPECT_EQ(item.result, MKT_ERR_NOT_FOUND) << folder;
        EXPECT_EQ(item.failure, "Neither \"hoursnew.dat\" nor \"Symb.es\" is in a folder above " + folder +
                                    "; the prices of its items are scaled by one of them");
    }
}

// A text symbol file's code is taken as it stands, -10 too: it is never
// taken for "not found". A code under which no price can be shown (past 7
// decimals, or a fraction finer than 2048ths) is refused, naming the data
// file, the code and the symbol file it came from; a line that gives no
// code is refused naming the symbol file; every other code opens, 512ths to
// 2048ths (-7 to -9) as the coarser fractions do.
TEST(Es, EveryCodeOfTheSymbolFileIsItsOwnAndOnlyShownCodesOpen) {
    fixture::TempFolder dir;
    // A refused_as of 0 marks a code that opens; otherwise it is the factor the message must show,
    // and the two fields after it are not used.
    struct Case { const char* symbol; const char* code; int32_t refused_as; int32_t price_format; float open; };
    // A negative factor gives a price format two lower, so -1 becomes -3. The finer the fraction,
    // the more digits of 45025 form the numerator: one for eighths (4502 and 5/8), two for 16ths
    // (450 and 25/16), three from 256ths on (45 and 25/256). 99999999999 does not fit 32 bits and
    // is held at INT32_MAX.
    const Case kCases[] = {
        {"QA", "-32768", -32768, 0, 0},  {"QB", "-99", -99, 0, 0}, {"QC", "-50", -50, 0, 0},
        {"QD", "-10", -10, 0, 0},        {"QN", "-9", 0, -11, 45.0f + 25.0f / 2048},
        {"QO", "-8", 0, -10, 45.0f + 25.0f / 1024},  {"QE", "-7", 0, -9, 45.0f + 25.0f / 512},
        {"QF", "-6", 0, -8, 45.0f + 25.0f / 256}, {"QG", "-2", 0, -4, 450.0f + 25.0f / 16},
        {"QH", "-1", 0, -3, 4502.0f + 5.0f / 8},  {"QI", "0", 0, 0, 45025.0f}, {"QJ", "7", 0, 7, 0.0045025f},
        {"QK", "8", 8, 0, 0},            {"QL", "2147483647", INT32_MAX, 0, 0},
        {"QM", "99999999999", INT32_MAX, 0, 0},
    };
    std::string symbols;
    for (const auto& c : kCases) {
        symbols += std::string("\"") + c.symbol + "\",Name,EXCH,1,x," + c.code + "\n";
        fixture::Write(dir.path() / "d" / (std::string(c.symbol) + "Z5.D"),
                       EsRecord(1050107, 45025, 45100, 45000, 45050, 1, 1));
    }
    // RA stops after five fields, and the sixth field of RB is no number.
    symbols += "\"RA\",Name,EXCH,1,x\n\"RB\",Name,EXCH,1,x,abc\n";
    fixture::WriteText(dir.path() / "Symb.es", symbols);
    const std::string symb = (dir.path() / "Symb.es").string();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        const std::string file = (dir.path() / "d" / (std::string(c.symbol) + "Z5.D")).string();
        const auto item = fixture::ReadItem("ES", dir / "d", std::string(c.symbol) + "Z5.D");
        if (c.refused_as == 0) {
            ASSERT_EQ(item.result, 1);
            EXPECT_EQ(item.info.PriceFormat, c.price_format);
            EXPECT_FLOAT_EQ(item.bars[0].Open, c.open);
            EXPECT_EQ(item.failure, "");
            continue;
        }
        EXPECT_EQ(item.result, MKT_ERR_BAD_TYPE);
        EXPECT_TRUE(item.bars.empty());
        // The message names the symbol with its month letter, as in "QAZ" for QAZ5.D, and the
        // reason depends on the sign: a positive factor has too many decimals, a negative one is
        // outside the known fractions.
        EXPECT_EQ(item.failure,
                  file + ": the conversion factor " + std::to_string(c.refused_as) + " (for " + c.symbol + "Z in " +
                      symb + ") is not one its prices can be read by: " +
                      (c.refused_as > 0 ? "it puts them past the 7 decimals a price is shown with"
                                        : "a negative factor is a fraction, from -1 (eighths) to -9 (2048ths)") +
                      "; no price of the file can be shown");
    }
    // Both symbols are in the file, so the fallback of 2 decimals for unlisted symbols must not
    // apply to them.
    for (const char* symbol : {"RA", "RB"}) {
        SCOPED_TRACE(symbol);
        fixture::Write(dir.path() / "d" / (std::string(symbol) + "Z5.D"), EsRecord(1050107, 1, 1, 1, 1, 1, 1));
        const auto item = fixture::ReadItem("ES", dir / "d", std::string(symbol) + "Z5.D");
        EXPECT_EQ(item.result, MKT_ERR_BAD_TYPE);
        EXPECT_EQ(item.failure, symb + ": the line of " + symbol + " holds no price code as its sixth field; the "
                                "prices of " + symbol + "Z cannot be scaled");
    }
}

// Builds a 16-byte record. Volume and open interest are 24-bit numbers, written as the low 16 bits
// followed by the high byte: 70000 goes out as 4464 and 1. Larger values than 24 bits lose their
// top byte.
Bytes TtRecord(uint16_t date, uint16_t o, uint16_t h, uint16_t l, uint16_t c, uint32_t volume, uint32_t oi) {
    Bytes b;
    b.u16(date).u16(o).u16(h).u16(l).u16(c).u16(volume).u8(volume >> 16).u16(oi).u8(oi >> 16);
    return b;
}

// The header is 16 bytes, with the price code in its first two.
Bytes TtFile(int16_t code, const std::vector<Bytes>& records) {
    Bytes b;
    b.i16(code).zeros(14);
    for (const auto& r : records) b.append(r);
    return b;
}

TEST(Tt, HalfCentClass) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "LC_DEC.TTD", TtFile(2, {TtRecord(38355, 6543, 6540, 6500, 6541, 70000, 3),
                                                        TtRecord(38356, 1, 1, 1, 1, 1, 1)}));
    const auto item = fixture::ReadItem("TT", dir.str(), "lc_dec.ttd");
    ASSERT_EQ(item.result, 2);
    EXPECT_EQ(item.info.PriceFormat, 2);
    EXPECT_EQ(item.info.FirstDate, 38355.0f);
    EXPECT_EQ(item.info.LastDate, 38356.0f);
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(item.info.Periodicity, 'D');
    // 6543 reads half a cent above 65.43, while 6540 below stays at 65.40. The item was also asked
    // for in lower case, although the file name has capitals.
    EXPECT_FLOAT_EQ(item.bars[0].Open, 65.435f);
    EXPECT_FLOAT_EQ(item.bars[0].High, 65.40f);
    EXPECT_EQ(item.bars[0].Volume, 70000.0f);
    EXPECT_EQ(item.bars[0].OpenInterest, 3.0f);
    EXPECT_EQ(item.bars[0].DateTime, 38355.0);
}

TEST(Tt, IndexValuesAbove65535) {
    fixture::TempFolder dir;
    // A 16-bit price cannot hold an index value above 65535. From some date on, a stored value
    // below 32768 is therefore taken to have wrapped: 1000 + 65536 = 66536. The weekly file has
    // one date on either side of the change.
    fixture::Write(dir.path() / "$OEX.TTW", TtFile(0, {TtRecord(36200, 1000, 1, 1, 1, 0, 0),
                                                       TtRecord(36300, 1000, 40000, 1, 1, 0, 0)}));
    // These two dates are one day apart, so they fix the exact day on which the change takes
    // effect for this item: 36496 still reads 1000, and 36497 is the first to read 66536.
    fixture::Write(dir.path() / "NQ_M.TTD", TtFile(0, {TtRecord(36496, 1000, 1, 1, 1, 0, 0),
                                                       TtRecord(36497, 1000, 1, 1, 1, 0, 0)}));
    const auto oex = fixture::ReadItem("TT", dir.str(), "$OEX.TTW");
    ASSERT_EQ(oex.result, 2);
    EXPECT_EQ(oex.info.Periodicity, 'W');
    EXPECT_EQ(oex.bars[0].Open, 1000.0f);
    EXPECT_EQ(oex.bars[1].Open, 66536.0f);
    EXPECT_EQ(oex.bars[1].High, 40000.0f);  // 32768 and above are taken as they stand
    const auto nq = fixture::ReadItem("TT", dir.str(), "NQ_M.TTD");
    EXPECT_EQ(nq.bars[0].Open, 1000.0f);
    EXPECT_EQ(nq.bars[1].Open, 66536.0f);
}

TEST(Tt, PriceCodes) {
    struct Case { uint32_t stored; int32_t code; double price; };
    // Codes -1 to -9 keep the numerator in the last decimal digits (1231 is 123 and 1/2), while
    // -11 to -19 count the fractions through (809 / 8 = 101.125). Codes in the twenties and
    // thirties divide by 20, 40, 50, 200, 400 or 500, and 10 multiplies by ten. A price of -1
    // means that the code prices nothing.
    const Case kCases[] = {
        {809, -13, 101.125}, {10015, -4, 100 + 15.0 / 16}, {1231, -1, 123.5}, {123255, -8, 123 + 255.0 / 256},
        {100, 1, 10}, {100, 5, 0.001}, {7, 10, 70}, {20, -22, 1}, {40, -24, 1}, {50, -25, 1},
        {200, -32, 1}, {400, -34, 1}, {500, -35, 1}, {3, -11, 1.5}, {512, -19, 1}, {5, 77, -1}, {5, -10, -1},
    };
    for (const auto& c : kCases)
        EXPECT_DOUBLE_EQ(mkt::TTFile::PriceOf(c.stored, c.code, false), c.price) << c.stored << " code " << c.code;
    struct Format { int32_t code, format; };
    // The format depends on how fine the price steps are: fiftieths need 2 decimals and 500ths
    // need 3, and -13 shares -3 with the other eighths. Codes without a rule, such as -45 and 99,
    // pass through unchanged, so a format alone does not prove that a code is usable.
    const Format kFormats[] = {{33, 3}, {-13, -3}, {-25, 2}, {-35, 3}, {-8, -8}, {2, 2}, {-45, -45}, {99, 99}};
    for (const auto& f : kFormats) EXPECT_EQ(mkt::TTFile::PriceFormatOf(f.code), f.format) << f.code;
}

// A header whose price code prices nothing (every price would read -1) is
// refused, naming the file and the code; every code that prices opens.
TEST(Tt, ACodeThatPricesNothingIsRefusedNamingIt) {
    fixture::TempFolder dir;
    // The edges of the code table, one past each of its runs, and the ends
    // of the header's i16.
    for (int32_t code : {-32768, -99, -50, -36, -33, -31, -26, -23, -21, -20, -10, 6, 7, 9, 11, 33, 32767}) {
        EXPECT_FALSE(mkt::TTFile::PricesByCode(code)) << code;
        EXPECT_EQ(mkt::TTFile::PriceOf(100, code, false), -1.0) << code;
        fixture::Write(dir.path() / "ACME.TTD", TtFile(static_cast<int16_t>(code), {TtRecord(39000, 1, 2, 1, 2, 0, 0)}));
        const auto item = fixture::ReadItem("TT", dir.str(), "ACME.TTD");
        EXPECT_EQ(item.result, MKT_ERR_BAD_TYPE) << code;
        EXPECT_TRUE(item.bars.empty()) << code;
        EXPECT_EQ(item.failure, (dir.path() / "ACME.TTD").string() + ": its header's price code " +
                                    std::to_string(code) +
                                    " is not one its prices can be read by; no price of the file can be shown");
    }
    for (int32_t code : {-35, -34, -32, -25, -24, -22, -19, -11, -9, -2, -1, 0, 5, 10}) {
        EXPECT_TRUE(mkt::TTFile::PricesByCode(code)) << code;
    }
    // Sweeps the whole run of codes, to tie three things together: PricesByCode says yes, PriceOf
    // gives a real price, and the file opens. A code added to one of the functions and not to the
    // other fails here.
    for (int32_t code = -40; code <= 12; ++code) {
        if (!mkt::TTFile::PricesByCode(code)) continue;
        EXPECT_NE(mkt::TTFile::PriceOf(100, code, false), -1.0) << code;
        fixture::Write(dir.path() / "ACME.TTD", TtFile(static_cast<int16_t>(code), {TtRecord(39000, 1, 2, 1, 2, 0, 0)}));
        EXPECT_EQ(fixture::ReadItem("TT", dir.str(), "ACME.TTD").result, 1) << code;
    }
    // Binary fractions open with the price-format code of their scale, the
    // same code a conversion factor of that scale gives in the other readers
    // (512ths: -9, as factor -7 gives).
    struct Scale { int16_t code; int32_t format; double price; };
    // Codes -19 and -9 share a format but read 512 by different rules: the first as 512 / 512, the
    // second as 0 whole and a numerator of 512. Both come to 1.0.
    const Scale kScales[] = {{-19, -9, 512.0 / 512}, {-18, -8, 512.0 / 256}, {-13, -3, 512.0 / 8}, {-9, -9, 1.0}};
    for (const auto& c : kScales) {
        fixture::Write(dir.path() / "ACME.TTD", TtFile(c.code, {TtRecord(39000, 512, 512, 512, 512, 0, 0)}));
        const auto item = fixture::ReadItem("TT", dir.str(), "ACME.TTD");
        ASSERT_EQ(item.result, 1) << c.code;
        EXPECT_EQ(item.info.PriceFormat, c.format) << c.code;
        EXPECT_DOUBLE_EQ(item.bars[0].Open, c.price) << c.code;
    }
}

// A file cut inside its last record: the count and the last date are those of
// the last whole record, never of bytes from the middle of two records.
TEST(Tt, ACutFileTakesItsLastDateFromItsLastWholeRecord) {
    fixture::TempFolder dir;
    // Each cut is below the 16 bytes of a record, so the count has to stay 3.
    for (size_t cut : {0u, 1u, 5u, 15u}) {
        // Stepping 16 bytes back from the end of the file would, with one spare byte, start inside
        // the third record and mix its date with its open. The position of the last record must
        // come from the count of whole records.
        Bytes file = TtFile(2, {TtRecord(39000, 1, 2, 1, 2, 0, 0), TtRecord(39001, 1, 2, 1, 2, 0, 0),
                                TtRecord(39002, 0x7D, 0x08, 1, 2, 0, 0)});
        file.b.resize(file.b.size() + cut, 0x11);
        fixture::Write(dir.path() / "CUT.TTD", file);
        const auto item = fixture::ReadItem("TT", dir.str(), "CUT.TTD");
        EXPECT_EQ(item.result, 3) << cut;
        EXPECT_EQ(item.info.FirstDate, 39000.0f) << cut;
        EXPECT_EQ(item.info.LastDate, 39002.0f) << cut;
        ASSERT_EQ(item.bars.size(), 3u) << cut;
        EXPECT_EQ(item.bars[2].DateTime, 39002.0) << cut;
    }
}

// A file of the header alone holds no bars: the open fails as a short file,
// and says so naming the file, where a missing one has nothing to say.
TEST(Tt, AHeaderAloneSaysItHoldsNoBars) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "HDR.TTD", TtFile(2, {}));
    // The library's C functions are called directly here, as the failure text belongs to the last
    // open and the test checks how it changes between calls.
    MktFileInfo info{};
    EXPECT_EQ(MktFileOpen("TT", dir.str().c_str(), "HDR.TTD", &info), MKT_ERR_SHORT_FILE);
    char text[512];
    EXPECT_GT(MktOpenFailureText(text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "The data file holds no bars: " + (dir.path() / "HDR.TTD").string());
    char small[8];
    // A buffer too small for the text gives -1 and an empty string, not a cut message.
    EXPECT_EQ(MktOpenFailureText(small, sizeof small), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(MktFileOpen("TT", dir.str().c_str(), "NONE.TTD", &info), MKT_ERR_OPEN);
    // The failed open just above replaces the earlier text with nothing, so a stale message cannot
    // be taken for the reason of a later failure.
    EXPECT_EQ(MktOpenFailureText(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(Tt, BadInputAndLists) {
    fixture::TempFolder dir;
    EXPECT_EQ(fixture::ReadItem("TT", dir.str(), "NONE.TTD").result, MKT_ERR_OPEN);
    fixture::Write(dir.path() / "HDR.TTD", TtFile(2, {}));
    EXPECT_EQ(fixture::ReadItem("TT", dir.str(), "HDR.TTD").result, MKT_ERR_SHORT_FILE);
    // 5 bytes do not even fill the header; this is the same short-file result as for a header with
    // no records.
    fixture::Write(dir.path() / "TINY.TTD", Bytes().zeros(5));
    EXPECT_EQ(fixture::ReadItem("TT", dir.str(), "TINY.TTD").result, MKT_ERR_SHORT_FILE);
    fixture::Write(dir.path() / "ABCDE000.TTD", TtFile(2, {TtRecord(1, 1, 1, 1, 1, 1, 1)}));
    fixture::Write(dir.path() / "ABCDE001.TTW", TtFile(2, {TtRecord(1, 1, 1, 1, 1, 1, 1)}));
    fixture::Write(dir.path() / "OTHER.DAT", Bytes().zeros(16));
    ASSERT_EQ(fixture::List("TT", dir.str()), 0);
    std::vector<std::string> names;
    for (const auto& [display, item] : fixture::Listed()) names.push_back(item);
    // Listing goes by name and does not open the files: HDR and TINY appear although both fail to
    // open. ABCDE000 is left out while ABCDE001 stays, and OTHER.DAT has the wrong extension.
    EXPECT_EQ(names, (std::vector<std::string>{"ABCDE001.TTW", "HDR.TTD", "TINY.TTD"}));
}

// A first record dated day 1 (31 December 1899) is no bar; a record dated
// far ahead is the damage itself, not the sound record after it.
TEST(Tt, DatesNoBarCanHaveEndTheBarsAtTheirRecord) {
    fixture::TempFolder dir;
    struct Case { const char* what; std::vector<uint16_t> dates; size_t bars; int32_t damaged; };
    // The last two numbers are the bars expected and the damaged record, numbered from 1, with 0
    // for none. Day 3 is the earliest date accepted. In "far ahead" one bar comes before record 2,
    // and the sound third record is not delivered.
    const Case kCases[] = {
        {"day 1 first", {1, 39001, 39002}, 0, 1},
        {"1 January 1900 first", {2, 39001, 39002}, 0, 1},
        {"far ahead", {39000, 65000, 39002}, 1, 2},
        {"far ahead last", {39000, 39001, 65535}, 2, 3},
        {"2 January 1900 is a day", {3, 39001, 39002}, 3, 0},
    };
    for (const auto& c : kCases) {
        std::vector<Bytes> records;
        for (uint16_t d : c.dates) records.push_back(TtRecord(d, 100, 110, 90, 105, 1, 0));
        fixture::Write(dir.path() / "X.TTD", TtFile(2, records));
        const auto item = fixture::ReadItem("TT", dir.str(), "X.TTD");
        EXPECT_EQ(item.bars.size(), c.bars) << c.what;
        EXPECT_EQ(item.damaged, c.damaged) << c.what;
        for (const auto& bar : item.bars) EXPECT_GT(bar.DateTime, 2.0) << c.what;
    }
}

// An ES record whose date or time is no date or time of day ends the bars at
// it: a time of 2599 never carries the bar into the next day.
TEST(Es, ARecordWhoseDateOrTimeIsNoneEndsTheBarsAtIt) {
    fixture::TempFolder dir;
    fixture::Write(dir.path() / "hoursnew.dat", HoursRecord("ES", 2));
    struct Case { const char* name; int32_t date, time; };
    // 2599 would be 25 hours and 99 minutes, and -930 is negative. The daily files fail on their
    // dates instead, 30 February and month 13, since their last field is open interest and its 0
    // is harmless.
    const Case kCases[] = {
        {"ES.60", 1050103, 2599},
        {"ES.5", 1050103, -930},
        {"ESH7.D", 1050230, 0},
        {"ESM7.D", 1051301, 0},
    };
    for (const auto& c : kCases) {
        fixture::Write(dir.path() / "d" / c.name, EsRecord(1050103, 100, 110, 90, 105, 1, 930)
                                                   .append(EsRecord(c.date, 100, 110, 90, 105, 1, c.time))
                                                   .append(EsRecord(1050104, 100, 110, 90, 105, 1, 1000)));
        const auto item = fixture::ReadItem("ES", dir / "d", c.name);
        // The open counts the 3 records by file size; the bad one is met when the bars are read,
        // which leaves one bar and names record 2.
        EXPECT_EQ(item.result, 3) << c.name;
        EXPECT_EQ(item.bars.size(), 1u) << c.name;
        EXPECT_EQ(item.damaged, 2) << c.name;
    }
}

}  // namespace
