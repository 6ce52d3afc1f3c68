// The key map's decision: which command a key runs, whether the key is
// taken and whether processing goes on, row by row in the stages' order.
#include "shell/key_map.h"
#include "shell/tests/command_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

using enum TCommandId;

namespace {

// The controls as the command states leave them for `in`.
TCommandFlags ControlsFor(const TCommandInputs& in) {
    // The flags come from the program's own command-state rules and are not set by hand, so a
    // change in when a command is enabled shows up in these key tests as well.
    TCommandFlags flags;
    flags.Apply(UpdaterStates(in));
    flags.Apply(ActionStates(in));
    return flags;
}

// Builds the context a main window in state `in` would give, assuming that a pane, if there is
// one, has the focus. Line tool, flipping and the busy U are not derived from `in`; tests that
// need them change the result through With().
TKeyContext ContextFor(const TCommandInputs& in) {
    TKeyContext c;
    c.has_pane = in.has_pane;
    c.pane_has_chart = in.has_chart;
    c.focus_in_chart_pane = in.has_pane;
    c.has_primary = in.has_primary;
    c.primary_degree = in.primary_degree;
    c.swings_shown = in.state.SwingsShown();
    // Wide enough for a step of ten bars to be taken in full; the keypad test lowers it to reach
    // the limits.
    c.visible_bars = 100;
    c.controls = ControlsFor(in);
    return c;
}

// These helpers name only what differs from a plain first press, so a row in the tables shows its
// modifiers at a glance.
TKeyPress Key(TKey key) { return {.key = key}; }
TKeyPress Ctrl(TKey key) { return {.key = key, .ctrl = true}; }
TKeyPress Shift(TKey key) { return {.key = key, .shift = true}; }
TKeyPress Repeated(TKey key) { return {.key = key, .first_press = false}; }
TKeyPress Keypad(TKey key, bool shift = false, bool ctrl = false) {
    return {.key = key, .shift = shift, .ctrl = ctrl, .keypad = true};
}

// One row of a decision table: the key and context going in, then the five parts of the decision
// expected back. Rows are filled by position, so the order of the fields must match the tables.
struct KeyCase {
    const char* name;
    TKeyPress key;
    TKeyContext context;
    TCommandId command;
    // consumed and goes_on are independent, and the tables hold all four combinations: F3 is taken
    // and stops, Ctrl+N is taken and goes on, F1 is left and goes on, and H with hidden swings is
    // left but stops.
    bool consumed;
    bool goes_on;
    // The stage at which the decision ended. 0 means that no stage was entered, as for Alt
    // combinations or while the automatic flip runs.
    int stage;
    // A row that leaves this out still checks it, expecting 0.
    int argument = 0;
};

// Failures are all reported from the lines below, whichever table they come from, so the row's
// name in the message is what identifies the case. EXPECT lets the remaining rows run.
void RunCases(const std::vector<KeyCase>& cases) {
    for (const auto& c : cases) {
        const TKeyDecision d = DecideKey(c.key, c.context);
        // Comparing names and not enum values makes a failure readable.
        EXPECT_EQ(CommandName(d.command), CommandName(c.command)) << c.name;
        EXPECT_EQ(d.consumed, c.consumed) << c.name << ": consumed";
        EXPECT_EQ(d.goes_on, c.goes_on) << c.name << ": goes on";
        EXPECT_EQ(d.stage, c.stage) << c.name << ": stage";
        EXPECT_EQ(d.argument, c.argument) << c.name << ": argument";
    }
}

}  // namespace

TEST(KeyMap, WindowKeysAndTheStagesReached) {
    // Default inputs have no pane, so keys end at stage 1 and F9 or comma find nothing to do
    // there.
    const TKeyContext no_chart = ContextFor(TCommandInputs{});
    const TKeyContext chart = ContextFor(AutoSwingInputs(1));
    const TKeyContext flipping = With(chart, [](auto& c) { c.auto_flip_running = true; });
    const TKeyContext toolbar_focus = With(chart, [](auto& c) { c.focus_in_chart_pane = false; });
    // Flipping is switched on together with the line tool to test precedence: PageDown must go to
    // the tool and not to the next workspace, and Shift+PageDown must beat both.
    const TKeyContext line_tool = With(chart, [](auto& c) { c.line_tool_active = c.flipping_enabled = true; });
    const TKeyContext live = With(chart, [](auto& c) {
        c.controls.visible.set(static_cast<std::size_t>(LiveDataPanel));
        c.controls.enabled.set(static_cast<std::size_t>(AlertGridAction));
    });
    // The expected stage is the last one reached, even if it ran nothing: a comma with the tool
    // bar focused reports 3, although its chart-pane row is skipped. With flipping off, PageDown
    // is still taken but PageUp is not; the two rows differ on purpose in what they expect, so
    // keep them separate.
    RunCases({
        {"automatic flip: F8 goes its usual way", Key(TKey::kF8), flipping, kNone, false, true, 0},
        {"automatic flip: Ctrl+N does nothing", Ctrl(TKey::kN), flipping, kNone, false, true, 0},
        {"automatic flip: a chart key does nothing", Key(TKey::kComma), flipping, kNone, false, true, 0},
        {"Alt combinations are menu keys", {.key = TKey::kN, .alt = true}, chart, kNone, false, true, 0},
        {"no chart: Ctrl+N", Ctrl(TKey::kN), no_chart, NewChart1, true, true, 1},
        {"no chart: Ctrl+O", Ctrl(TKey::kO), no_chart, OpenWorkspace1, true, true, 1},
        {"no chart: Ctrl+W", Ctrl(TKey::kW), no_chart, NewWorkspace1, true, true, 1},
        {"no chart: F1 also reaches its shortcut", Key(TKey::kF1), no_chart, HelpTopics1, false, true, 1},
        {"no chart: stage 2 is not reached", Key(TKey::kF9), no_chart, kNone, false, true, 1},
        {"no chart: stage 3 is not reached", Key(TKey::kComma), no_chart, kNone, false, true, 1},
        {"Ctrl+A without the live-data panel", Ctrl(TKey::kA), chart, kNone, false, true, 3},
        {"Ctrl+A with the live-data panel", Ctrl(TKey::kA), live, AlertGridAction, false, true, 3},
        {"Ctrl+Q with the live-data panel", Ctrl(TKey::kQ), live, QuoteGridMenuButton, false, true, 3},
        {"tool-bar focus: stage 3 skipped", Key(TKey::kComma), toolbar_focus, kNone, false, true, 3},
        {"tool-bar focus: stage 2 still acts", Key(TKey::kF9), toolbar_focus, mnuFilePrint, true, false, 2},
        {"F3 toggles the bars and stops", Key(TKey::kF3), chart, ToggleToolBars, true, false, 1},
        {"F3 with any modifiers", {.key = TKey::kF3, .shift = true, .ctrl = true}, no_chart, ToggleToolBars,
         true, false, 1},
        {"Shift+PageUp", Shift(TKey::kPageUp), chart, ActivatePreviousChild, true, true, 3},
        {"PageUp, flipping off", Key(TKey::kPageUp), chart, kNone, false, true, 3},
        {"PageUp, flipping on", Key(TKey::kPageUp), With(chart, [](auto& c) { c.flipping_enabled = true; }),
         PreviousWorkspaceAction, true, true, 3},
        {"Shift+PageDown", Shift(TKey::kPageDown), line_tool, ActivateNextChild, true, true, 3},
        {"PageDown with a line tool goes to the tool", Key(TKey::kPageDown), line_tool, LineToolPageDown, true,
         true, 3},
        {"PageDown, flipping on", Key(TKey::kPageDown), With(chart, [](auto& c) { c.flipping_enabled = true; }),
         NextWorkspaceAction, true, true, 3},
        {"PageDown, flipping off", Key(TKey::kPageDown), chart, kNone, true, true, 3},
    });
}

TEST(KeyMap, PaneKeys) {
    // Degree 1 is the primary here, which decides the argument: Ctrl+1 asks for the degree already
    // chosen and gives -1 to clear it, while Ctrl+2 gives 2 to select that degree.
    const TKeyContext degree1 = ContextFor(AutoSwingInputs(1));
    TCommandInputs manual = ChartInputs();
    // Primary swings exist but are manual, so the degree keys must run nothing.
    manual.manual_swings = manual.has_primary = true;
    TCommandInputs empty_pane;
    empty_pane.has_pane = true;  // a pane without a chart: no swing files to load, nothing to print
    const TKeyContext no_files = ContextFor(empty_pane);
    // A disabled command does not mean the same for each key. F9 and F4 are still taken and stop
    // at stage 2, whereas F5 falls through unconsumed to stage 3.
    RunCases({
        {"Ctrl+1 when degree 1 is primary clears it", Ctrl(TKey::k1), degree1, Primary1Action, false, true, 3, -1},
        {"Ctrl+2 selects degree 2", Ctrl(TKey::k2), degree1, Primary2Action, false, true, 3, 2},
        {"Ctrl+1 with manual swings", Ctrl(TKey::k1), ContextFor(manual), kNone, false, true, 3},
        {"F9 prints", Key(TKey::kF9), degree1, mnuFilePrint, true, false, 2},
        {"F9 disabled is still taken", Key(TKey::kF9), no_files, kNone, true, false, 2},
        {"F5 loads the primary swings", Key(TKey::kF5), degree1, mnuSwingsLoadPriSwings, true, false, 2},
        {"F5 disabled goes on unconsumed", Key(TKey::kF5), no_files, kNone, false, true, 3},
        {"F4 loads the reference swings", Key(TKey::kF4), degree1, mnuSwingsLoadRefSwings, true, false, 2},
        {"F4 disabled is still consumed", Key(TKey::kF4), no_files, kNone, true, false, 2},
    });
}

// A window holding the charts leaves the swing commands disabled: their keys
// run nothing; F4 is still taken, F5 goes on to the pane, as when disabled.
TEST(KeyMap, SwingKeysUnderTheChartsLock) {
    // The same inputs without the lock would let the swing keys act, so the lock is the one thing
    // that silences them here.
    TCommandInputs in = AutoSwingInputs(1, 2);
    in.locked = true;
    // The window reports the items of the menus the lock holds as disabled
    // (the updater sets nothing while locked); the degree actions' own rule
    // holds them.
    const TKeyContext locked = ContextFor(in);
    // Ctrl+1 and Ctrl+2 go on, so a shortcut can still see them, while Delete and H stop without
    // being taken. Each row runs no command and has argument 0.
    RunCases({
        {"F5 under the lock", Key(TKey::kF5), locked, kNone, false, true, 3},
        {"F4 under the lock", Key(TKey::kF4), locked, kNone, true, false, 2},
        {"Ctrl+F4 under the lock", Ctrl(TKey::kF4), locked, kNone, true, false, 2},
        {"Ctrl+2 under the lock", Ctrl(TKey::k2), locked, kNone, false, true, 3},
        {"Ctrl+1 under the lock", Ctrl(TKey::k1), locked, kNone, false, true, 3},
        {"Delete under the lock", Key(TKey::kDelete), locked, kNone, false, false, 3},
        {"H under the lock", Key(TKey::kH), locked, kNone, false, false, 3},
    });
}

TEST(KeyMap, ChartPaneKeys) {
    const TKeyContext daily = ContextFor(AutoSwingInputs(1));
    // Separates keys that need primary swings from those that do not: Shift+Left stops without a
    // command, but plain Left still scrolls.
    const TKeyContext no_primary = ContextFor(ChartInputs());
    // On this weekly chart the colouring by period is disabled, which leaves P taken without
    // effect while Ctrl+P still prints.
    const TKeyContext weekly = ContextFor(ChartInputs('W'));
    TCommandInputs hidden = AutoSwingInputs(1);
    // The swings are loaded but not shown, which must be enough to keep H from editing a pivot the
    // user cannot see.
    hidden.state.HideSwings();
    const TKeyContext swings_hidden = ContextFor(hidden);
    // "Edit Reference" carries the check over a pane with reference swings.
    TKeyContext edit_reference = ContextFor(AutoSwingInputs(1, 2));
    // The check mark is set by hand after the context is built. It makes L edit the reference
    // pivot, told apart from the primary one by the argument: 0 for reference, 1 for primary.
    edit_reference.controls.checked.set(static_cast<std::size_t>(EditReferenceMenuItem));
    // Several rows come in pairs that differ by a modifier or by auto-repeat, to show that neither
    // key shadows the other: N against Ctrl+N, Z against Ctrl+Z, P against Ctrl+P. A repeated M is
    // left alone, but a repeated P is still taken.
    RunCases({
        {"comma: a page towards the last bar", Key(TKey::kComma), daily, ScrollPage, true, false, 3, +1},
        {"period: a page towards the first bar", Key(TKey::kPeriod), daily, ScrollPage, true, false, 3, -1},
        {"M toggles the marker", Key(TKey::kM), daily, MarkerKey, true, false, 3},
        {"an auto-repeated M does nothing", Repeated(TKey::kM), daily, kNone, false, true, 3},
        {"Home goes to the marker", Key(TKey::kHome), daily, MarkerKey, true, false, 3},
        {"Ctrl+Right moves the marker", Ctrl(TKey::kRight), daily, MarkerKey, true, false, 3},
        {"Shift+Left without primary swings", Shift(TKey::kLeft), no_primary, kNone, false, false, 3},
        {"Left shifts the bars", Key(TKey::kLeft), no_primary, cmdScrollLeft, true, false, 3},
        {"Right shifts the bars", Key(TKey::kRight), daily, cmdScrollRight, true, false, 3},
        {"X zooms in", Key(TKey::kX), daily, ZoomInView, true, false, 3},
        {"Shift+X zooms out", Shift(TKey::kX), daily, ZoomOutView, true, false, 3},
        {"R resets the view", Key(TKey::kR), daily, ResetView, true, false, 3},
        {"J candlesticks", Key(TKey::kJ), daily, CandleSticksMenuItem, true, false, 3},
        {"Ctrl+N is not the OHLC key", Ctrl(TKey::kN), daily, NewChart1, true, true, 3},
        {"N OHLC bars", Key(TKey::kN), daily, OHLCMenuItem, true, false, 3},
        {"I toggles the indicators and goes on", Key(TKey::kI), daily, HideIndicatorsAction, false, true, 3},
        {"Ctrl+I is left to the action's shortcut", Ctrl(TKey::kI), daily, kNone, false, true, 3},
        {"P colours by period", Key(TKey::kP), daily, ColorByPeriodMenuItem, true, false, 3},
        {"plain P disabled is consumed", Key(TKey::kP), weekly, kNone, true, true, 3},
        {"an auto-repeated P is consumed", Repeated(TKey::kP), daily, kNone, true, true, 3},
        {"Ctrl+P prints", Ctrl(TKey::kP), weekly, mnuFilePrint, true, true, 3},
        {"T tabs the studies", Key(TKey::kT), daily, ToggleTabbedStudies, true, true, 3},
        {"Ctrl+T shows the studies", Ctrl(TKey::kT), daily, ToggleTimeStudies, true, true, 3},
        {"Ctrl+S saves the workspace", Ctrl(TKey::kS), daily, SaveWorkspaceMenuItem, true, true, 3},
        {"S toggles the swings", Key(TKey::kS), daily, cmdToggleSwings, true, true, 3},
        {"S without swings", Key(TKey::kS), no_primary, kNone, false, true, 3},
        {"Ctrl+H tiles and edits no pivot", Ctrl(TKey::kH), daily, TileHorizontalMenuItem, false, true, 3},
        {"Ctrl+V tiles", Ctrl(TKey::kV), daily, TileVerticalMenuItem, false, true, 3},
        {"H edits the primary pivot", Key(TKey::kH), daily, EditPivotAtMarker, true, false, 3, 1},
        {"L edits the reference pivot", Key(TKey::kL), edit_reference, EditPivotAtMarker, true, false, 3, 0},
        {"H with hidden swings edits nothing", Key(TKey::kH), swings_hidden, kNone, false, false, 3},
        {"Space outside training", Key(TKey::kSpace), daily, kNone, false, true, 3},
        {"Up shifts the bars up", Key(TKey::kUp), daily, cmdScrollUp, true, true, 3},
        {"B toggles the bars", Key(TKey::kB), daily, cmdToggleBars, true, true, 3},
        {"Y on a daily chart", Key(TKey::kY), daily, kNone, false, true, 3},
        {"Z cycles the zoom", Key(TKey::kZ), daily, CycleZoom, true, true, 3},
        {"Ctrl+Z undoes once", Ctrl(TKey::kZ), daily, UndoAction, true, true, 3},
        {"[ starts at the marker", Key(TKey::kBracketLeft), daily, StartAtMarker, true, true, 3},
    });
}

TEST(KeyMap, TrainingSpaceGoesOnToItsShortcut) {
    TCommandInputs in = ChartInputs();
    // Space runs nothing in the chart-pane table, where training is off; with it on, the command
    // runs and the key stays unconsumed.
    in.training_mode = true;
    RunCases({{"Space in training", Key(TKey::kSpace), ContextFor(in), AddTrainingBarButton, false, true, 3}});
}

TEST(KeyMap, KeypadBarCounts) {
    const TKeyContext wide = ContextFor(ChartInputs());
    // Twelve and five bars lie on either side of what a step of ten can do. From twelve, just six
    // are taken so that six remain; from five, the command still runs but with 0 bars to take.
    const TKeyContext twelve = With(wide, [](auto& c) { c.visible_bars = 12; });
    const TKeyContext five = With(wide, [](auto& c) { c.visible_bars = 5; });
    // For the keypad the argument is the number of bars to add or take, so 100 visible bars give
    // the full 10 and Shift gives 1. The Ctrl rows change the height of the bars and carry no
    // count, hence 0.
    RunCases({
        {"keypad plus: ten more bars", Keypad(TKey::kPlus), wide, cmdMoreBars, true, true, 3, 10},
        {"Shift keypad plus: one more bar", Keypad(TKey::kPlus, true), wide, cmdMoreBars, true, true, 3, 1},
        {"Ctrl keypad plus: taller bars", Keypad(TKey::kPlus, false, true), wide, cmdTallerBars, true, true, 3},
        {"keypad minus: ten fewer bars", Keypad(TKey::kMinus), wide, cmdFewerBars, true, true, 3, 10},
        {"ten fewer of twelve leaves six", Keypad(TKey::kMinus), twelve, cmdFewerBars, true, true, 3, 6},
        {"ten fewer of five takes none", Keypad(TKey::kMinus), five, cmdFewerBars, true, true, 3, 0},
        {"Shift keypad minus: one bar fewer", Keypad(TKey::kMinus, true), twelve, cmdFewerBars, true, true, 3, 1},
        {"Ctrl keypad minus: shorter bars", Keypad(TKey::kMinus, false, true), wide, cmdShorterBars, true, true,
         3},
        {"the main keyboard's minus", Key(TKey::kMinus), wide, kNone, false, true, 3},
    });
}

TEST(KeyMap, UpdateKey) {
    const TKeyContext chart = ContextFor(ChartInputs());
    // When U is refused, because an update is running or a line tool is active, it is also left
    // unconsumed. The filter's own test covers how the busy mark is set and dropped around the
    // command.
    RunCases({
        {"U updates every chart", Key(TKey::kU), chart, UpdateAllChartsFromFiles, true, true, 3},
        {"a U pressed while U runs is ignored", Key(TKey::kU),
         With(chart, [](auto& c) { c.update_key_busy = true; }), kNone, false, true, 3},
        {"U with a line tool", Key(TKey::kU), With(chart, [](auto& c) { c.line_tool_active = true; }), kNone,
         false, true, 3},
    });
}

TEST(KeyMap, StatusPanelsRefreshedWhereTheKeyEnds) {
    const TKeyContext chart = ContextFor(AutoSwingInputs(1));
    const TKeyContext toolbar_focus = With(chart, [](auto& c) { c.focus_in_chart_pane = false; });
    // Clears just the flag that says the swings are shown; the controls stay as they were in
    // `chart`.
    const TKeyContext hidden = With(chart, [](auto& c) { c.swings_shown = false; });
    // A separate row type, because KeyCase does not carry the refresh flag and the rest of the
    // decision is checked by the tables above.
    struct Case { const char* name; TKeyPress key; TKeyContext context; bool refresh; };
    // The refresh does not follow from the other results. F3 and H both stop processing, yet only
    // H refreshes; marker keys do not, even when there are no primary swings for them to act on.
    // The row for Ctrl+Left gives the reason: a refresh would replace the marker's bar in the
    // panels.
    const Case cases[] = {
        {"no pane: stage 1 only", Key(TKey::kK), ContextFor(TCommandInputs{}), false},
        {"a stage-1 stop", Key(TKey::kF3), chart, false},
        {"a stage-2 stop", Key(TKey::kF9), chart, false},
        {"focus elsewhere", Key(TKey::kComma), toolbar_focus, true},
        {"a key of no row", Key(TKey::kK), chart, true},
        {"a marker key keeps the marker's bar shown", Ctrl(TKey::kLeft), chart, false},
        {"a marker key without primary swings", Key(TKey::kM), ContextFor(ChartInputs()), false},
        {"a page scroll", Key(TKey::kComma), chart, false},
        {"the grid", Key(TKey::kG), chart, false},
        {"I goes on", Key(TKey::kI), chart, true},
        {"a pivot edit", Key(TKey::kH), chart, true},
        {"H with swings hidden", Key(TKey::kH), hidden, true},
        {"a row of the last table", Key(TKey::kUp), chart, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideKey(c.key, c.context).refresh_status_panels, c.refresh) << c.name;
}
