// The price entry's arithmetic: values shown as whole part and fraction in
// 32nds, hundredths and without a denominator, the spin buttons with and
// without carry, the MaxWhole wrap, what typing keeps, and the layout.
#include "tools/price_entry.h"

#include "common/tests/comma_locale.h"
#include "core/price_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TPriceEntry Entry(int denominator, double value) {
    TPriceEntry e;
    e.SetDenominator(denominator);
    e.SetValue(value);
    return e;
}

struct ShownCase {
    int denominator;
    double value;
    const char* whole;
    const char* sep;
    const char* fraction;
    double back;
};
const ShownCase kShown[] = {
    {32, 101.5, "101", "'", "16", 101.5},
    {32, 0.03125, "0", "'", "1", 0.03125},
    {8, 102.625, "102", "'", "5", 102.625},
    {100, 1.05, "1", ".", "05", 1.05},
    {100, 1.999, "2", ".", "00", 2.0},      // carries into the whole part
    {100, 97.995, "98", ".", "00", 98.0},
    {1000, 3.007, "3", ".", "007", 3.007},
    {10000, 0.0001, "0", ".", "0001", 0.0001},
    {10, 4.25, "4", ".", "2", 4.2},         // half a step goes to the even step
    {0, 101.5, "101", ".", "0", 0.0},       // no denominator: no fraction, value 0
    {100, -3.5, "0", ".", "00", 0.0},       // below zero is zero
};

TEST(PriceEntry, ShowsTheValueAsWholeSeparatorAndFraction) {
    for (const auto& c : kShown) {
        const TPriceEntry e = Entry(c.denominator, c.value);
        EXPECT_EQ(e.WholeText(), c.whole) << c.denominator << " " << c.value;
        EXPECT_EQ(e.Separator(), c.sep) << c.denominator << " " << c.value;
        EXPECT_EQ(e.FractionText(), c.fraction) << c.denominator << " " << c.value;
        EXPECT_DOUBLE_EQ(e.Value(), c.back) << c.denominator << " " << c.value;
    }
}

TEST(PriceEntry, AFullUnitOfFractionStaysBelowMaxWhole) {
    TPriceEntry e;
    e.SetMaxWhole(1);
    e.SetValue(1.999);
    EXPECT_EQ(e.Whole(), 1);
    EXPECT_EQ(e.Fraction(), 99);
}

TEST(PriceEntry, ANewDenominatorKeepsTheValueAndSetsTheHint) {
    TPriceEntry e = Entry(100, 101.5);
    e.SetDenominator(32);
    EXPECT_EQ(e.Fraction(), 16);
    EXPECT_EQ(e.Hint(), "1/32");
    EXPECT_FALSE(e.IsDecimal());
    e.SetDenominator(0);   // unreadable value: 0 once a denominator comes back
    e.SetDenominator(100);
    EXPECT_DOUBLE_EQ(e.Value(), 0.0);
    EXPECT_TRUE(e.IsDecimal());
}

struct SpinCase {
    const char* name;
    int denominator, max_whole;
    bool carry;
    int whole, fraction;
    bool (TPriceEntry::*spin)();
    int want_whole, want_fraction;
};
const SpinCase kSpins[] = {
    {"fraction up", 32, 0, true, 101, 15, &TPriceEntry::SpinFractionUp, 101, 16},
    {"fraction up carries", 32, 0, true, 101, 31, &TPriceEntry::SpinFractionUp, 102, 0},
    {"fraction up wraps only", 32, 0, false, 101, 31, &TPriceEntry::SpinFractionUp, 101, 0},
    {"fraction down borrows", 100, 0, true, 5, 0, &TPriceEntry::SpinFractionDown, 4, 99},
    {"fraction down wraps only", 100, 0, false, 5, 0, &TPriceEntry::SpinFractionDown, 5, 99},
    {"fraction down at zero", 100, 0, true, 0, 0, &TPriceEntry::SpinFractionDown, 0, 99},
    {"whole up", 100, 0, true, 5, 3, &TPriceEntry::SpinWholeUp, 6, 3},
    {"whole up wraps at MaxWhole", 100, 5, true, 5, 3, &TPriceEntry::SpinWholeUp, 0, 3},
    {"whole up below MaxWhole", 100, 5, true, 4, 3, &TPriceEntry::SpinWholeUp, 5, 3},
    {"whole down stops at zero", 100, 0, true, 0, 3, &TPriceEntry::SpinWholeDown, 0, 3},
    {"whole up at the largest int", 100, 0, true, INT_MAX, 3, &TPriceEntry::SpinWholeUp, INT_MAX, 3},
};

TEST(PriceEntry, SpinButtons) {
    for (const auto& c : kSpins) {
        TPriceEntry e;
        e.SetDenominator(c.denominator);
        e.SetMaxWhole(c.max_whole);
        e.SetSpinWithCarry(c.carry);
        e.SetWhole(c.whole);
        e.SetFraction(c.fraction);
        (e.*c.spin)();
        EXPECT_EQ(e.Whole(), c.want_whole) << c.name;
        EXPECT_EQ(e.Fraction(), c.want_fraction) << c.name;
    }
}

TEST(PriceEntry, SettersClampAndSayWhetherAnythingChanged) {
    TPriceEntry e;
    EXPECT_TRUE(e.SetWhole(12));
    EXPECT_FALSE(e.SetWhole(12));
    EXPECT_TRUE(e.SetMaxWhole(5));   // clamps at once
    EXPECT_EQ(e.Whole(), 5);
    EXPECT_FALSE(e.SetWhole(-4) && e.Whole() != 0);
    EXPECT_EQ(e.Whole(), 0);
    EXPECT_TRUE(e.SetFraction(250));
    EXPECT_EQ(e.Fraction(), 99);
    e.SetFraction(-1);
    EXPECT_EQ(e.Fraction(), 0);
}

struct TypedCase {
    const char* typed;
    int caret;
    const char* kept;
    int caret_after;
};
const TypedCase kTyped[] = {
    {"12a3", 3, "123", 2},
    {"abc", 3, "", 0},
    {"1.5", 2, "15", 1},
    {"-7", 2, "7", 1},
    {"", 0, "", 0},
    {"4 2'", 9, "42", 2},
};

TEST(PriceEntry, TypingKeepsOnlyDigits) {
    for (const auto& c : kTyped) {
        EXPECT_EQ(DigitsOnly(c.typed), c.kept) << c.typed;
        EXPECT_EQ(DigitsBefore(c.typed, c.caret), c.caret_after) << c.typed;
    }
    TPriceEntry e = Entry(100, 1.25);
    EXPECT_EQ(e.ReadFractionText("07"), 7);
    EXPECT_EQ(e.ReadFractionText(""), 25);             // empty: the previous fraction
    EXPECT_EQ(e.ReadFractionText("99999999999"), 25);  // no number
}

TEST(PriceEntry, LayoutFollowsTheFractionDigits) {
    // 90 pixels, digits 7 wide, two digits of hundredths.
    const TPriceEditLayout l = LayOutPriceEdit(90, 7, 2);
    EXPECT_EQ(l.fraction_width, 18);
    EXPECT_EQ(l.whole_width, 90 - 14 - 14 - 10 - 18 - 7);
    EXPECT_EQ(l.whole_x, 2);
    EXPECT_EQ(l.whole_spin_x, 2 + 27 + 1);
    EXPECT_EQ(l.separator_x, 30 + 14);
    EXPECT_EQ(l.fraction_x, 44 + 10);
    EXPECT_EQ(l.fraction_spin_x, 54 + 18 + 2);
    EXPECT_EQ(LayOutPriceEdit(20, 7, 4).whole_width, 0);   // never negative
    EXPECT_EQ(Entry(10000, 0).FractionDigits(), 4);
    EXPECT_EQ(Entry(32, 0).FractionDigits(), 2);
    EXPECT_EQ(Entry(0, 0).FractionDigits(), 1);
}

// Every price-format code: the text, the step of the tools and the price
// field (what "Set What-If Bar Prices" shows) hold one smallest change. The
// text of a price and of that price one step up differ, the step is that
// difference, and the field shows the price and moves by exactly that step.
struct CodeCase {
    int code;
    double step;
    double price;        // on the code's own grid
    const char* text;    // ' stands for the backquote of fractions
    const char* up;      // the text one step higher
};
const CodeCase kCodes[] = {
    {0, 1, 12, "12", "13"},
    {1, 0.1, 12.3, "12.3", "12.4"},
    {2, 0.01, 12.34, "12.34", "12.35"},
    {3, 0.001, 1.234, "1.234", "1.235"},
    {4, 0.0001, 1.2345, "1.2345", "1.2346"},
    {5, 1e-5, 1.23456, "1.23456", "1.23457"},
    {6, 1e-6, 0.012284, "0.012284", "0.012285"},
    {7, 1e-7, 0.0122843, "0.0122843", "0.0122844"},
    // Any other code of 8 or more shows four decimals, and steps by them.
    {8, 1e-4, 1.2345, "1.2345", "1.2346"},
    {9, 1e-4, 1.2345, "1.2345", "1.2346"},
    {11, 1e-4, 99.5, "99.5000", "99.5001"},
    {15, 1e-4, 1.2345, "1.2345", "1.2346"},
    {31, 1e-4, 1.2345, "1.2345", "1.2346"},
    {33, 1e-4, 1.2345, "1.2345", "1.2346"},
    {43, 1e-4, 1.2345, "1.2345", "1.2346"},
    {45, 1e-4, 1.2345, "1.2345", "1.2346"},
    {5000, 1e-4, 1.2345, "1.2345", "1.2346"},
    {10, 10, 120, "12", "13"},
    {100, 100, 1200, "12", "13"},
    {1000, 1000, 12000, "12", "13"},
    {10000, 10000, 120000, "12", "13"},
    // 32nds with a half flag: the half is the smallest change.
    {32, 1.0 / 64, 101.5, "101160", "101165"},
    {44, 1.0 / 320, 101.5, "101160", "101161"},
    {-1, 0.5, 3.5, "3'1", "4'0"},
    {-2, 0.25, 3.25, "3'1", "3'2"},
    {-3, 0.125, 102.625, "102'5", "102'6"},
    {-4, 1.0 / 16, 3.0625, "3'01", "3'02"},
    {-5, 1.0 / 32, 97.5, "97'16", "97'17"},
    {-6, 1.0 / 64, 101.5, "101160", "101165"},
    {-7, 1.0 / 128, 5.25, "5 1/4", "5 33/128"},
    {-8, 1.0 / 256, 5.25, "5 1/4", "5 65/256"},
    {-11, 1, 5, "5'", "6'"},
    {-24, 1.0 / 2000, 5.25, "5' 500", "5' 501"},
    // Any other code below 5 shows nothing; its field counts whole units.
    {-9, 1, 5, "", ""},
    {-10, 1, 5, "", ""},
    {-12, 1, 5, "", ""},
    {-25, 1, 5, "", ""},
};

std::string Marks(const char* s) {
    std::string t(s);
    for (char& c : t)
        if (c == '\'') c = '`';
    return t;
}

class CodeSteps : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { locale_ = std::make_unique<TScopedLocale>(LC_NUMERIC, GetParam()); }
    void TearDown() override { locale_.reset(); }

private:
    std::unique_ptr<TScopedLocale> locale_;
};
const char* const kCodeLocales[] = {"C", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
INSTANTIATE_TEST_SUITE_P(Locales, CodeSteps, ::testing::ValuesIn(kCodeLocales), LocaleTestName);

TEST_P(CodeSteps, TextStepAndFieldHoldOneSmallestChange) {
    for (const auto& c : kCodes) {
        const std::string row = "code " + std::to_string(c.code);
        const TPriceFormat f = PriceFormatOf(c.code);
        // The step the tools count ticks in.
        EXPECT_DOUBLE_EQ(PriceTypeStep(c.code), c.step) << row;
        EXPECT_DOUBLE_EQ(f.Step(), c.step) << row;
        // Prices are single floats on a chart.
        const float price = static_cast<float>(c.price);
        const float up = static_cast<float>(c.price + c.step);
        EXPECT_EQ(FormatPrice(c.code, false, false, price), Marks(c.text)) << row;
        EXPECT_EQ(FormatPrice(c.code, false, false, up), Marks(c.up)) << row;
        // Less than half a step more reads as the same price.
        EXPECT_EQ(FormatPrice(c.code, false, false, c.price + c.step * 0.4), Marks(c.text)) << row;
        if (*c.text) {
            EXPECT_NEAR(ParsePrice(Marks(c.up), c.code), up, c.step / 100) << row;
        }

        // The price field in the code's steps.
        TPriceEntry field;
        field.SetSteps(f.steps, f.unit);
        field.SetValue(price);
        EXPECT_NEAR(field.Value(), c.price, c.step / 100) << row;
        if (f.IsDecimal()) {
            EXPECT_EQ(field.WholeText() + (field.HasFraction() ? "." + field.FractionText() : ""), c.text) << row;
        }
        EXPECT_EQ(field.IsDecimal() && field.HasFraction(), f.IsDecimal() && f.decimals > 0) << row;
        // Its smallest spin moves the price by one step, to the text one up.
        if (field.HasFraction()) field.SpinFractionUp();
        else field.SpinWholeUp();
        EXPECT_NEAR(field.Value() - c.price, c.step, c.step / 100) << row;
        EXPECT_EQ(FormatPrice(c.code, false, false, static_cast<float>(field.Value())), Marks(c.up)) << row;
    }
}

TEST(PriceEntry, AFormatWithoutFractionCountsWholeUnits) {
    TPriceEntry e;
    e.SetSteps(1, 10000);
    e.SetValue(123456);
    EXPECT_EQ(e.WholeText(), "12");
    EXPECT_FALSE(e.HasFraction());
    EXPECT_DOUBLE_EQ(e.Value(), 120000);
    e.SpinWholeDown();
    EXPECT_DOUBLE_EQ(e.Value(), 110000);
    e.SetSteps(100, 1);   // back to hundredths: the price stays
    EXPECT_DOUBLE_EQ(e.Value(), 110000);
    EXPECT_EQ(e.FractionText(), "00");
}

}  // namespace
