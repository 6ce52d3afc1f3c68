// Bars built by GetTickBars from tick files written byte by byte: minute bars
// with their flat fills, tick bars, merged short bars, bars across blocks,
// day to year bars, appending, rollover adjustments, small and odd sets, and
// files cut short or garbled.
#include "libs/tickfile/tests/tick_test_support.h"
#include "libs/tickfile/tick_bar_set.h"
#include "libs/tickfile/tmtick32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ticktest;

namespace {

// A set made by the library and freed after the test.
struct Set {
    // AllocateTickBars takes a negative capacity for a reduced set, so the sign is passed on as it
    // stands. A constructor can't use ASSERT_EQ, which returns from its function, so a failed
    // allocation is only recorded here and the test goes on.
    explicit Set(int16_t capacity, int16_t type) {
        EXPECT_EQ(AllocateTickBars(&s, capacity), 1);
        // The bar type goes in after the allocation, so whatever the allocator leaves in that
        // field is replaced.
        s.barType = type;
    }
    // The arrays are released on every way out of a test, including the early return of a failed
    // ASSERT.
    ~Set() { FreeTickBars(&s); }
    TickBarSet s{};
};

// GetTickBars wants a writable, null-terminated path because it may rewrite the name in place to
// the file it reads. This helper gives it a copy, so the rewritten name is lost; tests that check
// the name call GetTickBars themselves with a char array.
int Bars(const std::string& path, int first, int last, TickBarSet& set) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back(0);
    return GetTickBars(buffer.data(), first, last, &set, nullptr);
}

class TickBars : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each test writes its files through
    // a TempFolder of its own.
    TempFolder dir;
};

TEST_F(TickBars, MinuteBarsFillEmptyIntervalsFlatFromTheSessionStart) {
    // The session opened at 9.90; the first tick comes at 09:47.
    Part day = MakePart(Ticks({{947, 1000}, {949, 1005}, {950, 1002}, {951, 998}, {1559, 1010}}), true, 100, {}, 990);
    // The second tick falls exactly on a five-minute boundary, to show which bar it is counted in.
    Day tick_at_end = DayOf(19980317, Ticks({{931, 1000}, {935, 1001}}));
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {DayOf(19980316, std::nullopt, day, true), tick_at_end}));

    Set set(400, 5);
    // The session of 390 minutes gives 390 / 5 = 78 bars, ticks or no ticks. Bar i ends 5 * (i +
    // 1) minutes after 09:30, so index 3 is the bar stamped 09:50.
    ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, set.s), 78);  // 09:35 .. 16:00
    EXPECT_EQ(set.s.dayStart, 930);  // session fields came from the file header
    EXPECT_EQ(set.s.dayEnd, 1600);
    // Row 3 takes the ticks of 09:47 and 09:49: 990 to 1000 to 1005 makes two up ticks. The 09:50
    // tick already belongs to row 4, which opens at 10.02 and counts two down ticks, 1005 to 1002
    // to 998. Row 5 has no ticks and repeats the last close with zero counts and volume.
    struct { int i; int16_t time; float o, h, l, c; int up, down, volume; } rows[] = {
        {0, 935, 9.90f, 9.90f, 9.90f, 9.90f, 0, 0, 0},
        {1, 940, 9.90f, 9.90f, 9.90f, 9.90f, 0, 0, 0},
        {2, 945, 9.90f, 9.90f, 9.90f, 9.90f, 0, 0, 0},
        {3, 950, 10.00f, 10.05f, 10.00f, 10.05f, 2, 0, 200},
        {4, 955, 10.02f, 10.02f, 9.98f, 9.98f, 0, 2, 200},
        {5, 1000, 9.98f, 9.98f, 9.98f, 9.98f, 0, 0, 0},
        {77, 1600, 10.10f, 10.10f, 10.10f, 10.10f, 1, 0, 100},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(set.s.dates[r.i], 19980316) << r.i;
        EXPECT_EQ(set.s.times[r.i], r.time) << r.i;
        EXPECT_FLOAT_EQ(set.s.opens[r.i], r.o) << r.i;
        EXPECT_FLOAT_EQ(set.s.highs[r.i], r.h) << r.i;
        EXPECT_FLOAT_EQ(set.s.lows[r.i], r.l) << r.i;
        EXPECT_FLOAT_EQ(set.s.closes[r.i], r.c) << r.i;
        EXPECT_EQ(set.s.upTicks[r.i], r.up) << r.i;
        EXPECT_EQ(set.s.downTicks[r.i], r.down) << r.i;
        EXPECT_EQ(set.s.volumes[r.i], r.volume) << r.i;
    }
    // This date is written in the slot after the last bar, so a set needs room for one more entry
    // than it has bars.
    EXPECT_EQ(set.s.dates[78], 19980317);  // the next trading date follows the last bar

    // A tick at exactly 09:35 closes the bar stamped 09:35 and opens the next.
    ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980317, 19980317, set.s), 78);
    // Bar 0 counts the 09:31 tick alone and closes at its price, 1000. The 09:35 tick at 1001 is
    // counted in bar 1. The set still held the first call's bars, and the result is again 78: a
    // filled count that isn't negative starts the set over.
    EXPECT_FLOAT_EQ(set.s.closes[0], 10.00f);
    EXPECT_EQ(set.s.upTicks[0] + set.s.downTicks[0], 1);
    EXPECT_EQ(set.s.times[1], 940);
    EXPECT_FLOAT_EQ(set.s.opens[1], 10.01f);
}

TEST_F(TickBars, TickBarsAndTheMergeOfAShortLastBar) {
    std::vector<Tick> ticks;
    // Prices swing ever wider around 1000 (1000, 1001, 998, 1003 up to 1009), so no two neighbours
    // are equal and the up and down counts of a bar add up to its ticks.
    for (int i = 0; i < 10; ++i) ticks.push_back({Minute(930) + i, 1000 + (i % 2 ? 1 : -1) * i, 100});
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {DayOf(19980316, ticks)}));
    // The limit L is the bar size times the percentage, rounded down: 3 * 50 / 100 gives 1. A last
    // bar of at most L ticks joins the one before. With type -4 the ten ticks split 4, 4, 2: at 50
    // percent L is 2 and the result is 4, 6, while at 25 percent L is 1 and nothing merges. With
    // type -10 there is a single bar and none before it to join.
    struct { int16_t type, percent; int bars; int last_ticks; int16_t last_time; } cases[] = {
        {-3, 0, 4, 1, 939},
        {-3, 50, 3, 4, 939},   // L = 1: the one-tick bar joins the bar before
        {-4, 50, 2, 6, 939},   // L = 2: the two-tick bar joins the bar before
        {-4, 25, 3, 2, 939},   // L = 1: two ticks stay a bar of their own
        {-5, 100, 1, 10, 939}, // L = 5: even a full last bar merges
        {-10, 50, 1, 10, 939},
    };
    for (const auto& c : cases) {
        Set set(400, c.type);
        set.s.mergePercent = c.percent;
        ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, set.s), c.bars) << c.type << "/" << c.percent;
        const int last = c.bars - 1;
        EXPECT_EQ(set.s.upTicks[last] + set.s.downTicks[last], c.last_ticks) << c.type << "/" << c.percent;
        EXPECT_EQ(set.s.times[last], c.last_time);
        EXPECT_FLOAT_EQ(set.s.closes[last], 10.09f);
        // With several bars the first ends at its own last tick, so type -3 gives 930 + 2 = 932.
        // When everything is in one bar, its stamp is that of the tenth tick, 939.
        EXPECT_EQ(set.s.times[0], 930 + (c.bars == 1 ? 9 : -c.type - 1)) << "a tick bar is stamped with its last tick";
    }
}

TEST_F(TickBars, AMinuteBarPastTheSessionEndMergesWhenItsTicksAreEarly) {
    WriteFile(dir / "EARLY_98.XT", BuildFile(Header{}, {DayOf(19980316, Ticks({{930, 1000}, {1600, 1010}}))}));
    WriteFile(dir / "LATE__98.XT", BuildFile(Header{}, {DayOf(19980316, Ticks({{930, 1000}, {1620, 1010}}))}));
    struct { const char* file; int bars; int16_t last_time; float last_high; } cases[] = {
        {"EARLY_98.XT", 13, 1615, 10.10f},  // 10:00 .. 16:00, the 16:30 bar folded in at 16:15
        {"LATE__98.XT", 14, 1630, 10.10f},  // its tick lies 20 minutes in: more than 15
    };
    for (const auto& c : cases) {
        Set set(400, 30);
        // A session end set before the call wins over the 16:00 of the file header. The session is
        // then 405 minutes long, which thirty-minute bars don't divide: the fourteenth would run
        // from 16:00 to 16:30, past the end.
        set.s.dayEnd = 1615;
        // For minute bars the percentage measures time: half of 30 minutes is 15. A last bar whose
        // ticks come no later than that joins the bar before, which then takes the session end as
        // its stamp.
        set.s.mergePercent = 50;
        ASSERT_EQ(Bars(dir / c.file, 19980316, 19980316, set.s), c.bars) << c.file;
        EXPECT_EQ(set.s.times[c.bars - 1], c.last_time) << c.file;
        EXPECT_FLOAT_EQ(set.s.highs[c.bars - 1], c.last_high) << c.file;
    }
}

TEST_F(TickBars, ABarOpenAtTheEndOfABlockContinuesInTheNext) {
    std::vector<Tick> ticks;
    // A hundred ticks a minute run from 09:30 to 12:49. Prices cycle through three values, so each
    // tick differs from the one before.
    for (int i = 0; i < 20000; ++i) ticks.push_back({Minute(930) + i / 100, 5000 + (i % 3), 100});
    WriteFile(dir / "BIG___98.XT", BuildFile(Header{}, {DayOf(19980316, ticks)}));
    Set ticks1000(400, -1000);
    ASSERT_EQ(Bars(dir / "BIG___98.XT", 19980316, 19980316, ticks1000.s), 20);
    // A tick lost or counted twice where the blocks meet would show as a bar with a count other
    // than 1000.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ticks1000.s.upTicks[i] + ticks1000.s.downTicks[i], 1000) << i;
    Set minutes3(400, 3);
    // The session gives 390 / 3 = 130 bars although the ticks stop after 200 minutes; the rest are
    // flat fills.
    ASSERT_EQ(Bars(dir / "BIG___98.XT", 19980316, 19980316, minutes3.s), 130);
    // Minutes 159..161 after the start hold ticks 15900..16199, 100 of them in the second block.
    EXPECT_EQ(minutes3.s.upTicks[53] + minutes3.s.downTicks[53], 300);
    EXPECT_EQ(minutes3.s.volumes[53], 30000);
    EXPECT_EQ(minutes3.s.times[53], 1212);
}

// Days of 1997 and 1998 in per-year files: O, H, L, C as four ticks.
class DayBars : public TickBars {
protected:
    // Each day opens at the close of the day before, so a grouped bar's open and close show which
    // days went into it. The days are listed in date order and go to the file of their year, which
    // makes a reader cross from one file to the next between 31 December and 2 January.
    void SetUp() override {
        struct { int date; int64_t o, h, l, c; } days[] = {
            {19971230, 100, 110, 90, 105}, {19971231, 105, 120, 100, 115}, {19980102, 115, 118, 95, 96},
            {19980105, 96, 99, 80, 81},    {19980106, 81, 130, 81, 129},   {19980227, 129, 140, 120, 135},
            {19980302, 135, 136, 50, 60},  {19980401, 60, 61, 59, 60},
        };
        std::vector<Day> y97, y98;
        for (const auto& d : days) {
            Day day = DayOf(d.date, Ticks({{930, d.o}, {931, d.h}, {932, d.l}, {933, d.c}}));
            (d.date < 19980000 ? y97 : y98).push_back(day);
        }
        WriteFile(dir / "IBM___97.XT", BuildFile(Header{}, y97));
        WriteFile(dir / "IBM___98.XT", BuildFile(Header{}, y98));
    }
};

TEST_F(DayBars, DaysGroupIntoWeeksMonthsQuartersAndYears) {
    struct Row { int date; float o, h, l, c; int ticks; };
    struct Case { int16_t type; std::vector<Row> bars; };
    // A grouped bar has the first day's open, the last day's close and the date of the last day
    // that had data. The first weekly bar joins 30 and 31 December with 2 January, across two
    // files: open 1.00, high 1.20, low 0.90, close 0.96 and 3 * 4 = 12 ticks.
    const Case cases[] = {
        {TT_BARS_DAILY, {{19971230, 1.00f, 1.10f, 0.90f, 1.05f, 4}, {19971231, 1.05f, 1.20f, 1.00f, 1.15f, 4},
                         {19980102, 1.15f, 1.18f, 0.95f, 0.96f, 4}, {19980105, 0.96f, 0.99f, 0.80f, 0.81f, 4},
                         {19980106, 0.81f, 1.30f, 0.81f, 1.29f, 4}, {19980227, 1.29f, 1.40f, 1.20f, 1.35f, 4},
                         {19980302, 1.35f, 1.36f, 0.50f, 0.60f, 4}, {19980401, 0.60f, 0.61f, 0.59f, 0.60f, 4}}},
        // Friday then Monday start a new week; Tuesday after Monday merges.
        {TT_BARS_WEEKLY, {{19980102, 1.00f, 1.20f, 0.90f, 0.96f, 12}, {19980106, 0.96f, 1.30f, 0.80f, 1.29f, 8},
                          {19980227, 1.29f, 1.40f, 1.20f, 1.35f, 4}, {19980302, 1.35f, 1.36f, 0.50f, 0.60f, 4},
                          {19980401, 0.60f, 0.61f, 0.59f, 0.60f, 4}}},
        {TT_BARS_MONTHLY, {{19971231, 1.00f, 1.20f, 0.90f, 1.15f, 8}, {19980106, 1.15f, 1.30f, 0.80f, 1.29f, 12},
                           {19980227, 1.29f, 1.40f, 1.20f, 1.35f, 4}, {19980302, 1.35f, 1.36f, 0.50f, 0.60f, 4},
                           {19980401, 0.60f, 0.61f, 0.59f, 0.60f, 4}}},
        {TT_BARS_QUARTERLY, {{19971231, 1.00f, 1.20f, 0.90f, 1.15f, 8}, {19980302, 1.15f, 1.40f, 0.50f, 0.60f, 20},
                             {19980401, 0.60f, 0.61f, 0.59f, 0.60f, 4}}},
        {TT_BARS_YEARLY, {{19971231, 1.00f, 1.20f, 0.90f, 1.15f, 8}, {19980401, 1.15f, 1.40f, 0.50f, 0.60f, 24}}},
    };
    for (const auto& c : cases) {
        Set set(400, c.type);
        char path[256];
        std::snprintf(path, sizeof path, "%s", (dir / "IBM___97.XT").c_str());
        // The call starts from the 1997 name and moves to the 1998 file by itself, changing the
        // year digits in path, so path has to be a writable array.
        ASSERT_EQ(GetTickBars(path, 19971229, 19980403, &set.s, nullptr), static_cast<int>(c.bars.size())) << c.type;
        EXPECT_STREQ(path + std::strlen(path) - 11, "IBM___98.XT") << "the path follows the year read";
        for (size_t i = 0; i < c.bars.size(); ++i) {
            const Row& r = c.bars[i];
            EXPECT_EQ(set.s.dates[i], r.date) << c.type << " bar " << i;
            EXPECT_FLOAT_EQ(set.s.opens[i], r.o) << c.type << " bar " << i;
            EXPECT_FLOAT_EQ(set.s.highs[i], r.h) << c.type << " bar " << i;
            EXPECT_FLOAT_EQ(set.s.lows[i], r.l) << c.type << " bar " << i;
            EXPECT_FLOAT_EQ(set.s.closes[i], r.c) << c.type << " bar " << i;
            // For day bars and longer, upTicks holds the count of all ticks, whichever way the
            // price moved: a day's four ticks rise and fall, yet the count is 4.
            EXPECT_EQ(set.s.upTicks[i], r.ticks) << c.type << " bar " << i;
            EXPECT_EQ(set.s.volumes[i], r.ticks * 100) << c.type << " bar " << i;
        }
        // The next date follows the last day read, 1 April, and not the requested end of 3 April.
        EXPECT_EQ(set.s.dates[c.bars.size()], 19980402);
    }
}

TEST_F(DayBars, ASessionLeftOutIsNotInTheDailyBar) {
    Part evening = MakePart(Ticks({{1800, 500}, {1900, 700}, {2000, 400}}), true);
    Part day = MakePart(Ticks({{930, 600}, {1000, 800}, {1100, 550}}), true);
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {DayOf(19980316, evening, day, true)}));
    // A start of -1 leaves that session out. With both in, the evening comes first: the bar opens
    // at its 5.00 and closes at the day session's 5.50, and the counts add to 6.
    struct { int16_t day_start, evening_start; float o, h, l, c; int ticks; } cases[] = {
        {0, 0, 5.00f, 8.00f, 4.00f, 5.50f, 6},
        {-1, 0, 5.00f, 7.00f, 4.00f, 4.00f, 3},
        {0, -1, 6.00f, 8.00f, 5.50f, 5.50f, 3},
    };
    for (const auto& c : cases) {
        Set set(10, TT_BARS_DAILY);
        set.s.dayStart = c.day_start;
        set.s.eveningStart = c.evening_start;
        ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, set.s), 1);
        EXPECT_FLOAT_EQ(set.s.opens[0], c.o);
        EXPECT_FLOAT_EQ(set.s.highs[0], c.h);
        EXPECT_FLOAT_EQ(set.s.lows[0], c.l);
        EXPECT_FLOAT_EQ(set.s.closes[0], c.c);
        EXPECT_EQ(set.s.upTicks[0], c.ticks);
    }
    Set none(10, TT_BARS_DAILY);
    // With both sessions left out the day yields no bar, but the next date still moves past it, so
    // a caller that continues from there doesn't read the same day again.
    none.s.dayStart = none.s.eveningStart = -1;
    EXPECT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, none.s), 0);
    EXPECT_EQ(none.s.dates[0], 19980317);
}

TEST_F(TickBars, EveningBarsComeFirstAndRunPastMidnight) {
    Header h;
    h.evening_start = 1800;
    h.evening_end = 200;
    // Evening times count on past midnight: 1440 + 1 is 00:01 of the next calendar day, which
    // keeps the ticks in ascending order.
    Part evening = MakePart({{Minute(2358), 1000, 100}, {1440 + 1, 1005, 100}}, true);
    Part day = MakePart(Ticks({{930, 1010}}), true);
    WriteFile(dir / "SP_98M.XT", BuildFile(h, {DayOf(19980316, evening, day, true)}));
    Set set(400, 30);
    // The evening from 18:00 to 02:00 is 480 minutes, or 16 bars, and they take indexes 0 to 15.
    // The day session follows from index 16.
    ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, set.s), 16 + 13);  // 18:30 .. 02:00, 10:00 .. 16:00
    EXPECT_EQ(set.s.times[0], 1830);
    EXPECT_FLOAT_EQ(set.s.closes[0], 10.00f);  // flat at the evening's open
    EXPECT_EQ(set.s.times[11], 0);             // 23:30 .. 00:00 holds the 23:58 tick
    EXPECT_EQ(set.s.upTicks[11] + set.s.downTicks[11], 1);
    EXPECT_EQ(set.s.times[12], 30);
    EXPECT_FLOAT_EQ(set.s.closes[12], 10.05f);
    EXPECT_EQ(set.s.times[15], 200);
    EXPECT_EQ(set.s.times[16], 1000);
    EXPECT_FLOAT_EQ(set.s.opens[16], 10.10f);
    set.s.filled = 0;
    // In this mode the time stamps don't wrap at midnight: the bar stamped 30 before is now 1470,
    // so times keep rising through the evening. Prices stay as stored, 1005 and not 10.05.
    set.s.mode = TT_MODE_MINUTES;  // raw price units and minute times
    ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, set.s), 29);
    EXPECT_EQ(set.s.times[12], 1440 + 30);
    EXPECT_FLOAT_EQ(set.s.closes[12], 1005.0f);
    // Bars after midnight keep the date of the trading day they belong to.
    for (int i = 0; i < 29; ++i) EXPECT_EQ(set.s.dates[i], 19980316) << i;
}

TEST_F(TickBars, APerYearFileTakesItsSessionFromTheYearRead) {
    Header h;
    h.day_start = 1000;
    h.day_end = 1100;
    // No files are written for 1997 or 1998, so the call has to pass over the missing year and
    // take the session hours from the 1999 header: 60 minutes in ten-minute bars gives 6.
    WriteFile(dir / "IBM___99.XT", BuildFile(h, {DayOf(19990104, Ticks({{1000, 1000}, {1030, 1010}}))}));
    Set set(400, 10);
    char path[256];
    std::snprintf(path, sizeof path, "%s", (dir / "IBM___97.XT").c_str());
    ASSERT_EQ(GetTickBars(path, 19980105, 19990105, &set.s, nullptr), 6);  // 10:10 .. 11:00
    EXPECT_EQ(set.s.dayStart, 1000);
    EXPECT_EQ(set.s.times[0], 1010);
    EXPECT_STREQ(path + std::strlen(path) - 11, "IBM___99.XT");
}

TEST_F(TickBars, ANegativeFilledCountKeepsBarsAndAppends) {
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {DayOf(19980316, Ticks({{930, 1000}, {1000, 1010}})),
                                                      DayOf(19980317, Ticks({{930, 2000}, {1000, 2010}}))}));
    Set set(400, 5);
    ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980316, 19980316, set.s), 78);
    // A negative count keeps that many bars from the front and writes over the rest: 10 of the 78
    // stay, and 78 new ones follow from index 10, which makes 88.
    set.s.filled = -10;
    ASSERT_EQ(Bars(dir / "SP_98M.XT", 19980317, 19980317, set.s), 88);
    EXPECT_EQ(set.s.dates[9], 19980316);
    EXPECT_FLOAT_EQ(set.s.closes[9], 10.10f);  // flat after the 10:00 tick
    EXPECT_EQ(set.s.dates[10], 19980317);
    EXPECT_FLOAT_EQ(set.s.opens[10], 20.00f);
    // The count comes back positive, so it must be made negative again before another call that is
    // to append.
    EXPECT_EQ(set.s.filled, 88);
}

TEST(TickBarSets, CapacitiesAndArrays) {
    // A negative capacity asks for a reduced set and is stored as its absolute value. -32768 has
    // no positive counterpart in 16 bits and ends at 16380. A full set of 20000 keeps its field,
    // but WorkingCapacity limits its use to 16380. Zero also gives a reduced set.
    struct { int16_t capacity; int16_t field; bool full_set; int working; } cases[] = {
        {400, 400, true, 400},
        {20000, 20000, true, 16380},  // used only up to 16380
        {-100, 100, false, 100},
        {-32768, 16380, false, 16380},
        {0, 0, false, 0},
    };
    for (const auto& c : cases) {
        TickBarSet set;
        // The struct starts with junk, so the fields checked below must have been set by
        // AllocateTickBars and can't pass by being zero already.
        std::memset(&set, 0x5A, sizeof set);
        ASSERT_EQ(AllocateTickBars(&set, c.capacity), 1) << c.capacity;
        EXPECT_EQ(set.capacity, c.field) << c.capacity;
        EXPECT_EQ(set.mode, TT_MODE_SCALED);
        EXPECT_EQ(set.filled, 0);
        EXPECT_EQ(set.rollover, nullptr);
        // Closes, times and volumes exist in both kinds of set, even at capacity 0. Dates and tick
        // counts exist in a full set alone, so code that fills a set must test those pointers
        // first.
        EXPECT_NE(set.closes, nullptr);
        EXPECT_NE(set.times, nullptr);
        EXPECT_NE(set.volumes, nullptr);
        EXPECT_EQ(set.dates != nullptr, c.full_set) << c.capacity;
        EXPECT_EQ(set.upTicks != nullptr, c.full_set) << c.capacity;
        EXPECT_EQ(tmtick::WorkingCapacity(set), c.working) << c.capacity;
        EXPECT_EQ(FreeTickBars(&set), 0);
        EXPECT_EQ(set.closes, nullptr);
        EXPECT_EQ(FreeTickBars(&set), 0);  // a cleared set frees safely
    }
    EXPECT_EQ(AllocateTickBars(nullptr, 10), 0);
    int probe = 0;
    // The function hands back the pointer it is given.
    EXPECT_EQ(GetArrayAddress(&probe), &probe);
}

TEST_F(TickBars, SmallSetsAreNeverWrittenPastTheirCapacity) {
    std::vector<Tick> many;
    // 16500 ticks are more than the 16380 that the largest set can use, so the second day fits
    // none of the sets below.
    for (int i = 0; i < 16500; ++i) many.push_back({Minute(930) + i / 50, 7000 + i % 11, 100});
    WriteFile(dir / "MANY__98.XT", BuildFile(Header{}, {DayOf(19980316, Ticks({{930, 100}, {931, 101}})),
                                                        DayOf(19980317, many)}));
    // Plain ticks into a tick list: a day that does not fit is left out whole.
    for (int16_t capacity : {int16_t{-3}, int16_t{-100}, int16_t{-32768}, int16_t{1}, int16_t{0}}) {
        Set set(capacity, TT_BARS_TICKS);
        // The first day has two ticks. Capacity 3 is just enough, as it leaves a slot over;
        // capacities 0 and 1 can't take the day, so nothing is kept.
        const int fitting = capacity == 0 || capacity == 1 ? 0 : 2;
        EXPECT_EQ(Bars(dir / "MANY__98.XT", 19980316, 19980317, set.s), fitting) << capacity;
        if (fitting) {
            EXPECT_FLOAT_EQ(set.s.closes[1], 1.01f);
            EXPECT_EQ(set.s.times[1], 931);
        }
    }
    // Minute and day bars into a set without dates or prices besides the closes.
    for (int16_t type : {int16_t{1}, int16_t{-7}, int16_t{TT_BARS_WEEKLY}}) {
        Set set(-50, type);
        EXPECT_GE(Bars(dir / "MANY__98.XT", 19980316, 19980317, set.s), 0) << type;
        // One-minute bars alone would need 390 slots for a day. The count must stay below the
        // capacity, not equal it, because of the entry after the last bar.
        EXPECT_LT(set.s.filled, 50);
    }
}

TEST_F(TickBars, ACutOrGarbledFileKeepsTheDaysBeforeIt) {
    std::vector<Day> days;
    for (int d : {19980316, 19980317, 19980318})
        days.push_back(DayOf(d, Ticks({{930, 1000}, {931, 1004}, {1203, 990}, {1400, 1001}})));
    const Bytes good = BuildFile(Header{}, days);
    // Two bytes missing at the end damage the third day only.
    WriteFile(dir / "CUT___98.XT", Bytes(good.begin(), good.end() - 2));
    Set set(400, 5);
    // The call reports the error, but the two whole days stay in the set. The return value gives
    // no count in this case, so a caller reads it from filled.
    EXPECT_EQ(Bars(dir / "CUT___98.XT", 19980316, 19980318, set.s), TT_ERR_STREAM);
    EXPECT_EQ(set.s.filled, 2 * 78);
    EXPECT_EQ(set.s.dates[2 * 78 - 1], 19980317);

    // The fixed seed gives the same damaged files in each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        Bytes junk = good;
        // Eight bytes are overwritten at random places from offset 146 on; the bytes before that
        // and the file's length stay as they were.
        for (int i = 0; i < 8; ++i) junk[146 + rng() % (junk.size() - 146)] = static_cast<uint8_t>(rng());
        WriteFile(dir / "JUNK__98.XT", junk);
        for (int16_t type : {int16_t{5}, int16_t{-3}, int16_t{0}, int16_t{TT_BARS_MONTHLY}}) {
            Set s(100, type);
            const int r = Bars(dir / "JUNK__98.XT", 19980316, 19980318, s.s);
            // Changed bytes may still decode to some prices, so the values aren't checked: the
            // call must return a bar count or the stream error, and stay within the set.
            EXPECT_TRUE(r >= 0 || r == TT_ERR_STREAM) << r;
            EXPECT_LT(s.s.filled, 100);
        }
    }
}

TEST_F(TickBars, ARolloverTableSwitchesContractsAndAddsTheirAdjustment) {
    Header h;
    h.first_date = 19980302;
    WriteFile(dir / "SP_98H.XT", BuildFile(h, {DayOf(19980312, Ticks({{930, 1000}, {931, 1010}})),
                                               DayOf(19980313, Ticks({{930, 1010}, {931, 1020}})),
                                               DayOf(19980316, Ticks({{930, 9999}}))}));
    WriteFile(dir / "SP_98M.XT", BuildFile(Header{}, {DayOf(19980313, Ticks({{930, 7777}})),
                                                      DayOf(19980316, Ticks({{930, 1050}, {931, 1060}})),
                                                      DayOf(19980317, Ticks({{930, 1060}, {931, 1070}}))}));
    // An entry's contract is used up to and including its date. March serves through 13 March with
    // 2.50 added, June after that with nothing added. The prices 9999 and 7777 lie on days when
    // their contract isn't current, and would show up in the closes if the switch came a day off.
    RolloverEntry table[] = {{19980313, 2.5f, 1998, 'H', 0}, {19980630, 0.0f, 1998, 'M', 0}, {TT_ROLL_END_DATE, 0, 9957, 'L', 0}};
    for (int16_t type : {int16_t{TT_BARS_DAILY}, int16_t{-2}}) {
        Set set(400, type);
        // The set only points to the table, a local array, which has to outlive the calls that use
        // it.
        set.s.rollover = table;
        char path[256];
        // The month in the starting name, Z, has no file and isn't in the table: the table decides
        // which contract is opened, and the path is rewritten to match.
        std::snprintf(path, sizeof path, "%s", (dir / "SP_98Z.XT").c_str());
        ASSERT_EQ(GetTickBars(path, 19980311, 19980317, &set.s, nullptr), 4) << type;
        EXPECT_STREQ(path + std::strlen(path) - 9, "SP_98M.XT");
        // The March closes are 10.10 + 2.50 and 10.20 + 2.50; the June closes are as stored. Type
        // -2 gives the same bars as the daily type because each day used has two ticks.
        const float closes[] = {12.60f, 12.70f, 10.60f, 10.70f};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(set.s.closes[i], closes[i]) << type << " bar " << i;
        EXPECT_FLOAT_EQ(set.s.opens[0], 12.50f);
    }
    // Weekly bars across the roll: each day adjusted once, before it joins the week.
    Set week(400, TT_BARS_WEEKLY);
    week.s.rollover = table;
    char path[256];
    std::snprintf(path, sizeof path, "%s", (dir / "SP_98H.XT").c_str());
    // 12 and 13 March form one week, 16 and 17 March the next.
    ASSERT_EQ(GetTickBars(path, 19980311, 19980317, &week.s, nullptr), 2);
    EXPECT_FLOAT_EQ(week.s.opens[0], 12.50f);
    // The high is 10.20 + 2.50 from 13 March. Adding the gap again when the day joins the week
    // would give 15.20.
    EXPECT_FLOAT_EQ(week.s.highs[0], 12.70f);
    EXPECT_FLOAT_EQ(week.s.closes[0], 12.70f);
}

TEST(TickStrings, BuildTickStringFormatsOneBar) {
    Set set(4, TT_BARS_DAILY);
    set.s.dates[0] = 19980316; set.s.times[0] = 935;
    set.s.opens[0] = 1.5f; set.s.highs[0] = 2.25f; set.s.lows[0] = 1.0f; set.s.closes[0] = 2.0f;
    set.s.upTicks[0] = 12; set.s.downTicks[0] = 7;
    set.s.dates[1] = 19980317; set.s.times[1] = 0;
    // Prices of 10000 and more would overflow the nine-character column with four decimals, so
    // this line has two, and the low of 9999 follows suit. The tick counts of bar 1 aren't set
    // here; their zeros come from the allocation.
    set.s.opens[1] = 10000.5f; set.s.highs[1] = 10001.25f; set.s.lows[1] = 9999.0f; set.s.closes[1] = 10001.0f;
    char buffer[128];
    EXPECT_EQ(BuildTickString(buffer, sizeof buffer, "SP", &set.s, 0), 76);
    EXPECT_STREQ(buffer, "19980316,0935,\"    SP\",   1.5000,   2.2500,   1.0000,   2.0000,    12,     7");
    BuildTickString(buffer, sizeof buffer, "SP", &set.s, 1);
    EXPECT_STREQ(buffer, "19980317,0000,\"    SP\", 10000.50, 10001.25,  9999.00, 10001.00,     0,     0");
    // A buffer that is too small gives an error, yet holds the start of the line: 19 characters
    // and the closing null.
    EXPECT_EQ(BuildTickString(buffer, 20, "SP", &set.s, 0), TT_ERR_ARGUMENT);
    EXPECT_EQ(std::strlen(buffer), 19u);
    // The index is held against the capacity of 4 and not against filled, which is still 0 here
    // while bars 0 and 1 were formatted.
    EXPECT_EQ(BuildTickString(buffer, sizeof buffer, "SP", &set.s, 4), TT_ERR_ARGUMENT);
    EXPECT_EQ(BuildTickString(buffer, sizeof buffer, "SP", &set.s, -1), TT_ERR_ARGUMENT);
    EXPECT_EQ(BuildTickString(buffer, sizeof buffer, "SP", nullptr, 0), TT_ERR_ARGUMENT);
}

}  // namespace
