// vendor_numbers.h — the number, date and time encodings of the vendors' files,
// in one place so every reader converts them alike.
// Day numbers are days since 30 December 1899. Every routine accepts any input
// (a hostile file may hold NaN, huge or negative values) and never traps.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mkt {

// Little-endian fields read from a byte buffer the caller has checked is long enough.
inline uint16_t U16At(const uint8_t* p) noexcept { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t I16At(const uint8_t* p) noexcept { return static_cast<int16_t>(U16At(p)); }
inline uint32_t U32At(const uint8_t* p) noexcept {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t I32At(const uint8_t* p) noexcept { return static_cast<int32_t>(U32At(p)); }
float F32At(const uint8_t* p) noexcept;

// A Microsoft Binary Format single (byte 3 the exponent biased by 129, 0 for
// zero; bit 7 of byte 2 the sign; 23-bit mantissa below an implied 1) as an
// IEEE single of the same value.
float MbfToSingle(const uint8_t* p) noexcept;

// Day number of a Gregorian date; a year below 1700 has 1900 added. Parts
// that name no day (month 13, 30 February, day 0, a year past 9999) give
// day 0, which no bar has: a damaged date is never carried into a day of
// another month or year.
int32_t DayNumber(int64_t year, int64_t month, int64_t day) noexcept;

// A date written YYYYMMDD (or YYMMDD with the 1900s implied). Zero, negative,
// unreadable values and dates that name no day give day 0.
int32_t YmdToDay(double number) noexcept;

// YmdToDay for a run of dates, as a file's records come: the first day of
// the last month seen is kept, so a date of that month costs an addition.
class TYmdDays {
public:
    int32_t operator()(double number) noexcept;

private:
    int64_t month_ = -1;  // YYYYMM of first_
    int32_t first_ = 0;
    int64_t days_ = 0;    // days of that month, 0 when it names none
};

// As YmdToDay, but a two-digit year below 10 (or a year 1900 to 1909) is moved
// a century on: 50105 and 1050105 are both 5 January 2005.
int32_t YmdToDayWindowed(double number) noexcept;

// Whether hours, minutes and seconds are a time of day: 00:00:00 to
// 23:59:59, or 24:00:00 (the end of a day some vendors write).
bool IsTimeOfDay(int64_t hours, int64_t minutes, int64_t seconds) noexcept;

// Time of day written HHMM as a fraction of a day, with the tenth of a second
// that keeps a later split into hours and minutes from falling short. A
// number that is no time of day (2599, a negative one) gives NaN: added to a
// day, it makes no date, where the fraction would carry the bar into
// another day.
double HhmmToDayFraction(int32_t hhmm) noexcept;

// Time written HHMMSS in two-second units, and two-second units as a day fraction.
int64_t TwoSecondUnits(int64_t hours, int64_t minutes, int64_t seconds) noexcept;
double UnitsToDayFraction(int64_t units) noexcept;
// Hours, minutes and seconds as a day fraction in whole two-second units (no
// tenth added); NaN when they are no time of day.
double TimeToDayFraction(int64_t hours, int64_t minutes, int64_t seconds) noexcept;

// A price stored as an integer with a conversion factor: 0 unchanged, 1 to 99
// decimal places, otherwise a whole part and a binary fraction (-1 eighths of
// tenths, -3 thirty-seconds of hundredths, -6 two-hundred-fifty-sixths ...).
double ScaleByFactor(double value, int32_t factor) noexcept;

// The price-format code of a conversion factor (negative factors move by 2).
int32_t FactorToPriceCode(int32_t factor) noexcept;

// The most decimal places a price is shown with.
constexpr int32_t kMostShownDecimals = 7;
// The finest fraction a conversion factor names: -9, 2048ths. The fractions
// of the factors run from eighths (-1) to 2048ths (-9), as the tick files
// are written; their price-format codes (-3 to -11) are shown by the charts,
// the finer ones than a fraction format of their own in the code of the
// prices' size, as any code a format does not name.
constexpr int32_t kFinestFractionFactor = -9;

// Whether prices scaled by the conversion factor can be shown: from
// kFinestFractionFactor (2048ths) through eighths (-1) and whole numbers (0)
// to kMostShownDecimals decimals. Past the decimals a price reads 0 (from 23
// on a stored price is nothing at all); below -9 a factor names no fraction
// a vendor writes, and its fraction swallows the prices (-99 reads every one
// as its whole thousands). A reader refuses such a file rather than hand
// out a chart of prices that are none.
constexpr bool FactorShowsPrices(int32_t factor) noexcept {
    return factor >= kFinestFractionFactor && factor <= kMostShownDecimals;
}

// What a refused factor's open tells: "<file>: the conversion factor <factor>
// (<where>) is not one its prices can be read by: <why>; no price of the file
// can be shown". `where` says where the factor was read.
std::string UnshownFactorText(const std::string& file, int32_t factor, const std::string& where);

// The price-format code that suits the size of the prices.
int32_t AutoPriceCode(double largest) noexcept;

// Reads a decimal integer the way the vendors' text fields hold it: leading
// blanks, an optional sign, digits; anything else ends it. Held to the int32
// range. No digits gives none, so that a field that holds no number is never
// taken for a 0 it does not say.
std::optional<int32_t> ReadLeadingInt(std::string_view text) noexcept;
// ReadLeadingInt where a field without digits means 0.
inline int32_t LeadingInt(std::string_view text) noexcept { return ReadLeadingInt(text).value_or(0); }

std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);

// ASCII comparisons without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b) noexcept;
bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept;
char UpperAscii(char c) noexcept;

}  // namespace mkt
