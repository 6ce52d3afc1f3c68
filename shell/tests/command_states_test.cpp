// The enabling rules of the main window's controls, as tables of situations
// and what each must leave on the controls.
#include "shell/command_states.h"
#include "shell/tests/command_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using enum TCommandId;

namespace {

// Feeds hand-built chart situations to the rule functions and checks the enabled, checked, down
// and visible states they return. In the tables, RunCases calls a case's rule function on its
// inputs and reads the listed properties through Get, which keeps "not set by the rule" apart from
// "set to false". Properties a case does not list go unchecked, so a row shows just what matters
// in its situation. Hints, captions, command names, empty results and the way TCommandFlags takes
// over successive results have tests of their own. No window is created, and no case depends on
// one before it.
enum class P { kEnabled, kChecked, kDown, kVisible };
// A demand that a rule sets this property of this control to `value`. It cannot say "left alone";
// the tests that need that look at has_value() or Empty() instead.
struct Expect {
    TCommandId id;
    P prop;
    bool value;
};

// Returns the optional as the rules left it, so a caller sees three outcomes: true, false, or no
// value when the rule did not name the property. Falling back to false here would let a rule that
// forgot a control pass every row that expects false.
std::optional<bool> Get(const TElementState& e, P p) {
    switch (p) {
    case P::kEnabled: return e.enabled;
    case P::kChecked: return e.checked;
    case P::kDown: return e.down;
    case P::kVisible: return e.visible;
    }
    // The switch has no default, so compilers that warn about unhandled enumerators can point here
    // when P grows. Until the new case is added, its property reads as unset and every Expect that
    // uses it fails.
    return std::nullopt;
}

// Used for failure messages alone, so its wording can change without affecting what passes. A new
// enumerator needs a case here as well as in Get.
const char* PropName(P p) {
    switch (p) {
    case P::kEnabled: return "enabled";
    case P::kChecked: return "checked";
    case P::kDown: return "down";
    case P::kVisible: return "visible";
    }
    return "?";
}

// One row of a table: a situation, the rule function to run on it, and the properties to look at
// afterwards.
struct StateCase {
    // Printed with each mismatch. The rows of a table share one EXPECT line, so this text is what
    // tells the reader which row failed.
    const char* name;
    // Held by value, so a row built with With owns its changed copy and cannot alter the inputs of
    // its neighbours.
    TCommandInputs in;
    // A std::function rather than a plain choice of rule, because the tables pass UpdaterStates
    // and ActionStates directly but wrap MenuOpeningStates in a lambda that fixes which menu is
    // opening.
    std::function<TCommandStates(const TCommandInputs&)> rules;
    std::vector<Expect> expect;
};

// Uses EXPECT, not ASSERT, so one run reports the mismatches of the whole table instead of
// stopping at the first.
void RunCases(const std::vector<StateCase>& cases) {
    for (const auto& c : cases) {
        // The rules run once per case, and the case's expectations are read from that single
        // result.
        const TCommandStates s = c.rules(c.in);
        for (const auto& e : c.expect) {
            const auto got = Get(s[e.id], e.prop);
            // Both sides are optionals, so an unset property fails whichever value is wanted. For
            // {cmdCD, kVisible, false}, a rule that never mentions cmdCD gives nullopt, which is
            // not equal to optional(false).
            EXPECT_EQ(got, std::optional<bool>(e.value))
                << c.name << ": " << CommandName(e.id) << " " << PropName(e.prop);
        }
    }
}

}  // namespace

// Walks the command ids by number, so a new id is covered without touching the test. The round
// trip also proves that names are unique: if two ids shared a name, CommandFromName could return
// just one of them and the other would fail.
TEST(CommandIds, NamesRoundTrip) {
    for (std::size_t i = 1; i < kCommandCount; ++i) {
        const auto id = static_cast<TCommandId>(i);
        // Stops the test at the first id without a name, since nothing can be looked up for it.
        // The message prints the index because there is no name to print.
        ASSERT_FALSE(CommandName(id).empty()) << i;
        EXPECT_EQ(CommandFromName(CommandName(id)), id) << CommandName(id);
    }
    EXPECT_EQ(CommandName(TCommandId::kNone), "");
    EXPECT_EQ(CommandFromName("mnufileprint"), std::nullopt);  // names are exact
    EXPECT_EQ(CommandFromName(""), std::nullopt);
}

TEST(CommandStates, UpdaterTable) {
    // Default inputs stand for a main window with no child window. With takes its argument by
    // value, so rows that vary `none` leave it unchanged for the rows after them.
    TCommandInputs none;
    // Neighbouring rows often differ in one input, to pin down what a rule depends on. By
    // interval: 'D' shows cmdCD and disables PreviousDayProjectionButton, 'I' hides the first and
    // enables the second, and 'W' hides cmdCD and disables training but keeps OHLCMenuItem
    // enabled. The live and automatically updated rows set training_mode as well, so they prove
    // that the rule overrides a mode already on, not merely that it starts off.
    const std::vector<StateCase> cases = {
        {"no child window", none, UpdaterStates,
         {{Chart1, P::kEnabled, false}, {Indicators1, P::kEnabled, false}, {Statistics1, P::kEnabled, false},
          {mnuFilePrint, P::kEnabled, false}, {mnuSwingsLoadPriSwings, P::kEnabled, false},
          {OHLCMenuItem, P::kEnabled, false}, {ColorByPeriodMenuItem, P::kEnabled, false},
          {cmdZoomIn, P::kEnabled, false}, {cmdMoreBars, P::kEnabled, false}, {xcmdArrow, P::kEnabled, false},
          {LineToolsPanel, P::kEnabled, false}, {TrainingModeMenuItem, P::kEnabled, false},
          {TrainingModeMenuItem, P::kChecked, false}, {cmdCD, P::kVisible, false},
          {panStatus, P::kVisible, false}, {SaveWorkspaceMenuItem, P::kEnabled, false},
          {xcmdSave, P::kEnabled, false}, {SaveWorkspaceAsMenuItem, P::kEnabled, false},
          {CloseWorkspaceMenuItem, P::kEnabled, false}, {xcmdNew, P::kEnabled, true},
          {xcmdOpen, P::kEnabled, true}, {NewWorkspaceButton, P::kEnabled, true}, {File1, P::kEnabled, true},
          {Tools1, P::kEnabled, true}, {mnuGoToPortfolioManager, P::kEnabled, true}}},
        {"no child window, a workspace file open", With(none, [](auto& in) { in.workspace_file_open = true; }),
         UpdaterStates, {{CloseWorkspaceMenuItem, P::kEnabled, true}, {SaveWorkspaceMenuItem, P::kEnabled, false}}},
        {"automatic swings", AutoSwingInputs(1, 2), UpdaterStates,
         {{mnuSwingsUnloadPriSwings, P::kEnabled, false}, {menuSwingsSaveAs, P::kEnabled, false},
          {menuSwingsSave, P::kEnabled, false}, {mnuSwingsUnloadRefSwings, P::kEnabled, false},
          {SaveReferenceSwingFileAsMenuItem, P::kEnabled, false},
          {SaveReferenceSwingFileMenuItem, P::kEnabled, false}, {mnuSwingsLoadRefSwings, P::kEnabled, true},
          {SwingTableGraphandStatistics1, P::kEnabled, true}, {EditReferenceMenuItem, P::kEnabled, true}}},
        {"manual swings, primary stored, reference new",
         With(ManualSwingInputs(true, true), [](auto& in) { in.primary_stored = true; }), UpdaterStates,
         {{mnuSwingsUnloadPriSwings, P::kEnabled, true}, {menuSwingsSaveAs, P::kEnabled, true},
          {menuSwingsSave, P::kEnabled, true}, {mnuSwingsUnloadRefSwings, P::kEnabled, true},
          {SaveReferenceSwingFileAsMenuItem, P::kEnabled, true},
          {SaveReferenceSwingFileMenuItem, P::kEnabled, false}, {cmdToggleSwings, P::kEnabled, true},
          {mnuReportComp2Swings, P::kEnabled, true}}},
        {"reference removed while Edit Reference is checked",
         With(ManualSwingInputs(true, false), [](auto& in) { in.edit_reference_checked = true; }), UpdaterStates,
         {{EditReferenceMenuItem, P::kEnabled, false}, {EditReferenceMenuItem, P::kChecked, false},
          {EditPrimaryMenuItem, P::kChecked, true}, {MouseEditSwingsItem, P::kEnabled, true}}},
        {"primary removed, reference left", ManualSwingInputs(false, true), UpdaterStates,
         {{EditPrimaryMenuItem, P::kEnabled, false}, {EditPrimaryMenuItem, P::kChecked, false},
          {EditReferenceMenuItem, P::kChecked, true}, {MouseEditSwingsItem, P::kEnabled, true}}},
        {"no swings: nothing to edit with the mouse", ChartInputs(), UpdaterStates,
         {{MouseEditSwingsItem, P::kEnabled, false}, {EditPrimaryMenuItem, P::kChecked, true},
          {cmdHotPivots, P::kEnabled, false}, {cmdToggleSwings, P::kEnabled, false}}},
        {"mouse swing editing on", With(AutoSwingInputs(1, -1), [](auto& in) { in.state.SetToolMode(7); }),
         UpdaterStates, {{MouseEditSwingsItem, P::kChecked, true}}},
        {"a daily chart", ChartInputs('D'), UpdaterStates,
         {{cmdCD, P::kVisible, true}, {cmdCD, P::kEnabled, true}, {ColorByPeriodMenuItem, P::kEnabled, true},
          {TrainingModeMenuItem, P::kEnabled, true}, {PreviousDayProjectionButton, P::kEnabled, false},
          {DailyPivotLevelsButton, P::kEnabled, true}, {panStatus, P::kVisible, true}}},
        {"a weekly chart", ChartInputs('W'), UpdaterStates,
         {{cmdCD, P::kVisible, false}, {cmdCD, P::kEnabled, false}, {ColorByPeriodMenuItem, P::kEnabled, false},
          {TrainingModeMenuItem, P::kEnabled, false}, {OHLCMenuItem, P::kEnabled, true}}},
        {"an intraday chart", ChartInputs('I'), UpdaterStates,
         {{cmdCD, P::kVisible, false}, {ColorByPeriodMenuItem, P::kEnabled, true},
          {TrainingModeMenuItem, P::kEnabled, true}, {PreviousDayProjectionButton, P::kEnabled, true}}},
        {"a daily chart in training", With(ChartInputs(), [](auto& in) { in.training_mode = true; }), UpdaterStates,
         {{TrainingModeMenuItem, P::kChecked, true}, {AddTrainingBarButton, P::kVisible, true},
          {RemoveTrainingBarButton, P::kEnabled, true}, {TrainingModeOffButton, P::kVisible, true},
          {TrainingLabel, P::kVisible, true}}},
        {"a live chart never offers training",
         With(ChartInputs('I'), [](auto& in) { in.live_chart = in.training_mode = true; }), UpdaterStates,
         {{TrainingModeMenuItem, P::kEnabled, false}, {TrainingModeMenuItem, P::kChecked, false},
          {AddTrainingBarButton, P::kVisible, false}, {TrainingModeCutoffButton, P::kVisible, false}}},
        {"an automatically updated chart never offers training",
         With(ChartInputs('D'), [](auto& in) { in.auto_update_on = in.training_mode = true; }), UpdaterStates,
         {{TrainingModeMenuItem, P::kEnabled, false}, {TrainingModeMenuItem, P::kChecked, false},
          {TrainingModeOffButton, P::kVisible, false}}},
        {"Save Template As with indicators", With(ChartInputs(), [](auto& in) { in.has_indicators = true; }),
         UpdaterStates, {{SaveAsTemplateMenuItem, P::kEnabled, true}}},
        {"Save Template As without indicators", ChartInputs(), UpdaterStates,
         {{SaveAsTemplateMenuItem, P::kEnabled, false}}},
        {"indicators but no chart in the pane",
         With(none, [](auto& in) { in.has_pane = in.has_indicators = true; }), UpdaterStates,
         {{SaveAsTemplateMenuItem, P::kEnabled, false}}},
        {"candlesticks: thickness does not apply, not zoomed",
         With(ChartInputs(), [](auto& in) { in.state.SetBarType(0); in.state.SetThickBars(); }), UpdaterStates,
         {{ThickSpeedButton, P::kEnabled, false}, {ThinSpeedButton, P::kEnabled, false},
          {ThickSpeedButton, P::kDown, true}, {ThinSpeedButton, P::kDown, false},
          {cmdZoomIn, P::kEnabled, true}, {cmdZoomOut, P::kEnabled, false}}},
        {"thin OHLC bars, zoomed", With(ChartInputs(), [](auto& in) { in.state.SetZoomFlag(); }), UpdaterStates,
         {{ThickSpeedButton, P::kEnabled, true}, {ThinSpeedButton, P::kDown, true},
          {cmdZoomOut, P::kEnabled, true}}},
        {"hot pivots, cross hair, last-bar display",
         With(AutoSwingInputs(1, -1), [](auto& in) { in.hot_pivots_on = in.cross_hair_on = in.last_bar_display_on = true; }),
         UpdaterStates,
         {{cmdHotPivots, P::kEnabled, true}, {cmdHotPivots, P::kDown, true}, {xcmdCrossHair, P::kDown, true},
          {LastBarDisplayToggleButton, P::kDown, true}}},
    };
    RunCases(cases);
}

// A button that runs an action shows that action's states: the central
// update names neither its enabling nor the action's (the action's own rule
// does), so the two never disagree.
TEST(CommandStates, TheUpdaterLeavesTheButtonsOfActionsToTheirActions) {
    // Covers three chart intervals and the window with no chart, because an enabling named for one
    // interval alone would slip past a single situation.
    for (const TCommandInputs& in : {ChartInputs('D'), ChartInputs('I'), ChartInputs('W'), TCommandInputs{}}) {
        const TCommandStates s = UpdaterStates(in);
        // The enabled state must be unset here; even a false would fail. Other properties are
        // still the updater's business: UpdaterTable expects it to set the visibility of
        // TrainingModeOffButton.
        for (TCommandId id : {WhatIfButton, LogButton, DayLinesButton, TrainingModeOffButton}) {
            EXPECT_FALSE(s[id].enabled.has_value()) << CommandName(id) << " on '" << in.interval << "'";
        }
    }
}

TEST(CommandStates, StatisticsHintFollowsTheSwingFiles) {
    // A hint is text, not one of the yes-or-no properties in P, so it cannot go through Expect and
    // RunCases.
    struct HintCase {
        TCommandInputs in;
        const char* hint;
    };
    // The rows add one swing file at a time. With neither file the hint asks for the primary, and
    // with the primary alone it speaks of both, so the missing primary is reported first.
    const HintCase cases[] = {
        {ChartInputs(), "A primary swing file is required for statistic reports."},
        {ManualSwingInputs(true, false), "Swing table reports require primary and reference swing files."},
        {ManualSwingInputs(true, true), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdaterStates(c.in)[Statistics1].hint, std::optional<std::string>(c.hint)) << c.hint;
}

TEST(CommandStates, LockedLeavesEveryControlAsItIs) {
    // Both swing files are present, so the same inputs would produce plenty of states without the
    // lock.
    const TCommandInputs in = With(ManualSwingInputs(true, true), [](auto& in) { in.locked = true; });
    const TCommandStates s = UpdaterStates(in);
    // The result carries its own mark that the update was skipped, besides having nothing set in
    // it.
    EXPECT_FALSE(s.updater_ran);
    EXPECT_TRUE(s.Empty());
    // The control check: the same inputs unlocked do give states, so the emptiness above comes
    // from the lock and not from the situation.
    EXPECT_FALSE(UpdaterStates(ManualSwingInputs(true, true)).Empty());

    // The actions' own rules still run on idle and shut the reports while locked.
    RunCases({{"actions while locked", With(ChartInputs('I'), [](auto& in) {
                   in.locked = true;
                   // Set by hand on an intraday chart, because ManualSwingInputs builds a daily
                   // one, where DayLinesAction is disabled anyway. Here the lock has to be what
                   // disables it.
                   in.has_primary = in.has_reference = true;
               }),
               ActionStates,
               {{DTPAction, P::kEnabled, false}, {TRZAction, P::kEnabled, false},
                {WhatIfAction, P::kEnabled, false}, {DayLinesAction, P::kEnabled, false}}}});
}

// Covers the rules of the actions together with the buttons that run them, so a row may expect
// kChecked on an action and kDown on its button.
TEST(CommandStates, ActionTable) {
    TCommandInputs none;
    // The fixtures turn degrees into presence: AutoSwingInputs(1, -1) has a primary because 1 > 0
    // and no reference because -1 is not, so DTPAction is enabled and TRZAction is not.
    // AutoSwingInputs(1, 3) has both, and puts Primary1Button and Reference3Button down while
    // Primary2Button and Reference2Button stay up.
    const std::vector<StateCase> cases = {
        {"no pane", none, ActionStates,
         {{HideIndicatorsAction, P::kEnabled, false}, {HideIndicatorsAction, P::kChecked, true},
          {LogScaleAction, P::kEnabled, false}, {LogScaleAction, P::kChecked, false},
          {DTPAction, P::kEnabled, false}, {Primary1Action, P::kEnabled, false},
          {AddDualTimeFrameBacktestAction, P::kEnabled, false}, {WhatIfAction, P::kEnabled, false}}},
        {"primary swings only", AutoSwingInputs(1, -1), ActionStates,
         {{DTPAction, P::kEnabled, true}, {FTBAction, P::kEnabled, true}, {CTPAction, P::kEnabled, true},
          {CPPAction, P::kEnabled, true}, {TRZAction, P::kEnabled, false}, {PRZAction, P::kEnabled, false},
          {W2BandAction, P::kEnabled, true}}},
        {"primary and reference swings", AutoSwingInputs(1, 2), ActionStates,
         {{TRZAction, P::kEnabled, true}, {PRZAction, P::kEnabled, true}}},
        {"automatic swings: the degree buttons", AutoSwingInputs(1, 3), ActionStates,
         {{Primary1Action, P::kEnabled, true}, {Reference4Action, P::kEnabled, true},
          {Primary1Button, P::kDown, true}, {Primary2Button, P::kDown, false},
          {Reference3Button, P::kDown, true}, {Reference2Button, P::kDown, false},
          {Primary1Button, P::kVisible, true}, {Primary4Button, P::kVisible, true},
          {Reference2Button, P::kVisible, true}, {Reference4Button, P::kVisible, true},
          {ManualPrimaryButton, P::kVisible, false}, {ManualReferenceButton, P::kVisible, false},
          {MakeSwingsButton, P::kDown, false}, {SetupAutoATRSwingsButton, P::kDown, true},
          {ManualPrimaryAction, P::kEnabled, false}, {ManualReferenceAction, P::kEnabled, false}}},
        {"automatic swings hidden", With(AutoSwingInputs(1, 2), [](auto& in) { in.state.HideSwings(); }),
         ActionStates,
         {{Primary1Action, P::kEnabled, false}, {Primary1Button, P::kDown, false},
          {SetupAutoATRSwingsButton, P::kDown, false}}},
        {"manual swings: the manual buttons", ManualSwingInputs(true, false), ActionStates,
         {{Primary1Action, P::kEnabled, false}, {Primary1Button, P::kVisible, false},
          {Primary4Button, P::kVisible, false}, {Reference2Button, P::kVisible, false},
          {Reference4Button, P::kVisible, false}, {ManualPrimaryButton, P::kVisible, true},
          {ManualReferenceButton, P::kVisible, true}, {MakeSwingsButton, P::kDown, true},
          {SetupAutoATRSwingsButton, P::kDown, false}, {ManualPrimaryAction, P::kEnabled, true},
          {ManualPrimaryButton, P::kDown, true}, {ManualReferenceAction, P::kEnabled, true},
          {ManualReferenceButton, P::kDown, false}}},
        {"a weekly chart", ChartInputs('W'), ActionStates,
         {{IntervalHighLowAction, P::kEnabled, false}, {DayLinesAction, P::kEnabled, false}}},
        {"a monthly chart keeps Matrix Cycles", With(ChartInputs('M'), [](auto& in) { in.has_matrix_cycles = true; }),
         ActionStates, {{MatrixCyclesAction, P::kEnabled, true}, {MatrixCyclesLabelsAction, P::kEnabled, true}}},
        {"a quarterly chart has no Matrix Cycles", With(ChartInputs('Q'), [](auto& in) { in.has_matrix_cycles = true; }),
         ActionStates, {{MatrixCyclesAction, P::kEnabled, false}}},
        {"an intraday chart with day lines",
         With(ChartInputs('I'), [](auto& in) { in.state.ShowDayLines(); in.log_scale = true; }), ActionStates,
         {{DayLinesAction, P::kEnabled, true}, {DayLinesButton, P::kDown, true},
          {IntervalHighLowAction, P::kEnabled, false}, {LogScaleAction, P::kChecked, true},
          {LogButton, P::kDown, true}}},
        {"a live chart has no what-if bar", With(ChartInputs('I'), [](auto& in) { in.live_chart = true; }), ActionStates,
         {{WhatIfAction, P::kEnabled, false}}},
        {"a daily chart with day lines in its state: none drawn",
         With(ChartInputs('D'), [](auto& in) { in.state.ShowDayLines(); }), ActionStates,
         {{DayLinesAction, P::kEnabled, false}, {DayLinesAction, P::kChecked, false},
          {DayLinesButton, P::kDown, false}}},
        {"an intraday chart with day lines, locked", With(ChartInputs('I'), [](auto& in) {
             // Together with the lock below, this shows that enabled and checked are decided
             // separately: the action is disabled but stays checked and its button down. On the
             // daily chart in the row above, the same flag leaves both off.
             in.state.ShowDayLines();
             in.locked = true;
         }),
         ActionStates,
         {{DayLinesAction, P::kEnabled, false}, {DayLinesAction, P::kChecked, true}, {DayLinesButton, P::kDown, true}}},
        {"indicators hidden, bands, backtest hits",
         With(AutoSwingInputs(1, -1), [](auto& in) {
             // The sense is inverted: HideIndicatorsAction is checked when overlay indicators are
             // not drawn. The "no pane" row expects it checked too, though disabled.
             in.draws_overlay_indicators = false;
             // One band is switched on so that its own button goes down while W2BandButton stays
             // up, which would catch band positions being mixed up between buttons.
             in.band_visible[6] = true;
             // Having hits is enough to enable both the show/hide and the clear action; whether
             // the hits are shown is left at its default here.
             in.has_backtest_hits = true;
         }),
         ActionStates,
         {{HideIndicatorsAction, P::kEnabled, true}, {HideIndicatorsAction, P::kChecked, true},
          {HideIndicatorsButton, P::kDown, true}, {ButterflyBandButton, P::kDown, true},
          {W2BandButton, P::kDown, false}, {ToggleHideShowBacktestAction, P::kEnabled, true},
          {ClearBacktestAction, P::kEnabled, true}}},
        {"eSignal selected", With(none, [](auto& in) { in.feed = TLiveFeed::kESignal; }), ActionStates,
         {{GetESignalSettingsAction, P::kVisible, true}, {SymbolDefaultsAction, P::kVisible, true},
          {EditSymbolHistoryAction, P::kVisible, true}, {ESignalSettingsMenu, P::kVisible, true},
          {QuoteComSettingsMenu, P::kVisible, false}}},
        {"no feed", none, ActionStates,
         {{GetESignalSettingsAction, P::kVisible, false}, {EditSymbolHistoryAction, P::kVisible, false},
          {ESignalSettingsMenu, P::kVisible, false}, {QuoteComSettingsMenu, P::kVisible, false}}},
    };
    RunCases(cases);
}

// Follows one set of inputs through successive changes, calling ActionStates afresh each time
// because a result does not follow later edits to its inputs.
TEST(CommandStates, CaptionsOfTheFeedAndBacktestActions) {
    TCommandInputs in;
    EXPECT_EQ(ActionStates(in)[ConnectToeSignalAction].caption, "eSignal Not connected");
    in.esignal_status = TFeedStatus::kAskingFailed;
    EXPECT_EQ(ActionStates(in)[ConnectToeSignalAction].caption, "eSignal Failure");
    // With kText, the caption is put together from a fixed "eSignal " and the status text, giving
    // "eSignal Connected". The two statuses checked before it have wording of their own and need
    // no text.
    in.esignal_status = TFeedStatus::kText;
    in.esignal_status_text = "Connected";
    EXPECT_EQ(ActionStates(in)[ConnectToeSignalAction].caption, "eSignal Connected");

    in = ChartInputs();
    // The caption names what the action would do next, not the present state: "Show" while no hits
    // are shown, "Hide" once they are.
    EXPECT_EQ(ActionStates(in)[ToggleHideShowBacktestAction].caption, "Show");
    in.has_backtest_hits = true;
    in.backtest_hits_shown = true;
    EXPECT_EQ(ActionStates(in)[ToggleHideShowBacktestAction].caption, "Hide");
}

TEST(CommandStates, MenuOpenings) {
    TCommandInputs in;
    // The lambdas choose the menu, as MenuOpeningStates takes the opening menu's id besides the
    // inputs. With no chart, neither bar type may be ticked, so a menu opened after the last chart
    // closes shows no leftover choice.
    RunCases({
        {"Chart menu with no chart", in, [](const auto& i) { return MenuOpeningStates(Chart1, i); },
         {{Chart1, P::kEnabled, false}, {OHLCMenuItem, P::kChecked, false},
          {CandleSticksMenuItem, P::kChecked, false}, {ColorByPeriodMenuItem, P::kChecked, false}}},
        {"Chart menu on candlesticks", With(ChartInputs(), [](auto& i) { i.state.SetBarType(0); }),
         [](const auto& i) { return MenuOpeningStates(Chart1, i); },
         {{Chart1, P::kEnabled, true}, {CandleSticksMenuItem, P::kChecked, true},
          {OHLCMenuItem, P::kChecked, false}}},
        {"Workspaces menu, flipping off", in, [](const auto& i) { return MenuOpeningStates(Workspaces1, i); },
         {{Cascade1, P::kEnabled, false}, {TileVerticalMenuItem, P::kEnabled, false},
          {EnableFlippingMenuItem, P::kChecked, false}, {NextWorkspaceMenuItem, P::kEnabled, false}}},
        {"Workspaces menu with windows and flipping",
         With(ChartInputs(), [](auto& i) { i.flipping_enabled = true; }),
         [](const auto& i) { return MenuOpeningStates(Workspaces1, i); },
         {{Cascade1, P::kEnabled, true}, {ArrangeIcons1, P::kEnabled, true},
          {TileHorizontalMenuItem, P::kEnabled, true}, {EnableFlippingMenuItem, P::kChecked, true},
          {PreviousWorkspaceMenuItem, P::kEnabled, true}, {NextWorkspaceAction, P::kEnabled, true}}},
        // A flip would take the workspace from under the window that holds the charts.
        {"Workspaces menu with flipping, the charts locked",
         With(ChartInputs(), [](auto& i) {
             // The flag stays on under the lock, so EnableFlippingMenuItem must remain checked
             // while the next and previous commands are disabled. The row before has the same
             // inputs without the lock and expects those it lists to be enabled.
             i.flipping_enabled = true;
             i.locked = true;
         }),
         [](const auto& i) { return MenuOpeningStates(Workspaces1, i); },
         {{EnableFlippingMenuItem, P::kChecked, true}, {NextWorkspaceMenuItem, P::kEnabled, false},
          {PreviousWorkspaceMenuItem, P::kEnabled, false}, {NextWorkspaceAction, P::kEnabled, false},
          {PreviousWorkspaceAction, P::kEnabled, false}}},
    });
    // Opening this menu sets nothing, even with a chart present, so its items keep the states they
    // already had.
    EXPECT_TRUE(MenuOpeningStates(Tools1, ChartInputs()).Empty());
}

TEST(CommandStates, FlagsTakeOverOnlyWhatIsSet) {
    // One object lives through the whole test, as its memory is what is being tested. The order of
    // the Apply calls matters: the first has to turn flags on, or the locked update would have
    // nothing to preserve.
    TCommandFlags flags;
    flags.Apply(UpdaterStates(ChartInputs()));
    EXPECT_TRUE(flags.Enabled(Chart1));
    EXPECT_TRUE(flags.Visible(panStatus));
    // Checked although the chart has no swings: EditPrimaryMenuItem is the default choice, as the
    // "no swings" row of UpdaterTable also expects.
    EXPECT_TRUE(flags.Checked(EditPrimaryMenuItem));
    // These inputs have no chart, so without the lock they would disable Chart1. The lock makes
    // the result empty, and Apply must leave unset properties as they were.
    flags.Apply(UpdaterStates(With(TCommandInputs{}, [](auto& in) { in.locked = true; })));
    EXPECT_TRUE(flags.Enabled(Chart1)) << "a locked update changes nothing";
    // The same inputs without the lock now set false explicitly, and that does replace the stored
    // true. Unset keeps a flag; false clears it.
    flags.Apply(UpdaterStates(TCommandInputs{}));
    EXPECT_FALSE(flags.Enabled(Chart1));
    EXPECT_FALSE(flags.Visible(panStatus));
}
