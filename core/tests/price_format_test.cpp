/*
 * Checks the way from a float price to its display text and back, for integer type codes that
 * choose decimals, fractions or 32nds. FormatPrice makes the text and ParsePrice reads it
 * leniently, falling back to 0 or to the readable part, while ReadPriceText refuses bad text and
 * CheckPriceText names the reason. The TEST_P tests run their case tables once per entry of
 * kNumberLocales, so a decimal comma of the locale must not reach the text. The round trip builds
 * its values from PriceTypeStep.
 */
#include "core/price_format.h"

#include "core/text_utils.h"
#include "common/tests/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {
std::string Q(const char* s) {  // ' stands for the backquote of fractions
    std::string t(s);
    for (char& c : t)
        if (c == '\'') c = '`';
    return t;
}

// Prices are shown and read with "." under every locale.
class PriceNumbers : public NumbersUnderLocale {};
INSTANTIATE_TEST_SUITE_P(Locales, PriceNumbers, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

}  // namespace

TEST_P(PriceNumbers, ShowsEveryCode) {
    // keep leaves the padding blanks in front, as in "  12.50". units drops the whole part and
    // counts fraction units instead: 2.0 in eighths becomes 16 of them, and under code -6 it
    // becomes 64 32nds, shown as 0640.
    struct Case { int type; bool keep; bool units; float value; const char* text; };
    // The 32nds codes join the whole part, two digits of 32nds and one digit of tenths: 101.515625
    // is 101 + 16.5/32, so 101, 16 and 5 give 101165. Rounding must carry into the whole part, as
    // 2.9999 in eighths gives 3 and 0 rather than 2 and 8.
    const Case cases[] = {
        {0, false, false, 12.4f, "12"},
        {1, false, false, 12.26f, "12.3"},
        {2, false, false, 12.5f, "12.50"},
        {2, true, false, 12.5f, "  12.50"},
        {2, false, false, -0.5f, "-0.50"},
        {3, false, false, 1.2346f, "1.235"},
        {4, false, false, 1.5f, "1.5000"},
        {5, false, false, 1.5f, "1.50000"},
        {6, false, false, 1.5f, "1.500000"},
        {7, false, false, 1.5f, "1.5000000"},
        {9, false, false, 5, "5.0000"},
        {10, false, false, 120, "12"},
        {100, false, false, 1200, "12"},
        {1000, false, false, 12000, "12"},
        {10000, false, false, 120000, "12"},
        {-9, false, false, 5, ""},
        {-3, false, false, 102.625f, "102'5"},
        {-5, false, false, 97.5f, "97'16"},
        {-1, false, false, 3.5f, "3'1"},
        {-2, false, false, 3.75f, "3'3"},
        {-4, false, false, 3.0625f, "3'01"},
        {-3, false, true, 2.0f, "0'16"},
        {-3, false, false, 2.9999f, "3'0"},
        {-5, false, false, -97.5f, "-97'16"},
        {-8, false, false, 5.25f, "5 1/4"},
        {-8, false, false, 0.25f, "1/4"},
        {-8, false, false, 0, "0"},
        {-8, false, false, 7.001f, "7"},
        {-7, false, false, -2.375f, "-2 3/8"},
        {-11, false, false, 5.7f, "5'"},
        {-24, false, false, 5.25f, "5' 500"},
        {32, false, false, 101.515625f, "101165"},
        {32, false, false, 101.5f, "101160"},
        {-6, false, false, 101.515625f, "101165"},
        {-6, false, false, 0.03125f, "0010"},
        {-6, false, true, 2.0f, "0640"},
        {44, false, false, 101.515625f, "101165"},
        {44, false, false, 101.0 + 7.3f / 32, "101073"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPrice(c.type, c.keep, c.units, c.value), Q(c.text))
            << "type " << c.type << " value " << c.value;
}

TEST_P(PriceNumbers, ParsesWhatItShows) {
    struct Case { const char* text; int type; double value; };
    // A written denominator overrides the one of the code, so 102 5/16 under the eighths code is
    // 102 + 0.3125. The lenient reader keeps what it can: 7 x/y leaves 7, and 5 1/x takes the
    // unreadable denominator as 1 and gives 6.
    const Case cases[] = {
        {"102 5", -3, 102.625},
        {"102'5", -3, 102.625},
        {"102 5/16", -3, 102.3125},
        {"12,5", 2, 0},
        {"12.5", 2, 12.5},
        {" 1 234.5 ", 2, 1234.5},
        {"", 2, 0},
        {"abc", 2, 0},
        {"7 x/y", -3, 7},
        {"101165", -6, 101.515625},
        {"101165", 32, 101.515625},
        {"101.5", 32, 101.5},
        {"101073", 44, 101.0 + 7.3 / 32},
        {"-97'16", -5, -97.5},
        {"1/4", -8, 0.25},
        {"-1/4", -8, -0.25},
        {"5' 500", -24, 5.25},
        {"5 1/0", -3, 0},               // a zero denominator is no price
        {"5 1/x", -3, 6},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ParsePrice(Q(c.text), c.type), c.value, 1e-9) << "'" << c.text << "' type " << c.type;
}

TEST_P(PriceNumbers, EveryCodeRoundTrips) {
    const int types[] = {-1, -2, -3, -4, -5, -6, -7, -8, 32, 44, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 100, 1000, 10000, -11, -24};
    for (int type : types) {
        // A step of the format's own grid, so every value is exact in it.
        const double step = PriceTypeStep(type);
        for (double counts : {0.0, 1.0, 97.0, -3.0, -101.0}) {
            // Fine codes start from whole numbers, coarse ones from multiples of their step: 97
            // stays 97 for eighths and becomes 9700 for code 100.
            const double base = counts * std::max(1.0, step);   // tens .. ten thousands count their unit
            for (int k = 0; k < 12; ++k) {
                const double v = base + (base < 0 ? -1 : 1) * k * step * 3;
                const float f = static_cast<float>(v);
                const std::string text = FormatPrice(type, false, false, f);
                // The floor of 1e-4 covers codes finer than a float can hold: near 101
                // neighbouring floats lie about 7.6e-6 apart, wider than the 1e-6 step of code 6.
                EXPECT_NEAR(ParsePrice(text, type), f, std::max(step / 100, 1e-4))
                    << "type " << type << " value " << v << " text '" << text << "'";
            }
        }
    }
}

// What a clause or a field must refuse rather than read as 0.
TEST_P(PriceNumbers, StrictReadingRefusesWhatIsNoPrice) {
    struct Case { const char* text; int type; std::optional<double> value; };
    // Texts that ParsePrice turns into 0 or a partial value must give no value here. A sign
    // belongs at the front only, so -1/4 is read and 5 -1/8 is refused.
    const Case cases[] = {
        {"41.63", 2, 41.63},
        {" 1 234.5 ", 2, 1234.5},
        {"102 5", -3, 102.625},
        {"102'5", -3, 102.625},
        {"-1/4", -8, -0.25},
        {"101165", -6, 101.515625},
        {"97", 2, 97},
        {"1,5", 2, std::nullopt},
        {"41,63", 2, std::nullopt},
        {"abc", 2, std::nullopt},
        {"", 2, std::nullopt},
        {"  ", 2, std::nullopt},
        {"1.2.3", 2, std::nullopt},
        {"5 1/0", -3, std::nullopt},
        {"5 x/8", -3, std::nullopt},
        {"5 1/y", -3, std::nullopt},
        {"x 5", -3, std::nullopt},
        {"5 -1/8", -3, std::nullopt},
        {"--5", 2, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> v = ReadPriceText(Q(c.text), c.type);
        // Stops at the first disagreement, because the next check dereferences both optionals and
        // c.value could be empty.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "'" << c.text << "' type " << c.type;
        if (v) {
            EXPECT_NEAR(*v, *c.value, 1e-9) << "'" << c.text << "' type " << c.type;
        }
    }
}

// A typed price holds at most twelve digits before its point; a longer one
// is refused for its length, whatever else the text holds.
TEST(PriceFormat, TooManyDigitsIsItsOwnReason) {
    using P = TPriceTextProblem;
    struct Case { const char* text; int type; P problem; };
    // The limit counts typed digits, not the size of the result, so 999999999999 passes for code
    // 10000 too. The sign and the digits after the point do not count, and 1000000000000 with its
    // thirteen digits is already too long.
    const Case cases[] = {
        {"999999999999", 2, P::kNone},
        {"999999999999.99", 2, P::kNone},
        {"-999999999999", 0, P::kNone},
        {"12345678901234567890", 2, P::kTooManyDigits},
        {"-12345678901234567890", 2, P::kTooManyDigits},
        {"1000000000000", 2, P::kTooManyDigits},
        {"12345678901234567890.5", 2, P::kTooManyDigits},
        {"12345678901234567890 5", -3, P::kTooManyDigits},
        {"12345678901234567890", 32, P::kTooManyDigits},
        {"999999999999", 10000, P::kNone},    // twelve digits of ten thousands
        {"1,5", 2, P::kNoPrice},
        {"abc", 2, P::kNoPrice},
        {"", 2, P::kNoPrice},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckPriceText(c.text, c.type), c.problem) << "'" << c.text << "' type " << c.type;
        EXPECT_EQ(ReadPriceText(c.text, c.type).has_value(), c.problem == P::kNone) << "'" << c.text << "'";
    }
}

TEST(PriceFormat, Bad32ndsAreConversionErrors) {
    // Called directly, Parse32nds throws on text that is too short for its digit groups or holds
    // other characters; ParsePrice must not let that exception through.
    for (const char* text : {"12", "1a160", "10x5", "--1160"})
        EXPECT_THROW(Parse32nds(text), EConvertError) << text;
}

// Whatever a user types or a file holds, reading a price in the 32nds codes
// gives a number: what is no run of 32nds digits reads as whole and fraction.
TEST(PriceFormat, ThirtySecondsCodesNeverThrow) {
    struct Case { const char* text; int type; double value; };
    // Three digits still read as the whole number 101, but four form a run: 1011 is 1, then 01,
    // then a last 1. Code 32 steps by halves of a 32nd, so that last 1 adds nothing, while code 44
    // takes tenths and reads 101073 as 101 + 7.3/32.
    const Case cases[] = {
        {"", -6, 0},
        {"  ", 32, 0},
        {"5", -6, 5},
        {"97", -6, 97},
        {"-5", 32, -5},
        {"101", 44, 101},
        {"-101", -6, -101},
        {"1a160", -6, 0},
        {"10x5", 32, 0},
        {"--1160", 44, 0},
        {"97 8", -6, 97.125},          // the blank of the edit control: 8/64
        {"97'16", 32, 97.5},           // 16/32
        {"97 5/8", -6, 97.625},
        {"1.", -6, 1},
        {"101.5", -6, 101.5},
        {"101165", -6, 101.515625},    // the run of digits still reads as 32nds
        {"1011", 32, 1 + 1.0 / 32},
        {"101073", 44, 101.0 + 7.3 / 32},
    };
    for (const auto& c : cases) {
        // No case expects -999, so a throw that leaves it in place also fails the value check.
        double v = -999;
        EXPECT_NO_THROW(v = ParsePrice(Q(c.text), c.type)) << "'" << c.text << "' type " << c.type;
        EXPECT_NEAR(v, c.value, 1e-9) << "'" << c.text << "' type " << c.type;
    }
}

TEST(PriceFormat, UnitsAndHelpers) {
    struct Case { int type; int den; double step; bool fine; };
    // The denominator is not always the inverse of the step: code 32 has 32 but steps by 1/64, and
    // code -24 has 10 but steps by 1/2000, which is why 5.25 shows 500 behind its whole part.
    const Case cases[] = {
        {0, 1, 1, false},       {2, 100, 0.01, false},   {4, 10000, 0.0001, false},
        // Each code's step is the smallest change its text shows.
        {5, 10, 1e-5, false},   {6, 10, 1e-6, false},    {7, 10, 1e-7, false},
        {10, 10, 10, false},    {1000, 10, 1000, false}, {10000, 10, 10000, false},
        {32, 32, 1.0 / 64, false}, {44, 10, 1.0 / 320, false}, {-24, 10, 1.0 / 2000, false},
        {-1, 2, 0.5, false},
        {-5, 32, 1.0 / 32, false}, {-6, 64, 1.0 / 64, false}, {-7, 128, 1.0 / 128, true},
        {-8, 256, 1.0 / 256, true}, {100, 10, 100, false}, {-11, 10, 1, false},
        // Every other code of 8 or more shows four decimals and steps by them.
        {9, 10, 0.0001, false}, {8, 10, 0.0001, false}, {45, 10, 0.0001, false},
        {-9, 10, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PriceTypeDenominator(c.type), c.den) << c.type;
        EXPECT_DOUBLE_EQ(PriceTypeStep(c.type), c.step) << c.type;
        EXPECT_EQ(IsFineFraction(c.type), c.fine) << c.type;
    }
    EXPECT_EQ(GreatestCommonDivisor(12, 18), 6);
    // With a zero argument the result is 1, not the mathematical 18.
    EXPECT_EQ(GreatestCommonDivisor(0, 18), 1);
    // Both arguments are changed in place: the common divisor 64 turns 64/256 into 1/4.
    int n = 64, d = 256;
    ReduceFraction(n, d);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(StripChar('`', "1`2`3"), "123");
}

TEST(PriceFormat, ExtremeValuesNeitherCrashNorLie) {
    const int types[] = {0, 2, 7, 9, 10, 10000, 32, 44, -1, -5, -6, -7, -8, -11, -24, -9};
    // 3e9 exceeds a signed 32-bit integer and 1e30 a 64-bit one, so a plain cast of such a whole
    // part would be undefined.
    const float values[] = {1e30f, -1e30f, 3e9f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
    for (int type : types)
        for (float v : values)
            for (bool units : {false, true}) {
                const std::string text = FormatPrice(type, false, units, v);
                if (!std::isfinite(v)) {
                    EXPECT_EQ(text, "") << type;
                }
                EXPECT_NO_THROW(ParsePrice(text, type)) << type << " '" << text << "'";
            }
}
