// The price entry control, the arrow pad and the small prompts driven as a
// user would on the offscreen platform: clicks on the spin and arrow buttons,
// typed keys, Return and Esc. Set QV_SHOTS to a folder to keep pictures of
// the windows.
#include "core/ui/tests/qt_test_support.h"
#include "tools/key_shortcut_list.h"
#include "tools/ui/price_edit.h"
#include "tools/ui/small_prompts.h"
#include "tools/ui/up_down_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the price entry control, the arrow pad and the small prompts through Qt mouse and key
// events and checks what they show, return and report. Each test calls TestApp before it makes a
// widget, since Qt widgets need an application object. Windows that do not block are shown and
// clicked directly; for a modal one the steps are queued with WhenModalShown first, because
// Execute and exec return only once the dialog is closed. TManualTimer stands in for the arrow
// pad's clock, so no test waits for a repeat. Pictures are saved only when QV_SHOTS is set.
void Shot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("QV_SHOTS")) w.grab().save(QString(dir) + "/" + name + ".png");
}

// The control's texts as a user sees them. They are compared as strings, so a lost leading zero,
// "5" for "05", counts as a failure.
struct Shown {
    QString whole, sep, fraction;
};
Shown ShownBy(const TPriceEdit& e) {
    return {e.WholeField()->text(), e.SeparatorLabel()->text(), e.FractionField()->text()};
}

// ASSERT_NE returns from this helper alone: a wrong button name skips the click and records a
// failure, and the calling test runs on.
void Click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QToolButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

TEST(PriceEdit, ShowsThirtySecondsAndSpinsWithCarry) {
    TestApp();
    TPriceEdit edit;
    EXPECT_DOUBLE_EQ(edit.Value(), 1.2);   // a new control's value
    EXPECT_EQ(edit.height(), 22);
    edit.SetDenominator(32);
    // In 32nds the half becomes 0.5 * 32 = 16, so the price reads 101'16.
    edit.SetValue(101.5);
    edit.show();
    Shot(edit, "price-edit-32nds");
    const Shown s = ShownBy(edit);
    EXPECT_EQ(s.whole, "101");
    EXPECT_EQ(s.sep, "'");
    EXPECT_EQ(s.fraction, "16");
    EXPECT_EQ(edit.toolTip(), "1/32");
    int changes = 0;
    // Connected after the first settings, so those are not in the count.
    QObject::connect(&edit, &TPriceEdit::OnChange, [&] { ++changes; });
    // 31 is the last step of 32: one spin up wraps the fraction to 0 and carries 101 to 102, and
    // the spin down after it borrows back to 101'31.
    edit.SetFractionValue(31);
    Click(&edit, "FractionSpinUp");
    EXPECT_EQ(edit.wholeValue(), 102);
    EXPECT_EQ(edit.FractionValue(), 0);
    EXPECT_EQ(changes, 2);   // the setting, then the spin with its carry once
    Click(&edit, "FractionSpinDown");
    EXPECT_EQ(ShownBy(edit).whole, "101");
    EXPECT_EQ(ShownBy(edit).fraction, "31");
    edit.SetDenominator(100);
    EXPECT_EQ(ShownBy(edit).sep, ".");
    EXPECT_TRUE(edit.toolTip().isEmpty());
    // 0.05 of 100 steps is 5, shown with a leading zero to fill two digits.
    edit.SetValue(1.05);
    EXPECT_EQ(ShownBy(edit).fraction, "05");
    // 1.999 is 199.9 hundredths; rounded to 200 it gives 2 and 00 rather than 1 and an impossible
    // 100.
    edit.SetValue(1.999);   // carries: the price is kept to the step
    EXPECT_EQ(ShownBy(edit).whole, "2");
    EXPECT_EQ(ShownBy(edit).fraction, "00");
    edit.SetMaxWhole(5);
    edit.SetWholeValue(5);
    // The whole part wraps from its maximum, here 5, to 0.
    Click(&edit, "WholeSpinUp");
    EXPECT_EQ(edit.wholeValue(), 0);
}

TEST(PriceEdit, TypingKeepsDigitsAndTheFractionCountsWhenLeft) {
    TestApp();
    QWidget window;
    auto* edit = new TPriceEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    // Focus changes reach the fields only in an active window, and the fraction's value depends on
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->SetValue(3.25);
    QLineEdit* whole = edit->WholeField();
    whole->setFocus();
    whole->selectAll();
    // The "x" is refused while the digits around it stay, and the whole value follows the typing
    // at once, unlike the fraction below.
    QTest::keyClicks(whole, "4x2");
    EXPECT_EQ(whole->text(), "42");
    EXPECT_EQ(edit->wholeValue(), 42);
    QLineEdit* fraction = edit->FractionField();
    fraction->setFocus();
    fraction->selectAll();
    QTest::keyClicks(fraction, "7b");
    EXPECT_EQ(fraction->text(), "7");
    EXPECT_EQ(edit->FractionValue(), 25);   // not before it loses the focus
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->FractionValue(), 7);
    EXPECT_EQ(fraction->text(), "07");
    fraction->setFocus();
    fraction->selectAll();
    QTest::keyClicks(fraction, "98");
    // 98 is taken and stepped to 99; a spin from the last accepted value, 7, would give 8.
    Click(edit, "FractionSpinUp");   // a spin takes the typed fraction first
    EXPECT_EQ(edit->FractionValue(), 99);
}

TEST(PriceEdit, ASettingWhileAnotherIsUnderWayIsIgnored) {
    TestApp();
    TPriceEdit a, b;
    b.SetValue(5);
    // The guard reaches across controls: b is set from inside a's change signal, so b keeps its 5.
    QObject::connect(&a, &TPriceEdit::OnChange, [&] { b.SetValue(9); });
    a.SetValue(2);
    EXPECT_DOUBLE_EQ(a.Value(), 2);
    EXPECT_DOUBLE_EQ(b.Value(), 5);
}

// The repeat's timer on a clock the test moves.
class TManualTimer : public TRepeatTimer {
public:
    // Nothing is scheduled: the interval is only noted, and the test calls TimerTick itself.
    void Start(int ms) override { started.push_back(ms); running = true; }
    void Stop() override { running = false; }
    std::vector<int> started;
    bool running = false;
};

TEST(ArrowPad, HoldingRepeatsAndReleasingStops) {
    TestApp();
    auto timer = std::make_unique<TManualTimer>();
    // Taken before the pad becomes the timer's owner; valid as long as the pad lives.
    TManualTimer* t = timer.get();
    TUpDownForm pad(nullptr, std::move(timer));
    int ups = 0, lefts = 0;
    pad.OnUp = [&] { ++ups; };
    pad.OnLeft = [&] { ++lefts; };
    pad.show();
    Shot(pad, "arrow-pad");
    QToolButton* up = pad.Button(TArrowDirection::kUp);
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(ups, 1);                                  // at once
    EXPECT_EQ(t->started, (std::vector<int>{500}));
    pad.TimerTick();
    pad.TimerTick();
    EXPECT_EQ(ups, 3);
    // The timer is started anew after each tick: 500 for the first wait, then 90 for every repeat.
    EXPECT_EQ(t->started, (std::vector<int>{500, 90, 90}));
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_FALSE(t->running);
    EXPECT_EQ(pad.Held(), TArrowDirection::kNone);
    pad.TimerTick();                                     // a late tick moves nothing
    EXPECT_EQ(ups, 3);
    QTest::keyClick(&pad, Qt::Key_Left);
    QTest::keyClick(&pad, Qt::Key_Up);
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(ups, 4);
    QTest::keyClick(&pad, Qt::Key_Escape);
    EXPECT_FALSE(pad.isVisible());
}

TEST(ArrowPad, ADisabledOrHiddenDirectionCannotMove) {
    TestApp();
    TUpDownForm pad;
    int downs = 0, rights = 0;
    bool can_down = false;
    pad.OnDown = [&] { ++downs; };
    pad.OnRight = [&] { ++rights; };
    pad.CanDown = [&] { return can_down; };
    pad.SetShowLeftRight(false);
    pad.show();
    const QSize narrow = pad.size();
    QToolButton* down = pad.Button(TArrowDirection::kDown);
    EXPECT_FALSE(down->isEnabled());
    QTest::mouseClick(down, Qt::LeftButton);
    // Sent to the pad itself, the keys go past the disabled or hidden button, so the pad has to
    // refuse the move on its own.
    QTest::keyClick(&pad, Qt::Key_Down);
    QTest::keyClick(&pad, Qt::Key_Right);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(rights, 0);
    can_down = true;
    // Changing what CanDown answers does not enable the button by itself; the pad asks again here.
    pad.UpdateButtons();
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    pad.SetShowLeftRight(true);
    EXPECT_GT(pad.width(), narrow.width());   // it sizes itself to its buttons
}

TEST(SmallPrompts, IntegerPromptFromTheKeyboard) {
    TestApp();
    TGetIntegerForm form;
    WhenModalShown([](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(w->windowTitle(), "Auto Flipping");
        EXPECT_EQ(w->findChild<QLabel*>("PromptLabel")->text(), "Interval (seconds):");
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The last argument is the starting value. The typed 12 replaces that 7 instead of joining it,
    // and lies within 1 to 60.
    EXPECT_EQ(form.Execute("Auto Flipping", "Interval (seconds):", 60, 1, 7), QDialog::Accepted);
    EXPECT_EQ(form.GetValue(), 12);
    WhenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(form.Execute("Enter", "Count:", 10, 2, 4), QDialog::Rejected);
    // After Esc the value is the starting one, 4.
    EXPECT_EQ(form.GetValue(), 4);
}

TEST(SmallPrompts, NotesClearAndCancel) {
    TestApp();
    TNotesForm form;
    form.SetNotes("old");
    WhenModalShown([](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* memo = w->findChild<QPlainTextEdit*>("NotesMemo");
        EXPECT_EQ(QApplication::focusWidget(), memo);
        QTest::mouseClick(w->findChild<QPushButton*>("ClearButton"), Qt::LeftButton);
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        QTest::keyClicks(memo, "line one");
        QTest::keyClick(memo, Qt::Key_Return);   // a new line, not OK
        QTest::keyClicks(memo, "two");
        QTest::mouseClick(w->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.GetNotes(), "line one\ntwo");
}

TEST(SmallPrompts, ProgressAndShortcutList) {
    TestApp();
    TprogressForm progress;
    EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    progress.SetMax(5);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.Bar()->value(), 2);
    EXPECT_EQ(progress.Bar()->maximum(), 5);
    // A new maximum also sets the bar back to 0, so the two earlier steps do not count towards it.
    progress.SetMax(3);
    EXPECT_EQ(progress.Bar()->value(), 0);

    TfrmKeyShortcuts list;
    EXPECT_EQ(list.windowTitle(), "Keyboard Shortcut Keys");
    auto* memo = list.findChild<QPlainTextEdit*>("ShortcutsMemo");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText().toStdString(), KeyShortcutText());
    list.show();
    Shot(list, "key-shortcuts");
    QTest::mouseClick(list.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(list.isVisible());
}

}  // namespace
