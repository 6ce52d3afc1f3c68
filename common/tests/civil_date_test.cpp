#include "common/civil_date.h"
#include <gtest/gtest.h>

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
