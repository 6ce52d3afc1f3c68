// The main window's menus take their underlined letters while a chart window
// is open and holds the keyboard: each menu of the menu bar opened by a
// mouse click and by Alt with its letter, then each enabled item's letter
// pressed. The keys go where the window system sends them: to the open
// menu's own window, which grabs the keyboard while it is open, else to the
// window that holds the keyboard focus. While a menu is open, no key of the
// main window's key map or shortcuts acts behind it. The items' commands are
// held back while the letters are pressed (their signals blocked), so that
// the walk checks which item the letter picked without running every command.
#include "chart/ui/chart_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "shell/tests/demo_chart_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace menu_letters_ui_test {

enum class TOpening { kClick, kAltLetter };

struct TMenuCase {
    const char* menu;   // the menu's caption without its "&"
    TOpening opening;
    int charts = 1;     // chart windows open
};

std::string Plain(const QString& caption) {
    QString plain = caption;
    plain.remove('&');
    return plain.toStdString();
}

// The underlined letter of a caption as a key, 0 when it has none.
int MnemonicKey(const QString& caption) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    return mnemonic.isEmpty() ? 0 : (mnemonic[0].toCombined() & ~Qt::KeyboardModifierMask);
}

// The items a letter can pick: shown, not separators.
std::vector<QAction*> Pickable(const QMenu& menu) {
    std::vector<QAction*> items;
    for (QAction* a : menu.actions())
        if (a->isVisible() && !a->isSeparator()) items.push_back(a);
    return items;
}

// An enabled item with a letter, as the menu shows it once open.
struct TLetterItem {
    QPointer<QAction> action;
    int key;
    bool alone;  // no other enabled item bears the letter (a dimmed one may)
};

// The items of `menu` whose letter the user can press.
std::vector<TLetterItem> LetterItems(const QMenu& menu) {
    std::vector<TLetterItem> items;
    const std::vector<QAction*> pickable = Pickable(menu);
    for (QAction* a : pickable) {
        const int key = MnemonicKey(a->text());
        if (!key || !a->isEnabled()) continue;
        int bearing = 0;
        for (QAction* other : pickable) bearing += other->isEnabled() && MnemonicKey(other->text()) == key ? 1 : 0;
        items.push_back({a, key, bearing == 1});
    }
    return items;
}

// The keys that reached `menu` itself.
class TKeysReaching : public QObject, public QList<int> {
public:
    explicit TKeysReaching(QMenu* menu) { menu->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) append(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
};

std::ostream& operator<<(std::ostream& out, const TMenuCase& c) {
    return out << c.menu << (c.opening == TOpening::kClick ? " clicked" : " by Alt") << " with " << c.charts
               << " chart(s)";
}

class MenuLetters : public TMainWindowChartFixture, public ::testing::WithParamInterface<TMenuCase> {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ActivateForKeys(main_.get()));
        GiveChartTheKeyboard();
    }
    // A second chart window, maximized and active in place of the first.
    void OpenSecondChart() {
        ShowChartMaximized(1);
        ASSERT_EQ(main_->ActiveChartBox(), box_);
        GiveChartTheKeyboard();
    }
    void TearDown() override {
        CloseModalWindows();
        for (const QPointer<QAction>& a : blocked_)
            if (a) a->blockSignals(false);
        TMainWindowChartFixture::TearDown();
    }

    void GiveChartTheKeyboard() {
        ASSERT_TRUE(ActivateForKeys(main_.get()));
        box_->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([this] {
            QWidget* focus = QApplication::focusWidget();
            return focus && window_->isAncestorOf(focus);
        })) << "the chart window holds the keyboard";
    }

    QAction* MenuAction(const char* caption) const {
        for (QAction* a : main_->menuBar()->actions())
            if (a->menu() && Plain(a->text()) == caption) return a;
        return nullptr;
    }

    // Opens the menu as the case says; true once it is the open popup.
    bool Open(QAction* menu_action, TOpening opening) {
        if (opening == TOpening::kClick) {
            QTest::mouseClick(main_->menuBar(), Qt::LeftButton, {},
                              main_->menuBar()->actionGeometry(menu_action).center());
        } else {
            KeyClickWhereSent(static_cast<Qt::Key>(MnemonicKey(menu_action->text())), Qt::AltModifier);
        }
        return WaitFor([menu_action] { return QApplication::activePopupWidget() == menu_action->menu(); });
    }

    void CloseMenus() {
        CloseModalWindows();
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        GiveChartTheKeyboard();
    }

    std::vector<QPointer<QAction>> blocked_;
};

TEST_P(MenuLetters, EachEnabledItemTakesItsLetter) {
    const TMenuCase c = GetParam();
    QAction* menu_action = MenuAction(c.menu);
    ASSERT_TRUE(menu_action) << c.menu;
    if (c.opening == TOpening::kAltLetter) {
        ASSERT_NE(MnemonicKey(menu_action->text()), 0) << c.menu;
    }
    QMenu* menu = menu_action->menu();
    QSignalSpy picked(main_->menuBar(), &QMenuBar::triggered);
    if (c.charts == 2) {
        OpenSecondChart();
        if (HasFatalFailure()) return;
    }

    ASSERT_TRUE(Open(menu_action, c.opening)) << c;
    // What the menu shows once open: the states it set as it opened.
    const std::vector<TLetterItem> items = LetterItems(*menu);
    const std::vector<QAction*> pickable = Pickable(*menu);
    // The Statistics items follow the chart's swings, which the tests before
    // may or may not have left: with none of them enabled there is no letter to press.
    if (items.empty() && std::string(c.menu) == "Statistics") GTEST_SKIP() << c << ": no item enabled";
    ASSERT_FALSE(items.empty()) << c << ": no item with an underlined letter";
    for (QAction* a : pickable) {
        if (a->menu()) continue;
        a->blockSignals(true);
        blocked_.emplace_back(a);
    }
    CloseMenus();

    TKeysReaching reached(menu);
    for (const TLetterItem& item : items) {
        ASSERT_TRUE(item.action);
        reached.clear();
        const std::string what = Plain(item.action->text());
        picked.clear();
        ASSERT_TRUE(Open(menu_action, c.opening)) << c << ", for " << what;
        KeyClickWhereSent(static_cast<Qt::Key>(item.key));
        if (item.action->menu()) {
            ASSERT_TRUE(WaitFor([&item] { return QApplication::activePopupWidget() == item.action->menu(); }))
                << c << ": the letter of " << what << " opens its submenu";
        } else if (item.alone) {
            ASSERT_TRUE(WaitFor([&picked] { return !picked.isEmpty(); }))
                << c << ": " << what << " was not picked; the open menu is "
                << (QApplication::activePopupWidget() ? Plain(QApplication::activePopupWidget()->windowTitle()) +
                                                            QApplication::activePopupWidget()->objectName().toStdString()
                                                      : std::string("none"));
            auto* got = picked.front().front().value<QAction*>();
            EXPECT_EQ(got, item.action.data()) << c << ", " << what << " picked " << (got ? Plain(got->text()) : "none");
            EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; })) << c << ": " << what;
        } else {
            // A letter several enabled items bear only moves the selection:
            // the menu had it, stays open, and nothing ran.
            ASSERT_TRUE(WaitFor([&reached, &item] { return reached.contains(item.key); }))
                << c << ": the letter of " << what << " never reached the menu";
            EXPECT_TRUE(picked.isEmpty()) << c << ": " << what;
            EXPECT_EQ(QApplication::activePopupWidget(), menu) << c << ": " << what;
        }
        CloseMenus();
        if (HasFatalFailure()) return;
    }
}


constexpr TMenuCase kCases[] = {
    {"File", TOpening::kClick},        {"File", TOpening::kAltLetter},
    {"Workspaces", TOpening::kClick},  {"Workspaces", TOpening::kAltLetter},
    {"Chart", TOpening::kClick},       {"Chart", TOpening::kAltLetter},
    {"Indicators", TOpening::kClick},  {"Indicators", TOpening::kAltLetter},
    {"Tools", TOpening::kClick},       {"Tools", TOpening::kAltLetter},
    {"Statistics", TOpening::kClick},  {"Statistics", TOpening::kAltLetter},
    {"Help", TOpening::kClick},        {"Help", TOpening::kAltLetter},
};

// The same walks with two chart windows open.
std::vector<TMenuCase> AllCases() {
    std::vector<TMenuCase> cases(std::begin(kCases), std::end(kCases));
    for (TMenuCase c : kCases) {
        c.charts = 2;
        cases.push_back(c);
    }
    return cases;
}

// Every menu of the menu bar with an enabled item that shows a letter (with
// the chart open) is walked, by Alt too when the menu itself has a letter.
using MenuBarLetters = MenuLetters;

TEST_F(MenuBarLetters, EveryMenuWithLettersIsWalked) {
    const auto walked = [](const std::string& menu, TOpening opening) {
        return std::any_of(std::begin(kCases), std::end(kCases),
                           [&](const TMenuCase& c) { return menu == c.menu && c.opening == opening; });
    };
    for (QAction* top : main_->menuBar()->actions()) {
        if (!top->menu() || !top->isVisible()) continue;
        const std::string menu = Plain(top->text());
        ASSERT_TRUE(Open(top, TOpening::kClick)) << menu;
        const std::vector<QAction*> items = Pickable(*top->menu());
        const bool letters = std::any_of(items.begin(), items.end(),
                                         [](QAction* a) { return a->isEnabled() && MnemonicKey(a->text()) != 0; });
        CloseMenus();
        if (!letters) continue;
        EXPECT_TRUE(walked(menu, TOpening::kClick)) << menu;
        if (MnemonicKey(top->text())) {
            EXPECT_TRUE(walked(menu, TOpening::kAltLetter)) << menu;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MainMenus, MenuLetters, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.menu))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name + (info.param.opening == TOpening::kClick ? "Clicked" : "ByAlt") +
           (info.param.charts == 2 ? "TwoCharts" : "");
});

// The chart window's own popups take their letters too: the chart pane's (a
// right click on it) and a time-study pane's, each popup itself and every
// submenu of it with a letter. The items' commands are taken off them for the
// walk, each item telling alone that it was picked.
using PopupLetters = MenuLetters;

TEST_F(PopupLetters, EachEnabledItemOfTheChartWindowsPopupsTakesItsLetter) {
    // A time-study pane, empty: its popup is the same with or without an indicator.
    ASSERT_TRUE(window_->TimeStudies().GetOrAddPane(0));
    window_->ArrangePanes();
    QApplication::processEvents();
    GiveChartTheKeyboard();
    ASSERT_FALSE(HasFatalFailure());
    const auto right_click = [](QWidget* on, QPoint at) {
        QTest::mousePress(on, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, on->mapToGlobal(at));
        QApplication::sendEvent(on, &request);
        QTest::mouseRelease(on, Qt::RightButton, {}, at);
        return WaitFor([] { return QApplication::activePopupWidget() != nullptr; })
                   ? qobject_cast<QMenu*>(QApplication::activePopupWidget())
                   : nullptr;
    };
    QWidget* study_pane = window_->TimeStudies().PaneAt(1);
    ASSERT_TRUE(study_pane);
    const std::pair<const char*, std::function<QMenu*()>> popups[] = {
        {"the chart pane's popup", [&] { return right_click(box_, QPoint(box_->width() / 2, 10)); }},
        {"the study pane's popup", [&] { return right_click(study_pane, QPoint(study_pane->width() / 2, 5)); }},
    };
    int walked = 0;
    for (const auto& [popup, open_popup] : popups) {
        // The popup itself and each of its submenus, as the popup shows them.
        QMenu* root = open_popup();
        ASSERT_TRUE(root) << popup;
        std::vector<std::pair<std::string, QPointer<QMenu>>> menus = {{popup, root}};
        for (QAction* a : Pickable(*root))
            if (a->menu() && a->isEnabled()) menus.emplace_back(std::string(popup) + " > " + Plain(a->text()), a->menu());
        CloseMenus();
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& [what, menu] : menus) {
            ASSERT_TRUE(menu) << what;
            // Opens the popup and, for a submenu, the submenu from it.
            const auto open = [&, menu = menu]() -> bool {
                QMenu* top = open_popup();
                if (!top) return false;
                if (top != menu) top->setActiveAction(menu->menuAction());
                return WaitFor([menu] { return QApplication::activePopupWidget() == menu; });
            };
            ASSERT_TRUE(open()) << what;
            const std::vector<TLetterItem> items = LetterItems(*menu);
            const std::vector<QAction*> pickable = Pickable(*menu);
            // Each item tells alone that it was picked: its commands are taken off it.
            std::vector<std::pair<QPointer<QAction>, std::unique_ptr<QSignalSpy>>> spies;
            for (QAction* a : pickable) {
                if (a->menu()) continue;
                QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
                spies.emplace_back(a, std::make_unique<QSignalSpy>(a, &QAction::triggered));
            }
            const auto picked = [&spies]() -> QAction* {
                for (const auto& [a, spy] : spies)
                    if (!spy->isEmpty()) return a.data();
                return nullptr;
            };
            CloseMenus();
            ASSERT_FALSE(HasFatalFailure());
            if (items.empty()) continue;
            ++walked;
            TKeysReaching reached(menu);
            for (const TLetterItem& item : items) {
                ASSERT_TRUE(item.action);
                const std::string name = what + ", " + Plain(item.action->text());
                reached.clear();
                for (const auto& entry : spies) entry.second->clear();
                ASSERT_TRUE(open()) << name;
                KeyClickWhereSent(static_cast<Qt::Key>(item.key));
                if (item.action->menu()) {
                    EXPECT_TRUE(WaitFor([&item] { return QApplication::activePopupWidget() == item.action->menu(); }, 5000))
                        << name << ": the letter opens the submenu";
                } else if (item.alone) {
                    EXPECT_TRUE(WaitFor([&picked] { return picked() != nullptr; }, 5000)) << name << " was not picked";
                    EXPECT_EQ(picked(), item.action.data()) << name;
                    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000)) << name;
                } else {
                    EXPECT_TRUE(WaitFor([&reached, &item] { return reached.contains(item.key); }, 5000))
                        << name << ": the letter never reached the menu";
                    EXPECT_EQ(picked(), nullptr) << name;
                    EXPECT_EQ(QApplication::activePopupWidget(), menu.data()) << name;
                }
                CloseMenus();
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(walked, 0) << "no popup menu with letters was walked";
}

// Keys of the main window's key map and shortcuts pressed while a menu or
// the chart's own popup is open change nothing behind it: no dialog opens,
// the active chart stays, the chart keeps its bars.
using KeysBehindMenus = MenuLetters;

TEST_F(KeysBehindMenus, ChangeNothingBehindAnOpenMenu) {
    TChartChildWindow* first = window_;
    OpenSecondChart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(window_, first);
    const int bar_type = box_->GetState().GetBarType();
    // Candles must be a change for J to show.
    if (bar_type == kBarCandles) {
        ASSERT_TRUE(box_->GetState().SetBarType(kBarOHLC));
    }
    const int bars = box_->GetState().GetBarType();
    struct TKey { const char* name; Qt::Key key; Qt::KeyboardModifiers mods; };
    const TKey keys[] = {{"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
                         {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
                         {"Shift+PageDown", Qt::Key_PageDown, Qt::ShiftModifier},
                         {"J", Qt::Key_J, {}}};
    // Each way a menu opens: the File and Chart menus by a click and by Alt,
    // the chart's popup by a right click on the pane.
    const auto open_file_clicked = [this] { return Open(MenuAction("File"), TOpening::kClick); };
    const auto open_chart_by_alt = [this] { return Open(MenuAction("Chart"), TOpening::kAltLetter); };
    const auto open_pane_popup = [this] {
        const QPoint at(box_->width() / 2, 10);
        QTest::mousePress(box_, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, box_->mapToGlobal(at));
        QApplication::sendEvent(box_, &request);
        QTest::mouseRelease(box_, Qt::RightButton, {}, at);
        return WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    };
    const std::pair<const char*, std::function<bool()>> openings[] = {
        {"File clicked", open_file_clicked}, {"Chart by Alt", open_chart_by_alt}, {"the chart's popup", open_pane_popup}};
    for (const auto& [how, open] : openings) {
        for (const TKey& key : keys) {
            ASSERT_TRUE(open()) << how;
            const int dialogs = ModalWindowsDuring([&key] {
                KeyClickWhereSent(key.key, key.mods);
                QTest::qWait(50);
            });
            EXPECT_EQ(dialogs, 0) << key.name << " with " << how << " open";
            EXPECT_EQ(main_->ActiveChartBox(), box_) << key.name << " with " << how << " open";
            EXPECT_EQ(box_->GetState().GetBarType(), bars) << key.name << " with " << how << " open";
            CloseMenus();
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace menu_letters_ui_test
