// command_table.cpp — see command_table.h. One row per control; the main
// window's handlers are named after the control they serve.
#include "shell/ui/command_table.h"

#include "shell/ui/main_form.h"

#include <array>
#include <bitset>

namespace {

using K = TCommandKind;
using I = TCommandId;
using F = TQuovaneMainForm;

// Rows with this flag have a null handler in the table, so the row alone does not name the method
// that does the work. ControlsOffering can therefore link such a row to other controls only
// through an action, not through a shared handler.
constexpr unsigned kEntry = kEntryPoint;

// Shorthands for the rows; every field stays visible in the table below.
constexpr TCommandRow Menu(I id, I parent, const char* caption, unsigned flags = 0) {
    // A menu carries neither handler nor action, so it never links two commands in
    // ControlsOffering. A parent of kNone marks a top-level entry, as with File1, while Fonts1
    // names Tools1 and so becomes a submenu. Rows that name this id as their parent have to come
    // after it in the table.
    return {K::kMenu, id, parent, caption, "", "", "", I::kNone, nullptr, flags, 0};
}
// These rows have no parent, because the swings popup is not a menu with a row of its own.
// ControlsOffering therefore cannot reach them by passing a menu, and they are included only when
// their id is passed among the commands.
constexpr TCommandRow SwingsItem(I id, const char* caption, const char* shortcut, unsigned flags = 0) {
    // kEntryPoint is added to whatever flags the caller gives, so a row of this kind cannot be
    // written without it. EditPrimaryMenuItem, for example, passes kCheckable and ends with both
    // flags. The handler is fixed at null to match.
    return {K::kSwingsItem, id, I::kNone, caption, shortcut, "", "", I::kNone, nullptr, flags | kEntryPoint, 0};
}
// A separator has no id, so it cannot be looked up or offered. It names only its menu, which means
// that its place between the other rows is all that tells where the line stands. Moving items
// about in the table therefore moves them across separators too.
constexpr TCommandRow Sep(I parent) { return {K::kSeparator, I::kNone, parent, "", "", "", "", I::kNone, nullptr, 0, 0}; }
// For an item that calls its handler directly instead of going through an action. The shortcut
// text may name several keys separated by a semicolon, as OpenWorkspace1 does with "F2; Ctrl+O".
// The handler may be null, but then the row should say why through its flags, as the rows with
// kEntry or kNoCommand do.
constexpr TCommandRow Item(I id, I parent, const char* caption, const char* shortcut, TCommandHandler handler,
                            unsigned flags = 0, const char* hint = "") {
    // `hint` comes last in the parameters, after `flags`, so a row with a hint has to write its
    // flags even when there are none: NewChart1 passes 0 before its hint text. In the row itself
    // the hint stands before the action and the handler.
    return {K::kItem, id, parent, caption, shortcut, "", hint, I::kNone, handler, flags, 0};
}
// An item that shows and runs an action.
constexpr TCommandRow ActionItem(I id, I parent, I action, unsigned flags = 0) {
    // Caption, shortcut and hint are left empty because they belong to the action's row, so a text
    // is changed there once for each control that shows it. UndoAction1 is an example: "Undo" and
    // "Ctrl+Z" are found only in the row of UndoAction. The flags here are the item's own, and
    // CloneChart1 uses them to be hidden.
    return {K::kItem, id, parent, "", "", "", "", action, nullptr, flags, 0};
}
// An action is the shared command behind menu items and buttons, which point to it by id. It has
// no parent, since it sits in no menu or panel itself. Caption, shortcut, category, hint and
// handler must all be given, with empty texts or nullptr where there is none, which keeps the
// columns of the action rows alike.
constexpr TCommandRow Action(I id, const char* caption, const char* shortcut, const char* category,
                              const char* hint, TCommandHandler handler, unsigned flags = 0) {
    // The action field of an action's own row stays kNone. Links run one way, from a control to
    // its action, and ControlsOffering has to follow them in both directions to get from one
    // control to another.
    return {K::kAction, id, I::kNone, caption, shortcut, category, hint, I::kNone, handler, flags, 0};
}
// For a button that does not go through an action. The panel takes the parent's place in the row,
// and the panel ids have no rows of their own in this table. Two buttons may share a handler with
// each other or with a menu item, as xcmdNew does with NewChart1, and that shared handler is what
// ties them together in ControlsOffering.
constexpr TCommandRow Button(I id, I panel, const char* caption, const char* hint, TCommandHandler handler,
                              int group = 0, unsigned flags = 0) {
    // `group` comes before `flags` in the parameters but after them in the row. A single trailing
    // value is therefore taken as the group, so a button with flags and no group must pass 0
    // first: AddTrainingBarButton gives 0 and then kHidden. The buttons that belong together carry
    // the same number, as ThinSpeedButton and ThickSpeedButton do with 34.
    return {K::kButton, id, panel, caption, "", "", hint, I::kNone, handler, flags, group};
}
// A button that runs an action, written with its own short caption where the panel has little
// room: LogButton shows "Log" while the caption of LogScaleAction is "Log Scale". The caption is
// the last parameter, so a row that sets it has to give hint and group as well, as Primary1Button
// does with an empty hint and 0.
constexpr TCommandRow ActionButton(I id, I panel, I action, const char* hint = "", int group = 0,
                                    const char* caption = "") {
    // No flags can be passed, so whether the command is checkable is said only in the action's
    // row. LogButton has no flag of its own, and kCheckable stands with LogScaleAction. The
    // handler is null for the same reason: it is reached through `action`.
    return {K::kButton, id, panel, caption, "", "", hint, action, nullptr, 0, group};
}

// The order of the rows matters. A menu must stand before its submenus and items, because
// ControlsOffering gathers nested menus in one pass from top to bottom, and separators are placed
// by order alone. Every id should have one row, since FindCommandRow stops at the first match. A
// control either names an action or carries its own handler, not both. When a new control does the
// same as an existing one, give it the same action or the same handler, or ControlsOffering will
// not see that they belong together.
const TCommandRow kTable[] = {
    // ---- actions of the action list ----
    Action(I::BackupAction, "Backup", "", "", "", nullptr, kEntry),
    Action(I::HideIndicatorsAction, "HI", "Ctrl+I", "", "Show Indicators", &F::HideIndicatorsActionExecute, kCheckable),
    Action(I::NewQuoteGridAction, "New Quote Grid", "", "LiveData", "Quote List", nullptr, kNoCommand),
    Action(I::AlertGridAction, "AL", "", "LiveData", "Alert List", &F::AlertGridActionExecute),
    Action(I::NewLiveChartAction, "", "", "LiveData", "", nullptr, kEntry),
    Action(I::DTPAction, "Dynamic Time Projection (DTP)", "", "Reports", "", &F::DTPActionExecute),
    Action(I::FTBAction, "Fib Time Blitz (FTB)", "", "Reports", "", &F::FTBActionExecute),
    Action(I::TRZAction, "Time Rhythm Zone (TRZ)", "", "Reports", "", &F::TRZActionExecute),
    Action(I::PRZAction, "Price Rhythm Zones (PRZ)", "", "Reports", "", &F::PRZActionExecute),
    Action(I::CTPAction, "Custom Time Projection (CTP)", "", "Reports", "", &F::CTPActionExecute),
    Action(I::CPPAction, "Custom Price Projection (CPP)", "", "Reports", "", &F::CPPActionExecute),
    Action(I::EditSymbolHistoryAction, "Edit Symbol History", "", "LiveData", "", nullptr, kEntry),
    Action(I::SortSymbolsAction, "Sorted", "", "LiveData", "", nullptr, kEntry | kCheckable),
    Action(I::WhatIfAction, "", "", "", "Add a What If bar", &F::WhatIfActionExecute),
    Action(I::TrainingModeAction, "Training &Mode", "", "", "", &F::TrainingModeActionExecute, kCheckable),
    Action(I::NextWorkspaceAction, "", "", "Workspaces", "", &F::NextWorkspaceMenuItemClick),
    Action(I::PreviousWorkspaceAction, "", "", "Workspaces", "", &F::PreviousWorkspaceMenuItemClick),
    Action(I::OpenLastWorkspaceAction, "Open Last Workspace on Startup", "", "", "",
           &F::OpenLastWorkspaceActionExecute, kCheckable),
    Action(I::OpenQuoteGridAction, "Open Quote Grid...", "", "LiveData", "", nullptr, kNoCommand),
    Action(I::DeleteQuoteListAction, "Delete Quote Grid...", "", "LiveData", "", nullptr, kNoCommand),
    Action(I::QuoteGridMenuHelpAction, "Help", "", "LiveData", "", nullptr, kNoCommand),
    Action(I::BarDateFontAction, "Set Bar Date Font", "", "", "", &F::BarDateFontActionExecute),
    Action(I::ChartFontAction, "Set Chart Font", "", "", "", &F::ChartFontActionExecute),
    Action(I::PriceLabelFontAction, "Set Price Label Font", "", "", "", &F::PriceLabelFontActionExecute),
    Action(I::PriceAxisFontAction, "Set Price Axis Font", "", "", "", &F::PriceAxisFontActionExecute),
    Action(I::FormulaStudyAction, "F10", "F10", "", "", nullptr, kNoCommand),
    Action(I::ClearWorkspaceTabsAction, "Remove all workspace tabs", "", "", "", nullptr, kNoCommand),
    Action(I::ShowWorkspaceTabsAction, "Show Workspace Tabs", "", "", "", nullptr, kNoCommand),
    Action(I::LogScaleAction, "Log Scale", "", "", "Set/Clear Logarithmic Scale", &F::LogScaleActionExecute,
           kCheckable),
    Action(I::IntervalHighLowAction, "Interval High Low", "", "", "", &F::IntervalHighLowActionExecute),
    Action(I::Primary1Action, "1", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::Primary2Action, "2", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::Primary3Action, "3", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::Primary4Action, "4", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::Reference2Action, "2", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::Reference3Action, "3", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::Reference4Action, "4", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::ManualSwingsAction, "", "", "", "Manual swings", &F::ManualSwingsActionExecute, kCheckable),
    Action(I::AutoSwingsAction, "", "", "", "Auto swings", nullptr, kEntry | kCheckable),
    Action(I::ManualPrimaryAction, "Primary", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::ManualReferenceAction, "Reference", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::UndoAction, "Undo", "Ctrl+Z", "Edit", "", &F::UndoActionExecute),
    Action(I::UpdateTimerVisibleAction, "Show Auto-timer", "", "", "", &F::UpdateTimerVisibleActionExecute,
           kCheckable),
    Action(I::ShowIndicatorValueAction, "Show last values", "", "", "", &F::ShowIndicatorValueActionExecute,
           kCheckable),
    Action(I::ShowChartIndicatorValuesAction, "Show last values", "", "", "",
           &F::ShowChartIndicatorValuesActionExecute, kCheckable),
    Action(I::AlertPopUpAction, "Alert Popup", "", "", "", &F::AlertPopUpActionExecute, kCheckable),
    Action(I::LineLabelsWantedAction, "Show line values as hints", "", "", "", &F::LineLabelsWantedActionExecute,
           kCheckable),
    Action(I::ShortcutComputationsAction, "Shortcut Computations", "", "", "",
           &F::ShortcutComputationsActionExecute, kCheckable),
    Action(I::W2BandAction, "2", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::W3BandAction, "3", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::W4BandAction, "4", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::W5BandAction, "5", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::WCBandAction, "C", "", "", "", nullptr, kEntry | kCheckable),
    Action(I::GartleyBandAction, "G", "", "", "Gartley Band", nullptr, kEntry | kCheckable),
    Action(I::ButterflyBandAction, "B", "", "", "Butterfly Band", nullptr, kEntry | kCheckable),
    Action(I::AutoFlipAction, "Auto Flip", "F8", "", "", &F::AutoFlipActionExecute, kCheckable),
    Action(I::GetESignalSettingsAction, "eSignal Settings...", "", "", "", nullptr, kEntry),
    Action(I::SymbolDefaultsAction, "Symbol Defaults...", "", "", "", nullptr, kEntry),
    Action(I::ConnectToeSignalAction, "Connect to eSignal...", "", "", "", nullptr, kEntry),
    Action(I::SymbolDetailsAction, "Symbol Details...", "", "char", "", nullptr, kEntry),
    Action(I::MatrixCyclesAction, "Matrix Cycles...", "", "", "", &F::MatrixCyclesActionExecute),
    Action(I::EditMatrixCyclesAction, "Edit Matrix Cycles...", "", "", "", &F::EditMatrixCyclesActionExecute),
    Action(I::MatrixCyclesLabelsAction, "Matrix Cycles Labels", "", "", "", nullptr, kEntry),
    Action(I::EmailChartAction, "Email Chart...", "", "", "", nullptr, kEntry),
    Action(I::CopyChartAction, "Copy Chart", "", "", "", &F::CopyChartActionExecute),
    Action(I::PasteChartAction, "Paste Chart", "", "", "", &F::PasteChartActionExecute),
    Action(I::CloneChartAction, "Clone Chart...", "", "", "", nullptr, kNoCommand),
    Action(I::DayLinesAction, "", "", "", "Draw line marking first bar of day.", &F::DayLinesActionExecute,
           kCheckable),
    Action(I::ToggleHideShowBacktestAction, "Show", "", "", "", &F::ToggleHideShowBacktestActionExecute),
    Action(I::ClearBacktestAction, "Clear", "", "", "", &F::ClearBacktestActionExecute),
    Action(I::AddDualTimeFrameBacktestAction, "Dual Time Frame...", "", "", "",
           &F::AddDualTimeFrameBacktestActionExecute),

    // ---- the main menu ----
    Menu(I::File1, I::kNone, "&File"),
    Item(I::mnuGoToPortfolioManager, I::File1, "Portfolio &Manager", "", nullptr, kEntry),
    Sep(I::File1),
    Item(I::NewChart1, I::File1, "&New Chart...", "Ctrl+N", &F::NewChart1Click, 0, "New Chart [Ctrl]+[N]"),
    Item(I::NewGroup1, I::File1, "New Group...", "", &F::NewGroup1Click),
    Sep(I::File1),
    Item(I::mnuFilePrint, I::File1, "&Print Chart...", "Ctrl+P", &F::PrintChart),
    Item(I::PrintGroupMenuItem, I::File1, "Print Group...", "", nullptr, kHidden | kNoCommand),
    Item(I::PrintSetup1, I::File1, "Print Set&up...", "", &F::PrintSetup),
    Sep(I::File1),
    Item(I::mnuFileExit, I::File1, "E&xit", "", &F::mnuFileExitClick),

    Menu(I::Edit1, I::kNone, "&Edit"),
    ActionItem(I::copyChart1, I::Edit1, I::CopyChartAction),
    ActionItem(I::PasteChart1, I::Edit1, I::PasteChartAction),
    ActionItem(I::CloneChart1, I::Edit1, I::CloneChartAction, kHidden),
    Sep(I::Edit1),
    ActionItem(I::UndoAction1, I::Edit1, I::UndoAction),

    Menu(I::Workspaces1, I::kNone, "Wor&kspaces"),
    Item(I::NewWorkspace1, I::Workspaces1, "&New Workspace...", "Ctrl+W", &F::NewWorkspace1Click, 0,
         "New Workspace [Ctrl]+[W]"),
    Item(I::OpenWorkspace1, I::Workspaces1, "&Open Workspace...", "F2; Ctrl+O", &F::OpenWorkspace1Click, 0,
         "Open workspace [Ctrl]+[O]"),
    Item(I::SaveWorkspaceMenuItem, I::Workspaces1, "&Save Workspace", "Ctrl+S", &F::SaveWorkspaceMenuItemClick),
    Item(I::SaveWorkspaceAsMenuItem, I::Workspaces1, "Save Workspace &As...", "", &F::SaveWorkspaceAsMenuItemClick),
    Item(I::CloseWorkspaceMenuItem, I::Workspaces1, "&Close Workspace", "", &F::CloseWorkspaceMenuItemClick),
    Item(I::DeleteWorkspaceItem, I::Workspaces1, "Delete Workspace...", "", &F::DeleteWorkspaceItemClick),
    Item(I::BuildWorkspacesfromPortfolioItem, I::Workspaces1, "Build Workspaces from Portfolio...", "", nullptr,
         kEntry),
    Item(I::GroupofWorkspacesfromQuoteComSymbolListItem, I::Workspaces1,
         "Build Workspaces from QuoteCom Symbol List...", "", nullptr, kEntry),
    Sep(I::Workspaces1),
    Item(I::EnableFlippingMenuItem, I::Workspaces1, "&Flipping Workspace", "", &F::EnableFlippingMenuItemClick,
         kCheckable),
    Item(I::PreviousWorkspaceMenuItem, I::Workspaces1, "Flip &Previous", "PgUp", &F::PreviousWorkspaceMenuItemClick),
    Item(I::NextWorkspaceMenuItem, I::Workspaces1, "Flip &Next", "PgDown", &F::NextWorkspaceMenuItemClick),
    ActionItem(I::AutoFlipItem, I::Workspaces1, I::AutoFlipAction),
    Item(I::SetAutoFlipIntervalItem, I::Workspaces1, "Set Auto Flip Interval...", "",
         &F::SetAutoFlipIntervalItemClick),
    Sep(I::Workspaces1),
    Item(I::TileHorizontalMenuItem, I::Workspaces1, "Tile &Horizontal", "", &F::TileHorizontalMenuItemClick),
    Item(I::TileVerticalMenuItem, I::Workspaces1, "Tile &Vertical", "", &F::TileVerticalMenuItemClick),
    Item(I::Cascade1, I::Workspaces1, "Cascade", "", &F::Cascade1Click),
    Item(I::ArrangeIcons1, I::Workspaces1, "Arrange Icons", "", &F::ArrangeIcons1Click),
    Sep(I::Workspaces1),
    ActionItem(I::OpenLastWorkspaceonStartup1, I::Workspaces1, I::OpenLastWorkspaceAction),

    Menu(I::Chart1, I::kNone, "&Chart"),
    Menu(I::BarTypeMenuItem, I::Chart1, "&Bar Type"),
    Item(I::OHLCMenuItem, I::BarTypeMenuItem, "Normal (OHLC) Bars          (N)", "", &F::OHLCMenuItemClick, kCheckable),
    Item(I::CandleSticksMenuItem, I::BarTypeMenuItem, "Japanese Candle Sticks    (J)", "",
         &F::CandleSticksMenuItemClick, kCheckable),
    Item(I::LinesThroughClosesMenuItem, I::BarTypeMenuItem, "Line Through Closes         (C)", "",
         &F::LinesThroughClosesMenuItemClick, kCheckable),
    Item(I::ColorBarsMenuItem, I::BarTypeMenuItem, "Color Bars                         (O)", "",
         &F::ColorBarsMenuItemClick, kCheckable),
    Item(I::ColorByPeriodMenuItem, I::BarTypeMenuItem, "Color By Period                 (P)", "",
         &F::ColorByPeriodMenuItemClick, kCheckable),
    Sep(I::Chart1),
    Item(I::LoadTemplateMenuItem, I::Chart1, "Load &Template...", "", &F::LoadTemplateMenuItemClick),
    Item(I::SaveAsTemplateMenuItem, I::Chart1, "Save Template &As ", "", &F::SaveAsTemplateMenuItemClick),
    Sep(I::Chart1),
    Item(I::Bars1, I::Chart1, "&View Bars", "", &F::Bars1Click),
    Menu(I::StudiesMenuItem, I::Chart1, "&Setups"),
    Item(I::Notes1, I::Chart1, "Notes...", "", &F::Notes1Click),
    ActionItem(I::TrainingModeMenuItem, I::Chart1, I::TrainingModeAction),
    Item(I::AlertsMenuItem, I::Chart1, "Alerts...", "", nullptr, kHidden | kNoCommand),
    Sep(I::Chart1),
    Item(I::CaptureasGIF1, I::Chart1, "Capture or Print Image...", "F7", nullptr, kEntry),
    ActionItem(I::Email1, I::Chart1, I::EmailChartAction),
    Sep(I::Chart1),
    ActionItem(I::AL3, I::Chart1, I::LogScaleAction),

    // Its items, and those of Setups, are the study menus' own (study_items.h).
    Menu(I::Indicators1, I::kNone, "&Indicators"),

    Menu(I::Scans1, I::kNone, "Scans"),
    Item(I::QVSetupScannerItem, I::Scans1, "QV Trade Setup Scanner...", "", nullptr, kEntry),
    Item(I::QVAlertScannerItem, I::Scans1, "QV Alert Scanner...", "", nullptr, kEntry),
    Sep(I::Scans1),
    Item(I::QVEOWScanner1, I::Scans1, "QV EOW Scanner...", "", &F::QVEOWScanner1Click),
    Item(I::RocAndQVOscillatorScanner1, I::Scans1, "Roc And QV Oscillator Scanner...", "",
         &F::RocAndQVOscillatorScanner1Click),
    Item(I::QVOscillatorWeeklytoDailyScanItem, I::Scans1, "QV Dual Time Frame Momentum Reversal Scan...", "",
         &F::QVOscillatorWeeklytoDailyScanItemClick),

    Menu(I::Reports1, I::kNone, "Reports"),
    ActionItem(I::DTPAction1, I::Reports1, I::DTPAction),
    ActionItem(I::AL1, I::Reports1, I::FTBAction),
    ActionItem(I::TRZ1, I::Reports1, I::TRZAction),
    ActionItem(I::CTP1, I::Reports1, I::CTPAction),
    ActionItem(I::CPP1, I::Reports1, I::CPPAction),
    ActionItem(I::PRZ1, I::Reports1, I::PRZAction),

    Menu(I::Statistics1, I::kNone, "&Statistics"),
    Item(I::AnniversaryStatisticsReport1, I::Statistics1, "Anni&versary Statistics...", "",
         &F::AnniversaryStatisticsReport1Click),
    Item(I::SwingTableGraphandStatistics1, I::Statistics1, "Swing Table, Graph, and Statistics...", "",
         &F::SwingTableGraphandStatistics1Click),
    ActionItem(I::IntervalHighLow1, I::Statistics1, I::IntervalHighLowAction),

    Menu(I::Tools1, I::kNone, "&Tools"),
    Item(I::mnuReportComp2Swings, I::Tools1, "&Compare Two Swings...", "", &F::mnuReportComp2SwingsClick),
    Item(I::mnuReportTimeBet2Dates, I::Tools1, "Time &Between 2 Dates...", "", &F::mnuReportTimeBet2DatesClick),
    Item(I::PastandFutureDates1, I::Tools1, "&Future and Past Dates...", "", &F::PastandFutureDates1Click),
    Sep(I::Tools1),
    Item(I::DeleteSwingFile1, I::Tools1, "Delete Swing File...", "", &F::DeleteSwingFile1Click),
    Item(I::mnuToolsKeyboardShortcuts, I::Tools1, "Show &Keyboard Shortcuts...", "",
         &F::mnuToolsKeyboardShortcutsClick),
    Item(I::Calendar1, I::Tools1, "Calendar", "", &F::Calendar1Click),
    ActionItem(I::BackupQVDatabase, I::Tools1, I::BackupAction),
    ActionItem(I::EditSymbolHistory1, I::Tools1, I::EditSymbolHistoryAction),
    Sep(I::Tools1),
    Menu(I::Fonts1, I::Tools1, "Fonts"),
    ActionItem(I::ChartFont1, I::Fonts1, I::ChartFontAction),
    ActionItem(I::PriceLabels1, I::Fonts1, I::PriceLabelFontAction),
    ActionItem(I::PriceAxisFont1, I::Fonts1, I::PriceAxisFontAction),
    Item(I::SetTimeAxisFont1, I::Fonts1, "Set Time Axis Font", "", &F::SetTimeAxisFont1Click),
    ActionItem(I::BarDateFont1, I::Fonts1, I::BarDateFontAction),
    Item(I::SetColorsItem, I::Tools1, "Colors", "", &F::SetColorsItemClick),
    ActionItem(I::ShowTimer1, I::Tools1, I::UpdateTimerVisibleAction),
    ActionItem(I::SilentAlertsItem, I::Tools1, I::AlertPopUpAction),
    ActionItem(I::Showlinevaluesashints1, I::Tools1, I::LineLabelsWantedAction),
    Sep(I::Tools1),
    Menu(I::ESignalSettingsMenu, I::Tools1, "eSignal"),
    ActionItem(I::ESignalSettings2, I::ESignalSettingsMenu, I::GetESignalSettingsAction),
    ActionItem(I::SymbolDefaults1, I::ESignalSettingsMenu, I::SymbolDefaultsAction),
    ActionItem(I::ConnecttoeSignal1, I::ESignalSettingsMenu, I::ConnectToeSignalAction, kHidden),
    ActionItem(I::SymbolDetails1, I::ESignalSettingsMenu, I::SymbolDetailsAction, kHidden),
    Menu(I::QuoteComSettingsMenu, I::Tools1, "quote.com"),
    Item(I::Status1, I::QuoteComSettingsMenu, "Status...", "", nullptr, kNoCommand),
    Item(I::QuoteComSettingsItem, I::QuoteComSettingsMenu, "Settings...", "", nullptr, kEntry),
    Item(I::DefaultTemplateItem, I::Tools1, "Default Template...", "", &F::DefaultTemplateItemClick),
    Item(I::log1, I::Tools1, "Show Log", "", &F::log1Click),
    ActionItem(I::ShortcutComputationsItem, I::Tools1, I::ShortcutComputationsAction, kHidden),
    Item(I::Configure1, I::Tools1, "Configure...", "", &F::Configure1Click),

    Menu(I::MatrixCycles1, I::kNone, "Matrix Cycles"),
    ActionItem(I::MatrixCyclesItem, I::MatrixCycles1, I::MatrixCyclesAction),
    ActionItem(I::EditMatrixCyclesItem, I::MatrixCycles1, I::EditMatrixCyclesAction),
    ActionItem(I::MatrixCyclesLabels1, I::MatrixCycles1, I::MatrixCyclesLabelsAction),

    Menu(I::Help1, I::kNone, "&Help"),
    Item(I::QVHomePage1, I::Help1, "QV &Home Page", "", &F::QVHomePage1Click),
    Item(I::TutorialsGettingStartedVideosItem, I::Help1, "Tutorials - Getting Started Videos...", "",
         &F::TutorialsGettingStartedVideosItemClick),
    Sep(I::Help1),
    Item(I::HelpTopics1, I::Help1, "Help Topics", "F1", &F::HelpTopics1Click),
    Item(I::ShowKeyboardShortcuts1, I::Help1, "Show &Keyboard Shortcuts...", "",
         &F::mnuToolsKeyboardShortcutsClick),
    Sep(I::Help1),
    Item(I::AboutQV1, I::Help1, "&About QV...", "", &F::AboutQV1Click),

    // Shown alone while the automatic flip runs; it stops the flip.
    Item(I::AutoFlip1, I::kNone, "Stop Auto Flip  -  F8", "", &F::AutoFlipActionExecute, kHidden),
    Menu(I::Backtest1, I::kNone, "Backtest", kHidden),
    Menu(I::New1, I::Backtest1, "New"),
    {K::kItem, I::kNone, I::New1, "", "", "", "", I::AddDualTimeFrameBacktestAction, nullptr, 0, 0},
    ActionItem(I::ToggleHideShowBacktestItem, I::Backtest1, I::ToggleHideShowBacktestAction),
    ActionItem(I::ClearBacktestItem, I::Backtest1, I::ClearBacktestAction),

    // ---- the swings popup menu ----
    SwingsItem(I::MakenewmanualswingfileItem, "Make New Manual Swing File...", ""),
    SwingsItem(I::mnuSwingsLoadPriSwings, "Load Primary Swing File...", "F5"),
    SwingsItem(I::mnuSwingsUnloadPriSwings, "Unload Primary Swings", ""),
    SwingsItem(I::mnuSwingsLoadRefSwings, "Load Reference Swing File...", "F4"),
    SwingsItem(I::mnuSwingsUnloadRefSwings, "Unload Reference Swings", ""),
    SwingsItem(I::menuSwingsSave, "Save Primary Swing File", ""),
    SwingsItem(I::menuSwingsSaveAs, "Save Primary Swing File As...", ""),
    SwingsItem(I::SaveReferenceSwingFileMenuItem, "Save Reference Swing File", ""),
    SwingsItem(I::SaveReferenceSwingFileAsMenuItem, "Save Reference Swing File As...", ""),
    SwingsItem(I::EditPrimaryMenuItem, "Edit Primary", "", kCheckable),
    SwingsItem(I::EditReferenceMenuItem, "Edit Reference", "", kCheckable),
    SwingsItem(I::MouseEditSwingsItem, "Edit Swings With Mouse", "", kCheckable),

    // ---- the right panel: view buttons (taller to shift right repeat while held) ----
    Button(I::cmdZoomIn, I::DocRight, "Z+", "Zoom in", &F::cmdZoomInClick),
    Button(I::cmdZoomOut, I::DocRight, "Z-", "Un Zoom", &F::cmdZoomOutClick),
    Button(I::cmdTallerBars, I::DocRight, "\u2195", "Taller bars", nullptr),
    Button(I::cmdShorterBars, I::DocRight, "\u2194", "Shorter bars", nullptr),
    Button(I::cmdMoreBars, I::DocRight, "+", "More bars", nullptr),
    Button(I::cmdFewerBars, I::DocRight, "-", "Fewer bars", nullptr),
    Button(I::cmdScrollDn, I::DocRight, "\u25bc", "Shift bars down", nullptr),
    Button(I::cmdScrollUp, I::DocRight, "\u25b2", "Shift bars up", nullptr),
    Button(I::cmdScrollLeft, I::DocRight, "\u25c0", "Shift bars left", nullptr),
    Button(I::cmdScrollRight, I::DocRight, "\u25b6", "Shift bars right", nullptr),
    Button(I::cmdHotPivots, I::DocRight, "HP", "Hot pivots", &F::cmdHotPivotsClick, 3, kCheckable),
    Button(I::cmdCD, I::DocRight, "CD", "Calendar days / Bars", &F::cmdCDClick, 15, kCheckable),
    Button(I::DummyPinInButton, I::DocRight, "", "", nullptr, 4, kHidden | kNoCommand | kCheckable),
    Button(I::ThinSpeedButton, I::DocRight, "|", "Thin Bars", &F::ThinSpeedButtonClick, 34, kCheckable),
    Button(I::ThickSpeedButton, I::DocRight, "\u2503", "Thick Bars", &F::ThickSpeedButtonClick, 34, kCheckable),
    Button(I::cmdToggleBars, I::DocRight, "TB", "Toggle bars", &F::cmdToggleBarsClick),
    Button(I::cmdToggleSwings, I::DocRight, "TS", "Toggle swings", &F::cmdToggleSwingsClick),
    Button(I::LastBarDisplayToggleButton, I::DocRight, "LB", "Last Bar Info", &F::LastBarDisplayToggleButtonMouseDown,
           98, kCheckable | kOnMouseDown),
    Button(I::AddTrainingBarButton, I::DocRight, "+1", "", &F::AddTrainingBarButtonClick, 0, kHidden),
    Button(I::RemoveTrainingBarButton, I::DocRight, "-1", "", &F::RemoveTrainingBarButtonClick, 0, kHidden),
    Button(I::TrainingModeCutoffButton, I::DocRight, "TC", "Training mode - choose cutoff bar", nullptr, 33,
           kEntry | kHidden | kCheckable),
    ActionButton(I::WhatIfButton, I::DocRight, I::WhatIfAction, "Add a What If bar", 0, "W?"),
    ActionButton(I::TrainingModeOffButton, I::DocRight, I::TrainingModeAction, "Close training mode", 0, "TX"),
    Button(I::SetSnapToButton, I::DocRight, "SN", "Snap to bar", &F::SetSnapToButtonClick, 28, kCheckable),
    ActionButton(I::LogButton, I::DocRight, I::LogScaleAction, "Set/Clear Logarithmic Scale", 238, "Log"),
    ActionButton(I::DayLinesButton, I::DocRight, I::DayLinesAction, "Draw line marking first bar of day.", 234, "DL"),

    // ---- the left panel: drawing tools ----
    Button(I::xcmdPctPrice, I::DocLeft, "%P", "", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdPriceCounts, I::DocLeft, "PC", "", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdTimeCounts, I::DocLeft, "TC", "Time counts*", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdPivotLabels, I::DocLeft, "PL", "Label pivots", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdDates, I::DocLeft, "Dt", "Date labels*", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdAddText, I::DocLeft, "A", "Add text", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdArrow, I::DocLeft, "\u2196", "Default mouse mode", nullptr, 1, kEntry | kCheckable),
    Button(I::CycleAccordionToolButton, I::DocLeft, "CA", "Cycle Accordion", nullptr, 1, kEntry | kCheckable),
    Button(I::PriceLineFlyoutButton, I::DocLeft, "\u2500", "O H L C P levels and Vertical lines", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdCrossHair, I::DocLeft, "+", "Cross hairs", &F::xcmdCrossHairClick, 1, kCheckable),
    Button(I::BoxButton, I::DocLeft, "\u25a1", "Draw Box", nullptr, 1, kEntry | kCheckable),
    Button(I::cmdDateFileCounts, I::DocLeft, "DC", "Date counts", nullptr, 1, kEntry | kCheckable),
    Button(I::ShowLineToolsButton, I::DocLeft, "LT", "Show Line Tools", &F::ShowLineToolsButtonClick, 0,
           kCheckable),
    Button(I::PreviousDayProjectionButton, I::DocLeft, "PDL", "", nullptr),
    Button(I::DailyPivotLevelsButton, I::DocLeft, "DPL", "", nullptr),
    Button(I::SpeedButton1, I::DocLeft, "", "", nullptr, 0, kNoCommand),
    Button(I::SpeedButton2, I::DocLeft, "", "", nullptr, 0, kNoCommand),

    // ---- the line-tools panel ----
    Button(I::xcmdTrendLine, I::LineToolsPanel, "TL", "Trend line*", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdParallelLine, I::LineToolsPanel, "PL", "Parallel line*", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdAndrewsLine, I::LineToolsPanel, "AP", "", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdBabsonLine, I::LineToolsPanel, "BL", "", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdGannAngles, I::LineToolsPanel, "GA", "", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdRetAngles, I::LineToolsPanel, "RA", "", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdRegressionLines, I::LineToolsPanel, "RL", "Regression line*", nullptr, 1, kEntry | kCheckable),
    Button(I::xcmdPTSquares, I::LineToolsPanel, "PT", "Price Time Squares*", nullptr, 1, kEntry | kCheckable),
    Button(I::CloseLineToolsPanelButton, I::LineToolsPanel, "X", "", &F::CloseLineToolsPanelButtonClick),

    // ---- the Fib price panel: the Fibonacci price tools (the Auto box is the window's own) ----
    Button(I::cmdRETup, I::FibPriceButtonPanel, "R\u25b2", "RET up", nullptr, 1, kEntry | kCheckable),
    Button(I::cmdRETdn, I::FibPriceButtonPanel, "R\u25bc", "RET down", nullptr, 1, kEntry | kCheckable),
    Button(I::cmdAPPup, I::FibPriceButtonPanel, "A\u25b2", "APP up", nullptr, 1, kEntry | kCheckable),
    Button(I::cmdAPPdn, I::FibPriceButtonPanel, "A\u25bc", "APP down", nullptr, 1, kEntry | kCheckable),
    Button(I::cmdEXPup, I::FibPriceButtonPanel, "E\u25b2", "EXP up", nullptr, 1, kEntry | kCheckable),
    Button(I::cmdEXPdn, I::FibPriceButtonPanel, "E\u25bc", "EXP down", nullptr, 1, kEntry | kCheckable),

    // ---- the Fib time panel ----
    Button(I::xcmdFibTime2, I::FibTimeButtonPanel, "T2", "Fib time from 2 dates", nullptr, 798, kEntry | kCheckable),
    Button(I::xcmdFibTime3, I::FibTimeButtonPanel, "T3", "Fib time from 3 dates", nullptr, 798, kEntry | kCheckable),
    Button(I::FastFibTButton, I::FibTimeButtonPanel, "FT", "Fast Fib time", nullptr, 798, kEntry | kCheckable),

    // ---- the basic button panel ----
    ActionButton(I::Primary1Button, I::BasicButtonPanel, I::Primary1Action, "", 0, "ST"),
    ActionButton(I::Primary2Button, I::BasicButtonPanel, I::Primary2Action, "", 0, "IT"),
    ActionButton(I::Primary3Button, I::BasicButtonPanel, I::Primary3Action, "", 0, "LT"),
    ActionButton(I::Primary4Button, I::BasicButtonPanel, I::Primary4Action, "", 0, "MT"),
    ActionButton(I::Reference2Button, I::BasicButtonPanel, I::Reference2Action, "", 0, "IT"),
    ActionButton(I::Reference3Button, I::BasicButtonPanel, I::Reference3Action, "", 0, "LT"),
    ActionButton(I::Reference4Button, I::BasicButtonPanel, I::Reference4Action, "", 0, "MT"),
    ActionButton(I::ManualPrimaryButton, I::BasicButtonPanel, I::ManualPrimaryAction, "", 0, "P"),
    ActionButton(I::ManualReferenceButton, I::BasicButtonPanel, I::ManualReferenceAction, "", 0, "R"),
    ActionButton(I::MakeSwingsButton, I::BasicButtonPanel, I::ManualSwingsAction, "Manual swings", 0, "M"),
    ActionButton(I::SetupAutoATRSwingsButton, I::BasicButtonPanel, I::AutoSwingsAction, "Auto swings", 0, "Au"),
    Button(I::WaveBandButton, I::BasicButtonPanel, "WB", "Show Wave Band Controls", &F::WaveBandButtonClick, 0,
           kCheckable),
    Button(I::xcmdNew, I::BasicButtonPanel, "N", "New Chart [Ctrl]+[N]", &F::NewChart1Click),
    Button(I::xcmdOpen, I::BasicButtonPanel, "O", "Open workspace [Ctrl]+[O]", &F::OpenWorkspace1Click),
    Button(I::xcmdSave, I::BasicButtonPanel, "S", "Save Workspace", &F::SaveWorkspaceMenuItemClick),
    Button(I::NewWorkspaceButton, I::BasicButtonPanel, "NW", "New Workspace [Ctrl]+[W]", &F::NewWorkspace1Click),
    ActionButton(I::HideIndicatorsButton, I::BasicButtonPanel, I::HideIndicatorsAction, "Hide Indicators", 0, "HI"),
    ActionButton(I::AlistListButton, I::BasicButtonPanel, I::AlertGridAction, "Alert List, Ctrl A", 0, "A"),

    // ---- the Fib price panel: the end-of-wave tools' window ----
    Button(I::xcmdFibPrice, I::FibPriceButtonPanel, "EW", "End Of Wave Price", nullptr, 1, kEntry),

    // ---- P-T and the combined time-and-price panel ----
    Button(I::CombinedPriceAndTimeButton, I::FibTimeButtonPanel, "P-T", "Show Price and Time Controls",
           &F::CombinedPriceAndTimeButtonClick, 0, kCheckable),
    Button(I::CombinedTime2RetraceUpButton, I::CombinedTimeAndPricePanel, "RT2\u25b2", "", nullptr, 1,
           kEntry | kCheckable),
    Button(I::CombinedTime2RetraceDownButton, I::CombinedTimeAndPricePanel, "RT2\u25bc", "", nullptr, 1,
           kEntry | kCheckable),
    Button(I::CombinedTime3AppUpButton, I::CombinedTimeAndPricePanel, "AP3\u25b2", "", nullptr, 1,
           kEntry | kCheckable),
    Button(I::CombinedTime3AppDownButton, I::CombinedTimeAndPricePanel, "AP3\u25bc", "", nullptr, 1,
           kEntry | kCheckable),
    Button(I::CloseCombinedTimeAndPricePanelButton, I::CombinedTimeAndPricePanel, "X", "",
           &F::CloseCombinedTimeAndPricePanelButtonClick),

    // ---- the live-data panel ----
    Button(I::QuoteGridMenuButton, I::LiveDataPanel, "Q", "Quote List, Ctrl Q", nullptr, 0, kEntry),

    // ---- the wave-band panel ----
    ActionButton(I::W2BandButton, I::WaveBandsPanel, I::W2BandAction),
    ActionButton(I::W3BandButton, I::WaveBandsPanel, I::W3BandAction),
    ActionButton(I::W4BandButton, I::WaveBandsPanel, I::W4BandAction),
    ActionButton(I::W5BandButton, I::WaveBandsPanel, I::W5BandAction),
    ActionButton(I::WCBandButton, I::WaveBandsPanel, I::WCBandAction),
    ActionButton(I::GartleyBandButton, I::WaveBandsPanel, I::GartleyBandAction, "Gartley Band"),
    ActionButton(I::ButterflyBandButton, I::WaveBandsPanel, I::ButterflyBandAction, "Butterfly Band"),
    Button(I::WaveBandsOnLastConfirmedPivotButton, I::WaveBandsPanel, "Last Confirmd Pivot", "", nullptr, 0,
           kEntry | kCheckable),
    Button(I::WaveBandsOnMarkerPivotButton, I::WaveBandsPanel, "Follow Marker", "", nullptr, 0, kEntry | kCheckable),
    Button(I::WaveBandsCloseButton, I::WaveBandsPanel, "X", "", &F::WaveBandsCloseButtonClick),
};

}  // namespace

// The span looks straight into the static table, so nothing is copied and it stays valid as long
// as the program runs. Readers get the rows in table order, separators and rows without an id
// included, so a caller that works by id has to skip kNone.
std::span<const TCommandRow> CommandTable() { return kTable; }

// Searches the table from the top and returns a pointer to the row itself, which stays valid and
// must not be freed. The cost grows with the table, as there is no index by id.
const TCommandRow* FindCommandRow(TCommandId id) {
    // Without this test kNone would match the first separator, since separators are stored with
    // that id, and the caller would get a row that is no command.
    if (id == TCommandId::kNone) return nullptr;
    for (const TCommandRow& row : kTable)
        if (row.id == id) return &row;
    // An id can be real and still have no row. DocRight, for instance, is used only as the parent
    // of buttons, so looking it up ends here and callers must be ready for null.
    return nullptr;
}

// Finds each control through which the given commands can be reached, along with the contents of
// the given menus. It starts from the ids passed in, adds submenus and plain items, and then
// spreads along shared actions and shared handlers until nothing new turns up. Both kinds of link
// work in either direction, so it makes no difference which member of a group is passed: DTPAction
// and DTPAction1 each lead to both. Two empty spans give an empty list.
std::vector<TCommandId> ControlsOffering(std::span<const TCommandId> menus, std::span<const TCommandId> commands) {
    // `in_menu` holds menus whose children are to be taken, and `offering` holds the result so
    // far. They stay apart during the first pass because a command in `offering` must not open up
    // a menu's contents, while a menu in `in_menu` must. One bit per id also makes repeated ids in
    // the input harmless.
    std::bitset<kCommandCount> in_menu, offering;
    // The ids serve as bit positions, so every id must be below kCommandCount. The bitset throws
    // std::out_of_range for a larger one.
    auto index = [](TCommandId id) { return static_cast<std::size_t>(id); };
    for (TCommandId id : menus) in_menu.set(index(id));
    // An id passed here is part of the result even when it has no row in the table, because its
    // bit is set without a lookup.
    for (TCommandId id : commands) offering.set(index(id));
    // Menus before their items in the table: one pass takes every level.
    for (const TCommandRow& row : kTable) {
        // Rows without an id cannot be recorded, and rows without a parent lie in no menu. A
        // top-level menu is therefore taken only when the caller names it, and AutoFlip1, which
        // has no parent, is never picked up in this pass.
        if (row.id == I::kNone || row.parent == I::kNone || !in_menu.test(index(row.parent))) continue;
        // With Tools1 passed in, Fonts1 is added here, and its item SetTimeAxisFont1 follows a few
        // rows later because its parent is now marked. ChartFont1 in the same submenu is left out,
        // since it shows an action: such an item is added only if that action turns out to be
        // offered. Buttons are left out as well, being of another kind.
        if (row.kind == TCommandKind::kMenu) in_menu.set(index(row.id));
        else if (row.kind == TCommandKind::kItem && row.action == I::kNone) offering.set(index(row.id));
    }
    // The menus themselves belong to the result, including the submenus found on the way. With
    // only Reports1 passed in, this is all there is, because each item of that menu shows an
    // action and none of those actions was asked for.
    offering |= in_menu;
    // The other roads to an offered command, until no row adds one.
    for (bool grew = true; grew;) {
        // Another pass is made only if this one adds a row. Bits are set and never cleared, so the
        // loop must end: each pass but the last adds at least one of a fixed number of ids.
        grew = false;
        for (const TCommandRow& row : kTable) {
            // Skipping rows already offered saves work and is also what lets the loop stop, as
            // otherwise the same row would report growth in every pass.
            if (row.id == I::kNone || offering.test(index(row.id))) continue;
            // First the direct link from a control to its action: once LogScaleAction is offered,
            // AL3 and LogButton follow. The test for kNone keeps rows without an action from being
            // looked up by an id that stands for nothing.
            bool offers = row.action != I::kNone && offering.test(index(row.action));
            for (const TCommandRow& other : kTable) {
                // One link is enough, so the search ends as soon as one is found, or before it
                // begins if the row's action had already settled it.
                if (offers) break;
                // Only rows already in the result can pass the property on. A row without an id is
                // never in it, so the item under New1 that has none does not help to reach its
                // action.
                if (other.id == I::kNone || !offering.test(index(other.id))) continue;
                // Two links are tested. A shared handler joins controls with no common action:
                // SaveWorkspaceMenuItem brings in xcmdSave. The second goes from an offered
                // control back to the action it runs. The test for a null handler is essential,
                // because many rows have none, and two nulls compare equal: without it one offered
                // menu would pull in every row that lacks a handler.
                offers = (row.handler && row.handler == other.handler) || other.action == row.id;
            }
            if (offers) {
                // The bit counts at once for the rows further down in the same pass. Starting from
                // AutoFlipItem, AutoFlipAction is added because the item runs it, and then
                // AutoFlip1 because it shares that action's handler, all in one pass. The next
                // pass finds nothing and ends the loop.
                offering.set(index(row.id));
                grew = true;
            }
        }
    }
    std::vector<TCommandId> controls;
    // Counting up through the bits returns each id once, in the order of the enumeration and not
    // of the table or of the input. Position 0 is left out, so an id with that value is never
    // returned even if a caller passes it.
    for (std::size_t i = 1; i < kCommandCount; ++i)
        if (offering.test(i)) controls.push_back(static_cast<TCommandId>(i));
    return controls;
}
