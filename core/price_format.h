// price_format.h — price-format codes: showing a price as text in a chart's
// format and reading such text back. Fractions are written with a backquote
// between the whole part and the numerator ("102`5" is 102 5/8 in eighths);
// 32nds with a half flag run whole, two digits of 32nds and the flag together
// ("101165" is 101 and 16.5/32). What FormatPrice writes in a decimal,
// fraction or 32nds code, ParsePrice reads back to the same value, negative
// prices included (the scaled codes 10 to 10000 write scaled text).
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
// that is not a number, a comma where the point belongs, a zero denominator)
// gives nothing rather than 0.
std::optional<double> ReadPriceText(std::string_view text, int price_type);
// whole, two digits of 32nds and a half flag ("5" adds 1/64); throws
// EConvertError when a part is not an integer.
double Parse32nds(std::string_view text);
// whole, two digits of 32nds and one digit of tenths of a 32nd.
double Parse32ndsTenths(std::string_view text);

// Whether the code is one the program shows prices in: the decimal, fraction,
// 32nds and scaled codes, and every code of 8 or more (four decimals). Prices
// of any other code would show as no text at all.
bool IsKnownPriceType(int price_type);
int PriceTypeDenominator(int price_type);
bool IsFineFraction(int price_type);             // 1/128 and 1/256
double PriceTypeStep(int price_type);            // smallest price change shown
// The smallest difference between two prices that their texts in the code
// (FormatPrice) still tell apart: a grid finer than this writes one text twice.
double PriceTextStep(int price_type);

std::string StripChar(char c, std::string_view text);
int GreatestCommonDivisor(int a, int b);         // 1 when either is 0
void ReduceFraction(int& numerator, int& denominator);
