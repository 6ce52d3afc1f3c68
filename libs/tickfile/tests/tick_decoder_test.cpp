// The bit streams of tick blocks: every price record form, step tables and
// multipliers, time jumps, volume codes, cut streams, and GetTicks over a
// file built byte by byte.
#include "libs/tickfile/tests/tick_test_support.h"
#include "libs/tickfile/tick_decoder.h"
#include "libs/tickfile/tmtick32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace ticktest;

namespace {

// Checks the tick decoder from single bits up to whole files. The first tests pack a price or
// volume stream, by hand with BitWriter or through PriceStream and VolumeStream, wrap it with
// BlockOf and hand it to DecodeBlock with a part header whose open price and first time are the
// state the records count from. PriceByMode is then checked on its own. The GetTicks tests write
// files into a temporary folder and read them back by path, and the last test takes seed files
// through lookup, block reading and decoding.
tmtick::TPartHeader PartAt(int64_t open, int hhmm, int denominator = 100, int volume_unit = 100) {
    tmtick::TPartHeader p;
    p.present = true;
    p.open_units = open;
    p.first_time = hhmm;
    p.denominator = denominator;
    p.volume_unit = volume_unit;
    return p;
}

// The flags must describe the streams passed in, because the streams do not say which optional
// fields they carry: 0x08 for volumes, 0x10 and 0x20 for a multiplier and its width, 0x40 and 0x80
// for a step table and its width.
tmtick::TBlock BlockOf(uint8_t flags, int count, Bytes price, Bytes volume = {}) {
    tmtick::TBlock b;
    b.flags = flags;
    b.count = count;
    b.price = std::move(price);
    b.volume = std::move(volume);
    return b;
}

TEST(TickDecoder, ATimeJumpAdvancesTheMinuteWithoutATick) {
    BitWriter w;
    // A first 3 adds one minute when a step code follows it, a second 3 leads to the step table,
    // and the third leaves the table. The next bit then picks between a time jump (0) and a large
    // step (1).
    w.Put(2, 3); w.Put(2, 3); w.Put(2, 3);  // escape
    // A jump stores the minutes less 2, since advances of 0 and 1 have cheaper forms. The stored 5
    // therefore takes 09:30 to 09:37, and the block's count of 1 does not include the jump.
    w.Put(1, 0); w.Put(1, 0); w.Put(3, 5);  // time jump, short form, 5: +7 minutes
    w.Put(2, 2);                            // one tick up by the first step
    std::vector<tmtick::TTick> ticks;
    ASSERT_EQ(tmtick::DecodeBlock(BlockOf(0, 1, w.bytes()), PartAt(1000, 930), false, ticks), 0);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].minute, 9 * 60 + 37);
    EXPECT_EQ(ticks[0].units, 1001);
}

TEST(TickDecoder, TheSixteenBitEscapeFollowsA1023) {
    BitWriter w;
    w.Put(2, 3); w.Put(2, 3); w.Put(2, 3); w.Put(1, 1);  // large step
    // The base is the smallest positive step missing from the table, so the standard 1, 2, 3, 4
    // gives 5. A ten-bit 1023 is not a value itself but announces the sixteen bits that hold it.
    w.Put(1, 1); w.Put(10, 1023); w.Put(16, 5000);       // base 5 + 5000
    w.Put(1, 1); w.Put(1, 1);                            // negative, advance
    std::vector<tmtick::TTick> ticks;
    ASSERT_EQ(tmtick::DecodeBlock(BlockOf(0, 1, w.bytes()), PartAt(10000, 930), false, ticks), 0);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].units, 10000 - 5005);
    EXPECT_EQ(ticks[0].minute, 9 * 60 + 31);
}

// Every encodable step, each with and without a minute advance, and jumps
// of both widths: what goes in comes out.
TEST(TickDecoder, EveryRecordFormRoundTrips) {
    struct Case { const char* what; StreamOptions opt; std::vector<int64_t> steps; };
    // The steps sit on the borders between field widths. With base 5, 12 stores 7, the last
    // three-bit value, and 13 stores 8; -1027 stores 1022, the last ten-bit value, and 1028 stores
    // 1023 and needs sixteen bits. Under a multiplier the steps must be its multiples, because
    // PriceStream divides by it and would drop a remainder.
    const Case cases[] = {
        {"standard table", {}, {0, 1, -1, 2, -3, 4, 5, -12, 13, 600, -1027, 1028, 30000, -32000}},
        {"own 4-bit table, base 1", {0, false, std::array<int, 4>{2, 5, 7, 9}, false}, {0, 2, -2, 5, -7, 9, 1, 8, -500}},
        {"own 8-bit table", {0, false, std::array<int, 4>{10, 20, 30, 200}, true}, {10, -20, 30, 200, -1, 6000}},
        {"8-bit multiplier", {25, true, std::nullopt, false}, {0, 25, -50, 75, 100, -125, 250}},
        {"4-bit multiplier", {5, false, std::nullopt, false}, {5, -5, 10, 5 * 40}},
    };
    for (const auto& c : cases) {
        std::vector<Tick> in;
        int64_t units = 5000;
        int minute = Minute(930);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            units += c.steps[i];
            // Cycles through the ways to move time: no change, the one-minute advance, a jump of 9
            // stored as 7 in three bits, and a jump of 700 stored as 698 in ten bits. The longer
            // cases run past 1440, so the decoded minute has to keep counting after midnight.
            minute += (i % 4 == 1) ? 1 : (i % 4 == 2) ? 9 : (i % 4 == 3) ? 700 : 0;
            in.push_back({minute, units, 0});
        }
        uint8_t flags = 0;
        // These bits have to mirror the options given to PriceStream. If they differ, the decoder
        // takes the leading multiplier or table bits for price records, or the reverse.
        if (c.opt.multiplier) flags |= 0x10 | (c.opt.wide_multiplier ? 0x20 : 0);
        if (c.opt.steps) flags |= 0x40 | (c.opt.wide_steps ? 0x80 : 0);
        // The start price and minute must equal those in PartAt below, since the stream holds
        // differences and an unequal start would shift the decoded ticks.
        const Bytes stream = PriceStream(in, 5000, Minute(930), c.opt);
        std::vector<tmtick::TTick> out;
        ASSERT_EQ(tmtick::DecodeBlock(BlockOf(flags, static_cast<int>(in.size()), stream), PartAt(5000, 930), false, out), 0)
            << c.what;
        // Stops here on a wrong count, because the loop below indexes both vectors by the input's
        // size.
        ASSERT_EQ(out.size(), in.size()) << c.what;
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(out[i].units, in[i].units) << c.what << " tick " << i;
            EXPECT_EQ(out[i].minute, in[i].minute) << c.what << " tick " << i;
        }
    }
}

TEST(TickDecoder, VolumeCodesCoverTableListAndRawValues) {
    // Standard table codes, list codes, raw values, and a raw value with tenths.
    std::vector<Tick> in;
    // 1 to 5 and 10 are direct three-bit codes; 6, 7, 20, 25, 75 and 500 go through the 32-entry
    // list; 1234 and 0 are in neither and are written raw. The largest value, 1234, sets the raw
    // width to 11 bits, as 1024 <= 1234 < 2048.
    for (int64_t v : {1, 2, 3, 4, 5, 10, 6, 20, 25, 75, 500, 7, 1234, 0}) in.push_back({Minute(930), 100, v * 100});
    Bytes volume = VolumeStream(in);
    std::vector<tmtick::TTick> out;
    // The price never moves, so each record is the two-bit "unchanged" code and a failure points
    // to the volume stream.
    const Bytes price = PriceStream(in, 100, Minute(930));
    ASSERT_EQ(tmtick::DecodeBlock(BlockOf(0x08, static_cast<int>(in.size()), price, volume), PartAt(100, 930), true, out), 0);
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i].volume, in[i].volume) << i;

    // A custom 7-bit table and a raw value with 3 tenths.
    BitWriter w;
    // Raw values are 12 bits wide, which holds the 4000 used below; the two flag bits then select
    // an own table with 7-bit entries.
    w.Put(5, 12); w.Put(1, 1); w.Put(1, 1);
    // Six entries fill codes 0 to 5. Codes 6 and 7 stay reserved for the list and for raw values.
    for (uint32_t t : {100u, 90u, 80u, 70u, 60u, 50u}) w.Put(7, t);
    w.Put(3, 1);                                   // table[1] = 90
    // After the raw value, a set bit says that tenths follow in four bits. With a volume unit of
    // 100, 4000.3 becomes 400030 shares, so the tenths must be added before the unit is applied or
    // they are lost.
    w.Put(3, 7); w.Put(12, 4000); w.Put(1, 1); w.Put(4, 3);  // 4000.3 units
    std::vector<tmtick::TTick> two;
    const Bytes price2 = PriceStream({{Minute(930), 100, 0}, {Minute(930), 100, 0}}, 100, Minute(930));
    ASSERT_EQ(tmtick::DecodeBlock(BlockOf(0x08, 2, price2, w.bytes()), PartAt(100, 930), true, two), 0);
    EXPECT_EQ(two[0].volume, 9000);
    EXPECT_EQ(two[1].volume, 400030);
}

TEST(TickDecoder, ACutStreamIsAnOverrunNeverARead) {
    std::vector<Tick> in;
    // Prices climb by 37 and fall by 863 once, at i = 25, where 925 wraps to 25. The minute
    // advances by one per tick and the volumes run from 1 to 9 units.
    for (int i = 0; i < 40; ++i) in.push_back({Minute(930) + i, 1000 + (i * 37 % 900) - 450, 100 * (1 + i % 9)});
    const Bytes price = PriceStream(in, 1000, Minute(930));
    const Bytes volume = VolumeStream(in);
    // The writer starts a byte only when it has a bit to store, so even the last byte holds part
    // of a record and the shortest cut must already fail.
    for (size_t cut = 0; cut < price.size(); ++cut) {
        std::vector<tmtick::TTick> out;
        // Exact-size copies so the sanitizer sees any read past the end.
        const int r = tmtick::DecodeBlock(BlockOf(0, 40, Bytes(price.begin(), price.begin() + static_cast<long>(cut))),
                                          PartAt(1000, 930), false, out);
        EXPECT_EQ(r, TT_ERR_STREAM) << "price cut at " << cut;
    }
    // The price stream is whole here, so an error can come only from the volumes.
    for (size_t cut = 0; cut < volume.size(); ++cut) {
        std::vector<tmtick::TTick> out;
        const int r = tmtick::DecodeBlock(
            BlockOf(0x08, 40, price, Bytes(volume.begin(), volume.begin() + static_cast<long>(cut))),
            PartAt(1000, 930), true, out);
        EXPECT_EQ(r, cut == 0 ? 0 : TT_ERR_STREAM) << "volume cut at " << cut;  // no stream: no volumes
    }
}

TEST(TickDecoder, PricesByMode) {
    struct Case { int64_t units; int denominator; int scale; int mode; double expected; };
    // A scale of 0 or more counts decimals. A negative one selects a binary fraction, -1 for
    // eighths, -3 for 32nds, -5 for 128ths and -9 for 2048ths, and the display value puts the
    // numerator behind the whole part in as many digits as the denominator has: 101 and 16/32 give
    // 101 * 100 + 16 = 10116. When both mode bits are set, the scaled price wins.
    const Case cases[] = {
        {12345, 1000, 2, TT_MODE_SCALED, 12.345},
        {12345, 1000, 2, 0, 12345},
        {12345, 1000, 2, TT_MODE_DISPLAY, 1235},       // 12.345 -> 12.35, half away from zero
        {-12345, 1000, 2, TT_MODE_DISPLAY, -1235},
        {1015, 10, -3, TT_MODE_DISPLAY, 10116},        // 101.5 in 32nds: 101'16
        {32625, 320, -1, TT_MODE_DISPLAY, 1020},       // 101.953 in eighths: 8/8 carries to 102'0
        {-1015, 10, -3, TT_MODE_DISPLAY, -10100},      // a negative price keeps no fraction
        {1003, 1000, -5, TT_MODE_DISPLAY, 1000},       // 1.003 in 128ths: 0.384 -> 0
        {1500, 1000, -9, TT_MODE_DISPLAY, 11024},      // 1.5 in 2048ths
        {1500, 1000, -9, TT_MODE_SCALED | TT_MODE_DISPLAY, 1.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(tmtick::PriceByMode(c.units, c.denominator, c.scale, c.mode), c.expected)
            << c.units << "/" << c.denominator << " scale " << c.scale << " mode " << c.mode;
}

class GetTicksTest : public ::testing::Test {
protected:
    // Writes one file with an evening and a day session and one whose day session needs a second
    // block. The evening's last tick is at minute 1441, which must come back as the clock time
    // 00:01.
    void SetUp() override {
        // Evening 23:58 .. 00:01 next day; day session 09:30.. in one block each.
        Part evening = MakePart({{Minute(2358), 1000, 100}, {Minute(2359), 1001, 200}, {1440 + 1, 999, 300}}, true);
        Part day = MakePart(Ticks({{930, 2000}, {931, 2004}, {945, 1990}}), true);
        WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {DayOf(19980316, evening, day, true)}));
        std::vector<Tick> big;
        // 16500 ticks exceed the 16000 MakePart puts in a block, so a second block of 500 is
        // written. At 100 ticks a minute the session ends 164 minutes after its start.
        for (int i = 0; i < 16500; ++i) big.push_back({Minute(930) + i / 100, 3000 + i % 5, 100});
        WriteFile(dir / "BIG___98.XT", BuildFile(Header{}, {DayOf(19980316, big)}));
    }
    TempFolder dir;
    int16_t times[TT_MAX_BLOCK_TICKS];
    float prices[TT_MAX_BLOCK_TICKS];
    int32_t volumes[TT_MAX_BLOCK_TICKS];
};

TEST_F(GetTicksTest, SessionsAndPartsChooseTheBlock) {
    const std::string path = dir / "SP_98M.XT";
    TickDayHeader day;
    // Both sessions in one call: the evening's only block, then the day's.
    ASSERT_EQ(GetTicks(path.c_str(), 19980316, &day, 0, 1, times, prices, volumes, TT_MODE_SCALED), 6);
    EXPECT_EQ(+day.date, 19980316);
    const int16_t want_times[] = {2358, 2359, 1, 930, 931, 945};
    const float want_prices[] = {10.00f, 10.01f, 9.99f, 20.00f, 20.04f, 19.90f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(times[i], want_times[i]) << i;
        EXPECT_FLOAT_EQ(prices[i], want_prices[i]) << i;
    }
    EXPECT_EQ(volumes[1], 200);
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, &day, 'E', 1, times, prices, volumes, TT_MODE_SCALED), 3);
    // The volume array may be null when the caller does not want volumes. Mode 0 is expected to
    // give 20.00 here, the scaled price, whereas PriceByMode itself returns the raw units for mode
    // 0.
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, &day, 'D', 1, times, prices, nullptr, 0), 3);
    EXPECT_FLOAT_EQ(prices[0], 20.00f);
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, &day, 'D', 1, times, prices, nullptr, TT_MODE_MINUTES | TT_MODE_DISPLAY), 3);
    EXPECT_EQ(times[0], 9 * 60 + 30);
    EXPECT_FLOAT_EQ(prices[1], 2004.0f);
    // Block numbers start at 1. A block past the end, block 0 and a date the file lacks all give 0
    // ticks, while a null path is an argument error.
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, &day, 'D', 2, times, prices, volumes, 0), 0);
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, &day, 'D', 0, times, prices, volumes, 0), 0);
    EXPECT_EQ(GetTicks(path.c_str(), 19980317, &day, 'D', 1, times, prices, volumes, 0), 0);
    EXPECT_EQ(GetTicks(nullptr, 19980316, &day, 'D', 1, times, prices, volumes, 0), TT_ERR_ARGUMENT);
}

TEST_F(GetTicksTest, ALongSessionIsReadABlockAtATime) {
    const std::string path = dir / "BIG___98.XT";
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, nullptr, 'D', 1, times, prices, volumes, 0), 16000);
    // MakePart encodes every block from the session's open and first time, so block 2 decodes
    // without block 1; its first record jumps 160 minutes from 09:30.
    EXPECT_EQ(GetTicks(path.c_str(), 19980316, nullptr, 'D', 2, times, prices, volumes, 0), 500);
    // Tick 499 of block 1 has this same price, since 499 and 16499 both leave 4 when divided by 5.
    // The time checked next is what tells the two blocks apart.
    EXPECT_FLOAT_EQ(prices[499], 30.04f);
    EXPECT_EQ(times[499], 1214);  // tick 16499: 164 minutes after 09:30
}

TEST_F(GetTicksTest, ATruncatedFileEndsWithAnErrorCode) {
    std::ifstream in(dir / "SP_98M.XT", std::ios::binary);
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The day's block is stored last, so losing three bytes damages its streams and leaves both
    // part headers and the evening's block whole.
    WriteFile(dir / "CUT___98.XT", Bytes(whole.begin(), whole.end() - 3));
    const std::string cut = dir / "CUT___98.XT";
    EXPECT_EQ(GetTicks(cut.c_str(), 19980316, nullptr, 'E', 1, times, prices, volumes, 0), 3);
    EXPECT_EQ(GetTicks(cut.c_str(), 19980316, nullptr, 'D', 1, times, prices, volumes, 0), TT_ERR_STREAM);
}

}  // namespace

namespace {

// The fuzz target's seeds must reach the tick streams, or the fuzzer starts
// from files it throws away at the header.
TEST(TickDecoderSeeds, EverySeedDecodesToTheEnd) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TMTICK32_SEED_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(file.size(), sizeof(TickFileHeader));
        TickFileHeader header;
        std::memcpy(&header, file.data(), sizeof header);
        // The lookup uses the header's first date, so a seed has to hold a record for that day,
        // and that one day is what gets decoded.
        tmtick::TDayLookup found = tmtick::FindDayInMemory(file.data(), file.size(), header.firstDate);
        ASSERT_EQ(found.status, 1) << entry.path();
        std::vector<uint64_t> evening, day;
        ASSERT_EQ(found.file->BlockOffsets(found.day, evening, day), 0);
        for (const auto* p : {&found.day.evening, &found.day.day}) {
            // The offsets come back in two lists, and comparing the part's address picks the list
            // that belongs to it. A session without blocks simply adds no rounds.
            for (uint64_t offset : p == &found.day.evening ? evening : day) {
                tmtick::TBlock block;
                std::vector<tmtick::TTick> ticks;
                ASSERT_EQ(found.file->ReadBlock(offset, p->ticks, true, block), 0) << entry.path();
                // The block is decoded against its own part's header, because its prices and times
                // count from that session's open and first time.
                ASSERT_EQ(tmtick::DecodeBlock(block, *p, true, ticks), 0) << entry.path();
                EXPECT_EQ(static_cast<int>(ticks.size()), block.count);
            }
        }
        ++seeds;
    }
    // An empty seed folder would pass the loop without checking anything.
    EXPECT_GT(seeds, 0);
}

}  // namespace
