// The key hook on real key events: a window with a focused pane and actions
// carrying shortcuts, the map's context and commands played by a fake main
// window. A key the map takes never reaches a shortcut; a key it leaves
// reaches it once; held keys, the U guard, Alt and F10, and the keypad.
#include "chart/ui/chart_box.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/key_map_filter.h"

#include <QAction>
#include <QKeyEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using enum TCommandId;

namespace {

// Stands in for the main window behind the filter: it hands out a context the test can edit
// between keys, and logs what the filter asks for instead of doing it. Its fields are public
// because the tests set up the situation and read the log directly.
class TFakeRunner : public IKeyCommandRunner {
public:
    // The starting context is a focused chart pane with primary swings and 100 visible bars. Bits
    // not set here stay as TKeyContext leaves them, so a test for a command that depends on its
    // control being enabled or visible has to set that bit itself, as the text-box test does for
    // AlertGridAction.
    TFakeRunner() {
        context.has_pane = true;
        context.pane_has_chart = true;
        context.focus_in_chart_pane = true;
        context.has_primary = true;
        context.visible_bars = 100;
        for (TCommandId id : {xcmdNew, HideIndicatorsAction, cmdFewerBars, cmdMoreBars, mnuFilePrint})
            context.controls.enabled.set(static_cast<std::size_t>(id));
    }
    // Counting the calls lets a test tell a key that the map decided to ignore from one for which
    // the filter never asked the map's context. The counter is mutable because the interface makes
    // this method const.
    TKeyContext KeyContext() const override {
        ++contexts;
        return context;
    }
    // The command and its argument are appended together, so runs[i] and arguments[i] belong to
    // the same key. The log is written before the on_run action is called, so a key pressed from
    // inside that action is logged after the command that caused it.
    void RunKeyCommand(const TKeyDecision& d, const TKeyPress&) override {
        runs.push_back(d.command);
        arguments.push_back(d.argument);
        if (auto it = on_run.find(d.command); it != on_run.end()) it->second();
    }
    void RefreshStatusPanels() override { ++refreshes; }
    QWidget* KeyWindow() const override { return key_window; }

    // Totals one command over the whole test, for checks where other commands may have run in
    // between.
    int Count(TCommandId id) const { return static_cast<int>(std::count(runs.begin(), runs.end(), id)); }

    TKeyContext context;
    mutable int contexts = 0;
    std::vector<TCommandId> runs;
    std::vector<int> arguments;
    // Optional side effects by command, for tests where running the command must itself do
    // something, such as trigger an action or press another key. A command without an entry is
    // just logged.
    std::map<TCommandId, std::function<void()>> on_run;
    int refreshes = 0;
    // Null unless a test sets it. The tests with a dialog, a text box or a menu set it to the
    // fixture's window, so that keys meant for the main window can be told from keys sent
    // elsewhere.
    QWidget* key_window = nullptr;
};

// Each test gets a shown, active window with a focused chart pane and a filter wired to the fake
// runner. Tests register shortcuts with Shortcut(), send keys with Press(), then compare the
// shortcut counters with the runner's log.
class KeyMapFilter : public ::testing::Test {
protected:
    // A real chart pane, which takes the focus as a user gives it: by a click.
    KeyMapFilter() {
        window.resize(300, 200);
        pane = new TQvChartBox(&window);
        pane->setObjectName("ChartBox");
        pane->setGeometry(0, 0, 300, 200);
        window.show();
        window.activateWindow();
        // Keyboard focus belongs to the active window, so the click below must wait for the
        // activation. EXPECT is used because gtest's ASSERT macros return from the function, which
        // a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // (150, 100) is the middle of the 300 by 200 pane.
        QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(150, 100));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), pane);
    }
    // An action of the window with `keys` as its shortcut, counting its runs.
    int& Shortcut(const QKeySequence& keys) {
        // The window owns the action as its parent. addAction is still needed, since a shortcut
        // only works once its action is attached to a widget.
        auto* action = new QAction(&window);
        action->setShortcut(keys);
        window.addAction(action);
        // Each counter has its own heap allocation, so the reference returned to the test and the
        // pointer held by the lambda stay valid when later calls make the vector grow.
        fired.push_back(std::make_unique<int>(0));
        int* count = fired.back().get();
        QObject::connect(action, &QAction::triggered, [count] { ++*count; });
        actions.push_back(action);
        return *count;
    }
    // A press as Qt delivers it (override, shortcuts, then the key) and its
    // release, with the auto-repeat flag a held key carries.
    // Sent to the focused widget, which is the pane.
    void Press(int key, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
        // A failed ASSERT here leaves Press alone, not the calling test, so the checks after it
        // would then fail for want of a key.
        QWidget* to = QApplication::focusWidget();
        ASSERT_EQ(to, pane);
        // Plain character keys carry their lower-case text, so Qt::Key_N gives "n" whatever the
        // modifiers. Keys such as F1 have codes above 0x80 and carry none.
        const QString text = key < 0x80 ? QString(QChar(key)).toLower() : QString();
        // The call returns true when a shortcut took the key, and then no press is delivered, as
        // in a running application. If the override event is accepted, Qt skips the shortcuts, the
        // call returns false and the press goes to the pane.
        if (!qt_sendShortcutOverrideEvent(to, 0, key, mods, text, repeat)) {
            QKeyEvent press(QEvent::KeyPress, key, mods, text, repeat);
            QApplication::sendEvent(to, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, mods, text, repeat);
        QApplication::sendEvent(to, &release);
    }

    // The order of the members matters: Qt needs its application object before any widget, so app_
    // stays ahead of window, and runner must exist before filter takes a reference to it.
    TShellTestAppFirst app_;
    QWidget window;
    QWidget* pane = nullptr;
    std::vector<QAction*> actions;
    std::vector<std::unique_ptr<int>> fired;
    TFakeRunner runner;
    TKeyMapFilter filter{runner};
};

}  // namespace

// Ctrl+N, R and comma have a competing shortcut whose counter must stay at zero. Period has none
// and is pressed to check the opposite scroll direction.
TEST_F(KeyMapFilter, ConsumedKeysNeverFireTheirShortcut) {
    int& ctrl_n = Shortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    int& r = Shortcut(QKeySequence(Qt::Key_R));
    int& comma = Shortcut(QKeySequence(Qt::Key_Comma));
    Press(Qt::Key_N, Qt::ControlModifier);
    Press(Qt::Key_R);
    Press(Qt::Key_Comma);
    Press(Qt::Key_Period);
    EXPECT_EQ(ctrl_n, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(comma, 0);
    EXPECT_EQ(runner.runs, (std::vector<TCommandId>{NewChart1, ResetView, ScrollPage, ScrollPage}));
    EXPECT_EQ(runner.arguments[2], +1) << "comma: a page towards the last bar";
    EXPECT_EQ(runner.arguments[3], -1) << "period: a page towards the first bar";
}

// The letters of "grip" and the Left key all mean something to the map in a chart pane, so an
// empty log shows that the filter left the dialog's typing alone.
TEST_F(KeyMapFilter, KeysTypedIntoAnotherWindowAreItsOwn) {
    runner.key_window = &window;
    QDialog dialog(&window);
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(field, "grip");
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->text(), "grip");
    EXPECT_TRUE(runner.runs.empty());
    dialog.close();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Press(Qt::Key_R);   // the main window's own keys still go to the map
    EXPECT_EQ(runner.runs, (std::vector<TCommandId>{ResetView}));
}

// A key that edits the text box holding the keyboard is the box's, sent
// where the window system sends it (the window); other keys of the map still
// act from the box.
TEST_F(KeyMapFilter, KeysThatEditTheFocusedTextBoxAreItsOwn) {
    runner.key_window = &window;
    runner.context.focus_in_chart_pane = false;
    // With these two bits set, Ctrl+A would open the alert grid from the map. Without them the map
    // would ignore Ctrl+A anyway, and the check would prove nothing about the text box.
    runner.context.controls.visible.set(static_cast<std::size_t>(LiveDataPanel));
    runner.context.controls.enabled.set(static_cast<std::size_t>(AlertGridAction));
    auto* field = new QLineEdit("grip", &window);
    field->setGeometry(0, 0, 100, 20);
    field->show();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "grip") << "Ctrl+A selects the box's text";
    QTest::keyClick(window.windowHandle(), Qt::Key_Home);
    EXPECT_EQ(field->cursorPosition(), 0);
    // Shift+End selects from the cursor to the end, so getting the whole word back confirms that
    // Home had moved the cursor to the start.
    QTest::keyClick(window.windowHandle(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedText(), "grip");
    QTest::keyClick(window.windowHandle(), Qt::Key_PageDown, Qt::ShiftModifier);
    // The log has not been cleared since the start, so a single entry also proves that Ctrl+A,
    // Home and Shift+End ran no command.
    EXPECT_EQ(runner.runs, (std::vector<TCommandId>{ActivateNextChild})) << "not a key of a line box";
    runner.runs.clear();
    QTest::keyClick(window.windowHandle(), Qt::Key_F1);
    EXPECT_EQ(runner.runs, (std::vector<TCommandId>{HelpTopics1}));
}

// While a menu is open every key is the menu's: the window system sends it to
// the menu's own window, and neither the map nor a shortcut acts behind it.
TEST_F(KeyMapFilter, KeysSentToAnOpenMenuAreTheMenusAlone) {
    runner.key_window = &window;
    int& ctrl_n = Shortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QMenu menu(&window);
    QAction* picked = menu.addAction("&Reset");
    bool triggered = false;
    QObject::connect(picked, &QAction::triggered, [&triggered] { triggered = true; });
    // popup() returns at once, unlike exec(), so the test can go on sending keys while the menu is
    // open.
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    // All three run a command from a chart pane, and none is a letter of the menu's item, so the
    // menu must stay open after them. The modifiers are spelled out as Qt::KeyboardModifiers so
    // that the pairs share one type, which the braced list requires.
    for (const auto& [key, mods] : {std::pair{Qt::Key_N, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_PageDown, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                    std::pair{Qt::Key_J, Qt::KeyboardModifiers()}})
        QTest::keyClick(menu.windowHandle(), key, mods);
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(ctrl_n, 0);
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    QTest::keyClick(menu.windowHandle(), Qt::Key_R);
    EXPECT_TRUE(triggered) << "the menu's letter picks its item";
    EXPECT_TRUE(runner.runs.empty()) << "R is also the map's reset";
}

TEST_F(KeyMapFilter, UnconsumedKeysReachTheirShortcutOnce) {
    // The indicators' action: Ctrl+I is its own shortcut, I runs it through the map.
    int& indicators = Shortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    runner.on_run[HideIndicatorsAction] = [&] { actions.back()->trigger(); };
    Press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(indicators, 1) << "Ctrl+I: once, by the shortcut";
    Press(Qt::Key_I);
    EXPECT_EQ(indicators, 2) << "I: once, by the map";

    // Keys the map leaves alone or acts on unconsumed still reach their shortcuts.
    struct Case { QKeySequence keys; int key; Qt::KeyboardModifiers mods; };
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), Qt::Key_A, Qt::ControlModifier},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), Qt::Key_Q, Qt::ControlModifier},
        {QKeySequence(Qt::Key_F1), Qt::Key_F1, {}},
        {QKeySequence(Qt::CTRL | Qt::Key_1), Qt::Key_1, Qt::ControlModifier},
        {QKeySequence(Qt::CTRL | Qt::Key_H), Qt::Key_H, Qt::ControlModifier},
        {QKeySequence(Qt::CTRL | Qt::Key_V), Qt::Key_V, Qt::ControlModifier},
        {QKeySequence(Qt::Key_Space), Qt::Key_Space, {}},
    };
    // A new action is registered for each case, and its count must be exactly one: zero would mean
    // the map swallowed the key, two that it was delivered twice.
    for (const Case& c : cases) {
        int& count = Shortcut(c.keys);
        Press(c.key, c.mods);
        EXPECT_EQ(count, 1) << c.keys.toString().toStdString();
    }
    // These keys did both: the map ran its command and the key still went on to its shortcut.
    EXPECT_EQ(runner.Count(HelpTopics1), 1);
    EXPECT_EQ(runner.Count(TileHorizontalMenuItem), 1);
    EXPECT_EQ(runner.Count(TileVerticalMenuItem), 1);
}

TEST_F(KeyMapFilter, HeldMarkerKeyTogglesOnce) {
    Press(Qt::Key_M);
    // Auto-repeat sends both presses and releases with the flag set, so the flagged releases must
    // not be taken for the user letting go of M.
    for (int i = 0; i < 4; ++i) Press(Qt::Key_M, {}, /*repeat=*/true);
    EXPECT_EQ(runner.Count(MarkerKey), 1);
    Press(Qt::Key_M);
    EXPECT_EQ(runner.Count(MarkerKey), 2) << "a fresh press toggles again";
}

TEST_F(KeyMapFilter, AltCombinationsAndF10NeverReachTheMap) {
    int& alt_n = Shortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    // The shortcut is Alt+N without Ctrl, so this combination must fire nothing. The single count
    // expected below comes from the next press.
    Press(Qt::Key_N, Qt::AltModifier | Qt::ControlModifier);
    Press(Qt::Key_N, Qt::AltModifier);
    Press(Qt::Key_F10);
    EXPECT_TRUE(runner.runs.empty());
    // Zero contexts means the filter let these keys pass before consulting the map at all.
    EXPECT_EQ(runner.contexts, 0);
    EXPECT_EQ(runner.refreshes, 0);
    EXPECT_EQ(alt_n, 1);
}

TEST_F(KeyMapFilter, KeypadPlusAndMinusOnlyFromTheKeypad) {
    // Main-keyboard minus and plus have no row, so nothing may be logged before the keypad
    // presses.
    Press(Qt::Key_Minus);
    Press(Qt::Key_Plus);
    EXPECT_TRUE(runner.runs.empty());
    Press(Qt::Key_Minus, Qt::KeypadModifier);
    Press(Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(runner.runs, (std::vector<TCommandId>{cmdFewerBars, cmdMoreBars}));
    // Minus takes ten of the 100 visible bars; Shift makes the plus step a single bar.
    EXPECT_EQ(runner.arguments, (std::vector<int>{10, 1}));
}

TEST_F(KeyMapFilter, AUPressedWhileUpdatingIsIgnored) {
    int nested = 0;
    runner.on_run[UpdateAllChartsFromFiles] = [&] {
        EXPECT_TRUE(filter.UpdateKeyBusy());
        // The counter limits the nested press to the first update, so a broken guard fails the
        // test instead of recursing without end.
        if (nested++ == 0) Press(Qt::Key_U);  // the update pumps events; the user presses U again
    };
    Press(Qt::Key_U);
    EXPECT_EQ(runner.Count(UpdateAllChartsFromFiles), 1);
    // The busy mark must be dropped when the command returns, or U would stay dead for the rest of
    // the session.
    EXPECT_FALSE(filter.UpdateKeyBusy());
    Press(Qt::Key_U);
    EXPECT_EQ(runner.Count(UpdateAllChartsFromFiles), 2) << "once done, U works again";
}

TEST_F(KeyMapFilter, StatusPanelsRefreshedWhereTheMapSays) {
    Press(Qt::Key_K);
    EXPECT_EQ(runner.refreshes, 1) << "a key of no row shows the hot bar";
    Press(Qt::Key_G);
    EXPECT_EQ(runner.refreshes, 1) << "the grid's row stops without refreshing";
    EXPECT_EQ(runner.Count(ToggleGrid), 1);
    runner.context.has_pane = false;
    Press(Qt::Key_K);
    EXPECT_EQ(runner.refreshes, 1) << "without a chart pane only the window keys act";
    runner.context.has_pane = true;
    // Only the context says that the focus is elsewhere. The pane really keeps it, as Press()
    // requires.
    runner.context.focus_in_chart_pane = false;
    Press(Qt::Key_G);
    EXPECT_EQ(runner.refreshes, 2) << "focus elsewhere: the panels still follow";
    EXPECT_EQ(runner.Count(ToggleGrid), 1);
}

TEST(KeyMapTranslation, QtKeysBecomeTheMapsKeys) {
    struct Case { int key; Qt::KeyboardModifiers mods; TKey expected; bool keypad; };
    // The shifted symbols such as < and { become the key they share on a US keyboard, since Qt
    // reports the symbol and not the physical key. 5 becomes kOther, while 4 has a value of its
    // own.
    const Case cases[] = {
        {Qt::Key_A, {}, TKey::kA, false},           {Qt::Key_Z, {}, TKey::kZ, false},
        {Qt::Key_4, {}, TKey::k4, false},           {Qt::Key_5, {}, TKey::kOther, false},
        {Qt::Key_F12, {}, TKey::kF12, false},       {Qt::Key_Less, {}, TKey::kComma, false},
        {Qt::Key_Greater, {}, TKey::kPeriod, false}, {Qt::Key_BraceLeft, {}, TKey::kBracketLeft, false},
        {Qt::Key_BracketRight, {}, TKey::kBracketRight, false},
        {Qt::Key_Minus, Qt::KeypadModifier, TKey::kMinus, true},
    };
    for (const Case& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        const TKeyPress k = KeyPressFromEvent(e);
        EXPECT_EQ(k.key, c.expected) << c.key;
        EXPECT_EQ(k.keypad, c.keypad) << c.key;
    }
    // The last constructor argument marks an auto-repeat, which must come out as first_press
    // false.
    const QKeyEvent held(QEvent::KeyPress, Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier, "", true);
    const TKeyPress k = KeyPressFromEvent(held);
    EXPECT_TRUE(k.shift && k.ctrl && !k.alt && !k.first_press);
    EXPECT_EQ(VirtualKeyCode(TKey::kM), 77);
    EXPECT_EQ(VirtualKeyCode(TKey::kHome), 36);
    EXPECT_EQ(VirtualKeyCode(TKey::kDelete), 46);
}
