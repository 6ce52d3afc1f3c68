// date_locale.h — the user's short date format and the names of months and
// days that date texts are written with. Model code reads them here and
// stays without the window toolkit; the program installs the system locale's
// values at start-up (core/ui), while tests and tools keep the fixed English
// ones, so texts in tests never depend on the machine that runs them.
#pragma once
#include <array>
#include <string>

struct TDateLocale {
    // Pattern letters as FormatDatePattern reads them: d, m (month) and y.
    std::string ShortDateFormat = "M/d/yyyy";
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Sunday first.
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};

// The values in use; the fixed English ones until others are installed.
const TDateLocale& CurrentDateLocale();
// Installs the values date texts use from now on (at start-up, on the main
// thread). A name left empty keeps the English one, an empty format the
// English format.
void SetDateLocale(const TDateLocale& locale);
// Counts the installs: texts worked out from the names may be kept while it
// stays the same.
unsigned DateLocaleGeneration();
