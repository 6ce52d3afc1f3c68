// vendor_numbers.cpp — see vendor_numbers.h.
#include "libs/marketdata/vendor_numbers.h"

#include "common/civil_date.h"
#include "common/price_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace mkt {

// The bits are assembled by U32At and then copied, so neither the alignment of the buffer nor the
// byte order of the host matters.
float F32At(const uint8_t* p) noexcept {
    const uint32_t bits = U32At(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float MbfToSingle(const uint8_t* p) noexcept {
    const uint32_t exponent = p[3];
    // A zero exponent means zero whatever the sign and mantissa bytes hold.
    if (exponent == 0) return 0.0f;
    const uint32_t sign = p[2] & 0x80u;
    const uint32_t mantissa = (static_cast<uint32_t>(p[2] & 0x7Fu) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    // Exponent 129 with an empty mantissa is 1.0 and becomes IEEE's 127. The highest, 255, becomes
    // 253, so no input yields infinity or NaN. Exponents 1 and 2 would leave no normal IEEE
    // exponent and are handled below.
    if (exponent > 2) {
        // Same mantissa; IEEE's bias is two lower and its point one place further right.
        const uint32_t bits = (sign << 24) | ((exponent - 2) << 23) | mantissa;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // Too small for a normal IEEE single: build the value arithmetically.
    const float magnitude = std::ldexp(static_cast<float>(mantissa | 0x800000u), static_cast<int>(exponent) - 129 - 23);
    return sign ? -magnitude : magnitude;
}

int32_t DayNumber(int64_t year, int64_t month, int64_t day) noexcept {
    // Out-of-range parts come only from damaged files; keep the arithmetic finite.
    year = std::clamp<int64_t>(year, -1000000, 1000000);
    // Covers both short forms of a year: 99 becomes 1999 and 105 becomes 2005.
    if (year < 1700) year += 1900;
    // These ranges are checked before the parts are narrowed to int; IsValidDate then rejects days
    // the month lacks, such as 30 February.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year > 9999) return 0;
    const int y = static_cast<int>(year), m = static_cast<int>(month), d = static_cast<int>(day);
    if (!civil::IsValidDate(y, m, d)) return 0;
    return static_cast<int32_t>(civil::SerialFromYmd(y, m, d));
}

namespace {

// The whole part of a stored date, or 0 when it is not a usable positive number.
int64_t DateInteger(double number) noexcept {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too. The
    // upper bound keeps the cast defined.
    if (!(number >= 1.0 && number < 2147483648.0)) return 0;
    return static_cast<int64_t>(number);
}

}  // namespace

int32_t YmdToDay(double number) noexcept {
    const int64_t n = DateInteger(number);
    if (n == 0) return 0;
    return DayNumber(n / 10000, (n % 10000) / 100, n % 100);
}

int32_t TYmdDays::operator()(double number) noexcept {
    const int64_t n = DateInteger(number);
    if (n == 0) return 0;
    // The initial -1 never matches, since n is at least 1 here, so the first usable date fills the
    // cache.
    if (n / 100 != month_) {
        month_ = n / 100;
        first_ = DayNumber(n / 10000, (n % 10000) / 100, 1);
        // DayNumber widens its own copy of the year; the same step is needed here so that
        // DaysInMonth sees the real year and gets February right.
        int64_t year = n / 10000;
        if (year < 1700) year += 1900;
        // A month that names none gets 0 days, so each later date of it fails the day check
        // without being worked out again.
        days_ = first_ == 0 ? 0 : civil::DaysInMonth(static_cast<int>(year), static_cast<int>(n / 100 % 100));
    }
    const int64_t day = n % 100;
    if (day < 1 || day > days_) return 0;
    return static_cast<int32_t>(first_ + (day - 1));
}

int32_t YmdToDayWindowed(double number) noexcept {
    const int64_t n = DateInteger(number);
    if (n == 0) return 0;
    int64_t year = n / 10000;
    // Years such as 105 are left alone because DayNumber adds 1900 to them itself; 1905 becomes
    // 2005 here.
    if (year % 100 < 10 && (year < 100 || (year >= 1900 && year <= 1909))) year += 100;
    return DayNumber(year, (n % 10000) / 100, n % 100);
}

bool IsTimeOfDay(int64_t hours, int64_t minutes, int64_t seconds) noexcept {
    if (hours == 24) return minutes == 0 && seconds == 0;
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
}

double HhmmToDayFraction(int32_t hhmm) noexcept {
    // A negative number is caught through its parts: -30 splits into hour 0 and minute -30.
    if (!IsTimeOfDay(hhmm / 100, hhmm % 100, 0)) return std::numeric_limits<double>::quiet_NaN();
    const double hours = hhmm / 100, minutes = hhmm % 100;
    // A day has 43200 two-second units, 1800 to the hour and 30 to the minute. 930 gives 16200 +
    // 900 = 17100 units, or 0.39583, plus the tenth of a second.
    return (hours * 1800.0 + minutes * 30.0) / 43200.0 + 1.0 / 864000.0;
}

double TimeToDayFraction(int64_t hours, int64_t minutes, int64_t seconds) noexcept {
    if (!IsTimeOfDay(hours, minutes, seconds)) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(TwoSecondUnits(hours, minutes, seconds)) / 43200.0;
}

int64_t TwoSecondUnits(int64_t hours, int64_t minutes, int64_t seconds) noexcept {
    // The clamps keep the products below far inside int64 for any input.
    hours = std::clamp<int64_t>(hours, -1000000000, 1000000000);
    minutes = std::clamp<int64_t>(minutes, -1000000000, 1000000000);
    seconds = std::clamp<int64_t>(seconds, -1000000000, 1000000000);
    // Odd seconds round up to the next unit, so 9:30:59 gives 17130, the same as 9:31:00.
    return hours * 1800 + minutes * 30 + (seconds + 1) / 2;
}

double UnitsToDayFraction(int64_t units) noexcept {
    return static_cast<double>(units) / 43200.0 + 1.0 / 864000.0;
}

namespace {

// 1e22 is the last power of ten a double holds exactly, so dividing by an entry rounds only once.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double ScaleByFactor(double value, int32_t factor) noexcept {
    if (factor == 0) return value;
    if (factor >= 1 && factor <= 99) return value / (factor < 23 ? kPow10[factor] : std::pow(10.0, factor));
    // Factors of 100 and more come here as well as negative ones. Widening lets the lowest int32
    // be negated.
    const int64_t a = factor < 0 ? -static_cast<int64_t>(factor) : factor;
    const double d = a == 1 ? 10.0 : (a <= 4 ? 100.0 : 1000.0);
    const double whole = std::trunc(value / d);
    const double rest = value - whole * d;  // d x the fractional part, exact for stored integers
    if (rest == 0.0) return whole;
    // The denominator starts at 8 and doubles with each step. Factor -3 splits 12516 into 125 and
    // 16 and gives 125 + 16/32 = 125.5. Truncation keeps the rest on the sign of the value, so
    // -12516 gives -125.5.
    return whole + rest / std::ldexp(8.0, static_cast<int>(std::min<int64_t>(a - 1, 4096)));
}

int32_t FactorToPriceCode(int32_t factor) noexcept {
    if (factor >= 0) return factor;
    // The shift matches the codes TTFile::PriceOf uses: factor -1 and code -3 both mean eighths
    // after one digit. Near the lowest int32 the result is held there instead of overflowing.
    return factor > INT32_MIN + 2 ? factor - 2 : INT32_MIN;
}

// Meant for a factor that FactorShowsPrices has refused; one inside the range would get the text
// about fractions.
std::string UnshownFactorText(const std::string& file, int32_t factor, const std::string& where) {
    const std::string why =
        factor > kMostShownDecimals
            ? "it puts them past the " + std::to_string(kMostShownDecimals) + " decimals a price is shown with"
            : "a negative factor is a fraction, from -1 (eighths) to " + std::to_string(kFinestFractionFactor) +
                  " (2048ths)";
    return file + ": the conversion factor " + std::to_string(factor) + " (" + where +
           ") is not one its prices can be read by: " + why + "; no price of the file can be shown";
}

int32_t AutoPriceCode(double largest) noexcept { return pricecode::ForLargestPrice(largest); }

std::optional<int32_t> ReadLeadingInt(std::string_view text) noexcept {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits = i;
    int64_t value = 0;
    // Capping after each digit keeps the product within int64 however long the field is. A
    // negative number therefore stops at -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    // A lone sign, or a blank between sign and digits, also ends up here.
    if (i == digits) return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

// Only spaces are cut; tabs and zero bytes stay. Text of nothing but spaces becomes empty.
std::string TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

std::string TrimLeft(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') ++begin;
    return std::string(text.substr(begin));
}

// Independent of the locale: bytes outside a to z, accented letters included, pass unchanged.
char UpperAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
    // An empty prefix matches any text.
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace mkt
