// The one date field: the reading of a typed date or time, and the field in
// a dialog typed key by key, stepped by the arrows and picked from its
// calendar, under both locales.
#include "core/ui/date_field.h"

#include "common/tests/comma_locale.h"
#include "core/scripted_prompt.h"
#include "core/date_locale.h"
#include "core/ui/day_calendar.h"
#include "core/ui/number_field.h"
#include "core/ui/system_date_locale.h"
#include "core/ui/tests/qt_test_support.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace date_field_test {

// The number locales, the date and time of the C library and the toolkit's
// default locale following them.
class DateFieldLocale : public NumbersUnderLocale {
protected:
    void SetUp() override {
        NumbersUnderLocale::SetUp();
        time_ = std::make_unique<TScopedLocale>(LC_TIME, GetParam());
        if (std::string(GetParam()) != "C") QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        time_.reset();
        NumbersUnderLocale::TearDown();
    }

private:
    std::unique_ptr<TScopedLocale> time_;
};

class DateFieldReading : public DateFieldLocale {};
INSTANTIATE_TEST_SUITE_P(Locales, DateFieldReading, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

struct ReadCase {
    const char* format;
    const char* text;
    const char* read;  // yyyy-MM-dd hh:mm:ss, or nullptr for a refusal
};
const ReadCase kReadCases[] = {
    {"yyyy-MM-dd hh:mm", "2027-03-14 02:00", "2027-03-14 02:00:00"},
    {"yyyy-MM-dd hh:mm", "202703140200", "2027-03-14 02:00:00"},
    {"yyyy-MM-dd hh:mm", "2027-3-14 2:05", "2027-03-14 02:05:00"},
    {"yyyy-MM-dd hh:mm", "20261101 0200", "2026-11-01 02:00:00"},
    {"yyyy-MM-dd hh:mm", "2027-03-14", "2027-03-14 00:00:00"},
    {"yyyy-MM-dd hh:mm", " 2027/03/14 02.00 ", "2027-03-14 02:00:00"},
    {"yyyy-MM-dd hh:mm", "2027-02-30 02:00", nullptr},
    {"yyyy-MM-dd hh:mm", "202702300200", nullptr},
    {"yyyy-MM-dd hh:mm", "2027-13-01 00:00", nullptr},
    {"yyyy-MM-dd hh:mm", "2027-03-14 24:00", nullptr},
    {"yyyy-MM-dd hh:mm", "2027-03-14 02:60", nullptr},
    {"yyyy-MM-dd hh:mm", "2027-03", nullptr},
    {"yyyy-MM-dd hh:mm", "2027-03-14 02:00:07", nullptr},
    {"yyyy-MM-dd hh:mm", "2027-03-14 2 PM", "2027-03-14 14:00:00"},
    {"yyyy-MM-dd", "2027-03-14 2 PM", nullptr},
    {"yyyy-MM-dd hh:mm", "1700-01-01 00:00", nullptr},
    {"yyyy-MM-dd hh:mm", "abc", nullptr},
    {"yyyy-MM-dd hh:mm", "", nullptr},
    {"M/d/yyyy", "3/14/2027", "2027-03-14 00:00:00"},
    {"M/d/yyyy", "03142027", "2027-03-14 00:00:00"},
    {"M/d/yyyy", "3/14/27", "2027-03-14 00:00:00"},
    {"M/d/yyyy", "3/14/45", "1945-03-14 00:00:00"},
    {"M/d/yyyy", "2/29/2028", "2028-02-29 00:00:00"},
    {"M/d/yyyy", "2/29/2027", nullptr},
    {"M/d/yyyy", "3/14/202", nullptr},
    {"dd.MM.yyyy", "14.03.2027", "2027-03-14 00:00:00"},
    {"dd.MM.yyyy", "14032027", "2027-03-14 00:00:00"},
    {"dd.MM.yyyy", "31.04.2027", nullptr},
    // Where the field's order gives no day, the other order of day and
    // month, as a formula reads a typed date; never for a year-first one.
    {"M/d/yyyy", "14/3/2027", "2027-03-14 00:00:00"},
    {"dd.MM.yyyy", "3.14.2027", "2027-03-14 00:00:00"},
    {"dd/MM/yyyy", "10/25/2026", "2026-10-25 00:00:00"},
    {"yyyy-MM-dd", "2027-14-03", nullptr},
    {"h:mm AP", "2:15 PM", "1899-12-30 14:15:00"},
    {"h:mm AP", "0215pm", "1899-12-30 14:15:00"},
    {"h:mm AP", "12:30 AM", "1899-12-30 00:30:00"},
    {"h:mm AP", "12:30 PM", "1899-12-30 12:30:00"},
    {"h:mm AP", "14:15", "1899-12-30 14:15:00"},
    {"h:mm AP", "13:00 PM", nullptr},
    {"h:mm AP", "2:15 XM", nullptr},
    {"H:mm", "9:30", "1899-12-30 09:30:00"},
    {"H:mm", "1:15 pm", "1899-12-30 13:15:00"},
    {"H:mm", "0930", "1899-12-30 09:30:00"},
    {"H:mm", "24:00", nullptr},
    {"H:mm", "9:30:00", nullptr},
    // Three digits alone: the hours of one digit, then the minutes.
    {"H:mm", "930", "1899-12-30 09:30:00"},
    {"H:mm", "1600", "1899-12-30 16:00:00"},
    {"H:mm", "93", nullptr},
    {"H:mm", "99:99", nullptr},
    {"h:mm AP", "215pm", "1899-12-30 14:15:00"},
    // Two single-letter fields: seven digits could be cut two ways.
    {"M/d/yyyy", "6152026", nullptr},
    // Two-digit years fall in the one window, 1930 to 2029.
    {"M/d/yyyy", "6/15/29", "2029-06-15 00:00:00"},
    {"M/d/yyyy", "6/15/30", "1930-06-15 00:00:00"},
    {"dd.MM.yyyy", "16.12.26", "2026-12-16 00:00:00"},
    // A year that leads the format takes its four digits: a date typed day
    // or month first is no date of it.
    {"yyyy-MM-dd hh:mm", "14.03.27 02:00", nullptr},
    {"yyyy-MM-dd hh:mm", "3/14/27", nullptr},
    {"yyyy-MM-dd hh:mm", "14.03.2027 02:00", nullptr},
    {"yyyy-MM-dd", "27-03-14", nullptr},
};

// The message of a text that is no date or time says how the field takes
// one: with its separators, or its digits alone, counted.
TEST_P(DateFieldReading, ARefusalSaysHowManyDigitsTheFieldTakes) {
    const struct { const char* format; const char* text; const char* says; } cases[] = {
        {"H:mm", "93", "written as H:mm, or its 3 or 4 digits alone."},
        {"h:mm AP", "12345", "written as h:mm AM/PM, or its 3 or 4 digits alone."},
        {"M/d/yyyy", "6152026", "written as M/d/yyyy, or its 8 digits alone."},
        {"dd.MM.yyyy", "1612", "written as dd.MM.yyyy, or its 8 digits alone."},
        {"yyyy-MM-dd hh:mm", "2027031402001", "written as yyyy-MM-dd hh:mm, or its 8 or 12 digits alone."},
    };
    for (const auto& c : cases) {
        QDateTime v;
        const QString problem = ReadFieldDateTime("Exchange Open", c.text, c.format, QDate(1800, 1, 1),
                                                  QDate(2200, 12, 31), v);
        EXPECT_TRUE(problem.endsWith(c.says)) << c.format << " '" << c.text << "': " << problem.toStdString();
        EXPECT_TRUE(problem.contains("\"Exchange Open\"")) << problem.toStdString();
    }
}

// A field of the user's own short date shows it in the locale's order and
// separators, its year in four digits; a short date of names, which no
// field of numbers shows, gives the program's own.
TEST(UserShortDateFormat, FollowsTheUsersShortDate) {
    const TDateLocale saved = CurrentDateLocale();
    const struct { QLocale locale; const char* format; } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "yyyy/MM/dd"},
    };
    for (const auto& c : cases) {
        SetDateLocale(DateLocaleFrom(c.locale));
        EXPECT_EQ(UserShortDateFormat().toStdString(), c.format) << c.locale.name().toStdString();
        EXPECT_EQ(UserShortDateFormat(true).toStdString(), std::string(c.format) + " hh:mm");
    }
    for (const char* pattern : {"d mmm yyyy", "dddd d.m.yyyy", "m/yyyy", "yy.mm.dd 'x'", ""}) {
        TDateLocale odd;
        odd.ShortDateFormat = pattern;
        SetDateLocale(odd);
        EXPECT_EQ(UserShortDateFormat().toStdString(), "M/d/yyyy") << "'" << pattern << "'";
    }
    SetDateLocale(saved);
}

TEST_P(DateFieldReading, TakesADateOfTheFieldOrSaysWhyNaming) {
    for (const ReadCase& c : kReadCases) {
        QDateTime v;
        const QString problem =
            ReadFieldDateTime("Start", c.text, c.format, QDate(1800, 1, 1), QDate(2200, 12, 31), v);
        const std::string row = std::string(c.format) + " '" + c.text + "'";
        if (c.read) {
            EXPECT_TRUE(problem.isEmpty()) << row << ": " << problem.toStdString();
            EXPECT_EQ(v.toString("yyyy-MM-dd hh:mm:ss").toStdString(), c.read) << row;
        } else {
            EXPECT_TRUE(problem.contains("\"Start\"")) << row << " names no field: " << problem.toStdString();
        }
    }
}

TEST_P(DateFieldReading, ShowsWhatItReadsBack) {
    const QDateTime when(QDate(2027, 3, 4), QTime(14, 5));
    const struct { const char* format; const char* shown; } cases[] = {
        {"yyyy-MM-dd hh:mm", "2027-03-04 14:05"},
        {"M/d/yyyy", "3/4/2027"},
        {"dd.MM.yyyy", "04.03.2027"},
        {"h:mm AP", "2:05 PM"},
        {"M/d/yyyy hh:mm", "3/4/2027 14:05"},
    };
    for (const auto& c : cases) {
        const QString shown = FieldDateTimeText(when, c.format);
        EXPECT_EQ(shown.toStdString(), c.shown) << c.format;
        QDateTime back;
        ASSERT_TRUE(ReadFieldDateTime("X", shown, c.format, QDate(1800, 1, 1), QDate(2200, 12, 31), back).isEmpty());
        EXPECT_EQ(FieldDateTimeText(back, c.format), shown) << c.format;
    }
}

// A dialog of one date field named by its label, with OK that runs the
// dialog's check.
class DateFieldDialog : public DateFieldLocale {
protected:
    void SetUp() override {
        DateFieldLocale::SetUp();
        TestApp();
        dialog_ = std::make_unique<QDialog>();
        auto* form = new QFormLayout;
        field_ = new TDateField("yyyy-MM-dd hh:mm");
        field_->SetDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        form->addRow("&Start of Daylight Saving Time:", field_);
        ok_ = new QPushButton("OK", dialog_.get());
        ok_->setDefault(true);
        QObject::connect(ok_, &QPushButton::clicked, dialog_.get(), [this] { AcceptWhenNumbersRead(dialog_.get()); });
        auto* layout = new QVBoxLayout(dialog_.get());
        layout->addLayout(form);
        layout->addWidget(ok_);
        dialog_->show();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
    void TearDown() override {
        dialog_.reset();
        DateFieldLocale::TearDown();
    }
    void Type(const char* text) {
        field_->setFocus();
        ASSERT_TRUE(WaitFor([this] { return field_->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    TScriptedPrompt prompt_;
    std::unique_ptr<QDialog> dialog_;
    TDateField* field_ = nullptr;
    QPushButton* ok_ = nullptr;
};
INSTANTIATE_TEST_SUITE_P(Locales, DateFieldDialog, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(DateFieldDialog, TypedKeyByKeyItKeepsExactlyWhatWasTyped) {
    const struct { const char* typed; const char* kept; } cases[] = {
        {"2027-03-14 02:00", "2027-03-14 02:00"},
        {"2026-11-01 02:00", "2026-11-01 02:00"},
        {"202703140200", "2027-03-14 02:00"},
        {"2027-3-14 2:00", "2027-03-14 02:00"},
    };
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(field_->text().toStdString(), c.typed) << "nothing moves or completes while typing";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(WaitFor([this] { return !dialog_->isVisible(); })) << c.typed;
        EXPECT_EQ(field_->DateTime().toString("yyyy-MM-dd hh:mm").toStdString(), c.kept) << c.typed;
        EXPECT_EQ(field_->text().toStdString(), c.kept) << c.typed << ": it shows what it keeps";
        EXPECT_TRUE(prompt_.messages.empty()) << prompt_.messages.front();
        dialog_->show();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
}

TEST_P(DateFieldDialog, AnImpossibleDateIsRefusedNamingTheFieldAndTheDialogStays) {
    for (const char* typed : {"2027-02-30 02:00", "202702300200", "2027-03", ""}) {
        Type(typed);
        const size_t told = prompt_.messages.size();
        QTest::mouseClick(ok_, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(dialog_->isVisible()) << typed;
        ASSERT_EQ(prompt_.messages.size(), told + 1) << typed;
        EXPECT_NE(prompt_.messages.back().find("\"Start of Daylight Saving Time\""), std::string::npos)
            << prompt_.messages.back();
        EXPECT_EQ(field_->text().toStdString(), typed) << "the text typed stays to be mended";
        EXPECT_EQ(QApplication::focusWidget(), field_) << typed;
    }
}

TEST_P(DateFieldDialog, TheArrowsStepTheFieldUnderTheCursor) {
    Type("2027-01-31 23:30");
    const struct { int cursor; Qt::Key key; const char* shown; } steps[] = {
        {6, Qt::Key_Up, "2027-02-28 23:30"},   // the month; the day kept in it
        {2, Qt::Key_Up, "2028-02-28 23:30"},   // the year
        {9, Qt::Key_Up, "2028-02-29 23:30"},   // the day
        {12, Qt::Key_Up, "2028-02-29 00:30"},  // the hour wraps within the day
        {16, Qt::Key_Down, "2028-02-29 00:29"},
    };
    for (const auto& s : steps) {
        field_->setCursorPosition(s.cursor);
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(field_->text().toStdString(), s.shown) << "cursor " << s.cursor;
    }
}

TEST_P(DateFieldDialog, TheCalendarPicksTheDayAndKeepsTheTime) {
    Type("2027-03-14 02:00");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    EXPECT_EQ(calendar->selectedDate(), QDate(2027, 3, 14));
    // Keys go where the toolkit sends them: the calendar's focus widget.
    QWidget* keys = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    QTest::keyClick(keys, Qt::Key_Right);
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(field_->text().toStdString(), "2027-03-15 02:00");
    EXPECT_EQ(QApplication::focusWidget(), field_);
}

// Digits typed into the calendar move no day: a day is picked by a click or
// the arrows, a date typed goes into the field.
TEST_P(DateFieldDialog, TheCalendarTakesNoTypedDate) {
    for (const char* typed : {"20270230", "7", "2026"}) {
        Type("2027-03-14 02:00");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget()) != nullptr; }));
        auto* calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
        EXPECT_NE(qobject_cast<TDayCalendar*>(calendar), nullptr) << "the one calendar";
        QWidget* keys = calendar->focusWidget() ? calendar->focusWidget() : calendar;
        QTest::keyClicks(keys, typed);
        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; })) << typed;
        EXPECT_EQ(field_->text().toStdString(), "2027-03-14 02:00") << typed;
        EXPECT_EQ(field_->DateTime(), QDateTime(QDate(2027, 3, 14), QTime(2, 0))) << typed;
    }
}

}  // namespace date_field_test
