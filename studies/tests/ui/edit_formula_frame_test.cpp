// The clause editor frame offscreen: blue labels laid out in a row, a click
// that puts the right editor over a label, an edit that changes all three
// texts, and Enter in a number field moving on.
#include "common/civil_date.h"
#include "common/tests/comma_locale.h"
#include "core/scripted_prompt.h"
#include "core/ui/date_field.h"
#include "core/ui/simple_price_edit.h"
#include "core/ui/system_date_locale.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/formula_clauses.h"
#include "studies/tests/date_alert_bars.h"
#include "studies/ui/edit_formula_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace edit_formula_frame_test {

class EditFormulaFrameTest : public ::testing::Test, public TTestBase {
protected:
    EditFormulaFrameTest() {
        auto* layout = new QVBoxLayout(&window_);
        frame_ = new TEditFormulaFrame;
        layout->addWidget(frame_);
        after_ = new QPushButton("After");
        after_->setObjectName("After");
        layout->addWidget(after_);
        window_.resize(600, 120);
    }
    void Show(const std::string& clause_text) {
        frame_->SetClauseText(clause_text);
        frame_->Initialize();
        window_.show();
        window_.activateWindow();
        QApplication::processEvents();
    }
    QLabel* LabelNo(size_t i) const { return frame_->Labels().at(i); }

    QWidget window_;
    TEditFormulaFrame* frame_;
    QPushButton* after_;
};

TEST_F(EditFormulaFrameTest, ClickingABlueLabelEditsItsClause) {
    Show(clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
         clauses::EncodeFixedStringClause("OP", "the open"));
    ASSERT_EQ(frame_->Labels().size(), 3u);
    EXPECT_EQ(LabelNo(0)->text(), "close");
    EXPECT_EQ(LabelNo(2)->text(), "the open");
    EXPECT_NE(LabelNo(0)->styleSheet().indexOf("blue"), -1);
    EXPECT_NE(LabelNo(2)->styleSheet().indexOf("black"), -1);
    // Left to right from 5, a blank's width apart.
    EXPECT_EQ(LabelNo(0)->x(), 5);
    EXPECT_EQ(LabelNo(1)->x(), 5 + TEditFormulaFrame::ClauseLabelWidth(LabelNo(0)));
    EXPECT_EQ(LabelNo(2)->x(), LabelNo(1)->x() + TEditFormulaFrame::ClauseLabelWidth(LabelNo(1)));

    auto* combo = frame_->findChild<QComboBox*>("ComboBox1");
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isVisible());
    QTest::mouseClick(LabelNo(1), Qt::LeftButton);
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->width(), 40);
    EXPECT_EQ(combo->pos(), LabelNo(1)->pos());
    EXPECT_EQ(combo->currentText(), ">");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(LabelNo(1)->text(), "<=");
    EXPECT_EQ(frame_->GetFormulaText(), "cl LTEQ OP");
    EXPECT_EQ(frame_->GetDisplayText(), "close<=the open");
    EXPECT_EQ(frame_->GetClauseText(), clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause("<=") +
                                           clauses::EncodeFixedStringClause("OP", "the open"));
    // Labels were laid out again for the wider text.
    EXPECT_EQ(LabelNo(2)->x(), LabelNo(1)->x() + TEditFormulaFrame::ClauseLabelWidth(LabelNo(1)));

    // A black label takes no editor.
    QTest::mouseClick(LabelNo(2), Qt::LeftButton);
    EXPECT_FALSE(combo->isVisible());

    // The price type offers its four prices at width 60.
    QTest::mouseClick(LabelNo(0), Qt::LeftButton);
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->width(), 60);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(frame_->GetFormulaText(), "hi LTEQ OP");
}

// An intraday time clause shows its time in one form, as its date field
// does, before and after the user types a new date: a clause kept with AM or
// PM does not switch clocks once edited.
TEST_F(EditFormulaFrameTest, ATimeClauseShowsItsTimeInOneFormBeforeAndAfterAnEdit) {
    TScriptedPrompt prompt;
    Show(clauses::EncodeFixedTimeTypeClause(true) + clauses::EncodeCompareClause(">") +
         clauses::EncodeTimeClause(true, civil::SerialDateTime(civil::SerialFromYmd(2026, 1, 2), 10.0 / 24 + 55.0 / 1440)));
    ASSERT_EQ(frame_->Labels().size(), 3u);
    EXPECT_EQ(LabelNo(2)->text(), "1/2/2026 10:55");
    ASSERT_TRUE(ActivateForKeys(&window_));
    QTest::mouseClick(LabelNo(2), Qt::LeftButton);
    auto* field = qobject_cast<TDateField*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "1/2/2026 10:55") << "the field shows the time as the label did";
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "1/3/2026 13:05");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(LabelNo(2)->text(), "1/3/2026 13:05");
    EXPECT_EQ(frame_->GetFormulaText(), "DT()>(2026/01/03+01:05PM)");
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

TEST_F(EditFormulaFrameTest, EnterInANumberFieldMovesToTheNextControl) {
    Show(clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
         clauses::EncodePriceClause(2, 100) + clauses::EncodeIntegerClause("3"));
    ASSERT_EQ(frame_->Labels().size(), 4u);
    auto* price = frame_->findChild<TSimplePriceEdit*>("SimplePriceEdit1");
    ASSERT_NE(price, nullptr);
    QTest::mouseClick(LabelNo(2), Qt::LeftButton);
    ASSERT_TRUE(price->isVisible());
    EXPECT_EQ(price->width(), 65);
    EXPECT_EQ(price->text(), "100.00");
    price->setText("101.5");
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_FALSE(price->isVisible());
    EXPECT_EQ(LabelNo(2)->text(), "101.50");
    EXPECT_EQ(frame_->GetFormulaText(), "cl>101.53");  // the integer 3 follows the price

    auto* spin = frame_->findChild<QSpinBox*>("SpinEdit1");
    QTest::mouseClick(LabelNo(3), Qt::LeftButton);
    ASSERT_TRUE(spin->isVisible());
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 9999);
    EXPECT_EQ(spin->value(), 3);
    spin->setValue(12);
    QTest::keyClick(spin, Qt::Key_Enter);
    EXPECT_FALSE(spin->isVisible());
    EXPECT_EQ(LabelNo(3)->text(), "12");
    EXPECT_EQ(window_.focusWidget(), after_);
    // A click on the panel hides an open editor.
    QTest::mouseClick(LabelNo(3), Qt::LeftButton);
    ASSERT_TRUE(spin->isVisible());
    QTest::mouseClick(frame_->findChild<QWidget*>("ClausePanel"), Qt::LeftButton, {}, QPoint(590, 20));
    EXPECT_FALSE(spin->isVisible());
}

// A number that is none is refused naming the field by the clause's words,
// the number edited left out, and the clause stays as it was.
TEST_F(EditFormulaFrameTest, ARefusalNamesTheFieldByItsClause) {
    const std::string clause = clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
                               clauses::EncodePriceClause(2, 100) + clauses::EncodeIntegerClause("3") +
                               clauses::EncodeClause(clauses::kRealClause, "2.5", "0");
    const struct {
        size_t label;
        const char* typed;
        const char* named;
    } cases[] = {
        {2, "abc", "\"close > ... 3 2.5\""},
        {3, "22,5", "\"close > 100.00 ... 2.5\""},
        {4, "abc", "\"close > 100.00 3 ...\""},
    };
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        Show(clause);
        const std::string formula = frame_->GetFormulaText();
        QTest::mouseClick(LabelNo(c.label), Qt::LeftButton);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr) << c.label;
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->selectAll();
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(prompt.messages.size(), 1u) << c.label;
        EXPECT_NE(prompt.messages[0].find(c.named), std::string::npos) << prompt.messages[0];
        EXPECT_EQ(frame_->GetFormulaText(), formula) << c.label;
        frame_->ClearClauses();
    }
}

// A stored number clause opened in the editor and closed with OK: the same
// formula and clause text come back, whether or not its number field was
// opened and closed unchanged, or the clause is refused by name when it is
// read. Never a different formula.
struct StoredRealCase {
    const char* text;
    const char* formula;  // nullptr: refused when read
};
const StoredRealCase kStoredReals[] = {
    {"", nullptr}, {"2,5", "cl>2,5"}, {"1)+CL(", nullptr}, {"12.75", "cl>12.75"}, {"-3.5", "cl>-3.5"},
    {"1e3", "cl>1e3"}, {"2.50", "cl>2.50"},
};

TEST_F(EditFormulaFrameTest, AStoredNumberComesBackAsItWasOrIsRefused) {
    auto* real = frame_->findChild<QLineEdit*>("RealEdit");
    ASSERT_NE(real, nullptr);
    for (const StoredRealCase& c : kStoredReals) {
        SCOPED_TRACE(std::string("stored text '") + c.text + "'");
        const std::string stored = clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
                                   clauses::EncodeClause(clauses::kRealClause, c.text, "0");
        frame_->ClearClauses();
        if (!c.formula) {
            EXPECT_NE(clauses::DecodeClauseText(stored).error.find(std::string("'") + c.text + "'"),
                      std::string::npos);
            frame_->SetClauseText(stored);
            EXPECT_THROW(frame_->Initialize(), std::exception);
            continue;
        }
        Show(stored);
        ASSERT_EQ(frame_->Labels().size(), 3u);
        EXPECT_EQ(frame_->GetFormulaText(), c.formula);
        EXPECT_EQ(frame_->GetClauseText(), stored);
        // The number field opened on the clause and left with Enter as it stood.
        QTest::mouseClick(LabelNo(2), Qt::LeftButton);
        ASSERT_TRUE(real->isVisible());
        QTest::keyClick(real, Qt::Key_Return);
        EXPECT_FALSE(real->isVisible());
        EXPECT_EQ(frame_->GetFormulaText(), c.formula);
        EXPECT_EQ(frame_->GetClauseText(), stored);
    }
    // A new number is written in the shortest form; an entry that is no
    // number keeps the clause as it was.
    Show(clauses::EncodeClause(clauses::kRealClause, "2,5", "0"));
    QTest::mouseClick(LabelNo(0), Qt::LeftButton);
    real->setText("not a number");
    QTest::keyClick(real, Qt::Key_Return);
    EXPECT_EQ(frame_->GetFormulaText(), "2,5");
    QTest::mouseClick(LabelNo(0), Qt::LeftButton);
    real->setText("-0.25");
    QTest::keyClick(real, Qt::Key_Return);
    EXPECT_EQ(frame_->GetFormulaText(), "-0.25");
    EXPECT_EQ(frame_->GetClauseText(), clauses::EncodeClause(clauses::kRealClause, "-0.25", "0"));
}

// The date of a time clause typed key by key under each locale, in the
// locale's short date as the clause shows it: with its separators, as digits
// alone, and an impossible date refused by the clause's words.
class FormulaFrameDates : public EditFormulaFrameTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        locale_ = std::make_unique<TScopedLocale>(LC_ALL, GetParam());
        saved_ = CurrentDateLocale();
        german_ = std::string(GetParam()) != "C";
        SetDateLocale(DateLocaleFrom(german_ ? QLocale(QLocale::German, QLocale::Germany)
                                             : QLocale(QLocale::English, QLocale::UnitedStates)));
    }
    void TearDown() override {
        SetDateLocale(saved_);
        locale_.reset();
    }
    // Opens the date of a "time > date" clause and types `text` over it.
    TDateField* TypeDate(const char* text) {
        Show(clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
             clauses::EncodeTimeClause(false, civil::SerialFromYmd(2026, 1, 2)));
        if (!ActivateForKeys(&window_)) return nullptr;
        QTest::mouseClick(LabelNo(2), Qt::LeftButton);
        auto* field = qobject_cast<TDateField*>(QApplication::focusWidget());
        if (!field) return nullptr;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return field;
    }

    bool german_ = false;

private:
    std::unique_ptr<TScopedLocale> locale_;
    TDateLocale saved_;
};
INSTANTIATE_TEST_SUITE_P(Locales, FormulaFrameDates, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(FormulaFrameDates, ADateTypedKeyByKeyIsTheClausesDate) {
    const char* const typed_us[] = {"3/14/2027", "03142027"};
    const char* const typed_de[] = {"14.03.2027", "14032027"};
    for (int i = 0; i < 2; ++i) {
        TScriptedPrompt prompt;
        const char* typed = german_ ? typed_de[i] : typed_us[i];
        TDateField* field = TypeDate(typed);
        ASSERT_NE(field, nullptr) << typed;
        EXPECT_TRUE(prompt.messages.empty()) << typed << ": " << prompt.messages.front();
        EXPECT_FALSE(field->isVisible()) << typed;
        EXPECT_EQ(LabelNo(2)->text().toStdString(), german_ ? "14.03.2027" : "3/14/2027") << typed;
        EXPECT_EQ(frame_->GetClauseText(), clauses::EncodeFixedTimeTypeClause(false) +
                                               clauses::EncodeCompareClause(">") +
                                               clauses::EncodeTimeClause(false, civil::SerialFromYmd(2027, 3, 14)))
            << typed;
        frame_->ClearClauses();
    }
}

TEST_P(FormulaFrameDates, AnImpossibleDateIsRefusedByTheClausesWords) {
    TScriptedPrompt prompt;
    const char* typed = german_ ? "30.02.2027" : "2/30/2027";
    TDateField* field = TypeDate(typed);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("\"time > ...\""), std::string::npos) << prompt.messages[0];
    EXPECT_TRUE(field->isVisible()) << "the edit goes on";
    EXPECT_EQ(field->text().toStdString(), typed);
    EXPECT_EQ(LabelNo(2)->text().toStdString(), german_ ? "02.01.2026" : "1/2/2026");
}

// A time alert and a range alert made in the clause editor under each
// locale the program meets (the C locale naming its months in its short
// date), their dates typed key by key in the form the date field shows, then
// run on daily bars on either side: each fires exactly once its date has
// passed (inside its range, which holds its bounds), whatever the locale
// wrote.
struct TTypedLocale {
    const char* name;      // the C library's locale
    QLocale locale;        // the user's short date and names
    const char* start;     // 14 March 2027 as typed
    const char* end;       // 24 March 2027 as typed
    const char* shown;     // 14 March 2027 as the clause shows it
    bool day_first;        // a typed slash date reads day first
};
const TTypedLocale kTypedLocales[] = {
    // The C locale's short date names its months, which a field of numbers
    // cannot show: its fields take the program's own order.
    {"C", QLocale::c(), "3/14/2027", "03242027", "14 Mar 2027", false},
    {"en_US.UTF-8", QLocale(QLocale::English, QLocale::UnitedStates), "3/14/2027", "03242027", "3/14/2027", false},
    {kCommaLocale, QLocale(QLocale::German, QLocale::Germany), "14.03.2027", "24032027", "14.03.2027", true},
    {"fr_FR.UTF-8", QLocale(QLocale::French, QLocale::France), "14/03/2027", "24032027", "14/03/2027", true},
};

class AlertDatesTypedInTheClauseEditor : public EditFormulaFrameTest,
                                         public ::testing::WithParamInterface<TTypedLocale> {
protected:
    void SetUp() override {
        locale_ = std::make_unique<TScopedLocale>(LC_ALL, GetParam().name);
        saved_ = CurrentDateLocale();
        SetDateLocale(DateLocaleFrom(GetParam().locale));
    }
    void TearDown() override {
        SetDateLocale(saved_);
        locale_.reset();
    }
    // Clicks the label and types `text` over its date; false when no date
    // field took the keys or it refused them.
    bool TypeDateAt(size_t label, const char* text) {
        if (!ActivateForKeys(&window_)) return false;
        QTest::mouseClick(LabelNo(label), Qt::LeftButton);
        auto* field = qobject_cast<TDateField*>(QApplication::focusWidget());
        if (!field) return false;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        return !field->isVisible();
    }

private:
    std::unique_ptr<TScopedLocale> locale_;
    TDateLocale saved_;
};
INSTANTIATE_TEST_SUITE_P(Locales, AlertDatesTypedInTheClauseEditor, ::testing::ValuesIn(kTypedLocales),
                         [](const ::testing::TestParamInfo<TTypedLocale>& info) {
                             return LocaleTestName(::testing::TestParamInfo<const char*>(info.param.name, info.index));
                         });

TEST_P(AlertDatesTypedInTheClauseEditor, EachAlertFiresOnceItsDatePasses) {
    using date_alert_bars::DatesWhere;
    using date_alert_bars::HitDates;
    TScriptedPrompt prompt;
    const double day = civil::SerialFromYmd(2027, 3, 14), end = civil::SerialFromYmd(2027, 3, 24);
    const auto bars = date_alert_bars::DailyBars(civil::SerialFromYmd(2027, 2, 1), civil::SerialFromYmd(2027, 4, 30));

    Show(clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
         clauses::EncodeTimeClause(false, civil::SerialFromYmd(2026, 1, 2)));
    ASSERT_TRUE(TypeDateAt(2, GetParam().start)) << GetParam().start;
    EXPECT_EQ(LabelNo(2)->text().toStdString(), GetParam().shown);
    // Kept in the one form every locale reads alike.
    EXPECT_NE(frame_->GetClauseText().find("2027/03/14"), std::string::npos);
    std::string why;
    const std::string time_alert = frame_->GetFormulaText();
    EXPECT_EQ(HitDates(*bars, time_alert, &why), DatesWhere(*bars, [&](double d) { return d > day; }))
        << time_alert << " " << why;

    Show(clauses::EncodeTimeBetweenClause("<", "<", false, civil::SerialFromYmd(2026, 1, 2),
                                          civil::SerialFromYmd(2026, 2, 3)));
    ASSERT_EQ(frame_->Labels().size(), 5u);
    ASSERT_TRUE(TypeDateAt(0, GetParam().start)) << GetParam().start;
    ASSERT_TRUE(TypeDateAt(4, GetParam().end)) << GetParam().end;
    const std::string range_alert = frame_->GetFormulaText();
    EXPECT_EQ(HitDates(*bars, range_alert, &why), DatesWhere(*bars, [&](double d) { return d >= day && d <= end; }))
        << range_alert << " " << why;
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

// A slash date names one day whether the user types it into a date field or
// writes it in a formula: in the order the field shows (the program's own,
// month first, where the locale's short date names its months), and where
// that order gives no day, in the other one.
TEST_P(AlertDatesTypedInTheClauseEditor, ASlashDateNamesOneDayInTheFieldAndInAFormula) {
    using date_alert_bars::DatesWhere;
    using date_alert_bars::HitDates;
    const struct {
        const char* typed;
        double month_first, day_first;
    } kCases[] = {
        {"10/02/2026", civil::SerialFromYmd(2026, 10, 2), civil::SerialFromYmd(2026, 2, 10)},
        {"11/12/2026", civil::SerialFromYmd(2026, 11, 12), civil::SerialFromYmd(2026, 12, 11)},
        {"25/10/2026", civil::SerialFromYmd(2026, 10, 25), civil::SerialFromYmd(2026, 10, 25)},
        {"10/25/2026", civil::SerialFromYmd(2026, 10, 25), civil::SerialFromYmd(2026, 10, 25)},
    };
    TScriptedPrompt prompt;
    const auto bars = date_alert_bars::DailyBars(civil::SerialFromYmd(2026, 1, 1), civil::SerialFromYmd(2026, 12, 31));
    for (const auto& c : kCases) {
        const double day = GetParam().day_first ? c.day_first : c.month_first;
        Show(clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
             clauses::EncodeTimeClause(false, civil::SerialFromYmd(2025, 1, 2)));
        ASSERT_TRUE(TypeDateAt(2, c.typed)) << c.typed;
        EXPECT_EQ(frame_->GetFormulaText(), "DT()>" + clauses::FormulaDateText(day)) << c.typed;
        std::string why;
        const std::string written = std::string("DT()>") + c.typed;
        EXPECT_EQ(HitDates(*bars, written, &why), DatesWhere(*bars, [&](double d) { return d > day; }))
            << written << " " << why;
    }
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

}  // namespace edit_formula_frame_test
