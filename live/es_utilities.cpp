// es_utilities.cpp — see es_utilities.h.
#include "live/es_utilities.h"

#include "core/base_codes.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Day of the week of a serial date, 1 Sunday .. 7 Saturday (30 Dec 1899 was a Saturday).
int EsWeekDay(double time) {
    // Flooring keeps the time of day out and sends a negative serial to the day before: -0.5
    // becomes -1. The added 7 lifts the negative remainder, and the added 6 places day 0 on
    // Saturday: 0 gives 6 + 1 = 7, 1 gives 1 (Sunday), -1 gives 6 (Friday).
    const auto days = static_cast<long long>(std::floor(time));
    return static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
}

}  // namespace

bool IsForexSymbol(const std::string& symbol) {
    return symbol.size() >= 3 && UpperCase(symbol.substr(symbol.size() - 3)) == "-FX";
}

bool IsOutsideWeekSession(const std::string& symbol, double time) {
    const bool forex = IsForexSymbol(symbol);
    // The limits are day fractions rounded to four digits, so they fall within about three seconds
    // of the hour meant: 0.6354 is 15:14:59, which already puts Friday 15:15:00 outside.
    const double week_end = forex ? 0.8333 : 0.6354;
    const double week_start = forex ? 0.6667 : 0.7083;
    const double time_of_day = time - std::floor(time);
    switch (EsWeekDay(time)) {
    case 6: return time_of_day > week_end;     // Friday
    case 7: return true;                       // Saturday
    case 1: return time_of_day < week_start;   // Sunday
    default: return false;
    }
}

int BaseCodeToPriceFormat(char letter) {
    // These five are matched in upper case only, before the folding below: 'S' gives 44, while 's'
    // folds to 'S' too late, finds no case in the second switch and gives 4.
    switch (letter) {
    case 'S': return 44;
    case 'T': return 45;
    case 'U': return 33;
    case 'V': return 46;
    case 'W': return 32;
    default: break;
    }
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    switch (letter) {
    case 'A': return 10000;
    case 'B': return 1000;
    case 'C': return 100;
    case 'D': return 10;
    case 'E': return 0;
    case 'F': return -1;
    case 'G': return -2;
    case 'H': return -3;
    case 'I': return 1;
    case 'J': return -4;
    case 'K': return -5;
    case 'L': return -6;
    case 'M': return 2;
    case 'N': return 3;
    case 'P': return 5;
    case 'Q': return -7;
    case 'R': return -8;
    default: return 4;
    }
}

char BaseCodeFromIndex(int index) {
    // Positions outside the list still answer a letter, as the dialogs expect.
    const char letter = BaseCodeLetter(index);
    return letter ? letter : static_cast<char>('A' + index);
}

int IndexFromBaseCode(char letter) {
    const int index = letter ? BaseCodeIndex(letter) : -1;
    // The fallback mirrors BaseCodeFromIndex, so a letter missing from the list still gets a
    // number. It can be negative: a zero letter skips the lookup and gives -65.
    return index >= 0 ? index : letter - 'A';
}

int LocalOffsetHoursFrom(int bias_minutes, int daylight_bias_minutes, bool daylight) {
    // The parts are truncated separately, not their sum: 300 and -60 give 5 - 1 = 4, and a bias of
    // -330 gives -5.
    return bias_minutes / 60 + (daylight ? daylight_bias_minutes / 60 : 0);
}

int SystemLocalOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The standard offset is the smaller of January's and July's; daylight
    // time adds the difference.
    const auto offset_in = [&](int month) {
        std::tm probe{};
        probe.tm_year = local.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        // -1 lets mktime decide whether daylight time applies on the probed day.
        probe.tm_isdst = -1;
        const std::time_t t = std::mktime(&probe);
        std::tm out{};
        localtime_r(&t, &out);
        return static_cast<long>(out.tm_gmtoff);
    };
    // Taking the smaller works in both hemispheres. New York has -18000 in January and -14400 in
    // July, so the bias is 300, the summer daylight bias -60, and the result 4 hours.
    const long standard = std::min(offset_in(0), offset_in(6));
    const int bias = static_cast<int>(-standard / 60);
    const int daylight_bias = static_cast<int>(-(local.tm_gmtoff - standard) / 60);
    return LocalOffsetHoursFrom(bias, daylight_bias, local.tm_isdst > 0);
}
