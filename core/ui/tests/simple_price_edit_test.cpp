// Tests of the price edit: what typing leaves in it, what it shows for a
// price in decimals, fractions and 32nds, and what it reads back.
#include "core/ui/simple_price_edit.h"

#include "core/price_format.h"
#include "common/tests/comma_locale.h"
#include "core/text_utils.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>
#include <QWidget>

namespace {

class SimplePriceEdit : public ::testing::Test, protected TTestBase {
protected:
    QWidget dialog_;
    TSimplePriceEdit* edit_ = new TSimplePriceEdit(&dialog_);
};

TEST_F(SimplePriceEdit, TypingKeepsOnlyWhatAPriceCanHold) {
    const struct { const char* typed; const char* shown; } cases[] = {
        {"1a2..3//4", "12..3/4"},  // a second mark stays, to be refused
        {"102 5", "102 5"},
        {"102  5/8", "102 5/8"},
        {"101165", "101165"},
        {"-0.5", "-0.5"},
        {"1-2", "12"},       // a minus only in front
        {"12,5", "12.5"},     // a comma is the point under every locale
        {"1,234.5", "1.234.5"},  // the second mark stays, to be refused
        {"1e3", "13"},
    };
    for (const auto& c : cases) {
        edit_->clear();
        QTest::keyClicks(edit_, c.typed);
        EXPECT_EQ(edit_->text(), c.shown) << c.typed;
    }
}

TEST_F(SimplePriceEdit, ACharacterDroppedInTheMiddleLeavesTheCaretWhereItWas) {
    QTest::keyClicks(edit_, "1234");
    edit_->setCursorPosition(2);
    QTest::keyClicks(edit_, "x9");
    EXPECT_EQ(edit_->text(), "12934");
    EXPECT_EQ(edit_->cursorPosition(), 3);
}

TEST_F(SimplePriceEdit, ShowsAndReadsBackEachFormat) {
    const struct { int type; double value; const char* shown; } cases[] = {
        {2, 12.5, "12.50"},
        {2, -0.5, "-0.50"},
        {4, 1.2345, "1.2345"},
        {4, 99700.005, "99700.0050"},  // its double: a single float would show 99700.0078
        {-3, 102.625, "102 5"},     // eighths: a blank where the chart writes a backquote
        {-5, 97.5, "97 16"},        // 32nds
        {-8, 5.25, "5 1/4"},
        {-6, 101.515625, "101165"}, // 64ths as 32nds with a half flag
        {kPrice32ndsHalf, 101.515625, "101165"},
    };
    for (const auto& c : cases) {
        edit_->SetPrice(c.type, c.value);
        EXPECT_EQ(edit_->text(), c.shown) << c.type << " " << c.value;
        EXPECT_EQ(edit_->PriceType(), c.type);
        EXPECT_DOUBLE_EQ(edit_->GetPrice(), c.value) << c.type << " " << c.value;
    }
}

TEST_F(SimplePriceEdit, TypedPricesReadInTheRememberedFormat) {
    const struct { int type; const char* typed; double value; } cases[] = {
        {2, "12.5", 12.5},
        {-3, "102 5", 102.625},
        {-3, "102 5/16", 102.3125},
        {-5, "97 16", 97.5},
        {-6, "101165", 101.515625},
        {-6, "101160", 101.5},
    };
    for (const auto& c : cases) {
        edit_->SetPrice(c.type, 0);
        edit_->clear();
        QTest::keyClicks(edit_, c.typed);
        EXPECT_DOUBLE_EQ(edit_->GetPrice(), c.value) << c.type << " '" << c.typed << "'";
    }
    edit_->SetPrice(-6, 0);
    edit_->clear();
    QTest::keyClicks(edit_, "1.");
    EXPECT_DOUBLE_EQ(edit_->GetPrice(), 1);  // a decimal text, not a run of 32nds
    // What is no price is refused, never read as 0 or as another number.
    for (const char* typed : {"", "1,234.5", "1.2.3", "-"}) {
        edit_->SetPrice(2, 0);
        edit_->clear();
        QTest::keyClicks(edit_, typed);
        EXPECT_THROW(edit_->GetPrice(), EConvertError) << "'" << typed << "'";
        EXPECT_FALSE(edit_->Problem().isEmpty()) << "'" << typed << "'";
    }
}

// A price too long to hold is refused for its length, in every format.
TEST_F(SimplePriceEdit, APriceOfTooManyDigitsIsRefusedForItsLength) {
    edit_->setObjectName("Price");
    for (int type : {2, 0, -3, 32, -6, 44, 7, 10000}) {
        for (const char* typed : {"12345678901234567890", "12345678901234567890.25", "-1234567890123456"}) {
            edit_->SetPrice(type, 0);
            edit_->clear();
            QTest::keyClicks(edit_, typed);
            const std::string problem = edit_->Problem().toStdString();
            EXPECT_EQ(problem, "\"" + edit_->text().toStdString() +
                                   "\" has too many digits for \"Price\": a price takes at most 12 digits before "
                                   "the decimal point.")
                << type << " '" << typed << "'";
            try {
                edit_->GetPrice();
                ADD_FAILURE() << type << " '" << typed << "' was taken";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.what(), problem) << type;
            }
        }
    }
    edit_->SetPrice(2, 0);
    edit_->clear();
    QTest::keyClicks(edit_, "999999999999.99");
    EXPECT_TRUE(edit_->Problem().isEmpty());
    EXPECT_DOUBLE_EQ(edit_->GetPrice(), 999999999999.99);
}

// A German desktop: the C library writes "12,50" and the user types a
// comma. The edit shows a point and reads back what it shows; a typed comma
// is the point.
TEST_F(SimplePriceEdit, UnderACommaLocaleWhatItShowsReadsBackTheSame) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        const TNumericLocale numbers(kCommaLocale);
        const struct { int type; double value; const char* shown; } shown[] = {
            {2, 12.5, "12.50"}, {4, 41.6312, "41.6312"}, {7, 0.12346, "0.1234600"}, {-8, 5.25, "5 1/4"},
        };
        for (const auto& c : shown) {
            edit_->SetPrice(c.type, c.value);
            EXPECT_EQ(edit_->text(), c.shown) << c.type;
            EXPECT_NEAR(edit_->GetPrice(), c.value, 1e-9) << c.type;
        }
        const struct { const char* typed; const char* shown; double value; } typed[] = {
            {"12,50", "12.50", 12.5},
            {"-0,25", "-0.25", -0.25},
        };
        for (const auto& c : typed) {
            edit_->SetPrice(2, 0);
            edit_->clear();
            QTest::keyClicks(edit_, c.typed);
            EXPECT_EQ(edit_->text(), c.shown) << c.typed;
            EXPECT_DOUBLE_EQ(edit_->GetPrice(), c.value) << c.typed;
        }
    }
    QLocale::setDefault(before);
}

TEST(SimplePriceEditNew, StartsEmptyInOneDecimal) {
    TestApp();
    TSimplePriceEdit edit;
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.PriceType(), 1);
}

}  // namespace
