// The keys of an open popup (a drop-down list, a completer's list, a date
// field's calendar, a menu) work as the toolkit makes them work there, with
// the program's application object: Down moves the highlight, Return and the
// keypad's Enter pick the entry and close the list, the window below keeps
// its place (a dialog is not ended by its default button) and no shortcut of
// the window fires behind the popup. Each key goes where the window system
// sends it: to the popup's own window, which grabs the keyboard, or, where no
// grab was had, to the window holding the focus. And a menu's letter that one
// enabled item bears picks it, whatever dimmed items bear the same letter.
#include "core/ui/date_field.h"
#include "core/ui/tests/qt_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace popup_keys_test {

// The ways a key reaches the program while a popup is open.
enum class TSentTo { kPopup, kFocusWindow };

struct TEnterKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};
constexpr TEnterKey kEnterKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                                    {"KP_Enter", Qt::Key_Enter, Qt::KeypadModifier}};

std::string Way(const TEnterKey& enter, TSentTo to) {
    return std::string(enter.name) + (to == TSentTo::kPopup ? " to the popup's window" : " to the focused window");
}

// A dialog with an OK button that Return would press, and a shortcut of its
// own; the field under test is added by each test.
class PopupKeys : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        dialog_ = std::make_unique<QDialog>();
        dialog_->setWindowTitle("Options");
        layout_ = new QVBoxLayout(dialog_.get());
        auto* ok = new QPushButton("OK", dialog_.get());
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, dialog_.get(), &QDialog::accept);
        layout_->addWidget(ok);
        shortcut_ = new QAction(dialog_.get());
        shortcut_->setShortcut(QKeySequence("Ctrl+N"));
        dialog_->addAction(shortcut_);
    }
    void TearDown() override {
        CloseModalWindows();
        dialog_.reset();
    }
    // Shows the dialog with the keyboard in `field`.
    void Show(QWidget* field) {
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        ASSERT_TRUE(ActivateForKeys(dialog_.get()));
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([field] { return QApplication::focusWidget() == field; }));
    }
    // Presses a key the way `to` says.
    void Press(TSentTo to, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        if (to == TSentTo::kPopup) KeyClickWhereSent(key, mods);
        else QTest::keyClick(dialog_->windowHandle(), key, mods);
    }
    static bool PopupOpen() { return QApplication::activePopupWidget() != nullptr; }
    // A drop-down list of moving-average kinds, first in the dialog.
    QComboBox* AddList() {
        auto* combo = new QComboBox(dialog_.get());
        combo->addItems({"Simple", "Exponential", "Weighted"});
        layout_->insertWidget(0, combo);
        return combo;
    }

    struct TPress {
        Qt::Key key;
        Qt::KeyboardModifiers mods = {};
    };
    // For each way a key reaches the program and each Enter key: `open`
    // opens the popup, `moves` go to it that way, then the Enter key: the
    // popup closes, the field shows `expected` (what `shown` reads) and the
    // dialog stays up.
    void PickEveryWay(const std::function<void()>& open, const std::vector<TPress>& moves,
                      const std::function<QString()>& shown, const QString& expected) {
        for (TSentTo to : {TSentTo::kPopup, TSentTo::kFocusWindow})
            for (const TEnterKey& enter : kEnterKeys) {
                const std::string way = Way(enter, to);
                open();
                ASSERT_TRUE(WaitFor(PopupOpen)) << way;
                for (const TPress& move : moves) Press(to, move.key, move.mods);
                Press(to, enter.key, enter.mods);
                EXPECT_TRUE(WaitFor([] { return !PopupOpen(); }, 5000)) << way << ": the popup stays open";
                EXPECT_EQ(shown(), expected) << way;
                EXPECT_TRUE(dialog_->isVisible()) << way;
                CloseModalWindows();
                if (HasFatalFailure()) return;
            }
    }

    std::unique_ptr<QDialog> dialog_;
    QVBoxLayout* layout_ = nullptr;
    QAction* shortcut_ = nullptr;
};

TEST_F(PopupKeys, ADropDownListTakesDownAndEnter) {
    QComboBox* combo = AddList();
    ASSERT_NO_FATAL_FAILURE(Show(combo));
    QSignalSpy ended(dialog_.get(), &QDialog::finished);
    QSignalSpy fired(shortcut_, &QAction::triggered);
    // A shortcut of the window (Ctrl+N) does nothing while the list is open.
    PickEveryWay(
        [combo] {
            combo->setCurrentIndex(0);
            combo->showPopup();
        },
        {{Qt::Key_Down}, {Qt::Key_N, Qt::ControlModifier}}, [combo] { return combo->currentText(); }, "Exponential");
    if (HasFatalFailure()) return;
    EXPECT_EQ(ended.count(), 0) << "the key that picked the entry also ended the dialog";
    EXPECT_EQ(fired.count(), 0) << "a shortcut fired behind the open list";
    // Escape closes the list and keeps the entry shown.
    combo->showPopup();
    ASSERT_TRUE(WaitFor(PopupOpen));
    KeyClickWhereSent(Qt::Key_Down);
    KeyClickWhereSent(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([] { return !PopupOpen(); }, 5000));
    EXPECT_EQ(combo->currentText(), "Exponential");
    EXPECT_TRUE(dialog_->isVisible());
}

// A key the program sends straight to the open list's widget picks the entry
// too, and the next Return, in the dialog, is the dialog's again.
TEST_F(PopupKeys, AKeySentToTheListPicksAndTheNextReturnIsTheDialogs) {
    QComboBox* combo = AddList();
    ASSERT_NO_FATAL_FAILURE(Show(combo));
    QSignalSpy ended(dialog_.get(), &QDialog::accepted);
    combo->showPopup();
    ASSERT_TRUE(WaitFor(PopupOpen));
    QWidget* list = QApplication::activePopupWidget()->focusWidget();
    ASSERT_TRUE(list);
    QTest::keyClick(list, Qt::Key_Down);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_TRUE(WaitFor([] { return !PopupOpen(); }, 5000));
    EXPECT_EQ(combo->currentText(), "Exponential");
    EXPECT_EQ(ended.count(), 0);
    ASSERT_TRUE(ActivateForKeys(dialog_.get()));
    KeyClickWhereSent(Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&ended] { return ended.count() == 1; }, 5000)) << "the dialog's Return was lost";
}

TEST_F(PopupKeys, ACompletersListTakesDownAndEnter) {
    auto* edit = new QLineEdit(dialog_.get());
    auto* completer = new QCompleter(QStringList{"alpha", "alpine", "beta"}, edit);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    edit->setCompleter(completer);
    layout_->insertWidget(0, edit);
    ASSERT_NO_FATAL_FAILURE(Show(edit));
    QSignalSpy ended(dialog_.get(), &QDialog::finished);
    PickEveryWay(
        [this, edit] {
            edit->clear();
            ASSERT_TRUE(ActivateForKeys(dialog_.get()));
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(edit, "al");
        },
        {{Qt::Key_Down}, {Qt::Key_Down}}, [edit] { return edit->text(); }, "alpine");
    if (HasFatalFailure()) return;
    EXPECT_EQ(ended.count(), 0) << "the key that picked the entry also ended the dialog";
}

TEST_F(PopupKeys, ADateFieldsCalendarTakesDownAndEnter) {
    auto* field = new TDateField("yyyy-MM-dd", dialog_.get());
    field->SetRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
    layout_->insertWidget(0, field);
    ASSERT_NO_FATAL_FAILURE(Show(field));
    QSignalSpy ended(dialog_.get(), &QDialog::finished);
    PickEveryWay(
        [this, field] {
            field->SetDate(QDate(2027, 3, 10));
            ASSERT_TRUE(ActivateForKeys(dialog_.get()));
            field->setFocus(Qt::OtherFocusReason);
            KeyClickWhereSent(Qt::Key_F4);
        },
        {{Qt::Key_Down}},  // a week on
        [field] { return field->text(); }, "2027-03-17");
    if (HasFatalFailure()) return;
    EXPECT_EQ(ended.count(), 0) << "the key that picked the day also ended the dialog";
}

// A menu's letters: each row a menu's items (a leading "-" dims the item),
// the letter pressed, and the item it must pick ("" for none; with two
// enabled bearers the menu stays open with the highlight moved).
struct TLetterCase {
    const char* what;
    QStringList items;
    Qt::Key letter;
    const char* picked;
};

TEST_F(PopupKeys, AMenusLetterPicksTheOneEnabledItemBearingIt) {
    const TLetterCase cases[] = {
        {"a letter beside a dimmed item", {"&New Workspace...", "-Flip &Next", "&Open Workspace..."}, Qt::Key_N,
         "&New Workspace..."},
        {"the dimmed item first", {"-Moving Average P&ct Bands...", "Rate of &Change...", "&RSI..."}, Qt::Key_C,
         "Rate of &Change..."},
        {"a letter of its own", {"&New Workspace...", "&Open Workspace..."}, Qt::Key_O, "&Open Workspace..."},
        {"two enabled items bear it", {"&Save", "&Save As...", "-&Set Up"}, Qt::Key_S, ""},
        {"only a dimmed item bears it", {"-Flip &Next", "&Open"}, Qt::Key_N, ""},
    };
    for (const TLetterCase& c : cases)
        for (TSentTo to : {TSentTo::kPopup, TSentTo::kFocusWindow}) {
            const std::string way = std::string(c.what) + (to == TSentTo::kPopup ? ", to the menu" : ", to the window");
            QMenu menu(dialog_.get());
            for (QString caption : c.items) {
                const bool dimmed = caption.startsWith('-');
                if (dimmed) caption.remove(0, 1);
                menu.addAction(caption)->setEnabled(!dimmed);
            }
            QSignalSpy picked(&menu, &QMenu::triggered);
            ASSERT_NO_FATAL_FAILURE(Show(dialog_->findChild<QPushButton*>()));
            menu.popup(dialog_->mapToGlobal(QPoint(10, 10)));
            ASSERT_TRUE(WaitFor([&menu] { return QApplication::activePopupWidget() == &menu; })) << way;
            Press(to, c.letter);
            if (*c.picked) {
                ASSERT_TRUE(WaitFor([&picked] { return !picked.isEmpty(); }, 5000)) << way << ": nothing picked";
                EXPECT_EQ(picked.front().front().value<QAction*>()->text(), c.picked) << way;
                EXPECT_TRUE(WaitFor([] { return !PopupOpen(); }, 5000)) << way;
            } else {
                QTest::qWait(100);
                EXPECT_TRUE(picked.isEmpty()) << way;
                if (std::string(c.what) == "two enabled items bear it") {
                    EXPECT_EQ(QApplication::activePopupWidget(), &menu) << way;
                }
            }
            CloseModalWindows();
            if (HasFatalFailure()) return;
        }
}

}  // namespace popup_keys_test
