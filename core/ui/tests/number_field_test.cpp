// The one number field: the reading of a typed number, and the fields that
// keep a refused text until OK's check names it, under both locales.
#include "core/ui/number_field.h"

#include "common/tests/comma_locale.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace number_field_test {

class NumberFieldReading : public NumbersUnderLocale {};
INSTANTIATE_TEST_SUITE_P(Locales, NumberFieldReading, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(NumberFieldReading, TakesANumberOfTheRuleOrSaysWhyNot) {
    const TNumberRule length{2, 999, 0, std::nullopt, std::nullopt};
    const TNumberRule ratio{0, 9.999, 3, std::nullopt, std::nullopt};
    const TNumberRule blank_none{-1e12, 1e12, 0, -1.0, std::nullopt};
    const TNumberRule own_rule{-1e12, 1e12, 2, std::nullopt, 1.0};
    struct Case { const TNumberRule* rule; const char* text; bool taken; double value; };
    const Case cases[] = {
        {&length, "21", true, 21},       {&length, " 21 ", true, 21},     {&length, "2,0", false, 0},
        {&length, "1,000", false, 0},      {&length, "1", false, 0},        {&length, "1000", false, 0},
        {&length, "", false, 0},         {&length, "  ", false, 0},       {&length, "-5", false, 0},
        {&ratio, "0,5", true, 0.5},      {&ratio, "0.618", true, 0.618},  {&ratio, "0.6181", false, 0},
        {&ratio, "1,234.5", false, 0},   {&ratio, "99999999999", false, 0}, {&ratio, "-0", true, 0},
        {&blank_none, "", true, -1},     {&blank_none, "abc", false, 0},  {&own_rule, "abc", true, 1},
        {&own_rule, "1,5", true, 1.5},   {&own_rule, "", true, 1},
    };
    for (const Case& c : cases) {
        double v = -99;
        const QString problem = ReadFieldNumber("Length", c.text, *c.rule, v);
        EXPECT_EQ(problem.isEmpty(), c.taken) << "'" << c.text << "': " << problem.toStdString();
        if (c.taken) {
            EXPECT_DOUBLE_EQ(v, c.value) << "'" << c.text << "'";
        } else {
            EXPECT_TRUE(problem.contains("\"Length\"")) << "'" << c.text << "' names no field: " << problem.toStdString();
        }
    }
    EXPECT_EQ(FieldNumberText(0.5, 3), "0.500") << "shown as the files hold it, under every locale";
}

// The message says what the field takes: a whole-number field offers no
// decimal point, a decimal field both marks.
TEST_P(NumberFieldReading, AWholeNumberFieldSpeaksOfWholeNumbersOnly) {
    const TNumberRule whole{1, 99, 0, std::nullopt, std::nullopt};
    const TNumberRule decimal{0, 100, 2, std::nullopt, std::nullopt};
    const struct {
        const TNumberRule* rule;
        const char* text;
        const char* message;
    } cases[] = {
        {&whole, "22,5",
         "\"22,5\" is no whole number for \"Bars\": it takes a whole number from 1 to 99, written without a decimal "
         "point or group separator."},
        {&whole, "abc",
         "\"abc\" is no whole number for \"Bars\": it takes a whole number from 1 to 99, written without a decimal "
         "point or group separator."},
        {&whole, "123", "\"123\" does not fit \"Bars\": it takes a whole number from 1 to 99."},
        {&decimal, "abc",
         "\"abc\" is no number for \"Bars\": it takes a number with at most 2 decimals from 0.00 to 100.00, with "
         "\".\" or \",\" as the decimal point and no group separator."},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(ReadFieldNumber("Bars", c.text, *c.rule, v).toStdString(), c.message) << "'" << c.text << "'";
    }
}

// A number longer than a field of the wide default range takes is refused
// for its length, not for its decimals or its decimal point.
TEST_P(NumberFieldReading, ANumberTooLongIsRefusedForItsLength) {
    const TNumberRule real{-1e12, 1e12, 15, std::nullopt, std::nullopt};
    const TNumberRule whole;
    // A field of nine digits, in a range wide enough for a tenth.
    const TNumberRule nine{.minimum = 0, .maximum = 1e12, .decimals = 0, .blank = std::nullopt, .otherwise = std::nullopt,
                           .max_digits = 9};
    const struct {
        const TNumberRule* rule;
        const char* text;
        const char* message;
    } cases[] = {
        {&real, "12345678901234567890",
         "\"12345678901234567890\" has too many digits for \"Value\": it takes at most 12 digits before the "
         "decimal point."},
        {&real, "-12345678901234567890,5",
         "\"-12345678901234567890,5\" has too many digits for \"Value\": it takes at most 12 digits before the "
         "decimal point."},
        {&whole, "12345678901234567890",
         "\"12345678901234567890\" has too many digits for \"Value\": it takes a whole number of at most 12 "
         "digits."},
        {&real, "999999999999.5", ""},
        {&nine, "12345678901234567890",
         "\"12345678901234567890\" has too many digits for \"Value\": it takes a whole number of at most 9 "
         "digits."},
        {&nine, "1000000000",
         "\"1000000000\" has too many digits for \"Value\": it takes a whole number of at most 9 digits."},
        {&nine, "999999999", ""},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(ReadFieldNumber("Value", c.text, *c.rule, v).toStdString(), c.message) << "'" << c.text << "'";
    }
}

// A dialog of one spin box, one decimal spin box and one line edit on a
// second tab page, with OK that runs the shared check.
class NumberFieldDialog : public NumbersUnderLocale {
protected:
    void SetUp() override {
        NumbersUnderLocale::SetUp();
        TestApp();  // run alone (one shard, a filter), no earlier test has made it
        if (std::string(GetParam()) != "C") QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        dialog_ = std::make_unique<QDialog>();
        auto* tabs = new QTabWidget(dialog_.get());
        auto* first = new QWidget;
        auto* form = new QFormLayout(first);
        count_ = new TIntSpinBox;
        count_->setRange(1, 999);
        count_->setValue(4);
        form->addRow("Number of lines", count_);
        factor_ = new TRealSpinBox;
        factor_->setRange(0, 9.999);
        factor_->setDecimals(3);
        form->addRow("Factor", factor_);
        tabs->addTab(first, "One");
        auto* second = new QWidget;
        auto* form2 = new QFormLayout(second);
        edit_ = new TNumberField(nullptr, {0, 100, 2, std::nullopt, std::nullopt});
        edit_->setText("1");
        form2->addRow("&Upper:", edit_);
        tabs->addTab(second, "Two");
        ok_ = new QPushButton("OK", dialog_.get());
        ok_->setDefault(true);
        QObject::connect(ok_, &QPushButton::clicked, dialog_.get(), [this] { AcceptWhenNumbersRead(dialog_.get()); });
        auto* layout = new QVBoxLayout(dialog_.get());
        layout->addWidget(tabs);
        layout->addWidget(ok_);
        dialog_->show();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
    void TearDown() override {
        dialog_.reset();
        QLocale::setDefault(QLocale::c());
        NumbersUnderLocale::TearDown();
    }
    // Types `text` over what the field held, as keys into the focus widget.
    void Type(QWidget* field, const char* text) {
        field->setFocus();
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    TScriptedPrompt prompt_;
    std::unique_ptr<QDialog> dialog_;
    TIntSpinBox* count_ = nullptr;
    TRealSpinBox* factor_ = nullptr;
    TNumberField* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
};
INSTANTIATE_TEST_SUITE_P(Locales, NumberFieldDialog, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(NumberFieldDialog, ARefusedSpinTextStaysAndOkNamesItByMouseOrEnter) {
    for (const char* typed : {"", "abc", "0"}) {
        for (const bool by_mouse : {true, false}) {
            const std::string row = std::string("'") + typed + (by_mouse ? "' clicked" : "' Enter");
            Type(count_, typed);
            const size_t told = prompt_.messages.size();
            if (by_mouse) QTest::mouseClick(ok_, Qt::LeftButton);
            else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(dialog_->isVisible()) << row;
            EXPECT_EQ(count_->text(), typed) << row << ": the previous value came back";
            ASSERT_EQ(prompt_.messages.size(), told + 1) << row;
            EXPECT_NE(prompt_.messages.back().find("\"Number of lines\""), std::string::npos) << prompt_.messages.back();
            EXPECT_EQ(QApplication::focusWidget(), count_) << row;
        }
    }
}

TEST_P(NumberFieldDialog, CommaAndPointAreTheDecimalPointAndShowAsPoint) {
    for (const char* typed : {"0,5", "0.5"}) {
        Type(factor_, typed);
        QTest::mouseClick(ok_, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dialog_->isVisible()) << typed;
        EXPECT_DOUBLE_EQ(factor_->value(), 0.5) << typed;
        EXPECT_EQ(factor_->text(), "0.500") << typed;
        dialog_->show();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
}

TEST_P(NumberFieldDialog, AFieldOnAHiddenPageIsBroughtForwardAndNamed) {
    edit_->setText("1,234.5");
    QTest::mouseClick(ok_, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(dialog_->isVisible());
    ASSERT_FALSE(prompt_.messages.empty());
    EXPECT_NE(prompt_.messages.back().find("\"Upper\""), std::string::npos) << prompt_.messages.back();
    EXPECT_TRUE(edit_->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit_);
}

// The user types into a box, goes to the other page and comes back: the
// text typed is still there and OK names it, rather than the box's last
// number coming back unsaid.
TEST_P(NumberFieldDialog, ARefusedSpinTextOutlivesGoingToAnotherPageAndBack) {
    auto* tabs = dialog_->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (const char* typed : {"abc", ""}) {
        Type(factor_, typed);
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(factor_->text().toStdString(), typed) << "on leaving its page";
        tabs->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_EQ(factor_->text().toStdString(), typed) << "on coming back to its page";
        tabs->setCurrentIndex(1);
        const size_t told = prompt_.messages.size();
        QTest::mouseClick(ok_, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(dialog_->isVisible()) << typed;
        ASSERT_EQ(prompt_.messages.size(), told + 1) << typed;
        EXPECT_NE(prompt_.messages.back().find("\"Factor\""), std::string::npos) << prompt_.messages.back();
        EXPECT_EQ(QApplication::focusWidget(), factor_) << typed;
    }
}

// A field a check box disables holds a number its dialog keeps all the same:
// OK names a text it refuses, enabled or not, and takes a number it holds.
TEST_P(NumberFieldDialog, AFieldItsCheckBoxDisabledIsStillChecked) {
    auto* limit = new QCheckBox("Limit", dialog_.get());
    dialog_->layout()->addWidget(limit);
    limit->setChecked(true);
    QObject::connect(limit, &QCheckBox::toggled, count_, &QWidget::setEnabled);
    limit->show();
    for (const char* typed : {"0", "abc", "", "5"}) {
        Type(count_, typed);
        QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(4, limit->height() / 2));
        ASSERT_FALSE(count_->isEnabled()) << typed;
        const size_t told = prompt_.messages.size();
        QTest::mouseClick(ok_, Qt::LeftButton);
        QApplication::processEvents();
        if (std::string(typed) == "5") {
            EXPECT_FALSE(dialog_->isVisible());
            EXPECT_EQ(prompt_.messages.size(), told);
            EXPECT_EQ(count_->value(), 5);
            break;
        }
        EXPECT_TRUE(dialog_->isVisible()) << typed;
        ASSERT_EQ(prompt_.messages.size(), told + 1) << typed;
        EXPECT_NE(prompt_.messages.back().find("\"Number of lines\""), std::string::npos) << prompt_.messages.back();
        EXPECT_EQ(count_->text(), typed) << typed << ": the text typed went";
        QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(4, limit->height() / 2));
    }
}

// A check run when the user leaves a field by Tab, Shift+Tab or a click runs
// once the focus has settled: a refusal that gives the field the focus back
// keeps the keyboard there. Leaving the window's keyboard runs nothing.
TEST_P(NumberFieldDialog, ACheckWhenLeftRunsOnceTheFocusHasSettled) {
    int runs = 0;
    CheckWhenLeft(count_, [this, &runs] {
        ++runs;
        if (!NumberFieldProblem(count_).isEmpty()) FocusRefusedField(count_);
    });
    Type(count_, "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return runs == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), count_) << "the keyboard went on";
    EXPECT_EQ(count_->text(), "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return runs == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), count_);
    Type(count_, "7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return runs == 3; }));
    EXPECT_NE(QApplication::focusWidget(), count_) << "a number the field takes kept the keyboard";
    count_->setFocus(Qt::OtherFocusReason);
    count_->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(runs, 3) << "the program moving the focus is no leaving by the user";
}

// A prompt that tells as the program does: its message stands in a modal
// box over the windows, and the events waiting then (a check posted by a
// field the user left) run under it. The box goes once they have run.
class TBoxPrompt final : public TPrompt {
public:
    TBoxPrompt() : previous_(SetPrompt(this)) {}
    ~TBoxPrompt() override { SetPrompt(previous_); }
    TBoxPrompt(const TBoxPrompt&) = delete;
    TBoxPrompt& operator=(const TBoxPrompt&) = delete;
    void ShowMessage(const std::string& text, const std::string&) override {
        messages.push_back(text);
        QDialog box;
        box.setModal(true);
        // Two turns of the loop: what was posted before the box came up runs first.
        QTimer::singleShot(0, &box, [&box] { QTimer::singleShot(0, &box, [&box] { box.accept(); }); });
        box.exec();
    }
    int AskButtons(const std::string&, uint16_t) override { return kMrCancel; }
    std::vector<std::string> messages;

private:
    TPrompt* previous_;
};

// The ways a user leaves a window: a click on its Cancel (or Close), Esc, and
// the window manager's close box.
struct TWayOut {
    const char* name;
    std::function<void(QWidget* window, QPushButton* leave)> take;
};
const TWayOut kWaysOut[] = {
    {"its button clicked", [](QWidget*, QPushButton* leave) { QTest::mouseClick(leave, Qt::LeftButton); }},
    {"Esc", [](QWidget*, QPushButton*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    {"the close box", [](QWidget* window, QPushButton*) { window->windowHandle()->close(); }},
};

// Every field of a dialog checks its text as the user leaves it, as the
// dialogs' fields do. A text it refuses stands in a field: Cancel clicked,
// Esc and the close box leave the dialog without a word, nothing of the text
// is taken, and the dialog shown again shows the field's number. Only OK
// refuses it, once for the one click, the keyboard back in the field of the
// dialog, which has it again.
TEST_P(NumberFieldDialog, CancelEscAndTheCloseBoxLeaveOnlyOkRefuses) {
    TBoxPrompt boxes;
    auto* cancel = new QPushButton("Cancel", dialog_.get());
    dialog_->layout()->addWidget(cancel);
    cancel->show();
    QObject::connect(cancel, &QPushButton::clicked, dialog_.get(), &QDialog::reject);
    int checks = 0;
    for (QWidget* field : std::initializer_list<QWidget*>{count_, factor_})
        CheckWhenLeft(field, [field, &checks] {
            ++checks;
            if (const QString problem = NumberFieldProblem(field); !problem.isEmpty()) RefuseNumberField(field, problem);
        });
    factor_->setValue(2.5);
    const struct {
        QAbstractSpinBox* field;
        const char* typed;
        const char* shown;  // the number in force, as the field shows it
    } rows[] = {{count_, "abc", "4"}, {count_, "0", "4"}, {factor_, "abc", "2.500"}, {factor_, "", "2.500"}};
    for (const auto& row : rows) {
        for (const TWayOut& way : kWaysOut) {
            const std::string name = NumberFieldCaption(row.field).toStdString() + " <- '" + row.typed + "', " + way.name;
            if (!dialog_->isVisible()) {
                dialog_->show();
                dialog_->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get())) << name;
            }
            Type(row.field, row.typed);
            const size_t told = boxes.messages.size();
            const int checked = checks;
            way.take(dialog_.get(), cancel);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(dialog_->isVisible()) << name << ": the dialog stayed";
            EXPECT_EQ(dialog_->result(), QDialog::Rejected) << name;
            EXPECT_EQ(boxes.messages.size(), told) << name << ": " << boxes.messages.back();
            EXPECT_EQ(checks, checked) << name << ": the way out was taken for leaving the field";
            dialog_->show();
            dialog_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get())) << name;
            EXPECT_EQ(row.field->text(), row.shown) << name << ": shown again, the text dropped is back";
        }
        // OK refuses it, once, and the keyboard is back in the field.
        Type(row.field, row.typed);
        const size_t told = boxes.messages.size();
        QTest::mouseClick(ok_, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        const std::string name = NumberFieldCaption(row.field).toStdString() + " <- '" + row.typed + "', OK";
        EXPECT_TRUE(dialog_->isVisible()) << name;
        ASSERT_EQ(boxes.messages.size(), told + 1) << name << ": told " << boxes.messages.size() - told << " times";
        EXPECT_NE(boxes.messages.back().find(NumberFieldCaption(row.field).toStdString()), std::string::npos)
            << boxes.messages.back();
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dialog_.get(); })) << name;
        EXPECT_EQ(QApplication::focusWidget(), row.field) << name << ": the keyboard went elsewhere";
        EXPECT_EQ(row.field->text(), row.typed) << name;
        QTest::mouseClick(cancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dialog_->isVisible()) << name << ": Cancel after the refusal";
    }
    EXPECT_EQ(count_->value(), 4);
    EXPECT_DOUBLE_EQ(factor_->value(), 2.5);
}

// A window that acts on a number once the user gives it (a tool window with
// no OK of its own, or one whose Ok takes the choices and hides it): Close,
// Esc and the close box leave it whatever the field holds, and the window
// keeps acting on the last number given; its Ok refuses a text the field
// refuses, once for the click, and Enter tells it too.
TEST_P(NumberFieldDialog, AWindowOfGivenNumbersIsAlwaysLeft) {
    TBoxPrompt boxes;
    QDialog window;
    auto* discard = new TIntSpinBox(&window);
    discard->setRange(0, 49);
    discard->setValue(10);
    auto* form = new QFormLayout;
    form->addRow("High-Low discard:", discard);
    TakeNumberWhenGiven(discard);
    auto* other = new TIntSpinBox(&window);
    form->addRow("Other:", other);
    auto* ok = new QPushButton("Ok", &window);
    auto* close = new QPushButton("Close", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addWidget(ok);
    layout->addWidget(close);
    QObject::connect(ok, &QPushButton::clicked, &window, [&window] {
        if (CheckNumberFields(&window)) window.hide();
    });
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    std::vector<int> taken;
    QObject::connect(discard, &QSpinBox::valueChanged, &window, [&taken](int v) { taken.push_back(v); });
    const auto show = [&window] {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    };
    ASSERT_TRUE(show());
    for (const char* typed : {"60", "abc", ""}) {
        for (const TWayOut& way : kWaysOut) {
            const std::string name = std::string("'") + typed + "', " + way.name;
            if (!window.isVisible()) {
                ASSERT_TRUE(show()) << name;
            }
            Type(discard, typed);
            const size_t told = boxes.messages.size();
            way.take(&window, close);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(window.isVisible()) << name << ": the window stayed";
            EXPECT_EQ(boxes.messages.size(), told) << name << ": " << boxes.messages.back();
            EXPECT_EQ(taken, std::vector<int>{}) << name;
            ASSERT_TRUE(show()) << name;
            EXPECT_EQ(discard->text(), "10") << name << ": shown again, the text dropped is back";
        }
        for (const bool by_enter : {false, true}) {
            const std::string name = std::string("'") + typed + (by_enter ? "', Enter" : "', Ok");
            Type(discard, typed);
            const size_t told = boxes.messages.size();
            if (by_enter) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else QTest::mouseClick(ok, Qt::LeftButton);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(window.isVisible()) << name;
            ASSERT_EQ(boxes.messages.size(), told + 1) << name << ": told " << boxes.messages.size() - told << " times";
            EXPECT_NE(boxes.messages.back().find("\"High-Low discard\""), std::string::npos) << boxes.messages.back();
            EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; })) << name;
            EXPECT_EQ(QApplication::focusWidget(), discard) << name << ": the keyboard went elsewhere";
            EXPECT_EQ(discard->text(), typed) << name;
        }
        // Leaving it for the other field tells it too, once.
        const size_t told = boxes.messages.size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(WaitFor([&] { return boxes.messages.size() > told; })) << typed << ", Tab";
        QApplication::processEvents();
        EXPECT_EQ(boxes.messages.size(), told + 1) << typed << ", Tab";
        EXPECT_EQ(QApplication::focusWidget(), discard) << typed << ", Tab";
        QTest::mouseClick(close, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(window.isVisible()) << typed << ": Close after the refusals";
        ASSERT_TRUE(show());
    }
    EXPECT_EQ(taken, std::vector<int>{});
    EXPECT_EQ(discard->value(), 10);
}

// A text typed over the whole text of a box (selected by Ctrl+A or by the
// focus coming in), whatever that held, is the text the box shows and the
// one its refusal quotes: "-5" over "1000", "abc" or "12" in a box of 0 to
// 999, whose window follows the number as it is typed or once it is given.
TEST_P(NumberFieldDialog, ATextTypedOverTheBoxsTextIsTheOneTold) {
    for (const bool tracking : {true, false}) {
        QDialog window;
        auto* start = new TIntSpinBox(&window);
        start->setRange(0, 999);
        auto* other = new TIntSpinBox(&window);
        auto* form = new QFormLayout(&window);
        form->addRow("Start  projection", start);
        form->addRow("Other", other);
        TakeNumberWhenGiven(start);
        start->setKeyboardTracking(tracking);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (const char* before : {"1000", "abc", "12"}) {
            for (const bool by_tab : {false, true}) {
                const std::string name = std::string("'-5' over '") + before + (by_tab ? "', focus by Tab" : "', Ctrl+A") +
                                         (tracking ? ", tracking" : "");
                Type(start, before);
                start->setFocus(Qt::OtherFocusReason);
                if (by_tab) {
                    other->setFocus(Qt::OtherFocusReason);
                    ASSERT_TRUE(WaitFor([other] { return other->hasFocus(); })) << name;
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                } else {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                }
                ASSERT_TRUE(WaitFor([start] { return start->hasFocus(); })) << name;
                const size_t told = prompt_.messages.size();
                QTest::keyClicks(QApplication::focusWidget(), "-5");
                EXPECT_EQ(start->text(), "-5") << name << ": the keys typed went";
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_TRUE(WaitFor([&] { return prompt_.messages.size() > told; })) << name << ": left in silence";
                EXPECT_NE(prompt_.messages.back().find("\"-5\""), std::string::npos)
                    << name << ": told " << prompt_.messages.back();
                EXPECT_EQ(start->text(), "-5") << name;
                Type(start, "3");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
        }
    }
}

// A field laid out by hand is wide enough for its widest number, in its own font.
TEST(NumberFieldWidths, AFieldIsWideEnoughForItsWidestNumber) {
    TestApp();
    for (const int size : {8, 11, 16}) {
        TNumberField field;
        QFont font = field.font();
        font.setPointSize(size);
        field.setFont(font);
        const QString widest = WidestNumberText(3, 3);
        EXPECT_EQ(widest, "-999.999");
        field.setFixedWidth(NumberFieldWidth(&field, widest));
        field.setText("100.000");
        field.show();
        QApplication::processEvents();
        const int frame = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field);
        const int room = field.width() - 2 * frame - 4;
        EXPECT_GE(room, field.fontMetrics().horizontalAdvance(widest)) << size;
        EXPECT_GE(room, field.fontMetrics().horizontalAdvance("100.000")) << size;
    }
}

// A box with a suffix cleared with Delete or Backspace, as a user clears a
// field before typing a new number: the suffix stays once, and the number
// typed stands before it.
TEST(NumberFieldMarks, ClearingKeepsTheSuffixOnce) {
    TestApp();
    const struct {
        const char* how;
        std::vector<Qt::Key> keys;  // each after the whole text is selected
    } cases[] = {
        {"Delete", {Qt::Key_Delete}},
        {"Delete twice", {Qt::Key_Delete, Qt::Key_Delete}},
        {"Backspace twice", {Qt::Key_Backspace, Qt::Key_Backspace}},
    };
    for (const auto& c : cases) {
        QDialog dialog;
        auto* box = new TIntSpinBox(&dialog);
        box->setRange(0, 99);
        box->setSuffix(" %");
        box->setValue(10);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        box->setFocus();
        ASSERT_TRUE(WaitFor([box] { return box->hasFocus(); }));
        for (const Qt::Key key : c.keys) {
            box->selectAll();
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        EXPECT_EQ(box->text(), " %") << c.how;
        QTest::keyClicks(QApplication::focusWidget(), "25");
        EXPECT_EQ(box->text(), "25 %") << c.how;
        EXPECT_EQ(box->Problem(), "") << c.how;
        EXPECT_EQ(box->value(), 25) << c.how;
    }
}

// After a refusal the keyboard is in the refused field, in every kind of
// window a field stands in, whichever way the user was leaving it (Ok
// clicked, Tab to the next field): also where the window manager answers
// the box's close by activating the main window, passing over the tool
// window (the keyboard then went back to what had it as the box showed, the
// Ok or the next field). The keys typed next replace the refused text, and
// the window's Ok then takes it with no box told.
TEST(RefusedFieldKeyboard, TheRefusedFieldHasTheKeyboardInEveryWindowKind) {
    TestApp();
    TBoxPrompt boxes;
    QMainWindow main;
    main.setWindowTitle("Program");
    main.setCentralWidget(new QLineEdit);
    main.resize(500, 400);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const struct {
        const char* kind;
        Qt::WindowFlags flags;
        bool modal;
    } kinds[] = {
        {"modal dialog", Qt::Dialog, true},
        {"tool window", Qt::Tool, false},
        {"tool window with its own caption bar", Qt::Tool | Qt::FramelessWindowHint, false},
        {"report window", Qt::Window, false},
    };
    for (const auto& kind : kinds) {
        for (const bool by_tab : {false, true}) {
            const std::string row = std::string(kind.kind) + (by_tab ? ", Tab" : ", Ok clicked");
            ASSERT_TRUE(ActivateForKeys(&main)) << row;
            QWidget window(&main, kind.flags);
            window.setWindowTitle("Zones");
            if (kind.modal) window.setWindowModality(Qt::ApplicationModal);
            auto* form = new QFormLayout(&window);
            auto* discard = new TNumberField(&window, {0, 50, 0, std::nullopt, std::nullopt});
            discard->setText("10");
            form->addRow("High-Low discard:", discard);
            auto* length = new TNumberField(&window, {1, 999, 0, std::nullopt, std::nullopt});
            length->setText("5");
            form->addRow("Length:", length);
            auto* ok = new QPushButton("Ok", &window);
            form->addRow(ok);
            int taken = 0;
            QObject::connect(ok, &QPushButton::clicked, &window, [&] {
                if (CheckNumberFields(&window)) ++taken;
            });
            CheckWhenLeft(discard, [discard] {
                if (const QString problem = NumberFieldProblem(discard); !problem.isEmpty())
                    RefuseNumberField(discard, problem);
            });
            window.show();
            ASSERT_TRUE(ActivateForKeys(&window)) << row;
            discard->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(WaitFor([discard] { return discard->hasFocus(); })) << row;
            QTest::keyClick(discard, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(discard, "60");
            const size_t told = boxes.messages.size();
            if (by_tab) QTest::keyClick(discard, Qt::Key_Tab);
            else QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return boxes.messages.size() == told + 1; })) << row << ": no refusal";
            if (!kind.modal) {
                // The window manager's own choice, as the box goes.
                TActivationSeen answer(&main);
                main.activateWindow();
                ASSERT_TRUE(WaitFor([&answer] { return answer.seen; })) << row;
            }
            EXPECT_TRUE(WaitFor([&] {
                return QApplication::activeWindow() == &window && QApplication::focusWidget() == discard;
            })) << row << ": the keyboard is in "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            // What is typed now replaces the refused text.
            QTest::keyClicks(QApplication::focusWidget(), "12");
            EXPECT_EQ(discard->text(), "12") << row;
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(taken, 1) << row;
            EXPECT_EQ(boxes.messages.size(), told + 1) << row << ": told again";
            window.hide();
        }
    }
}

}  // namespace number_field_test
