// command_states.cpp — the enabling rules of the main window's controls.
// The updater's rules run in the order the window applies them: a later rule
// on the same control (the thin and thick buttons) overrides an earlier one.
#include "shell/command_states.h"

#include <initializer_list>

using enum TCommandId;

namespace {

using Ids = std::initializer_list<TCommandId>;

void Enable(TCommandStates& s, Ids ids, bool on) {
    for (TCommandId id : ids) s[id].enabled = on;
}

// Visible and enabled together (the training buttons, the calendar-days button).
void Show(TCommandStates& s, Ids ids, bool on) {
    for (TCommandId id : ids) {
        s[id].visible = on;
        s[id].enabled = on;
    }
}

bool Daily(const TCommandInputs& in) { return in.has_chart && in.interval == 'D'; }
bool Intraday(const TCommandInputs& in) { return in.has_chart && in.interval == 'I'; }

constexpr int kMouseSwingEditing = 7;

}  // namespace

bool TCommandStates::Empty() const {
    for (const auto& e : elements_)
        if (!e.Empty()) return false;
    return true;
}

TCommandStates UpdaterStates(const TCommandInputs& in) {
    TCommandStates s;
    if (in.locked) return s;  // the lock's holder decides until it unlocks
    s.updater_ran = true;
    const bool chart = in.has_chart;
    const bool primary = chart && in.has_primary;
    const bool reference = chart && in.has_reference;

    Enable(s, {xcmdNew, xcmdOpen, NewWorkspaceButton, File1, Tools1}, true);
    s.matrix_cycles_to_pane = chart;

    // The What-If, Log and day-lines buttons show their actions, whose own
    // rules (ActionStates) enable them.
    Enable(s, {Chart1, LastBarDisplayToggleButton, Indicators1, Statistics1}, chart);
    if (chart) s[LastBarDisplayToggleButton].down = in.last_bar_display_on;
    if (!in.has_primary)
        s[Statistics1].hint = "A primary swing file is required for statistic reports.";
    else if (!in.has_reference)
        s[Statistics1].hint = "Swing table reports require primary and reference swing files.";
    else
        s[Statistics1].hint = "";

    Enable(s, {mnuGoToPortfolioManager, QVSetupScannerItem, QVAlertScannerItem}, true);
    s[SaveAsTemplateMenuItem].enabled = chart && in.has_indicators;
    Enable(s, {mnuFilePrint, mnuSwingsLoadPriSwings}, chart);

    // Manual swing files can be unloaded and saved; automatic degrees cannot.
    const bool primary_file = primary && !in.auto_swings;
    const bool reference_file = reference && !in.auto_swings;
    Enable(s, {mnuSwingsUnloadPriSwings, menuSwingsSaveAs}, primary_file);
    Enable(s, {mnuSwingsLoadRefSwings, AnniversaryStatisticsReport1, SwingTableGraphandStatistics1}, primary);
    Enable(s, {mnuSwingsUnloadRefSwings, SaveReferenceSwingFileAsMenuItem}, reference_file);
    s[menuSwingsSave].enabled = primary_file && in.primary_stored;
    s[SaveReferenceSwingFileMenuItem].enabled = reference_file && in.reference_stored;
    Enable(s, {MakeSwingsButton, SetupAutoATRSwingsButton}, chart);

    // The edit check moves to the one set that can still be edited.
    const bool edit_primary = primary;
    const bool edit_reference = reference;
    bool reference_checked = in.edit_reference_checked;
    if (!edit_primary && edit_reference) reference_checked = true;
    if (!edit_reference) reference_checked = false;
    s[EditPrimaryMenuItem].enabled = edit_primary;
    s[EditReferenceMenuItem].enabled = edit_reference;
    s[EditPrimaryMenuItem].checked = !reference_checked;
    s[EditReferenceMenuItem].checked = reference_checked;
    s[MouseEditSwingsItem].enabled = reference_checked ? in.has_reference : in.has_primary;
    s[MouseEditSwingsItem].checked = chart && in.state.ToolMode() == kMouseSwingEditing;

    Enable(s, {StudiesMenuItem, Bars1, Notes1, mnuReportTimeBet2Dates, PastandFutureDates1}, chart);
    s[mnuReportComp2Swings].enabled = in.has_primary;
    Enable(s, {cmdMoreBars, cmdFewerBars, cmdTallerBars, cmdShorterBars, ThinSpeedButton, ThickSpeedButton,
               cmdToggleBars, cmdScrollUp, cmdScrollDn, cmdScrollLeft, cmdScrollRight},
           chart);
    s[cmdToggleSwings].enabled = in.has_primary;
    Show(s, {cmdCD}, Daily(in));
    s[PreviousDayProjectionButton].enabled = Intraday(in);
    s[DailyPivotLevelsButton].enabled = chart;
    Enable(s, {OHLCMenuItem, CandleSticksMenuItem, ColorBarsMenuItem, LinesThroughClosesMenuItem}, chart);
    s[ColorByPeriodMenuItem].enabled = Daily(in) || Intraday(in);
    if (chart) {
        s[ThickSpeedButton].down = in.state.IsThickBars();
        s[ThinSpeedButton].down = !in.state.IsThickBars();
        const bool thickness_matters = in.state.IsOHLCBars() || in.state.IsColorByPeriod();
        Enable(s, {ThickSpeedButton, ThinSpeedButton}, thickness_matters);
    }
    s[cmdZoomIn].enabled = chart;
    s[cmdZoomOut].enabled = chart && in.state.IsZoomed();

    Enable(s, {xcmdPctPrice, xcmdPriceCounts, xcmdTimeCounts, xcmdPivotLabels, xcmdDates, xcmdAddText, xcmdArrow,
               CycleAccordionToolButton, PriceLineFlyoutButton, xcmdCrossHair, BoxButton, cmdDateFileCounts,
               ShowLineToolsButton, LineToolsPanel, FibPriceButtonPanel, FibTimeButtonPanel,
               CombinedTimeAndPricePanel, AutoFibPriceCheckBox, AutoFibPriceLabel, xcmdFibPrice,
               CombinedPriceAndTimeButton},
           chart);
    s[cmdHotPivots].enabled = in.has_primary;
    if (in.has_primary) s[cmdHotPivots].down = in.hot_pivots_on;
    s[xcmdCrossHair].down = chart && in.cross_hair_on;

    // Training needs bars that come only from the file as it stands.
    const bool fixed_bars = !in.live_chart && !in.auto_update_on;
    const bool training_checked = chart && fixed_bars && in.training_mode;
    s[TrainingModeMenuItem].enabled = (Daily(in) || Intraday(in)) && fixed_bars;
    s[TrainingModeMenuItem].checked = training_checked;
    Show(s, {AddTrainingBarButton, RemoveTrainingBarButton, TrainingModeCutoffButton, TrainingLabel},
         training_checked);
    // The close button shows the training action, enabled by the item's rule above.
    s[TrainingModeOffButton].visible = training_checked;

    s[panStatus].visible = chart;
    Enable(s, {SaveWorkspaceMenuItem, xcmdSave, SaveWorkspaceAsMenuItem}, in.any_child_window);
    s[CloseWorkspaceMenuItem].enabled = in.any_child_window || in.workspace_file_open;
    s[SetSnapToButton].enabled = chart;
    return s;
}

TCommandStates ActionStates(const TCommandInputs& in) {
    TCommandStates s;
    const bool pane = in.has_pane;
    const bool chart = in.has_chart;

    s[HideIndicatorsAction].enabled = pane;
    const bool indicators_hidden = !pane || !in.draws_overlay_indicators;
    s[HideIndicatorsAction].checked = indicators_hidden;
    s[HideIndicatorsButton].down = indicators_hidden;

    Enable(s, {DTPAction, FTBAction, CTPAction, CPPAction}, in.has_primary && !in.locked);
    Enable(s, {TRZAction, PRZAction}, in.has_primary && in.has_reference && !in.locked);
    s[WhatIfAction].enabled = chart && !in.locked && !in.live_chart;
    s[EditSymbolHistoryAction].visible = in.feed != TLiveFeed::kNone;
    s[SortSymbolsAction].checked = in.symbols_sorted;

    s[LogScaleAction].enabled = pane;
    s[LogScaleAction].checked = pane && in.log_scale;
    if (pane) s[LogButton].down = in.log_scale;

    s[IntervalHighLowAction].enabled = Daily(in);

    // A button that shows an action follows the action's check mark when the
    // action changes, so the swing and band rules set both. The swings a
    // window holding the charts measures stay as it found them: the lock
    // holds every command that changes them, while the buttons still show
    // the degrees in use.
    const bool degrees = pane && in.auto_swings && in.state.SwingsShown();
    const TCommandId primary_actions[] = {Primary1Action, Primary2Action, Primary3Action, Primary4Action};
    const TCommandId primary_buttons[] = {Primary1Button, Primary2Button, Primary3Button, Primary4Button};
    for (int n = 1; n <= 4; ++n) {
        s[primary_actions[n - 1]].enabled = degrees && !in.locked;
        s[primary_buttons[n - 1]].down = degrees && in.primary_degree == n;
        s[primary_actions[n - 1]].checked = degrees && in.primary_degree == n;
    }
    const TCommandId reference_actions[] = {Reference2Action, Reference3Action, Reference4Action};
    const TCommandId reference_buttons[] = {Reference2Button, Reference3Button, Reference4Button};
    for (int n = 2; n <= 4; ++n) {
        s[reference_actions[n - 2]].enabled = degrees && !in.locked;
        s[reference_buttons[n - 2]].down = degrees && in.reference_degree == n;
        s[reference_actions[n - 2]].checked = degrees && in.reference_degree == n;
    }

    // The manual-swings button switches the panel between its two manual
    // buttons and the seven degree buttons.
    const bool manual = pane && in.manual_swings;
    s[MakeSwingsButton].down = manual;
    for (TCommandId id : {ManualPrimaryButton, ManualReferenceButton}) s[id].visible = manual;
    for (TCommandId id : primary_buttons) s[id].visible = !manual;
    for (TCommandId id : reference_buttons) s[id].visible = !manual;
    s[SetupAutoATRSwingsButton].down = pane && in.auto_swings && in.state.SwingsShown();
    s[AutoSwingsAction].checked = pane && in.auto_swings && in.state.SwingsShown();
    s[ManualSwingsAction].checked = manual;
    s[ManualPrimaryAction].enabled = manual && !in.locked;
    s[ManualPrimaryButton].down = in.has_primary;
    s[ManualReferenceAction].enabled = manual && in.has_primary && !in.locked;
    s[ManualReferenceButton].down = in.has_reference;

    s[UndoAction].enabled = in.can_undo;
    s[UpdateTimerVisibleAction].checked = in.show_auto_timer;
    s[ShowIndicatorValueAction].checked = in.show_indicator_values;
    s[ShowChartIndicatorValuesAction].checked = in.show_chart_indicator_values;
    s[AlertPopUpAction].checked = in.alert_popup;
    s[LineLabelsWantedAction].checked = in.line_labels_wanted;
    s[ShortcutComputationsAction].checked = in.shortcut_computations;

    const TCommandId band_actions[] = {W2BandAction,  W3BandAction,      W4BandAction,       W5BandAction,
                                       WCBandAction,  GartleyBandAction, ButterflyBandAction};
    const TCommandId band_buttons[] = {W2BandButton,  W3BandButton,      W4BandButton,       W5BandButton,
                                       WCBandButton,  GartleyBandButton, ButterflyBandButton};
    for (std::size_t k = 0; k < in.band_visible.size(); ++k) {
        s[band_actions[k]].enabled = in.has_primary;
        s[band_buttons[k]].down = in.has_primary && in.band_visible[k];
        s[band_actions[k]].checked = in.has_primary && in.band_visible[k];
    }
    // One of the two anchors is always down; the last confirmed pivot without a pane.
    s[WaveBandsOnLastConfirmedPivotButton].down = !in.bands_follow_marker;
    s[WaveBandsOnMarkerPivotButton].down = in.bands_follow_marker;

    const bool esignal = in.feed == TLiveFeed::kESignal;
    for (TCommandId id : {GetESignalSettingsAction, SymbolDefaultsAction}) s[id].visible = esignal;
    switch (in.esignal_status) {
    case TFeedStatus::kNoFeedObject: s[ConnectToeSignalAction].caption = "eSignal Not connected"; break;
    case TFeedStatus::kAskingFailed: s[ConnectToeSignalAction].caption = "eSignal Failure"; break;
    case TFeedStatus::kText: s[ConnectToeSignalAction].caption = "eSignal " + in.esignal_status_text; break;
    }
    s[SymbolDetailsAction].enabled = in.symbol_info_service;

    const bool cycle_interval = in.interval == 'D' || in.interval == 'M' || in.interval == 'W';
    Enable(s, {MatrixCyclesAction, MatrixCyclesLabelsAction}, pane && in.has_matrix_cycles && cycle_interval);

    // Day lines are drawn on intraday bars only: elsewhere the button is up.
    const bool intraday = chart && in.interval == 'I';
    s[DayLinesAction].enabled = intraday && !in.locked;
    s[DayLinesAction].checked = intraday && in.state.DayLinesShown();
    s[DayLinesButton].down = intraday && in.state.DayLinesShown();

    const bool hits = pane && in.has_backtest_hits;
    s[ToggleHideShowBacktestAction].enabled = hits;
    s[ToggleHideShowBacktestAction].caption = hits && in.backtest_hits_shown ? "Hide" : "Show";
    s[ClearBacktestAction].enabled = hits;
    s[AddDualTimeFrameBacktestAction].enabled = pane;

    // The feed submenus follow the selected feed (the idle hook's own step).
    s[ESignalSettingsMenu].visible = esignal;
    s[QuoteComSettingsMenu].visible = in.feed == TLiveFeed::kQuoteCom;
    return s;
}

TCommandStates MenuOpeningStates(TCommandId menu, const TCommandInputs& in) {
    TCommandStates s;
    if (menu == Workspaces1) {
        Enable(s, {Cascade1, ArrangeIcons1, TileHorizontalMenuItem, TileVerticalMenuItem}, in.any_child_window);
        s[EnableFlippingMenuItem].checked = in.flipping_enabled;
        // The flip would take the workspace from under the window that holds the charts.
        Enable(s, {PreviousWorkspaceMenuItem, NextWorkspaceMenuItem, PreviousWorkspaceAction, NextWorkspaceAction},
               in.flipping_enabled && !in.locked);
    } else if (menu == Chart1) {
        s = UpdaterStates(in);
        const TCommandId by_type[] = {CandleSticksMenuItem, LinesThroughClosesMenuItem, OHLCMenuItem,
                                      ColorBarsMenuItem, ColorByPeriodMenuItem};
        const int type = in.state.GetBarType();
        for (int t = 0; t < 5; ++t) s[by_type[t]].checked = in.has_chart && t == type;
    }
    return s;
}

TLockRefusals LockRefusals() {
    static constexpr TCommandId kMenus[] = {File1, Chart1, Indicators1, Statistics1, Tools1};
    // New Chart, the workspace's Open, Save and New, the flips, and the
    // hide-indicators and swing buttons; the left and right panels' buttons
    // are refused with their panels, the tab bar and the other windows too.
    static constexpr TCommandId kCommands[] = {
        xcmdNew,          xcmdOpen,         xcmdSave,         NewWorkspaceButton,        NextWorkspaceAction,
        PreviousWorkspaceAction, NextWorkspaceMenuItem, PreviousWorkspaceMenuItem, HideIndicatorsButton,
        MakeSwingsButton, SetupAutoATRSwingsButton};
    return {kMenus, kCommands};
}

void TCommandFlags::Apply(const TCommandStates& states) {
    for (std::size_t i = 1; i < kCommandCount; ++i) {
        const TElementState& e = states[static_cast<TCommandId>(i)];
        if (e.enabled) enabled.set(i, *e.enabled);
        if (e.visible) visible.set(i, *e.visible);
        if (e.checked) checked.set(i, *e.checked);
    }
}
