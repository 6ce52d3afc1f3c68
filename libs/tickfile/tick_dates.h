// tick_dates.h — the calendar of the tick files: YYYYMMDD dates, day numbers
// counted like the stored serial dates (30 December 1899 is day 0) and steps
// over weekdays. Tick files never hold Saturdays or Sundays, so every walk
// over a date range steps from weekday to weekday.
#pragma once
#include <cstdint>

namespace tmtick {

inline constexpr int kEndDate = 99999999;

// A YYMMDD date (1..999999) widened to YYYYMMDD: above 299999 to 19YYMMDD,
// otherwise 20YYMMDD. Other values are returned as they are.
int WidenDate(int date) noexcept;

// Days in a month, or -1 for a month outside 1..12.
int DaysInMonth(int year, int month) noexcept;

// Day number of a calendar date; days past a month's end run on into the
// next month, so day 32 of a month is past its end.
int64_t DayNumber(int year, int month, int day) noexcept;
int64_t DayNumberOf(int yyyymmdd) noexcept;

// The YYYYMMDD date of a day number.
int DateOfDayNumber(int64_t day_number) noexcept;

// 0 Monday .. 6 Sunday.
int WeekdayMonday0(int64_t day_number) noexcept;
bool IsWeekend(int yyyymmdd) noexcept;

// Sunday 0 .. Saturday 6, for grouping days into weeks.
int WeekdaySunday0(int64_t day_number) noexcept;

// date + k days; with skip_weekends a Saturday or Sunday result takes one more
// step of k when that lands on a weekday, else two. A YYMMDD input gives a
// YYMMDD result.
int AddDays(int date, int k, bool skip_weekends) noexcept;

// The local date as YYYYMMDD.
int Today() noexcept;

// The dates of a range as every reader takes them: first 0 is 1930-01-01,
// both 0 run to the end of time, YYMMDD widened, last not before first and
// not after today.
void NormalizeRange(int& first, int& last) noexcept;

}  // namespace tmtick
