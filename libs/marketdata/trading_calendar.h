// trading_calendar.h — TTradingCalendar, the weekday calendar and exchange
// holidays that the AIQ files are laid out by. Its day numbers count from
// 31 December 1979 (day 0; 1 January 1980 is day 1). Holidays come from the
// holiday index file "holiday.idx" when it holds the year, else from the
// exchange's rules; the table keeps one year at a time.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace mkt {

class TTradingCalendar {
public:
    static constexpr int kSlots = 10;
    static constexpr int kWeekdayOrHoliday = 7;
    // Serial day number (days since 30 December 1899) of calendar day 0.
    static constexpr int32_t kSerialOffset = 29220;

    // `folder` holds the holiday index file; the library's calendar uses the
    // current folder of the process.
    explicit TTradingCalendar(std::string folder = ".");

    static int32_t DayNumber(int32_t day, int32_t month, int32_t year) noexcept;
    static int Weekday(int32_t n) noexcept;  // 0 Monday .. 6 Sunday
    static int64_t WeekdayIndex(int64_t n) noexcept;
    static int32_t YearOf(int32_t n) noexcept;

    // 7 when day n is a holiday of its year, else its weekday 0 to 6.
    int WeekdayOrHoliday(int32_t n);
    // 1 when the year's holidays came from the index file, 0 otherwise.
    int LoadHolidays(int32_t year);

    int32_t HolidayDate(int slot) const noexcept { return slot >= 0 && slot < kSlots ? dates_[slot] : 0; }
    const std::string& HolidayName(int slot) const;

private:
    void Clear();
    void ComputeByRule(int32_t year);

    std::string folder_;
    int32_t year_held_ = 0;  // 0: no year loaded
    std::array<std::string, kSlots> names_;
    std::array<int32_t, kSlots> dates_{};
};

// The calendar the library's readers share while it is loaded.
TTradingCalendar& LibraryCalendar();

}  // namespace mkt
