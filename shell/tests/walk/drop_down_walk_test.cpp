// Every drop-down list of every dialog a user reaches from the running
// program (the ways in of the field walk: the menus, the chart pane's popup,
// the right clicks of the tool buttons and of the Fibonacci price window's
// wave buttons), opened by F4 where it holds the keyboard: Down moves the
// highlight and Return picks the entry, which the list then shows, the
// dialog still up; the other arrow and the keypad's Enter pick the first
// entry back. The keys go where the window system sends them: to the open
// list's own window. The lists behind further ways in (eSignal's symbol
// settings and exchanges, a chart overlay's) likewise. With QV_SWEEP_LIST
// set, the lists reached are printed.
#include "shell/tests/field_sweep_fixture.h"

#include "chart/chart_overlay.h"
#include "chart/ui/chart_box.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_table.h"
#include "live/live_feeds.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace drop_down_walk_test {

using namespace field_sweep_ui_test;

// The ways in, in slices (every kListSlices-th one), each case short.
constexpr int kListSlices = 8;

// A list behind another page of its dialog comes to the front, as a user
// clicks the page's tab.
void ShowPageOf(QWidget* w, QWidget* dialog) {
    for (QWidget* p = w; p && p != dialog; p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget())) stack->setCurrentWidget(p);
    QApplication::processEvents();
}

bool ListOpen() { return QApplication::activePopupWidget() != nullptr; }

// Opens the list from the keyboard: the list holding the keyboard (as a
// click on it leaves it), F4. A click's release could land on an entry of
// the list as it opens, and its pointer move the highlight: the keys alone
// say which entry each pick takes.
bool OpenList(QComboBox* combo) {
    combo->setFocus(Qt::MouseFocusReason);
    if (!WaitFor([combo] { return QApplication::focusWidget() == combo; }, 5000)) return false;
    KeyClickWhereSent(Qt::Key_F4);
    return WaitFor(ListOpen, 5000);
}

// The list opened, `arrow` pressed, then `enter`: the list closes showing
// the entry next to the one highlighted as it opened (the mouse over it may
// have moved the highlight there), the dialog up. Empty when so, else what
// went wrong; `picked` the entry picked.
std::string PickWith(QDialog& d, QComboBox* combo, Qt::Key arrow, Qt::Key enter, Qt::KeyboardModifiers mods,
                     int& picked) {
    if (!OpenList(combo)) return "F4 does not open it";
    const int from = combo->view()->currentIndex().row();
    const int expected = arrow == Qt::Key_Down ? std::min(from + 1, combo->count() - 1) : std::max(from - 1, 0);
    picked = expected;
    KeyClickWhereSent(arrow);
    KeyClickWhereSent(enter, mods);
    if (!WaitFor([] { return !ListOpen(); }, 5000)) {
        CloseModalWindows();  // the open list, so that the walk goes on
        return "it stays open";
    }
    if (!d.isVisible()) return "the dialog ended with it";
    if (combo->currentIndex() != expected)
        return "it shows entry " + std::to_string(combo->currentIndex() + 1) + " \"" +
               combo->currentText().toStdString() + "\", not entry " + std::to_string(expected + 1) + " \"" +
               combo->itemText(expected).toStdString() + "\"";
    return {};
}

class DropDownWalkBase : public FieldSweepBase {
protected:
    const char* LocaleName() const override { return "C"; }

    // Every list of the dialog `opener` opens, each once for all ways in
    // (`seen_`): Down or Up then Return, the way back then the keypad's
    // Enter. How many lists were tried.
    int WalkListsOf(const TOpener& opener) {
        int tried = 0;
        WithDialog(opener, [&](QDialog& d) {
            const std::string title = d.windowTitle().toStdString();
            int lists_here = 0;
            for (QWidget* w : ReachableFieldsOf(&d, [](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; })) {
                auto* combo = static_cast<QComboBox*>(w);
                ShowPageOf(combo, &d);
                if (!combo->isVisible() || !combo->isEnabled() || combo->count() < 2) continue;
                // Named as the user reads it; a list without a caption (a
                // colour's) by its place among the dialog's lists.
                ++lists_here;
                QString name = NumberFieldCaption(combo);
                if (name.isEmpty()) name = combo->objectName();
                if (name.isEmpty()) name = QString("list %1").arg(lists_here);
                const std::string what = title + ": " + name.toStdString();
                if (!seen_.insert(what).second) continue;
                ++tried;
                if (list_) {
                    std::printf("%s [%s] %d entries\n", opener.path.c_str(), what.c_str(), combo->count());
                    std::fflush(stdout);
                }
                ASSERT_TRUE(ActivateForKeys(&d)) << what;
                // Down from the first entries, Up from the last; then back.
                const bool last = combo->currentIndex() == combo->count() - 1;
                const Qt::Key there = last ? Qt::Key_Up : Qt::Key_Down;
                const Qt::Key back = last ? Qt::Key_Down : Qt::Key_Up;
                int picked = -1;
                const std::string problem = PickWith(d, combo, there, Qt::Key_Return, {}, picked);
                EXPECT_EQ(problem, "") << opener.path << " [" << what << "]: Return";
                if (!problem.empty() || !d.isVisible()) continue;
                const std::string back_problem = PickWith(d, combo, back, Qt::Key_Enter, Qt::KeypadModifier, picked);
                EXPECT_EQ(back_problem, "") << opener.path << " [" << what << "]: the keypad's Enter";
            }
        });
        return tried;
    }
    std::optional<TOpener> Way(const std::string& part) {
        for (const TOpener& o : Openers())
            if (o.path.find(part) != std::string::npos) return o;
        return std::nullopt;
    }

    std::set<std::string> seen_;
};

class DropDownWalk : public DropDownWalkBase, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Slices, DropDownWalk, ::testing::Range(0, kListSlices),
                         [](const ::testing::TestParamInfo<int>& info) { return "slice" + std::to_string(info.param); });

TEST_P(DropDownWalk, EveryDropDownListTakesDownAndEnter) {
    const int slice = GetParam();
    const char* only = std::getenv("QV_SWEEP_ONLY");  // a part of the paths to walk, for a person looking
    int reached = 0;
    const std::vector<TOpener> openers = Openers();
    for (size_t n = 0; n < openers.size(); ++n) {
        const TOpener& opener = openers[n];
        if (static_cast<int>(n % kListSlices) != slice) continue;
        if (only && opener.path.find(only) == std::string::npos) continue;
        reached += WalkListsOf(opener);
        if (HasFatalFailure()) return;
    }
    // Every slice meets a dialog with a list: a way in that stopped opening them shows here.
    if (!only) {
        EXPECT_GE(reached, 1) << "the walk's slice reached no drop-down list";
    }
}

// The lists behind ways the menus' walk does not take: eSignal's "Symbol
// Defaults..." ("Symbol Settings") and its "Exchanges" with the daylight
// saving rule, and the bar type of a chart overlay in "Overlays", the chart
// window's "+".
using FurtherDropDownWalk = DropDownWalkBase;

TEST_F(FurtherDropDownWalk, TheListsOfTheSymbolSettingsExchangesAndOverlaysTakeDownAndEnter) {
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
    main_->HandleAppIdle();
    const std::optional<TOpener> settings = Way("eSignal > Symbol Defaults...");
    ASSERT_TRUE(settings) << "no menu item opens the symbol settings";
    // Two daylight saving rules for "Exchanges" to offer.
    {
        TTableDb db(GetDbFolder(), {"DayLightSavings"});
        for (const auto& [number, name] : {std::pair{1, "United States"}, std::pair{2, "Europe"}})
            db.InsertRow(db.Table("DayLightSavings"),
                         TFieldList().Add("Record_Number", int64_t{number}).Add("Name", std::string(name)));
    }
    WalkListsOf(*settings);
    ASSERT_FALSE(HasFatalFailure());
    step_ = ThroughDialogs({{"Symbol Settings", "EditExchangeButton"}});
    EXPECT_GE(WalkListsOf(*settings), 1) << "\"Exchanges\" has its rule's list";
    step_ = nullptr;
    ASSERT_FALSE(HasFatalFailure());

    window_->ChartBox()->Overlays().Add(1, 'D');  // Gamma over Beta
    auto* plus = window_->findChild<QToolButton*>("ChartOverlaysButton");
    ASSERT_TRUE(plus);
    EXPECT_GE(WalkListsOf({"the chart window's +", [plus] { plus->click(); }}), 1)
        << "\"Overlays\" has the overlay's bar type";
}
}  // namespace drop_down_walk_test
