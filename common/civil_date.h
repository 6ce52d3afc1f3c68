// civil_date.h — calendar arithmetic shared by the libraries and the programs.
// Header-only so that every library can use it without linking anything.
// Day numbers are days since 30 December 1899 (day 0), the serial the stored
// files use; the fraction of a serial date-time is the time of day.
#pragma once
#include <cmath>
#include <cstdint>

namespace civil {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) noexcept {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Ymd { int year; int month; int day; };

constexpr Ymd CivilFromDays(int64_t z) noexcept {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 is 25569 days before 1970-01-01.
inline constexpr int64_t kSerialEpochOffset = 25569;

constexpr bool IsLeapYear(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int DaysInMonth(int y, int m) noexcept {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : (m >= 1 && m <= 12 ? kDays[m - 1] : 0);
}

constexpr bool IsValidDate(int y, int m, int d) noexcept {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// Serial day number of a calendar date (no validation: callers check first).
constexpr int64_t SerialFromYmd(int y, int m, int d) noexcept {
    return DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kSerialEpochOffset;
}

// A year written with two digits (a date typed, a date list, a text of an
// older file) is placed in one window of a hundred years, the system's own
// default: 00 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999. `pivot` is
// the last two-digit year that still belongs to the 2000s.
inline constexpr int kTwoDigitYearPivot = 29;
constexpr int YearOfTwoDigits(int two_digits, int pivot = kTwoDigitYearPivot) noexcept {
    return two_digits <= pivot ? 2000 + two_digits : 1900 + two_digits;
}

// The calendar the programs know: 1 January 1 to 31 December 9999 as serial
// day numbers. A date outside it comes only from a damaged file or field.
inline constexpr int64_t kFirstSerialDay = -693593;
inline constexpr int64_t kLastSerialDay = 2958465;

// Whether a serial date-time is a number whose day lies in the calendar.
inline bool IsSerialInCalendar(double serial) noexcept {
    return serial > static_cast<double>(kFirstSerialDay - 1) && serial < static_cast<double>(kLastSerialDay + 1);
}

// A serial date-time held inside the calendar: earlier dates become the first
// day, later ones the last, and a value that is no number day 0. The first
// day is negative, so its times of day run down to just above one day less.
inline double ClampSerial(double serial) noexcept {
    if (std::isnan(serial)) return 0;
    if (serial <= static_cast<double>(kFirstSerialDay - 1)) return static_cast<double>(kFirstSerialDay);
    if (serial >= static_cast<double>(kLastSerialDay + 1)) return static_cast<double>(kLastSerialDay);
    return serial;
}

// Whole days of a serial date-time; negative serials count their time of day
// backwards from the date, as the stored files do, so truncate toward zero.
// Held inside the calendar, so every day number converts to a year, month and
// day without overflowing.
inline int64_t SerialDay(double serial) noexcept { return static_cast<int64_t>(std::trunc(ClampSerial(serial))); }

inline Ymd YmdFromSerial(double serial) noexcept { return CivilFromDays(SerialDay(serial) - kSerialEpochOffset); }

// Day of the week, 1 = Sunday … 7 = Saturday (30 December 1899 was a Saturday).
inline int DayOfWeek(double serial) noexcept {
    int64_t d = SerialDay(serial) % 7;
    if (d < 0) d += 7;
    return static_cast<int>((d + 6) % 7) + 1;
}

// Time of day of a serial date-time, rounded to the millisecond.
struct Hms { int hour; int minute; int second; int msec; };
inline Hms HmsFromSerial(double serial) noexcept {
    if (!std::isfinite(serial)) return {0, 0, 0, 0};
    double frac = std::fabs(serial - std::trunc(serial));
    int64_t ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
    if (ms >= 86400000) ms = 86399999;
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

constexpr double SerialTime(int h, int m, int s = 0, int ms = 0) noexcept {
    return (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

// A day and a time of day (0 <= time < 1) as one serial date-time. A day
// before day 0 carries its time backwards (day -1 at 06:00 is -1.25), so its
// whole days and time of day read back as SerialDay and HmsFromSerial give
// them; adding the time would move such a date to the next day.
constexpr double SerialDateTime(int64_t day, double time) noexcept {
    return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

}  // namespace civil
