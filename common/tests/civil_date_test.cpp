#include "common/civil_date.h"
#include <gtest/gtest.h>

#include <limits>

struct DateCase { int y, m, d; int64_t serial; int dow; };
const DateCase kDates[] = {
    {1899, 12, 30, 0, 7},      // the epoch, a Saturday
    {1900, 1, 1, 2, 2},
    {1900, 3, 1, 61, 5},       // no 29 February 1900
    {1970, 1, 1, 25569, 5},
    {2000, 2, 29, 36585, 3},
    {2009, 7, 4, 39998, 7},
    {1800, 1, 1, -36522, 4},
};

TEST(CivilDate, SerialsRoundTrip) {
    for (const auto& c : kDates) {
        EXPECT_EQ(civil::SerialFromYmd(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        // A time of day moves away from zero, on either side of the epoch.
        auto ymd = civil::YmdFromSerial(static_cast<double>(c.serial) + (c.serial < 0 ? -0.75 : 0.75));
        EXPECT_EQ(ymd.year, c.y);
        EXPECT_EQ(ymd.month, c.m);
        EXPECT_EQ(ymd.day, c.d);
        EXPECT_EQ(civil::DayOfWeek(static_cast<double>(c.serial)), c.dow) << c.serial;
    }
}

TEST(CivilDate, TimeOfDay) {
    auto t = civil::HmsFromSerial(39998.0 + civil::SerialTime(15, 30, 10));
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 10);
    EXPECT_FALSE(civil::IsValidDate(2009, 2, 29));
    EXPECT_TRUE(civil::IsValidDate(2008, 2, 29));
}

// Dates from a damaged file: every serial, however wild, converts to a day of
// the calendar (clamped to its ends) instead of overflowing.
TEST(CivilDate, SerialsOutsideTheCalendarAreClamped) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case { double serial; bool in_calendar; int y, m, d; int64_t day; };
    const Case cases[] = {
        {-693593.0, true, 1, 1, 1, -693593},         // 1 January 1
        {-693593.75, true, 1, 1, 1, -693593},        // its time of day counts backwards
        {-693594.0, false, 1, 1, 1, -693593},
        {-1e300, false, 1, 1, 1, -693593},
        {-kInf, false, 1, 1, 1, -693593},
        {2958465.0, true, 9999, 12, 31, 2958465},    // 31 December 9999
        {2958465.99, true, 9999, 12, 31, 2958465},
        {2958466.0, false, 9999, 12, 31, 2958465},
        {9.3e18, false, 9999, 12, 31, 2958465},      // beyond what 64 bits hold
        {1e300, false, 9999, 12, 31, 2958465},
        {kInf, false, 9999, 12, 31, 2958465},
        {kNaN, false, 1899, 12, 30, 0},
        {39998.5, true, 2009, 7, 4, 39998},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(civil::IsSerialInCalendar(c.serial), c.in_calendar) << c.serial;
        EXPECT_EQ(civil::SerialDay(c.serial), c.day) << c.serial;
        const auto ymd = civil::YmdFromSerial(c.serial);
        EXPECT_EQ(ymd.year, c.y) << c.serial;
        EXPECT_EQ(ymd.month, c.m) << c.serial;
        EXPECT_EQ(ymd.day, c.d) << c.serial;
        const int dow = civil::DayOfWeek(c.serial);
        EXPECT_TRUE(dow >= 1 && dow <= 7) << c.serial;
        const auto t = civil::HmsFromSerial(c.serial);
        EXPECT_TRUE(t.hour >= 0 && t.hour < 24) << c.serial;
    }
}

TEST(CivilDate, TwoDigitYearsFallInOneWindow) {
    struct Case { int written; int year; };
    const Case cases[] = {{0, 2000}, {5, 2005}, {26, 2026}, {29, 2029}, {30, 1930}, {49, 1949}, {50, 1950}, {99, 1999}};
    for (const auto& c : cases) EXPECT_EQ(civil::YearOfTwoDigits(c.written), c.year) << c.written;
    // A window of the user's own, ending in 2049.
    EXPECT_EQ(civil::YearOfTwoDigits(30, 49), 2030);
    EXPECT_EQ(civil::YearOfTwoDigits(50, 49), 1950);
}
