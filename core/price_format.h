// price_format.h — price-format codes: showing a price as text in a chart's
// format and reading such text back. Fractions are written with a backquote
// between the whole part and the numerator ("102`5" is 102 5/8 in eighths);
// 32nds with a half flag run whole, two digits of 32nds and the flag together
// ("101165" is 101 and 16.5/32). What FormatPrice writes in a decimal,
// fraction or 32nds code, ParsePrice reads back to the same value, negative
// prices included (the codes 10 to 10000 write and read counts of tens ..
// ten thousands: "12" is 1200 in hundreds).
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Codes with a meaning of their own (others: see PriceTypeDenominator).
inline constexpr int kPriceWhole = 0;
inline constexpr int kPrice32ndsHalf = 32;     // 32nds with a half flag
inline constexpr int kPrice32ndsTenths = 44;   // 32nds with tenths
inline constexpr int kPrice64ths = -6;         // written as 32nds with a half flag
inline constexpr int kPrice128ths = -7;
inline constexpr int kPrice256ths = -8;

// The price as text. `keep_spaces` keeps the blanks of the field width in
// front of the first digit; `as_units` writes fractions (codes below 0 other
// than -7 and -8) wholly in fraction units ("0`16" for 2.0 in eighths).
std::string FormatPrice(int price_type, bool keep_spaces, bool as_units, double value);
// Appends whole, two digits of 32nds and the half flag (5 or 0) to `sign`.
void Format32nds(const std::string& sign, std::string& out, double fraction, double whole);

// Reads text written in the price type; never throws. Parts that are not
// numbers count as 0 (a denominator as 1); a zero denominator makes the
// whole text no price, 0. Codes 32, 44 and -6 read the run of digits their
// format writes; a text that is no such run (shorter than four characters,
// or with a blank, a backquote or a "/") is read as whole and fraction like
// the other codes, so "97" is 97. A decimal text with a point reads as a
// decimal number in every code, with "." whatever the locale.
double ParsePrice(std::string_view text, int price_type);
// The same reading, but a text that is no price in the type (empty, a part
// that is not a number, a comma where the point belongs, a zero denominator,
// too many digits) gives nothing rather than 0.
std::optional<double> ReadPriceText(std::string_view text, int price_type);
// Why ReadPriceText refuses a text, for the field that must say so.
enum class TPriceTextProblem { kNone, kNoPrice, kTooManyDigits };
// A typed price holds at most this many digits before its decimal point.
inline constexpr int kPriceWholeDigits = 12;
TPriceTextProblem CheckPriceText(std::string_view text, int price_type);
// whole, two digits of 32nds and a half flag ("5" adds 1/64); throws
// EConvertError when a part is not an integer.
double Parse32nds(std::string_view text);
// whole, two digits of 32nds and one digit of tenths of a 32nd.
double Parse32ndsTenths(std::string_view text);

// How one price-format code writes a price and the smallest change its text
// shows: the text, the parse, the price step of the tools that count in ticks
// and every price field ask this one description, so they never disagree.
enum class TPriceTextKind {
    kDecimal,        // digits, a point and `decimals` decimals
    kScaled,         // whole counts of `unit` (tens .. ten thousands)
    kFraction,       // whole, backquote, numerator of `fraction_denominator`
    k32ndsHalf,      // whole, two digits of 32nds and a half flag, run together
    k32ndsTenths,    // whole, two digits of 32nds and a digit of tenths
    kFineFraction,   // a reduced fraction ("5 1/4")
    kWholeMark,      // the whole part and a backquote
    k2000ths,        // whole, backquote, a count of 2000ths
    kNone,           // a code the program shows no text for
};

struct TPriceFormat {
    int code = 2;
    TPriceTextKind kind = TPriceTextKind::kDecimal;
    int decimals = 0;              // decimal codes
    int width = 0;                 // decimal and scaled codes: the text's width with its blanks kept
    // A typed numerator without "/" counts in these ("102 5" is 102 5/8 in
    // eighths); the 32nds codes count in 32nds.
    int fraction_denominator = 10;
    // The smallest change: `unit` / `steps`. A price field shows a price as
    // whole counts of `unit` and a fraction in `steps` ("101 ' 33" in 64ths
    // for 32nds with a half flag; "12" for 120000 in ten thousands).
    int steps = 1;
    double unit = 1;

    double Step() const { return unit / steps; }
    // Written with a decimal point (and so shown with one in a price field).
    bool IsDecimal() const { return kind == TPriceTextKind::kDecimal; }
};

TPriceFormat PriceFormatOf(int price_type);

// Whether the code is one the program shows prices in: the decimal, fraction,
// 32nds and scaled codes, and every code of 8 or more (four decimals). Prices
// of any other code would show as no text at all.
bool IsKnownPriceType(int price_type);
int PriceTypeDenominator(int price_type);       // PriceFormatOf's fraction_denominator
bool IsFineFraction(int price_type);             // 1/128 and 1/256
// The smallest change the code's text shows (PriceFormatOf's Step): a tool
// that counts in ticks moves by this much per tick, and a grid finer than
// this would write one text twice.
double PriceTypeStep(int price_type);

std::string StripChar(char c, std::string_view text);
int GreatestCommonDivisor(int a, int b);         // 1 when either is 0
void ReduceFraction(int& numerator, int& denominator);
