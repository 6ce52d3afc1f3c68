// trading_calendar.cpp — see trading_calendar.h.
#include "libs/marketdata/trading_calendar.h"

#include "common/civil_date.h"
#include "libs/marketdata/disk_item.h"
#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <cstring>

namespace mkt {

namespace {

constexpr const char* kSlotNames[TTradingCalendar::kSlots] = {
    "New Year's Day", "Presidents' Day", "Good Friday", "Memorial Day", "Independence Day",
    "Labor Day",      "Thanksgiving Day", "Christmas Day", "Other",    "Other"};

constexpr size_t kIndexRecordSize = 244;
constexpr int32_t kIndexFirstYear = 1970;

// Calendar day of a Gregorian date given as y-m-d (all in range).
int32_t CalendarDay(int y, int m, int d) {
    return static_cast<int32_t>(civil::SerialFromYmd(y, m, d) - TTradingCalendar::kSerialOffset);
}

// The date of the nth given weekday (0 Monday) of a month.
int32_t NthWeekday(int y, int m, int weekday, int nth) {
    const int32_t first = CalendarDay(y, m, 1);
    const int offset = (weekday - TTradingCalendar::Weekday(first) + 7) % 7;
    return first + offset + 7 * (nth - 1);
}

int32_t LastWeekday(int y, int m, int weekday) {
    const int32_t last = CalendarDay(y, m, civil::DaysInMonth(y, m));
    return last - (TTradingCalendar::Weekday(last) - weekday + 7) % 7;
}

// A fixed-date holiday falling on a weekend is kept on the Friday before or the Monday after.
int32_t Observed(int32_t day) {
    const int w = TTradingCalendar::Weekday(day);
    return w == 5 ? day - 1 : (w == 6 ? day + 1 : day);
}

int32_t EasterSunday(int y) {
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return CalendarDay(y, month, day);
}

}  // namespace

TTradingCalendar::TTradingCalendar(std::string folder) : folder_(std::move(folder)) { Clear(); }

int32_t TTradingCalendar::DayNumber(int32_t day, int32_t month, int32_t year) noexcept {
    // Day 0 or below counts back from the first of the month.
    const int64_t first = civil::SerialFromYmd(std::clamp(year, -100000, 100000), std::clamp(month, 1, 12), 1);
    return static_cast<int32_t>(std::clamp<int64_t>(first - kSerialOffset + (static_cast<int64_t>(day) - 1),
                                                    INT32_MIN, INT32_MAX));
}

int TTradingCalendar::Weekday(int32_t n) noexcept {
    const int r = static_cast<int>(n % 7);
    return r < 0 ? r + 7 : r;
}

int64_t TTradingCalendar::WeekdayIndex(int64_t n) noexcept {
    if (n >= 0) return (n / 7) * 5 + std::min<int64_t>(n % 7, 5);
    const int64_t r = n % 7, q = n / 7;  // both truncated toward zero
    return q * 5 + (r < -2 ? r + 2 : 0);
}

int32_t TTradingCalendar::YearOf(int32_t n) noexcept {
    return static_cast<int32_t>((static_cast<int64_t>(n) + 4382) * 4 / 1461 + 1968);
}

const std::string& TTradingCalendar::HolidayName(int slot) const {
    static const std::string kNone;
    return slot >= 0 && slot < kSlots ? names_[slot] : kNone;
}

void TTradingCalendar::Clear() {
    for (int i = 0; i < kSlots; ++i) {
        names_[i].clear();
        dates_[i] = 0;
    }
}

void TTradingCalendar::ComputeByRule(int32_t year) {
    for (int i = 0; i < kSlots; ++i)
        if (names_[i].empty()) names_[i] = kSlotNames[i];
    const int y = year;
    dates_[0] = Observed(CalendarDay(y, 1, 1));     // Saturday: 31 December before
    dates_[1] = NthWeekday(y, 2, 0, 3);             // third Monday of February
    dates_[2] = EasterSunday(y) - 2;                // Good Friday
    dates_[3] = LastWeekday(y, 5, 0);               // last Monday of May
    dates_[4] = Observed(CalendarDay(y, 7, 4));
    dates_[5] = NthWeekday(y, 9, 0, 1);             // first Monday of September
    dates_[6] = NthWeekday(y, 11, 3, 4);            // fourth Thursday of November
    dates_[7] = Observed(CalendarDay(y, 12, 25));
    dates_[8] = dates_[9] = 0;
}

int TTradingCalendar::LoadHolidays(int32_t year) {
    year_held_ = year;
    if (year < kIndexFirstYear) {
        Clear();
        return 0;
    }
    // The index is only read: a reader of price files has no business writing it.
    File index;
    if (!index.SetPath(folder_) || !index.AppendName("holiday.idx") || index.OpenStream() != 0) {
        ComputeByRule(year);
        return 0;
    }
    uint8_t record[kIndexRecordSize];
    if (!index.Seek(static_cast<int64_t>(year - kIndexFirstYear) * kIndexRecordSize) ||
        !index.ReadExact(record, sizeof record) || I32At(record) != year) {
        ComputeByRule(year);
        return 0;
    }
    for (int i = 0; i < kSlots; ++i) {
        const char* text = reinterpret_cast<const char*>(record + 4 + 20 * i);
        names_[i].assign(text, strnlen(text, 20));
        dates_[i] = I32At(record + 204 + 4 * i);
    }
    return 1;
}

int TTradingCalendar::WeekdayOrHoliday(int32_t n) {
    const int32_t year = YearOf(n);
    if (year != year_held_ && year >= kIndexFirstYear) LoadHolidays(year);
    for (int32_t date : dates_)
        if (date != 0 && date == n) return kWeekdayOrHoliday;
    return Weekday(n);
}

TTradingCalendar& LibraryCalendar() {
    static TTradingCalendar calendar(".");
    return calendar;
}

}  // namespace mkt
