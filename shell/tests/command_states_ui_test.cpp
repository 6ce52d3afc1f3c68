// Every button, menu item and action of the real main window shows exactly
// the state its command reports, with no chart, a daily chart and an
// intraday chart (day lines on and off), and again after the charts lock
// and a running tool have held the side buttons off and let them go. What a
// command reports is the rules' last word on it, in the order the window
// applies them (the central update, the flip items, the actions' own rules);
// a button that runs an action shows that action's enabled and checked
// states and nothing else, whichever of the two a rule names.
#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "shell/base/charts_lock.h"
#include "shell/command_states.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/command_table.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace command_states_ui_test {

// The rules' last word on each control: later rules override earlier ones.
TCommandStates Merged(const std::vector<TCommandStates>& in_order) {
    TCommandStates merged;
    for (const TCommandStates& states : in_order)
        for (std::size_t i = 1; i < kCommandCount; ++i) {
            const auto id = static_cast<TCommandId>(i);
            const TElementState& e = states[id];
            TElementState& m = merged[id];
            if (e.enabled) m.enabled = e.enabled;
            if (e.checked) m.checked = e.checked;
            if (e.down) m.down = e.down;
            if (e.visible) m.visible = e.visible;
        }
    return merged;
}

class CommandStatesShown : public TMainWindowChartFixture {
protected:
    // Four hourly bars a day over two days: an intraday chart on the pane.
    void UseIntradayBars() {
        std::vector<TBar> bars;
        for (int d = 4; d <= 5; ++d)
            for (int h = 10; h <= 13; ++h) bars.push_back(fixtures::Bar(fixtures::At(2024, 3, d, h, 0), 50, 52, 48, 51));
        box_->SetChart(TChart::CreateFromBars('I', 2, bars));
    }
    // The updates the window runs after a command and on idle.
    void Settle() {
        main_->UpdateCommandStates();
        main_->HandleAppIdle();
        QApplication::processEvents();
    }

    // Checks every control against what the rules say of its command.
    void CheckEveryControl(const std::string& situation) {
        const TCommandInputs in = main_->GatherCommandInputs();
        const TCommandStates rules = Merged({UpdaterStates(in), MenuOpeningStates(TCommandId::Workspaces1, in),
                                             ActionStates(in)});
        int buttons_of_actions = 0;
        for (const TCommandRow& row : CommandTable()) {
            if (row.id == TCommandId::kNone) continue;
            const std::string what = situation + ": " + std::string(CommandName(row.id));
            const TElementState& said = rules[row.id];
            if (row.kind == TCommandKind::kButton && row.action != TCommandId::kNone) {
                auto* button = qobject_cast<QToolButton*>(main_->CommandWidget(row.id));
                QAction* action = main_->CommandAction(row.action);
                ASSERT_TRUE(button && action) << what;
                ++buttons_of_actions;
                EXPECT_EQ(button->isEnabled(), action->isEnabled()) << what << " enabled, as its action";
                if (action->isCheckable()) {
                    EXPECT_EQ(button->isChecked(), action->isChecked()) << what << " down, as its action";
                }
                // A rule naming the button or its action names the command.
                const TElementState& of_action = rules[row.action];
                for (const std::optional<bool>& enabled : {said.enabled, of_action.enabled})
                    if (enabled) {
                        EXPECT_EQ(action->isEnabled(), *enabled) << what << " enabled, as its command's rule";
                    }
                if (action->isCheckable())
                    for (const std::optional<bool>& down : {said.down, said.checked, of_action.checked, of_action.down})
                        if (down) {
                            EXPECT_EQ(action->isChecked(), *down) << what << " down, as its command's rule";
                        }
                if (said.visible) {
                    EXPECT_EQ(!button->isHidden(), *said.visible) << what << " shown";
                }
                continue;
            }
            QAction* action = main_->CommandAction(row.id);
            QWidget* widget = main_->CommandWidget(row.id);
            // Printing and the last-bar panel are the active chart window's
            // own, with or without a pane the main window reaches.
            if (row.id == TCommandId::mnuFilePrint || row.id == TCommandId::LastBarDisplayToggleButton) {
                const bool chart_window = main_->ScreenManager()->ActiveIsChartWindow();
                EXPECT_EQ(action ? action->isEnabled() : widget->isEnabled(), chart_window) << what << " enabled";
                continue;
            }
            if (said.enabled) {
                if (action) {
                    EXPECT_EQ(action->isEnabled(), *said.enabled) << what << " enabled";
                } else if (widget) {
                    EXPECT_EQ(widget->isEnabled(), *said.enabled) << what << " enabled";
                }
            }
            for (const std::optional<bool>& checked : {said.checked, said.down}) {
                if (!checked) continue;
                if (action && action->isCheckable()) {
                    EXPECT_EQ(action->isChecked(), *checked) << what << " checked";
                } else if (auto* button = qobject_cast<QToolButton*>(widget); button && button->isCheckable()) {
                    EXPECT_EQ(button->isChecked(), *checked) << what << " down";
                }
            }
            if (said.visible) {
                if (action) {
                    EXPECT_EQ(action->isVisible(), *said.visible) << what << " shown";
                } else if (widget) {
                    EXPECT_EQ(!widget->isHidden(), *said.visible) << what << " shown";
                }
            }
        }
        EXPECT_GT(buttons_of_actions, 20) << situation << ": the buttons that run actions were walked";
    }

    // The situation as the updates leave it, then after the charts lock and a
    // tool's hold on the side buttons have each come and gone.
    void CheckWithHolds(const std::string& situation) {
        Settle();
        CheckEveryControl(situation);
        TChartsLock lock;
        lock.Take(main_->ScreenManager());
        main_->HandleAppIdle();
        lock.Release();
        Settle();
        CheckEveryControl(situation + ", after the charts lock");
        main_->DisableSideButtons(true);
        main_->HandleAppIdle();
        main_->DisableSideButtons(false);
        QApplication::processEvents();
        CheckEveryControl(situation + ", after a tool held the side buttons");
    }
};

TEST_F(CommandStatesShown, EveryControlShowsExactlyItsCommandsState) {
    CheckWithHolds("a daily chart");
    if (HasFatalFailure()) return;
    // Day lines in a daily chart's state draw nothing: "DL" is dim and up.
    box_->GetState().ShowDayLines();
    CheckWithHolds("a daily chart with day lines in its state");
    if (HasFatalFailure()) return;
    UseIntradayBars();
    CheckWithHolds("an intraday chart with day lines");
    if (HasFatalFailure()) return;
    box_->GetState().HideDayLines();
    CheckWithHolds("an intraday chart");
    if (HasFatalFailure()) return;
    main_->ScreenManager()->CloseWorkspace(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    CheckWithHolds("no chart");
}

// "DL" on a daily chart is no command: it cannot be pressed, and nothing is drawn.
TEST_F(CommandStatesShown, TheDayLinesButtonOnADailyChartTakesNoPress) {
    Settle();
    auto* button = qobject_cast<QToolButton*>(main_->CommandWidget(TCommandId::DayLinesButton));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    button->click();
    Settle();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(box_->GetState().DayLinesShown());
    // On intraday bars it is the day lines' switch.
    UseIntradayBars();
    Settle();
    ASSERT_TRUE(button->isEnabled());
    button->click();
    Settle();
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(box_->GetState().DayLinesShown());
    button->click();
    Settle();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(box_->GetState().DayLinesShown());
}

}  // namespace command_states_ui_test
