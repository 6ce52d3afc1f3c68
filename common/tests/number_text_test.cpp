// Numbers written and read with "." under every locale: each text is what
// printf writes in the C locale, and reads back to the same number.
#include "common/number_text.h"

#include "common/tests/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>

namespace {

// Checks numtext's writers and readers under both locales of kNumberLocales, so a decimal mark
// taken from LC_NUMERIC shows up as a failure in the comma run. The fixture sets the locale before
// a test body and restores it after. Written text is compared with CPrintf, which switches to "C"
// just for its own call, or with literal strings; the reading tests go through tables of accepted
// and refused texts.
class NumberText : public NumbersUnderLocale {};
INSTANTIATE_TEST_SUITE_P(Locales, NumberText, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

// printf in the C locale, whatever the test runs under.
template <typename... Args>
std::string CPrintf(const char* format, Args... args) {
    // Copied into a string because the pointer setlocale returns may be invalidated by the next
    // call, and the name is needed to restore the locale.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    // The longest text made here is 1e20 under "%f", 28 characters, so nothing is cut.
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    std::setlocale(LC_NUMERIC, before.c_str());
    return buf;
}

TEST_P(NumberText, FloatsAreWrittenAsPrintfWritesThemInC) {
    const char* formats[] = {"%f",    "%.0f",   "%6.3f",  "%-8.2f|", "%08.2f", "%+.1f",  "% .2f", "%.7g",
                             "%g",    "%.15g",  "%.4e",   "%.4E",    "%G",     "%5.1f%%", "x%9.4fy", "%*.*f"};
    // Negative zero must keep its sign ("%.0f" gives "-0"), and infinity is padded with blanks
    // even under "%08.2f".
    const double values[] = {0, -0.0, 1.5, -1.5, 12.345, 0.0001234, 1e20, -2.5e-7, 123456789.125, 41.63,
                             std::numeric_limits<double>::infinity()};
    for (const char* f : formats) {
        for (double v : values) {
            // "%*.*f" takes its width and precision as int arguments ahead of the value, so it
            // needs a call of its own: 1.5 becomes "1.50" after five blanks.
            const std::string expected = std::string(f) == "%*.*f" ? CPrintf(f, 9, 2, v) : CPrintf(f, v);
            const std::string got = std::string(f) == "%*.*f" ? numtext::Format(f, 9, 2, v) : numtext::Format(f, v);
            EXPECT_EQ(got, expected) << "format " << f << " value " << v;
        }
    }
}

TEST_P(NumberText, IntegersTextsAndCharactersAsPrintf) {
    // The sign counts towards a zero-padded width, while a precision counts digits: -9 under
    // "%05d" is "-0009", 5 under "%.3d" is "005".
    EXPECT_EQ(numtext::Format("%d|%5d|%-5d|%05d|%.3d|%+d", 7, -42, 3, -9, 5, 8), CPrintf("%d|%5d|%-5d|%05d|%.3d|%+d", 7, -42, 3, -9, 5, 8));
    EXPECT_EQ(numtext::Format("%ld,%04d,%c%6s%c,%9.2f,%6ld", 20240105L, 930, '"', "ES", '"', 4712.25, 12L),
              CPrintf("%ld,%04d,%c%6s%c,%9.2f,%6ld", 20240105L, 930, '"', "ES", '"', 4712.25, 12L));
    EXPECT_EQ(numtext::Format("%03x %X %lu %.2s %%", 255u, 3054u, 99ul, "abc"), CPrintf("%03x %X %lu %.2s %%", 255u, 3054u, 99ul, "abc"));
    // Compared with a literal, so this check does not depend on CPrintf.
    EXPECT_EQ(numtext::Format("BollP %d,%.2f", 20, 2.0), "BollP 20,2.00");
}

TEST_P(NumberText, FixedShortestAndReading) {
    EXPECT_EQ(numtext::Fixed(12.5, 2, 7), "  12.50");
    EXPECT_EQ(numtext::Shortest(0.1), "0.1");
    // ok: Read takes the text; either: ReadEitherPoint takes it (a comma as the point).
    struct Case { const char* text; bool ok; bool either; double value; };
    // One comma may stand for the point, but two marks are refused by both readers: "12,5" is 12.5
    // for ReadEitherPoint, "1,234.5" is nothing.
    const Case cases[] = {
        {"12.5", true, true, 12.5}, {" -0.25 ", true, true, -0.25}, {"+3", true, true, 3},
        {"1e3", true, true, 1000},  {"12,5", false, true, 12.5},    {" -0,25 ", false, true, -0.25},
        {"1,5e2", false, true, 150}, {"", false, false, 0},         {"abc", false, false, 0},
        {"1.2.3", false, false, 0}, {"1,2,3", false, false, 0},     {"1,234.5", false, false, 0},
        {"1.234,5", false, false, 0}, {",", false, false, 0},       {"+-1", false, false, 0},
        {"inf", false, false, 0},   {"nan", false, false, 0},       {"1 2", false, false, 0},
        {"0x10", false, false, 0},  {"-0X1p3", false, false, 0},    {"-", false, false, 0},
        {"--2", false, false, 0},
    };
    for (const auto& c : cases) {
        double v = -99, w = -99;
        EXPECT_EQ(numtext::Read(c.text, v), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(numtext::ReadEitherPoint(c.text, w), c.either) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << "'" << c.text << "'";
        }
        if (c.either) {
            EXPECT_DOUBLE_EQ(w, c.value) << "'" << c.text << "'";
        }
    }
    double v = 0;
    // The count includes the leading blanks: two, then the four characters of "4.25".
    EXPECT_EQ(numtext::ReadPrefix("  4.25 rest", v), 6u);
    EXPECT_DOUBLE_EQ(v, 4.25);
    EXPECT_EQ(numtext::ReadPrefix("4,25", v), 1u) << "a comma ends the number under every locale";
    // Read from the start as strtod reads, hexadecimal too.
    EXPECT_EQ(numtext::ReadPrefix(" -0x1p3;", v), 7u);
    // The exponent after p is a power of two: -(1 * 2^3).
    EXPECT_DOUBLE_EQ(v, -8);
    for (double x : {0.1, 1.0 / 3, -123456.789, 1e-300, 5e300}) {
        double back = 0;
        ASSERT_TRUE(numtext::Read(numtext::Shortest(x), back)) << x;
        // Exact equality, not EXPECT_DOUBLE_EQ, which would forgive a last digit lost by Shortest.
        EXPECT_EQ(back, x);
    }
}

// What a user types into a field: either mark is the decimal point, and any
// text that could be read as another number than the one meant is none.
TEST_P(NumberText, TypedNumbersTakeEitherMarkAndNoGroupSeparator) {
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"0,5", true, 0.5},      {"0.5", true, 0.5},       {" -2,25 ", true, -2.25}, {"+7", true, 7},
        {",5", true, 0.5},       {"5,", true, 5},          {"99999999999", true, 99999999999.0},
        {"1,234.5", false, 0},   {"1.234,5", false, 0},    {"1,234,567", false, 0},  {"1.2.3", false, 0},
        {"", false, 0},          {"   ", false, 0},         {"abc", false, 0},        {"12abc", false, 0},
        {"1e3", false, 0},       {"0x10", false, 0},       {"-", false, 0},          {",", false, 0},
        {"--5", false, 0},       {"1 000", false, 0},      {"inf", false, 0},
    };
    for (const auto& c : cases) {
        // No case has -99 as its value, so finding it afterwards shows that a refused text left
        // the number untouched.
        double v = -99;
        EXPECT_EQ(numtext::ReadTyped(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << "'" << c.text << "'";
        } else {
            EXPECT_EQ(v, -99) << "'" << c.text << "' changed the number";
        }
    }
}

}  // namespace
