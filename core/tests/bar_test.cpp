/*
 * Checks the value selectors, date parts, time rounding, copying and repair of a single price bar,
 * then the pool that hands out memory slots of a bar's size. Most tests walk a table of cases and
 * put the case's field, date or name into the failure message. Each bar is a local built for its
 * own case, so those cases do not depend on one another. The pool test is different: what it
 * expects at each step rests on which slots the earlier steps hold or have released.
 */
#include "core/bar.h"
#include "core/bar_pool.h"

#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {
using fixtures::At;
using fixtures::Day;
TBar MakeBar(double date, float o, float h, float l, float c, float v = 0, float oi = 0) {
    return fixtures::Bar(date, o, h, l, c, v, oi);
}
}  // namespace

TEST(Bar, SelectorsReadTheNamedValueAndIgnoreBitSeven) {
    const TBar b = MakeBar(Day(2009, 7, 6), 10, 14, 8, 12, 500, 70);
    struct Case { int field; float value; };
    // Fields 6 to 9 are derived: (14+8)/2 = 11, (14+8+12)/3, 12-10 = 2 and 14-8 = 6. 131 is 128+3,
    // so without bit seven it reads the close, and 128 reads the open. 12 and 127 name no field
    // and fall back to the close.
    const Case cases[] = {
        {0, 10}, {1, 14}, {2, 8}, {3, 12}, {4, 70}, {5, 500},
        {6, 11}, {7, 34.0f / 3}, {8, 2}, {9, 6},
        {131, 12}, {128, 10}, {12, 12}, {127, 12},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(BarPrice(b, static_cast<TBarPriceField>(c.field)), c.value) << "field " << c.field;
    // The third argument picks the fallback: unlisted kind 12 gives the open, 10, where BarPrice
    // gave the close, 12.
    EXPECT_FLOAT_EQ(BarPriceOr(b, 12, kFieldOpen), 10) << "array numbering reads the open for unlisted kinds";
    EXPECT_FLOAT_EQ(BarRange(b), 6);
}

TEST(Bar, DatePartsAndMonthEnds) {
    struct Case { double date; int day, month, year, quarter, dow; bool friday, month_end; };
    // Days of the week run from 1 for Sunday to 7 for Saturday. Month end means the last calendar
    // day even on a weekend, so 28 February counts in 2009 but not in leap year 2008. The added
    // 0.75 is 18:00, which must not shift any date part.
    const Case cases[] = {
        {Day(2008, 2, 29), 29, 2, 2008, 1, 6, true, true},
        {Day(2008, 2, 28), 28, 2, 2008, 1, 5, false, false},
        {Day(2009, 2, 28), 28, 2, 2009, 1, 7, false, true},
        {Day(2009, 10, 31) + 0.75, 31, 10, 2009, 4, 7, false, true},   // a Saturday 31st
        {Day(2009, 11, 2), 2, 11, 2009, 4, 2, false, false},
        {Day(2009, 12, 25), 25, 12, 2009, 4, 6, true, false},
        {Day(2009, 4, 30), 30, 4, 2009, 2, 5, false, true},
        {Day(2009, 7, 1), 1, 7, 2009, 3, 4, false, false},
    };
    for (const auto& c : cases) {
        TBar b;
        b.Date = c.date;
        EXPECT_EQ(BarDay(b), c.day) << c.date;
        EXPECT_EQ(BarMonth(b), c.month) << c.date;
        EXPECT_EQ(BarYear(b), c.year) << c.date;
        EXPECT_EQ(BarQuarter(b), c.quarter) << c.date;
        EXPECT_EQ(BarDayOfWeek(b), c.dow) << c.date;
        EXPECT_EQ(IsFridayBar(b), c.friday) << c.date;
        EXPECT_EQ(IsMonthEndBar(b), c.month_end) << c.date;
    }
}

TEST(Bar, RoundsTimeToTheMinuteWithoutLeavingTheDay) {
    struct Case { double in, out; };
    // Half a minute rounds up and 29.9 seconds rounds down. 10:59:45 carries into the next hour,
    // but 23:59:45 stays at 23:59, since rounding up would date the bar on the following day.
    const Case cases[] = {
        {At(2009, 7, 6, 10, 14, 29, 900), At(2009, 7, 6, 10, 14)},
        {At(2009, 7, 6, 10, 14, 30), At(2009, 7, 6, 10, 15)},
        {At(2009, 7, 6, 10, 59, 45), At(2009, 7, 6, 11, 0)},
        {At(2009, 7, 6, 10, 14), At(2009, 7, 6, 10, 14)},
        {At(2009, 7, 6, 23, 59, 29), At(2009, 7, 6, 23, 59)},
        {At(2009, 7, 6, 23, 59, 45), At(2009, 7, 6, 23, 59)},
        {Day(2009, 7, 6), Day(2009, 7, 6)},
    };
    for (const auto& c : cases) {
        TBar b;
        b.Date = c.in;
        SetBarNumberRoundTime(b, 7);
        EXPECT_EQ(b.Number, 7);
        // Times are fractions of a day, so 1e-9 allows about 0.09 milliseconds of floating-point
        // error.
        EXPECT_NEAR(b.Date, c.out, 1e-9) << c.in;
    }
}

TEST(Bar, CopyBarTakesNumberDateAndValues) {
    TBar src = MakeBar(Day(2009, 7, 6), 1, 2, 0.5f, 1.5f, 100, 9);
    // The builder does not fill in Number, so it is set here to show that the copy carries it.
    src.Number = 42;
    TBar dst;
    CopyBar(dst, src);
    EXPECT_EQ(dst.Number, 42);
    EXPECT_EQ(dst.Date, src.Date);
    EXPECT_EQ(dst.Low, 0.5f);
    EXPECT_EQ(dst.OpenInterest, 9);
}

// The price set stays; the others give way so the bar stays whole. The bar
// before each row: open 100, high 110, low 90, close 105.
TEST(Bar, KeepBarWholeKeepsThePriceSetAndMovesTheOthers) {
    struct Case { const char* name; TBarPriceField kept; float set; float o, h, l, c; };
    // A low or high that is set pulls along whichever prices it passes: low 107 lifts open 100 and
    // close 105 but leaves high 110. An open or close that is set only widens the range: close 85
    // takes the low from 90 to 85.
    const Case cases[] = {
        {"low up past the open and close", kFieldLow, 107, 107, 110, 107, 107},
        {"low up past the high", kFieldLow, 112, 112, 112, 112, 112},
        {"low within the bar", kFieldLow, 95, 100, 110, 95, 105},
        {"high down past the close", kFieldHigh, 102, 100, 102, 90, 102},
        {"high down past the low", kFieldHigh, 80, 80, 80, 80, 80},
        {"close above the high", kFieldClose, 115, 100, 115, 90, 115},
        {"close below the low", kFieldClose, 85, 100, 110, 85, 85},
        {"open below the low", kFieldOpen, 80, 80, 110, 80, 105},
        {"none set: high and low take in open and close", kFieldRange, 0, 100, 110, 90, 105},
    };
    for (const auto& c : cases) {
        TBar b = MakeBar(Day(2024, 3, 1), 100, 110, 90, 105, 1000);
        // Fields 0 to 3 index the array below, so its order must match the selector numbers.
        // kFieldRange lies beyond them and leaves the bar as built.
        if (c.kept <= kFieldClose) {
            float* prices[4] = {&b.Open, &b.High, &b.Low, &b.Close};
            *prices[c.kept] = c.set;
        }
        KeepBarWhole(b, c.kept);
        EXPECT_EQ(b.Open, c.o) << c.name;
        EXPECT_EQ(b.High, c.h) << c.name;
        EXPECT_EQ(b.Low, c.l) << c.name;
        EXPECT_EQ(b.Close, c.c) << c.name;
        EXPECT_EQ(b.Volume, 1000) << c.name;
    }
}

// The pool's slots: distinct while held, reused once released, and a slot
// released on another thread stays usable memory.
TEST(BarPool, SlotsAreDistinctReusedAndSurviveOtherThreads) {
    std::vector<void*> held;
    for (int i = 0; i < 10000; ++i) {
        void* slot = bar_pool::Allocate(sizeof(TBar));
        // Filling the whole slot shows that all the bytes asked for are writable.
        std::memset(slot, i & 0xFF, sizeof(TBar));
        held.push_back(slot);
    }
    std::set<void*> distinct(held.begin(), held.end());
    EXPECT_EQ(distinct.size(), held.size());
    void* last = held.back();
    bar_pool::Release(last);
    // The slot released last is handed out first. Taking it again also makes every entry of held a
    // live slot once more, so the thread below releases each exactly once.
    EXPECT_EQ(bar_pool::Allocate(sizeof(TBar)), last);
    // The join keeps held alive while the thread uses it by reference, and ends the thread before
    // the checks that follow.
    std::thread([&held] {
        for (void* slot : held) bar_pool::Release(slot);
        for (int i = 0; i < 100; ++i) std::memset(bar_pool::Allocate(sizeof(TBar)), 0, sizeof(TBar));
    }).join();
    EXPECT_THROW(bar_pool::Allocate(bar_pool::kSlotBytes + 1), std::bad_alloc);
    bar_pool::Release(nullptr);
}
