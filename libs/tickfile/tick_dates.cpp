// tick_dates.cpp — see tick_dates.h.
#include "libs/tickfile/tick_dates.h"

#include <ctime>

namespace tmtick {

// Turns YYYYMMDD and YYMMDD dates into serial day numbers and back, so that day steps and weekdays
// become plain integer arithmetic. DayNumberOf widens a date and passes its parts to DayNumber;
// AddDays moves that number and returns through DateOfDayNumber. NormalizeRange settles the two
// ends of a date range against each other and today's local date.
int WidenDate(int date) noexcept {
    if (date <= 0 || date > 999999) return date;
    return date > 299999 ? 19000000 + date : 20000000 + date;
}

int DaysInMonth(int year, int month) noexcept {
    if (month < 1 || month > 12) return -1;
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    return 31;
}

// Integer division makes the leap-year corrections. For 30 December 1899 the shifted month is 9
// and the terms are 657436 + 275 + 36159 + 30 - 693900 = 0.
int64_t DayNumber(int year, int month, int day) noexcept {
    // March-based months put the leap day at the end of the year.
    int64_t y = year;
    int64_t m = month;
    if (m < 3) {
        m += 9;
        y -= 1;
    } else {
        m -= 3;
    }
    return (y / 100) * 146097 / 4 + (m * 153 + 2) / 5 + (y % 100) * 1461 / 4 + day - 693900;
}

int64_t DayNumberOf(int yyyymmdd) noexcept {
    const int date = WidenDate(yyyymmdd);
    return DayNumber(date / 10000, date / 100 % 100, date % 100);
}

int DateOfDayNumber(int64_t day_number) noexcept {
    // Inverse of DayNumber over March-based years of 146097 days per 400 years.
    int64_t n = day_number + 693900 - 1;
    int64_t century = (4 * n + 3) / 146097;
    n -= century * 146097 / 4;
    int64_t year_of_century = (4 * n + 3) / 1461;
    n -= year_of_century * 1461 / 4;
    int64_t m = (5 * n + 2) / 153;
    const int64_t day = n - (153 * m + 2) / 5 + 1;
    int64_t year = century * 100 + year_of_century;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        year += 1;
    }
    return static_cast<int>(year * 10000 + m * 100 + day);
}

// Day 0 gives remainder 5, a Saturday. C++ remainders keep the sign, so days before the epoch need
// the added 7.
int WeekdayMonday0(int64_t day_number) noexcept {
    int64_t w = (day_number + 2415019) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w);
}

bool IsWeekend(int yyyymmdd) noexcept { return WeekdayMonday0(DayNumberOf(yyyymmdd)) >= 5; }

int WeekdaySunday0(int64_t day_number) noexcept {
    int64_t w = (day_number + 2415020) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w);
}

int AddDays(int date, int k, bool skip_weekends) noexcept {
    const bool short_form = date > 0 && date <= 999999;
    int64_t n = DayNumberOf(date) + k;
    if (skip_weekends && WeekdayMonday0(n) >= 5 && k != 0) {
        // From a Friday with k = 1, Saturday steps to Sunday, still a weekend, so 2 * k is added
        // and Monday results.
        n += WeekdayMonday0(n + k) < 5 ? k : 2 * k;
    }
    int result = DateOfDayNumber(n);
    if (short_form) result %= 1000000;
    return result;
}

int Today() noexcept {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void NormalizeRange(int& first, int& last) noexcept {
    // This test must precede the next line, which replaces a zero first. A zero last beside a
    // nonzero first ends up equal to first, giving a single day.
    if (first == 0 && last == 0) last = kEndDate;
    if (first == 0) first = 19300101;
    first = WidenDate(first);
    last = WidenDate(last);
    if (last < first) last = first;
    const int today = Today();
    if (last > today) last = today;
}

}  // namespace tmtick
