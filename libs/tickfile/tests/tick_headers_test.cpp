// File headers and day headers of tick files built byte by byte; links to
// continuation files, per-year names, years past 2027 and bad files.
#include "libs/tickfile/tests/tick_test_support.h"
#include "libs/tickfile/tmtick32.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ticktest;

namespace {

// Checks what GetTickFileHdr and GetTickDayHdr report for files that BuildFile lays out and
// WriteFile puts in a temporary folder. A test sets the header or day fields it cares about, calls
// the library by path and compares the returned structure or status, where 1 means found, 0 not
// found and other codes an error. Several tests place more files in the folder or below it, so
// that a call has to follow links or switch to another year's file. The test framework builds a
// new fixture for each test, so no files carry over.
class TickHeaders : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(TickHeaders, FileHeaderFieldsComeFromTheirOffsets) {
    Header h;
    h.first_date = 19980302;
    h.last_date = 19980630;
    h.day_start = 830;
    h.day_end = 1515;
    h.evening_start = 1800;
    h.evening_end = 700;
    h.price_scale = -3;
    WriteFile(dir / "SP_98M.XT", BuildFile(h, {}));
    TickFileHeader out;
    // The fill pattern exposes a field the call fails to write, which zeroed memory would hide
    // wherever 0 is expected.
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(GetTickFileHdr((dir / "SP_98M.XT").c_str(), &out), 1);
    // The unary plus passes a copy of the value, so the macro's reference parameters do not bind
    // to the structure's field itself. It also turns a one-byte field into an int that prints as a
    // number.
    EXPECT_EQ(+out.firstDate, 19980302);
    EXPECT_EQ(+out.lastDate, 19980630);
    EXPECT_EQ(+out.dayStart, 830);
    EXPECT_EQ(+out.dayEnd, 1515);
    EXPECT_EQ(+out.eveningStart, 1800);
    EXPECT_EQ(+out.eveningEnd, 700);
    EXPECT_EQ(+out.priceScale, -3);
    EXPECT_EQ(+out.level, 10);
    EXPECT_EQ(+out.link[0], 0);
}

TEST_F(TickHeaders, AShortOrMissingFileGivesAZeroedHeader) {
    Bytes f = BuildFile(Header{}, {});
    // One byte less than the 146-byte header.
    f.resize(145);
    WriteFile(dir / "SHORT_98.XT", f);
    // The empty name leaves the path of the folder itself, which must be reported like a file that
    // is missing.
    for (const std::string name : {"SHORT_98.XT", "NONE__98.XT", ""}) {
        TickFileHeader out;
        std::memset(&out, 0x5A, sizeof out);
        EXPECT_EQ(GetTickFileHdr((dir / name).c_str(), &out), 0) << name;
        const TickFileHeader zero{};
        // Compares the whole structure, so a partly read header from the short file cannot remain
        // in it.
        EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0) << name;
    }
    EXPECT_EQ(GetTickFileHdr(nullptr, nullptr), TT_ERR_ARGUMENT);
}

TEST_F(TickHeaders, ALinkedFileWidensTheDateRange) {
    Header old;
    old.first_date = 19970102;
    old.last_date = 19971231;
    std::filesystem::create_directories(dir.path() / "old");
    WriteFile(dir.path() / "old" / "IBM___98.XT", BuildFile(old, {}));
    Header cur;
    cur.first_date = 19980102;
    cur.last_date = 19980630;
    // The relative link is resolved from the linking file's folder. The first date then comes from
    // the older file and the last date from this one.
    cur.link = "old";  // a folder: the same name continues there
    WriteFile(dir / "IBM___98.XT", BuildFile(cur, {}));
    TickFileHeader out;
    ASSERT_EQ(GetTickFileHdr((dir / "IBM___98.XT").c_str(), &out), 1);
    EXPECT_EQ(+out.firstDate, 19970102);
    EXPECT_EQ(+out.lastDate, 19980630);
}

TEST_F(TickHeaders, DayHeaderHoldsBothSessions) {
    Part evening = MakePart(Ticks({{1800, 10000}, {1830, 10010}, {2200, 9990}, {2300, 10005}}), true);
    std::vector<Tick> day_ticks;
    // The values force the wide header fields: an open of 123453 does not fit two bytes, and 20000
    // ticks need two blocks of 16000 and 4000. The volumes add up to 39,999,000 shares, stored as
    // 399,990, which is too large for the two-byte field.
    for (int i = 0; i < 20000; ++i) day_ticks.push_back({Minute(930) + i / 60, 123456 + (i % 7) - 3, 1000 * (1 + i % 3)});
    Part day = MakePart(day_ticks, true, 1000);
    // One flag byte sets the field widths for both part headers, so the evening's small numbers
    // are also stored wide and must still read back correctly.
    Day d = DayOf(19980316, evening, day, true);
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {d}));

    TickDayHeader out;
    // A six-digit date is accepted too; 980316 means 19980316.
    ASSERT_EQ(GetTickDayHdr((dir / "SP_98M.XT").c_str(), 980316, &out), 1);
    EXPECT_EQ(+out.marker, 1);
    EXPECT_EQ(+out.date, 19980316);
    EXPECT_EQ(+out.priceScale, 2);
    EXPECT_EQ(+out.evening.ticks, 4);
    EXPECT_EQ(+out.evening.blocks, 1);
    EXPECT_EQ(+out.evening.denominator, 100);
    EXPECT_EQ(+out.evening.volumeUnit, 100);
    EXPECT_EQ(+out.evening.firstTime, 1800);
    EXPECT_FLOAT_EQ(+out.evening.open, 100.00f);
    EXPECT_FLOAT_EQ(+out.evening.high, 100.10f);
    EXPECT_FLOAT_EQ(+out.evening.low, 99.90f);
    EXPECT_FLOAT_EQ(+out.evening.close, 100.05f);
    EXPECT_EQ(+out.evening.volume, 400);
    EXPECT_EQ(+out.day.ticks, 20000);
    EXPECT_EQ(+out.day.blocks, 2);
    EXPECT_EQ(+out.day.denominator, 1000);
    EXPECT_EQ(+out.day.firstTime, 930);
    EXPECT_FLOAT_EQ(+out.day.open, 123.453f);
    EXPECT_FLOAT_EQ(+out.day.high, 123.459f);
    EXPECT_FLOAT_EQ(+out.day.low, 123.453f);
    EXPECT_FLOAT_EQ(+out.day.close, 123.453f);  // tick 19999: 19999 % 7 == 0
    EXPECT_EQ(+out.day.volume, 39999000);  // a 32-bit volume behind the escape
}

TEST_F(TickHeaders, DaysAreFoundOnlyWhereTheFileHoldsThem) {
    Day d = DayOf(19980317, Ticks({{930, 100}, {931, 101}}));
    Day wrong_year = DayOf(19980318, Ticks({{930, 100}}));
    wrong_year.stored_year_byte = 97;  // the index points at a record of another date
    Day no_marker = DayOf(19980319, Ticks({{930, 100}}));
    // The record and its date are in place, but without the marker it does not count as a day.
    no_marker.marker = 0;
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {d, wrong_year, no_marker}));
    const std::string path = dir / "SP_98M.XT";
    // The year byte in a day record counts from 1900 and so ends at 2155, which makes 2160 a date
    // error and not a plain miss.
    struct { int date; int result; } cases[] = {
        {19980317, 1}, {980317, 1},
        {19980316, 0},                 // no entry in the year index
        {19980318, 0}, {19980319, 0},
        {19980314, 0},                 // a Saturday is never searched
        {19990317, 0},                 // no index for that year
        {21600101, TT_ERR_DATE},       // no day header can name that year
    };
    for (const auto& c : cases) {
        TickDayHeader out;
        std::memset(&out, 0x5A, sizeof out);
        EXPECT_EQ(GetTickDayHdr(path.c_str(), c.date, &out), c.result) << c.date;
        if (c.result != 1) {
            // A failed lookup must also clear the date, or the caller would see the fill pattern
            // as a day.
            EXPECT_EQ(+out.date, 0) << c.date;
        }
    }
}

TEST_F(TickHeaders, YearsAfter2027AreRepresentable) {
    // 2030 is stored as 130. 2027 is the last year whose offset, 127, fits a signed byte, so this
    // fails if the byte is read as signed.
    WriteFile(dir / "IBM___30.XT", BuildFile(Header{}, {DayOf(20300102, Ticks({{930, 100}}))}));
    TickDayHeader out;
    ASSERT_EQ(GetTickDayHdr((dir / "IBM___30.XT").c_str(), 20300102, &out), 1);
    EXPECT_EQ(+out.date, 20300102);
}

TEST_F(TickHeaders, PerYearFilesTakeTheYearOfTheDate) {
    WriteFile(dir / "ibm___98.xt", BuildFile(Header{}, {DayOf(19980105, Ticks({{930, 100}}))}));
    TickDayHeader out;
    // Asked through last year's file, in another case.
    EXPECT_EQ(GetTickDayHdr((dir / "IBM___97.XT").c_str(), 19980105, &out), 1);
    // The 1997 date keeps the 97 in the name, and no such file exists. The 1998 file must not be
    // used in its place.
    EXPECT_EQ(GetTickDayHdr((dir / "IBM___97.XT").c_str(), 19970106, &out), 0);
}

TEST_F(TickHeaders, ADayMissingHereIsFoundThroughTheLink) {
    std::filesystem::create_directories(dir.path() / "cont");
    WriteFile(dir.path() / "cont" / "other.xt", BuildFile(Header{}, {DayOf(19980105, Ticks({{930, 200}}))}));
    WriteFile(dir.path() / "cont" / "SP_98H.XT", BuildFile(Header{}, {DayOf(19980106, Ticks({{930, 300}}))}));
    Header by_file;
    // This link names a file, with a backslash as separator, so the continuation may have a
    // different name from the file that links to it.
    by_file.link = "cont\\other.xt";
    WriteFile(dir / "SP_98H.XT", BuildFile(by_file, {DayOf(19980107, Ticks({{930, 100}}))}));
    Header by_folder;
    by_folder.link = (dir.path() / "cont").string();
    // BuildFile copies at most 48 bytes of the link and would silently cut a longer path, making
    // the lookups below fail for a reason unrelated to the library.
    ASSERT_LT(by_folder.link.size(), sizeof(TickFileHeader{}.link)) << "the temporary folder's path is too long for a link";
    WriteFile(dir / "SP_98M.XT", BuildFile(by_folder, {}));

    TickDayHeader out;
    EXPECT_EQ(GetTickDayHdr((dir / "SP_98H.XT").c_str(), 19980107, &out), 1);
    EXPECT_EQ(GetTickDayHdr((dir / "SP_98H.XT").c_str(), 19980105, &out), 1);
    // 200 units over 100 give 2.0, which shows the day was read from the linked file, as the first
    // file holds a day at 1.0.
    EXPECT_FLOAT_EQ(+out.day.open, 2.0f);
    // A day missing from both files of the chain is a plain miss and not a link error.
    EXPECT_EQ(GetTickDayHdr((dir / "SP_98H.XT").c_str(), 19980108, &out), 0);
    // A folder link continues in the file of the same name there.
    ASSERT_EQ(GetTickDayHdr((dir / "SP_98M.XT").c_str(), 19980106, &out), 0);  // cont/SP_98M.XT is missing
    std::filesystem::copy_file(dir.path() / "cont" / "SP_98H.XT", dir.path() / "cont" / "SP_98M.XT");
    EXPECT_EQ(GetTickDayHdr((dir / "SP_98M.XT").c_str(), 19980106, &out), 1);
    EXPECT_FLOAT_EQ(+out.day.open, 3.0f);
}

TEST_F(TickHeaders, LinksThatLoopOrRunTooDeepAreErrors) {
    Header self;
    self.link = "SELF__98.XT";
    WriteFile(dir / "SELF__98.XT", BuildFile(self, {DayOf(19980105, Ticks({{930, 100}}))}));
    Header a, b;
    a.link = "LOOPB_98.XT";
    b.link = "LOOPA_98.XT";
    WriteFile(dir / "LOOPA_98.XT", BuildFile(a, {}));
    WriteFile(dir / "LOOPB_98.XT", BuildFile(b, {}));
    // Builds a chain without a loop that is longer than the allowed depth. The last file links to
    // one that does not exist, so a walk without the limit would end in 0 instead of TT_ERR_LINK.
    for (int i = 0; i <= TT_MAX_LINK_DEPTH + 1; ++i) {
        Header h;
        h.link = "DEEP" + std::to_string(i + 1) + "_98.XT";
        WriteFile(dir / ("DEEP" + std::to_string(i) + "_98.XT"), BuildFile(h, {}));
    }
    TickDayHeader out;
    EXPECT_EQ(GetTickDayHdr((dir / "SELF__98.XT").c_str(), 19980105, &out), 1);  // present: no link needed
    EXPECT_EQ(GetTickDayHdr((dir / "SELF__98.XT").c_str(), 19980106, &out), TT_ERR_LINK);
    EXPECT_EQ(GetTickDayHdr((dir / "LOOPA_98.XT").c_str(), 19980106, &out), TT_ERR_LINK);
    EXPECT_EQ(GetTickDayHdr((dir / "DEEP0_98.XT").c_str(), 19980106, &out), TT_ERR_LINK);
    TickFileHeader header;
    // Unlike a search for a missing day, reading the file header succeeds on a self-link, because
    // the file's own header is already valid.
    EXPECT_EQ(GetTickFileHdr((dir / "SELF__98.XT").c_str(), &header), 1);
}

TEST_F(TickHeaders, GarbageAndCutFilesAreNotFound) {
    const Bytes good = BuildFile(Header{}, {DayOf(19980105, Ticks({{930, 100}, {931, 101}}))});
    // The fixed seed makes the damaged files the same on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        WriteFile(dir / "CUT___98.XT", Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        TickDayHeader out;
        const int r = GetTickDayHdr((dir / "CUT___98.XT").c_str(), 19980105, &out);
        // Success is allowed only when the cut falls within the last 20 bytes, where the day
        // header can still be whole and just block data is lost.
        EXPECT_TRUE(r == 0 || (r == 1 && cut > good.size() - 20)) << cut;
    }
    for (int round = 0; round < 50; ++round) {
        // Each round starts again from the intact file, so the damage stays at 12 bytes at most
        // and does not pile up.
        Bytes junk = good;
        for (int i = 0; i < 12; ++i) junk[rng() % junk.size()] = static_cast<uint8_t>(rng());
        WriteFile(dir / "JUNK__98.XT", junk);
        TickDayHeader out;
        const int r = GetTickDayHdr((dir / "JUNK__98.XT").c_str(), 19980105, &out);
        // No exact result can be asked for: the random bytes may miss the parts the lookup reads,
        // and then the day is still found. The test asks for a defined status and for a call that
        // returns.
        EXPECT_GE(r, TT_ERR_LINK);
        EXPECT_LE(r, 1);
    }
}

}  // namespace
