// The checks every bar of a price file passes: its date, its order and its
// numbers.
#include "common/bar_dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The six members HasBarNumbers reads by name, which is all its template asks of a bar. The
// defaults make a sound bar, so a test that spoils one field knows a refusal came from that field.
struct Numbers {
    double Open = 1, High = 2, Low = 0.5, Close = 1.5, Volume = 100, OpenInterest = 0;
};

TEST(BarDates, DaysAroundDayZeroAndDaysNotYetComeAreNoBarDates) {
    const double today = static_cast<double>(civil::TodaySerialDay());
    const double latest = static_cast<double>(civil::LatestBarDay());
    struct Case { const char* what; double serial; bool bar_date; };
    // The refused days form an open interval from -1 to 3: -1.0 and 3.0 pass, while -0.25 and
    // 2.999 do not. -693594.0 is exactly one day below the first, and that comparison is strict.
    // 2958465.0 lies in the calendar, so only the latest day turns it away. NaN fails because
    // every comparison with it is false.
    const Case cases[] = {
        {"29 December 1899, a Friday", -1.0, true},
        {"its time of day, counted backwards", -1.75, true},
        {"day 0 at 06:00 counted backwards", -0.25, false},
        {"30 December 1899", 0.0, false},
        {"31 December 1899", 1.0, false},
        {"31 December 1899 at noon", 1.5, false},
        {"1 January 1900", 2.0, false},
        {"1 January 1900 at 23:59", 2.999, false},
        {"2 January 1900", 3.0, true},
        {"1 January 1", -693593.0, true},
        {"before the calendar", -693594.0, false},
        {"today", today, true},
        {"the latest day, at 23:59", latest + 0.999, true},
        {"the day after it", latest + 1.0, false},
        {"31 December 9999", 2958465.0, false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
        {"infinity", std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(civil::IsBarDate(c.serial), c.bar_date) << c.what;
    // A clock set back never turns today's bars away.
    EXPECT_GE(civil::LatestBarDay(), civil::kEarliestToday + civil::kDaysAheadOfToday);
    // 1 January 2026 is serial 46023, so the latest day is at least 46754 whatever the clock
    // reads.
    EXPECT_TRUE(civil::IsBarDate(static_cast<double>(civil::kEarliestToday), civil::LatestBarDay()));
}

TEST(BarDates, PricesAreNumbersBelowTheBound) {
    struct Case { const char* what; double price; bool is_price; };
    const double inf = std::numeric_limits<double>::infinity();
    // The bound is compared with the absolute value and is itself excluded, hence 1e15 and -1e15
    // are both refused.
    const Case cases[] = {
        {"0", 0, true},
        {"a price below zero", -37.63, true},
        {"a large index", 4.5e9, true},
        {"just below the bound", 9.99e14, true},
        {"the bound", 1e15, false},
        {"the bound below zero", -1e15, false},
        {"the largest older binary single", 1.7e38, false},
        {"the largest single", 3.4e38, false},
        {"infinity", inf, false},
        {"minus infinity", -inf, false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(civil::IsBarPrice(c.price), c.is_price) << c.what;
}

TEST(BarDates, EveryPriceOfABarIsCheckedAndVolumeOnlyForBeingANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(civil::HasBarNumbers(Numbers{}));
    for (double Numbers::*field : {&Numbers::Open, &Numbers::High, &Numbers::Low, &Numbers::Close}) {
        Numbers absurd;
        // Finite, so only the price bound can refuse it, not a check for being a number.
        absurd.*field = 1.7e38;
        EXPECT_FALSE(civil::HasBarNumbers(absurd));
        Numbers missing;
        missing.*field = nan;
        EXPECT_FALSE(civil::HasBarNumbers(missing));
    }
    Numbers counts;
    // Far above kLargestBarPrice, to show that the bound is not applied to counts.
    counts.Volume = 1e20;
    counts.OpenInterest = 1e20;
    EXPECT_TRUE(civil::HasBarNumbers(counts)) << "volume is no price";
    counts.Volume = nan;
    EXPECT_FALSE(civil::HasBarNumbers(counts));
    // Volume must be sound again, or its NaN would cause the refusal expected of OpenInterest.
    counts.Volume = 0;
    counts.OpenInterest = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(civil::HasBarNumbers(counts));
}

TEST(BarDates, OrderRefusesNoDatesAndEarlierBarsUnlessAnyOrder) {
    civil::TBarDateOrder order;
    EXPECT_TRUE(order.Accept(40000.0));
    EXPECT_TRUE(order.Accept(40000.0)) << "one date-time may repeat";
    // Noon of day 39999, half a day before the last accepted bar.
    EXPECT_FALSE(order.Accept(39999.5));
    EXPECT_FALSE(order.Accept(1.0));
    EXPECT_TRUE(order.Accept(40001.0)) << "a refused date leaves the order as it was";
    // Lifts only the comparison with the last bar; the latest day still holds below.
    order.TakeAnyOrder(true);
    EXPECT_TRUE(order.Accept(39000.0));
    EXPECT_FALSE(order.Accept(static_cast<double>(civil::LatestBarDay() + 1)));
    // Restart leaves this setting alone, so it is switched off first. Otherwise 30000, earlier
    // than the accepted 39000, would pass even if Restart forgot nothing.
    order.TakeAnyOrder(false);
    order.Restart();
    EXPECT_TRUE(order.Accept(30000.0));
}

}  // namespace
