// The trading calendar: its day numbers, weekday index and exchange holidays.
#include "libs/marketdata/trading_calendar.h"

#include "fixture_bytes.h"

#include <gtest/gtest.h>

namespace {

using mkt::TTradingCalendar;

TEST(TradingCalendar, DayNumbersAndWeekdays) {
    EXPECT_EQ(TTradingCalendar::DayNumber(1, 1, 1980), 1);
    EXPECT_EQ(TTradingCalendar::DayNumber(31, 12, 1979), 0);
    EXPECT_EQ(TTradingCalendar::DayNumber(1, 1, 2000), 7306);
    EXPECT_EQ(TTradingCalendar::DayNumber(0, 1, 1980), 0);  // day 0 counts back from the first
    EXPECT_EQ(TTradingCalendar::Weekday(1), 1);             // Tuesday
    EXPECT_EQ(TTradingCalendar::Weekday(7), 0);             // Monday
    EXPECT_EQ(TTradingCalendar::Weekday(-1), 6);
    struct Case { int64_t day; int64_t index; };
    const Case kCases[] = {{7, 5}, {12, 10}, {5, 5}, {6, 5}, {0, 0}, {-1, 0}, {-3, -1}, {-7, -5}, {-8, -5}};
    for (const auto& c : kCases) EXPECT_EQ(TTradingCalendar::WeekdayIndex(c.day), c.index) << "day " << c.day;
    EXPECT_EQ(TTradingCalendar::YearOf(7306), 2000);
    EXPECT_EQ(TTradingCalendar::YearOf(0), 1979);
}

TEST(TradingCalendar, HolidaysByRule) {
    fixture::TempFolder empty;  // no index file: every year by rule
    TTradingCalendar cal(empty.str());
    struct Case { int d, m, y; bool holiday; };
    const Case kCases[] = {
        {31, 12, 1999, false},  // tested with the table of 1999, which does not hold it
        {26, 12, 2005, true},   // Christmas on a Sunday: the Monday
        {3, 7, 2009, true},     // Independence Day on a Saturday: the Friday
        {4, 7, 2005, true},
        {25, 3, 2005, true},    // Good Friday
        {21, 2, 2005, true},    // third Monday of February
        {30, 5, 2005, true},    // last Monday of May
        {5, 9, 2005, true},     // first Monday of September
        {24, 11, 2005, true},   // fourth Thursday of November
        {23, 11, 2005, false},
        {2, 1, 2006, true},     // New Year's Day on a Sunday: the Monday
        {4, 7, 1969, false},    // before 1970 nothing is a holiday
        {31, 12, 1979, false},  // day 0 is not taken for an empty slot
    };
    for (const auto& c : kCases) {
        const int32_t n = TTradingCalendar::DayNumber(c.d, c.m, c.y);
        EXPECT_EQ(cal.WeekdayOrHoliday(n) == TTradingCalendar::kWeekdayOrHoliday, c.holiday)
            << c.d << "/" << c.m << "/" << c.y;
    }
    // New Year's Day 2000 falls on a Saturday: the table of 2000 holds the Friday before.
    EXPECT_EQ(cal.LoadHolidays(2000), 0);
    EXPECT_EQ(cal.HolidayDate(0), TTradingCalendar::DayNumber(31, 12, 1999));
    EXPECT_EQ(cal.LoadHolidays(2005), 0);
    EXPECT_EQ(cal.HolidayName(0), "New Year's Day");
    EXPECT_EQ(cal.HolidayDate(8), 0);
}

TEST(TradingCalendar, HolidaysFromTheIndexFile) {
    fixture::TempFolder dir;
    // Record of 2005 at (2005 - 1970) x 244: one holiday, 1 March; the record of
    // 2006 holds another year and so counts as absent.
    fixture::Bytes b;
    b.zeros(35 * 244).i32(2005).text("Founders", 20, '\0').zeros(180)
        .i32(TTradingCalendar::DayNumber(1, 3, 2005)).zeros(36);
    b.i32(1999).zeros(240);
    fixture::Write(dir.path() / "HOLIDAY.IDX", b);
    TTradingCalendar cal(dir.str());
    EXPECT_EQ(cal.LoadHolidays(2005), 1);
    EXPECT_EQ(cal.HolidayName(0), "Founders");
    EXPECT_EQ(cal.WeekdayOrHoliday(TTradingCalendar::DayNumber(1, 3, 2005)), 7);
    EXPECT_EQ(cal.WeekdayOrHoliday(TTradingCalendar::DayNumber(4, 7, 2005)), 0);  // not in the file's list
    EXPECT_EQ(cal.LoadHolidays(2006), 0);
    EXPECT_EQ(cal.WeekdayOrHoliday(TTradingCalendar::DayNumber(4, 7, 2006)), 7);  // computed instead
    EXPECT_EQ(cal.LoadHolidays(2040), 0);  // past the end of the file
}

}  // namespace
