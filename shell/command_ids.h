// command_ids.h — one name for every menu, menu item, button, panel and
// action of the main window, and for the few key-map effects that no control
// runs. The command table, the command states and the key map all name a
// command by this id, so a key, its menu item and its enabling rule can never
// drift apart. The enumerator is the control's own object name; the windows
// find their control with CommandFromName(objectName()).
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

// X(name) once per id, grouped by where the control lives.
#define QV_COMMAND_IDS(X)                                                                              \
    /* top-level menus */                                                                              \
    X(File1) X(Edit1) X(Workspaces1) X(Chart1) X(Indicators1) X(Scans1) X(Reports1) X(Statistics1)     \
    X(Tools1) X(MatrixCycles1) X(Help1) X(AutoFlip1) X(Backtest1)                                      \
    /* File */                                                                                         \
    X(mnuGoToPortfolioManager) X(NewChart1) X(NewGroup1) X(mnuFilePrint) X(PrintGroupMenuItem)         \
    X(PrintSetup1) X(mnuFileExit)                                                                      \
    /* Edit */                                                                                         \
    X(copyChart1) X(PasteChart1) X(CloneChart1) X(UndoAction1)                                         \
    /* Workspaces */                                                                                   \
    X(NewWorkspace1) X(OpenWorkspace1) X(SaveWorkspaceMenuItem) X(SaveWorkspaceAsMenuItem)             \
    X(CloseWorkspaceMenuItem) X(DeleteWorkspaceItem) X(BuildWorkspacesfromPortfolioItem)               \
    X(GroupofWorkspacesfromQuoteComSymbolListItem) X(EnableFlippingMenuItem)                           \
    X(PreviousWorkspaceMenuItem) X(NextWorkspaceMenuItem) X(AutoFlipItem) X(SetAutoFlipIntervalItem)   \
    X(TileHorizontalMenuItem) X(TileVerticalMenuItem) X(Cascade1) X(ArrangeIcons1)                     \
    X(OpenLastWorkspaceonStartup1)                                                                     \
    /* Chart */                                                                                        \
    X(BarTypeMenuItem) X(OHLCMenuItem) X(CandleSticksMenuItem) X(LinesThroughClosesMenuItem)           \
    X(ColorBarsMenuItem) X(ColorByPeriodMenuItem) X(LoadTemplateMenuItem) X(SaveAsTemplateMenuItem)    \
    X(Bars1) X(StudiesMenuItem) X(Notes1) X(TrainingModeMenuItem) X(AlertsMenuItem) X(CaptureasGIF1)   \
    X(Email1) X(AL3)                                                                                   \
    /* Scans */                                                                                        \
    X(QVSetupScannerItem) X(QVAlertScannerItem) X(QVEOWScanner1) X(RocAndQVOscillatorScanner1)         \
    X(QVOscillatorWeeklytoDailyScanItem)                                                               \
    /* Reports */                                                                                      \
    X(DTPAction1) X(AL1) X(TRZ1) X(CTP1) X(CPP1) X(PRZ1)                                               \
    /* Statistics */                                                                                   \
    X(AnniversaryStatisticsReport1) X(SwingTableGraphandStatistics1) X(IntervalHighLow1)               \
    /* Tools */                                                                                        \
    X(mnuReportComp2Swings) X(mnuReportTimeBet2Dates) X(PastandFutureDates1) X(DeleteSwingFile1)       \
    X(mnuToolsKeyboardShortcuts) X(Calendar1) X(BackupQVDatabase) X(EditSymbolHistory1) X(Fonts1)      \
    X(ChartFont1) X(PriceLabels1) X(PriceAxisFont1) X(SetTimeAxisFont1) X(BarDateFont1)                \
    X(SetColorsItem) X(ShowTimer1) X(SilentAlertsItem) X(Showlinevaluesashints1)                       \
    X(ESignalSettingsMenu) X(ESignalSettings2) X(SymbolDefaults1) X(ConnecttoeSignal1)                 \
    X(SymbolDetails1) X(QuoteComSettingsMenu) X(Status1) X(QuoteComSettingsItem)                       \
    X(DefaultTemplateItem) X(log1) X(ShortcutComputationsItem) X(Configure1)                           \
    /* Matrix Cycles */                                                                                \
    X(MatrixCyclesItem) X(EditMatrixCyclesItem) X(MatrixCyclesLabels1)                                 \
    /* Help */                                                                                         \
    X(QVHomePage1) X(TutorialsGettingStartedVideosItem) X(HelpTopics1) X(ShowKeyboardShortcuts1)       \
    X(AboutQV1)                                                                                        \
    /* Backtest */                                                                                     \
    X(New1) X(ToggleHideShowBacktestItem) X(ClearBacktestItem)                                         \
    /* swings popup menu */                                                                            \
    X(MakenewmanualswingfileItem) X(mnuSwingsLoadPriSwings) X(mnuSwingsUnloadPriSwings)                \
    X(mnuSwingsLoadRefSwings) X(mnuSwingsUnloadRefSwings) X(menuSwingsSave) X(menuSwingsSaveAs)        \
    X(SaveReferenceSwingFileMenuItem) X(SaveReferenceSwingFileAsMenuItem) X(EditPrimaryMenuItem)       \
    X(EditReferenceMenuItem) X(MouseEditSwingsItem)                                                    \
    /* regions and panels */                                                                           \
    X(panStatus) X(DocRight) X(DocLeft) X(ChartsTabControl) X(TopControlBar) X(WorkspaceTabControl)    \
    X(LiveDataPanel) X(BasicButtonPanel) X(FibPriceButtonPanel) X(FibTimeButtonPanel)                  \
    X(CombinedTimeAndPricePanel) X(WaveBandsPanel) X(LineToolsPanel)                                   \
    /* Fib time panel */                                                                               \
    X(xcmdFibTime2) X(xcmdFibTime3) X(FastFibTButton)                                                  \
    /* right panel */                                                                                  \
    X(cmdZoomIn) X(cmdZoomOut) X(cmdTallerBars) X(cmdShorterBars) X(cmdMoreBars) X(cmdFewerBars)       \
    X(cmdScrollDn) X(cmdScrollUp) X(cmdScrollLeft) X(cmdScrollRight) X(cmdHotPivots) X(cmdCD)          \
    X(DummyPinInButton) X(ThinSpeedButton) X(ThickSpeedButton) X(cmdToggleBars) X(cmdToggleSwings)     \
    X(LastBarDisplayToggleButton) X(AddTrainingBarButton) X(RemoveTrainingBarButton)                   \
    X(TrainingModeCutoffButton) X(WhatIfButton) X(TrainingModeOffButton) X(SetSnapToButton)            \
    X(LogButton) X(DayLinesButton)                                                                     \
    /* left panel */                                                                                   \
    X(xcmdPctPrice) X(xcmdPriceCounts) X(xcmdTimeCounts) X(xcmdPivotLabels) X(xcmdDates)               \
    X(xcmdAddText) X(xcmdArrow) X(CycleAccordionToolButton) X(PriceLineFlyoutButton) X(xcmdCrossHair)  \
    X(BoxButton) X(cmdDateFileCounts) X(ShowLineToolsButton) X(PreviousDayProjectionButton)            \
    X(DailyPivotLevelsButton) X(SpeedButton1) X(SpeedButton2)                                          \
    /* line-tools panel */                                                                             \
    X(xcmdTrendLine) X(xcmdParallelLine) X(xcmdAndrewsLine) X(xcmdBabsonLine) X(xcmdGannAngles)        \
    X(xcmdRetAngles) X(xcmdRegressionLines) X(xcmdPTSquares) X(CloseLineToolsPanelButton)              \
    /* basic button panel */                                                                           \
    X(Primary1Button) X(Primary2Button) X(Primary3Button) X(Primary4Button) X(Reference2Button)        \
    X(Reference3Button) X(Reference4Button) X(ManualPrimaryButton) X(ManualReferenceButton)            \
    X(MakeSwingsButton) X(SetupAutoATRSwingsButton) X(WaveBandButton) X(xcmdNew) X(xcmdOpen)           \
    X(xcmdSave) X(NewWorkspaceButton) X(HideIndicatorsButton) X(AlistListButton)                       \
    /* Fib price panel: the tool buttons, the Auto box and the label beside it */                     \
    X(cmdRETup) X(cmdRETdn) X(cmdAPPup) X(cmdAPPdn) X(cmdEXPup) X(cmdEXPdn)                            \
    X(AutoFibPriceCheckBox) X(AutoFibPriceLabel)                                                       \
    X(xcmdFibPrice)                                                                                    \
    /* Fib time panel's P-T and the combined time-and-price panel */                                   \
    X(CombinedPriceAndTimeButton) X(CombinedTime2RetraceUpButton) X(CombinedTime2RetraceDownButton)    \
    X(CombinedTime3AppUpButton) X(CombinedTime3AppDownButton) X(CloseCombinedTimeAndPricePanelButton)  \
    /* live-data panel */                                                                              \
    X(QuoteGridMenuButton)                                                                             \
    /* wave-band panel */                                                                              \
    X(W2BandButton) X(W3BandButton) X(W4BandButton) X(W5BandButton) X(WCBandButton)                    \
    X(GartleyBandButton) X(ButterflyBandButton) X(WaveBandsOnLastConfirmedPivotButton)                 \
    X(WaveBandsOnMarkerPivotButton) X(WaveBandsCloseButton)                                            \
    /* the training "T" label of the status panel */                                                   \
    X(TrainingLabel)                                                                                   \
    /* actions */                                                                                      \
    X(BackupAction) X(HideIndicatorsAction) X(NewQuoteGridAction) X(AlertGridAction)                   \
    X(NewLiveChartAction) X(DTPAction) X(FTBAction) X(TRZAction) X(PRZAction) X(CTPAction)             \
    X(CPPAction) X(EditSymbolHistoryAction) X(SortSymbolsAction) X(WhatIfAction)                       \
    X(TrainingModeAction) X(NextWorkspaceAction) X(PreviousWorkspaceAction)                            \
    X(OpenLastWorkspaceAction) X(OpenQuoteGridAction) X(DeleteQuoteListAction)                         \
    X(QuoteGridMenuHelpAction) X(BarDateFontAction) X(ChartFontAction) X(PriceLabelFontAction)         \
    X(PriceAxisFontAction) X(FormulaStudyAction) X(ClearWorkspaceTabsAction)                           \
    X(ShowWorkspaceTabsAction) X(LogScaleAction) X(IntervalHighLowAction) X(Primary1Action)            \
    X(Primary2Action) X(Primary3Action) X(Primary4Action) X(Reference2Action) X(Reference3Action)      \
    X(Reference4Action) X(ManualSwingsAction) X(AutoSwingsAction) X(ManualPrimaryAction)               \
    X(ManualReferenceAction) X(UndoAction) X(UpdateTimerVisibleAction) X(ShowIndicatorValueAction)     \
    X(ShowChartIndicatorValuesAction) X(AlertPopUpAction) X(LineLabelsWantedAction)                    \
    X(ShortcutComputationsAction) X(W2BandAction) X(W3BandAction) X(W4BandAction) X(W5BandAction)      \
    X(WCBandAction) X(GartleyBandAction) X(ButterflyBandAction) X(AutoFlipAction)                      \
    X(GetESignalSettingsAction) X(SymbolDefaultsAction) X(ConnectToeSignalAction)                      \
    X(SymbolDetailsAction) X(MatrixCyclesAction) X(EditMatrixCyclesAction)                             \
    X(MatrixCyclesLabelsAction) X(EmailChartAction) X(CopyChartAction) X(PasteChartAction)             \
    X(CloneChartAction) X(DayLinesAction) X(ToggleHideShowBacktestAction) X(ClearBacktestAction)       \
    X(AddDualTimeFrameBacktestAction)                                                                  \
    /* key-map effects that no control runs, named after what they call */                             \
    X(ToggleToolBars) X(ActivatePreviousChild) X(ActivateNextChild) X(ScrollPage) X(MarkerKey)         \
    X(ZoomInView) X(ZoomOutView) X(ToggleFreezeScale) X(ResetView) X(ToggleGrid)                       \
    X(ToggleTimeStudies) X(ToggleTabbedStudies) X(EditPivotAtMarker) X(CycleZoom) X(StartAtMarker)     \
    X(EndAtMarker) X(UpdateAllChartsFromFiles) X(LineToolPageDown)

// Turns the name list into a dense run of integers that serve both as identities and as array
// positions. The same list is expanded again into the name table, so an enumerator and its text
// sit at the same index, and the two conversion functions go between them by that index. The state
// table and the flag bitsets are sized by kCommandCount and addressed by the cast id, so the rule
// that sets a command's state and the reader that asks for its flag meet in one slot. Adding a
// name to the list extends them all at the next build.
enum class TCommandId : unsigned short {
    // Takes value 0, so a value-initialized id, TCommandId{}, names no command. CommandFromName
    // never returns it, and TCommandFlags::Apply starts at 1, so a state written to this slot does
    // not reach the flags. It has to stay first: the name table opens with one empty string to
    // match it, and moving it would shift names away from their ids. Where the enumerators are
    // imported with "using enum", a bare kNone means this one, while the feed's is spelled
    // TLiveFeed::kNone.
    kNone,
// The comma belongs to the macro because the list puts only spaces and comments between its
// entries; the last comma separates the final name from kCount. An entry must be a valid C++
// identifier and not a keyword, since it is pasted here as a bare token and turned into text only
// in the name table. A name that is also a macro at this point would be replaced in the enum but
// not in the string, and the two would then differ.
#define QV_COMMAND_ENUM(name) name,
    // Values follow list order: File1 is 1, Edit1 is 2, Backtest1 is 13, and
    // mnuGoToPortfolioManager, the first of the next group, is 14. Inserting or moving an entry
    // renumbers those after it, so a number kept outside the program could mean another command
    // after a rebuild; the name is the stable key. Listing a name twice is a compile error.
    // Similar names are separate ids with separate states: ActionStates enables DTPAction, and
    // that does not touch the slot of DTPAction1.
    QV_COMMAND_IDS(QV_COMMAND_ENUM)
#undef QV_COMMAND_ENUM
    kCount
};

// kCount follows the last name, so this is the number of names plus one for kNone: with just the
// thirteen top-level menus it would be 14. Valid indexes run from 0 to kCommandCount - 1, and
// kCount itself is one past the end. CommandName answers that value with an empty view, but
// TCommandStates::operator[] indexes directly, so its callers must pass kNone or a listed command.
// Being a constant expression, the count can size arrays and bitsets; the cast is needed because a
// scoped enum does not convert to an integer by itself.
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommandId::kCount);

// The control's object name ("" for kNone and out-of-range values).
std::string_view CommandName(TCommandId id);
// The id of an object name, exactly as spelled; none for an unknown name.
std::optional<TCommandId> CommandFromName(std::string_view name);
