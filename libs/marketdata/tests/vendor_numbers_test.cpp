// Tests of the vendor number and date encodings every reader shares.
#include "libs/marketdata/vendor_numbers.h"

#include "common/civil_date.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace {

int32_t Serial(int y, int m, int d) { return static_cast<int32_t>(civil::SerialFromYmd(y, m, d)); }

TEST(VendorNumbers, MbfToSingle) {
    struct Case { uint8_t bytes[4]; float value; };
    const Case kCases[] = {
        {{0x00, 0x00, 0x00, 0x81}, 1.0f},
        {{0x00, 0x00, 0x80, 0x81}, -1.0f},
        {{0x00, 0x00, 0x20, 0x84}, 10.0f},       // 1.25 x 2^3
        {{0x00, 0x00, 0x00, 0x80}, 0.5f},
        {{0x12, 0x34, 0x56, 0x00}, 0.0f},        // exponent 0 is zero whatever the mantissa
        {{0x00, 0x00, 0x00, 0x01}, 0x1p-128f},   // below the normal IEEE range
        {{0x00, 0x40, 0x1C, 0x8F}, 20000.0f},
    };
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(mkt::MbfToSingle(c.bytes), c.value) << "exponent " << int(c.bytes[3]);
}

TEST(VendorNumbers, DateEncodings) {
    struct Case { double number; bool windowed; int32_t day; };
    const Case kCases[] = {
        {991231, true, Serial(1999, 12, 31)},
        {1231, true, Serial(2000, 12, 31)},
        {91231, true, Serial(2009, 12, 31)},
        {91231, false, Serial(1909, 12, 31)},
        {50105, true, Serial(2005, 1, 5)},
        {1050105, true, Serial(2005, 1, 5)},
        {19050105, true, Serial(2005, 1, 5)},     // 1905 as a year means 2005
        {20240229, false, Serial(2024, 2, 29)},
        {1231.9, false, Serial(1900, 12, 31)},    // the fraction is cut
        {0, true, 0},
        {-50105, true, 0},
        {1e300, true, 0},
        // A date that names no day is day 0, never a day of another month or year.
        {1001301, false, 0},
        {1050230, true, 0},
        {20060230, false, 0},
        {20060100, false, 0},
        {1060001, true, 0},
        {1040229, true, Serial(2004, 2, 29)},
        {19000229, false, 0},
        {99991231, false, Serial(9999, 12, 31)},  // a day; whether a bar may have it is the bar check's
    };
    for (const auto& c : kCases) {
        const int32_t got = c.windowed ? mkt::YmdToDayWindowed(c.number) : mkt::YmdToDay(c.number);
        EXPECT_EQ(got, c.day) << c.number << (c.windowed ? " windowed" : "");
    }
    EXPECT_EQ(mkt::YmdToDayWindowed(std::numeric_limits<double>::quiet_NaN()), 0);

    // The run-of-dates form gives the same days, in any order, damaged days included.
    mkt::TYmdDays days;
    for (const auto& c : kCases) {
        if (!c.windowed) {
            EXPECT_EQ(days(c.number), mkt::YmdToDay(c.number)) << c.number;
        }
    }
    for (double ymd : {20240131.0, 20240100.0, 20240199.0, 20240101.0, 20231231.0, 20240229.0, 1e300, 20240301.0})
        EXPECT_EQ(days(ymd), mkt::YmdToDay(ymd)) << ymd;
}

TEST(VendorNumbers, ScaleByFactor) {
    struct Case { double value; int32_t factor; double scaled; };
    const Case kCases[] = {
        {1234, 0, 1234},
        {1234, 2, 12.34},
        {12345, 2, 123.45},
        {1234, -1, 123.5},
        {12331, -3, 123.0 + 31.0 / 32},
        {123255, -6, 123.0 + 255.0 / 256},
        {10131, -3, 101.0 + 31.0 / 32},
        {12300, -3, 123},
    };
    for (const auto& c : kCases)
        EXPECT_DOUBLE_EQ(mkt::ScaleByFactor(c.value, c.factor), c.scaled) << c.value << " factor " << c.factor;
    EXPECT_TRUE(std::isfinite(mkt::ScaleByFactor(123, INT32_MIN)));
}

// A time that is no time of day makes no date-time: added to a day it gives
// NaN, which no bar has, where the fraction would move the bar to another day.
TEST(VendorNumbers, TimesThatAreNoTimeOfDay) {
    struct Case { int64_t h, m, s; bool time; };
    const Case kCases[] = {
        {0, 0, 0, true}, {23, 59, 59, true}, {24, 0, 0, true}, {24, 0, 1, false}, {24, 1, 0, false},
        {25, 0, 0, false}, {9, 60, 0, false}, {9, 30, 60, false}, {-1, 0, 0, false}, {0, -1, 0, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(mkt::IsTimeOfDay(c.h, c.m, c.s), c.time) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(std::isnan(mkt::TimeToDayFraction(c.h, c.m, c.s)), !c.time) << c.h << ":" << c.m << ":" << c.s;
    }
    EXPECT_TRUE(std::isnan(mkt::HhmmToDayFraction(2599)));
    EXPECT_TRUE(std::isnan(mkt::HhmmToDayFraction(-930)));
    EXPECT_TRUE(std::isnan(mkt::HhmmToDayFraction(INT32_MIN)));
    EXPECT_DOUBLE_EQ(mkt::TimeToDayFraction(12, 0, 0), 0.5);
}

TEST(VendorNumbers, PriceCodesAndTimes) {
    EXPECT_EQ(mkt::FactorToPriceCode(2), 2);
    EXPECT_EQ(mkt::FactorToPriceCode(-1), -3);
    EXPECT_EQ(mkt::FactorToPriceCode(-6), -8);
    EXPECT_EQ(mkt::AutoPriceCode(10500), 1);
    EXPECT_EQ(mkt::AutoPriceCode(1450.5), 2);
    EXPECT_EQ(mkt::AutoPriceCode(95.5), 3);
    EXPECT_EQ(mkt::AutoPriceCode(10), 4);
    EXPECT_DOUBLE_EQ(mkt::HhmmToDayFraction(1330), (13 * 1800 + 30 * 30) / 43200.0 + 1 / 864000.0);
    EXPECT_EQ(mkt::TwoSecondUnits(10, 30, 15), 10 * 1800 + 30 * 30 + 8);
    EXPECT_EQ(mkt::LeadingInt(" -2x"), -2);
    EXPECT_EQ(mkt::LeadingInt("abc"), 0);
}

// A field without digits is told apart from one that says 0: a code a file
// does not give never stands in as the code 0.
TEST(VendorNumbers, AFieldWithoutDigitsGivesNoNumber) {
    struct Case { const char* text; std::optional<int32_t> value; };
    const Case kCases[] = {
        {"0", 0}, {" 7", 7}, {"-10", -10}, {"+3,x", 3}, {"-0", 0}, {"99999999999", INT32_MAX},
        {"-99999999999", -INT32_MAX}, {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt},
        {"abc", std::nullopt}, {" - 5", std::nullopt}, {"x12", std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(mkt::ReadLeadingInt(c.text), c.value) << "'" << c.text << "'";
}

// The conversion factors under which a price can be shown: 2048ths (-9)
// through eighths (-1), whole numbers (0) and up to 7 decimals. Every other,
// one past each end and the ends of the fields that hold them, is refused,
// and the refusal says why in words that fit its side.
TEST(VendorNumbers, FactorsUnderWhichPricesCanBeShown) {
    struct Case { int32_t factor; bool shows; };
    const Case kCases[] = {
        {INT32_MIN, false}, {-32768, false}, {-99, false}, {-50, false}, {-11, false}, {-10, false},
        {-9, true},         {-8, true},      {-7, true},   {-6, true},   {-2, true},   {-1, true},
        {0, true},          {7, true},
        {8, false},         {23, false},     {99, false},  {100, false}, {32767, false}, {INT32_MAX, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(mkt::FactorShowsPrices(c.factor), c.shows) << c.factor;
        if (c.shows) {
            // A price-format code of a fraction, eighths (-3) to 2048ths (-11), or decimals.
            const int32_t code = mkt::FactorToPriceCode(c.factor);
            EXPECT_TRUE(code >= -11 && code <= 7) << c.factor;
        }
    }
    EXPECT_EQ(mkt::UnshownFactorText("/d/F", 8, "in its header"),
              "/d/F: the conversion factor 8 (in its header) is not one its prices can be read by: it puts them past "
              "the 7 decimals a price is shown with; no price of the file can be shown");
    EXPECT_EQ(mkt::UnshownFactorText("/d/F", -50, "in its header"),
              "/d/F: the conversion factor -50 (in its header) is not one its prices can be read by: a negative "
              "factor is a fraction, from -1 (eighths) to -9 (2048ths); no price of the file can be shown");
}

}  // namespace
