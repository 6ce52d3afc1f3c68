// date_time.h — the library's dates (YYYYMMDD) and times (HHMMTTT): checks,
// day numbers, arithmetic, and formatting and parsing by the user's regional
// settings. The regional settings are the user's: the formats, separators,
// AM/PM designators and names of the locale the process runs under (LC_TIME),
// each replaced by the user's own value where the user key "Control Panel\International"
// holds one (sShortDate, sDate, sTimeFormat, sTime, s1159, s2359), and the
// two-digit year window of "...\Calendars\TwoDigitYearMax" (value "1").
// The "C" locale gives the library's first formats ("M/d/yyyy", "h:mm:ss tt").
// Programs and tests may set the settings outright.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kxdb {

struct TRegionalSettings {
    std::string short_date = "M/d/yyyy";   // d dd M MM MMM MMMM yy yyyy, 'quoted'
    std::string time_format = "h:mm:ss tt"; // h hh H HH mm ss t tt
    std::string date_separator = "/";
    std::string time_separator = ":";
    std::string am = "AM";
    std::string pm = "PM";
    std::array<std::string, 12> month_abbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> month_names{"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 7> day_abbreviations{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
    std::array<std::string, 7> day_names{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    int two_digit_year_max = 2029;          // the window ends here when 2000..2099
};

// The settings of the C library's locale `locale` ("de_DE.UTF-8") for
// LC_TIME, before the user's own values; the first formats for "C", "POSIX"
// and a locale the system does not have.
TRegionalSettings LocaleRegionalSettings(const std::string& locale);
// A strftime pattern ("%d.%m.%Y") in the letters of the settings ("dd.MM.yyyy").
std::string PatternFromStrftime(const std::string& format);

// The settings in use (process-wide): the user's (above) until Set replaces
// them; Reset goes back to the user's.
TRegionalSettings RegionalSettings();
void SetRegionalSettings(const TRegionalSettings& settings);
void ResetRegionalSettings();

bool IsValidDate(int32_t date) noexcept;              // 18000101..22001231, real day
bool IsValidTime(int32_t time, bool with_ticks) noexcept;
int32_t WindowYear(int32_t two_digit_year);           // through the year window

// Consecutive day numbers; 1 January 2000 is 730497; mod 7 gives 0 = Monday.
int32_t DayNumber(int32_t date) noexcept;
int32_t DateFromDayNumber(int32_t day_number) noexcept;
int DayOfWeek(int32_t date) noexcept;

// Adds days, hours and minutes to a date and time (ticks kept).
void AddToDateTime(int32_t& date, int32_t& time, int32_t days, int32_t hours, int32_t minutes) noexcept;
// Minutes from the second moment to the first (ticks ignored).
int64_t MinutesBetween(int32_t date1, int32_t time1, int32_t date2, int32_t time2) noexcept;

}  // namespace kxdb
