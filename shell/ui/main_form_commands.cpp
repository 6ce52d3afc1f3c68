// main_form_commands.cpp — the main window's command handlers, bound to its
// controls by the command table. A command that needs a chart does nothing
// without one.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/chart_font_dialog.h"
#include "core/ui/help.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/pending_forms.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QDialog>
#include <QToolButton>


// ---- common steps ----

void TQuovaneMainForm::CancelCrossHair() {
    // The window's mode and the tool button are settled in two separate steps. With no active
    // chart window the first step is skipped, yet a cross-hair button that is still down is
    // released all the same.
    TChartChildWindow* w = GetActiveChartWindow();
    // ToggleCrossHairMode only flips the mode, so the CrossHairOn test must come first: without
    // it, cancelling with the cross-hair already off would turn it on.
    if (w && w->CrossHairOn()) w->ToggleCrossHairMode();
    auto* cross = qobject_cast<QToolButton*>(CommandWidget(TCommandId::xcmdCrossHair));
    if (cross && cross->isChecked()) {
        // The default mouse mode's button takes over.
        if (auto* arrow = qobject_cast<QToolButton*>(CommandWidget(TCommandId::xcmdArrow))) arrow->setChecked(true);
        // This comes after the arrow is checked. Qt ignores setChecked(false) on the checked
        // button of an exclusive group, so if the two share such a group the reverse order would
        // leave the cross-hair button down.
        cross->setChecked(false);
    }
}

// The chart handlers change the pane or its state first and call this last, so the redraw shows
// the new values.
void TQuovaneMainForm::RepaintActiveChart() { screen_manager_->RepaintActiveChart(); }

void TQuovaneMainForm::RelayoutActiveChart() { screen_manager_->ArrangeActiveChart(); }


// ---- File, Edit and Workspaces ----

void TQuovaneMainForm::NewChart1Click() { screen_manager_->NewChart(); }
void TQuovaneMainForm::NewGroup1Click() { screen_manager_->ChooseWorkspaceGroup(); }
void TQuovaneMainForm::mnuFileExitClick() { close(); }
void TQuovaneMainForm::CopyChartActionExecute() { screen_manager_->CopyChart(); }
void TQuovaneMainForm::PasteChartActionExecute() { screen_manager_->PasteChart(); }
void TQuovaneMainForm::UndoActionExecute() { screen_manager_->UndoActiveWindow(); }
void TQuovaneMainForm::NewWorkspace1Click() { screen_manager_->NewWorkspace(); }
void TQuovaneMainForm::OpenWorkspace1Click() { screen_manager_->OpenWorkspace(); }
void TQuovaneMainForm::SaveWorkspaceMenuItemClick() { screen_manager_->SaveWorkspace(); }
void TQuovaneMainForm::SaveWorkspaceAsMenuItemClick() { screen_manager_->SaveWorkspaceAs(); }
void TQuovaneMainForm::CloseWorkspaceMenuItemClick() { screen_manager_->CloseWorkspace(); }
void TQuovaneMainForm::DeleteWorkspaceItemClick() { screen_manager_->DeleteWorkspaceDialog(); }
// The page keys flip only while flipping is on.
void TQuovaneMainForm::NextWorkspaceMenuItemClick() {
    if (screen_manager_->FlippingEnabled()) screen_manager_->FlipNext();
}
void TQuovaneMainForm::PreviousWorkspaceMenuItemClick() {
    if (screen_manager_->FlippingEnabled()) screen_manager_->FlipPrevious();
}
void TQuovaneMainForm::TileHorizontalMenuItemClick() { screen_manager_->TileHorizontal(); }
void TQuovaneMainForm::TileVerticalMenuItemClick() { screen_manager_->TileVertical(); }
void TQuovaneMainForm::Cascade1Click() { screen_manager_->Cascade(); }
void TQuovaneMainForm::ArrangeIcons1Click() { screen_manager_->ArrangeIcons(); }
void TQuovaneMainForm::AlertGridActionExecute() { screen_manager_->ToggleAlertsWindow(); }

void TQuovaneMainForm::EnableFlippingMenuItemClick() {
    // The screen manager holds the flipping state and this command reverses it. The next and
    // previous workspace commands test the same state before they flip.
    if (screen_manager_->FlippingEnabled()) screen_manager_->DisableFlipping();
    else screen_manager_->EnableFlipping();
    // The tick is read back from the manager after the switch instead of being worked out here, so
    // it shows the state really in force.
    CommandAction(TCommandId::EnableFlippingMenuItem)->setChecked(screen_manager_->FlippingEnabled());
    UpdateCommandStates();
}

// The tick says what the next start will do: the value stored, which stays
// as it was when the write fails (the user is told of that by the ini layer).
void TQuovaneMainForm::OpenLastWorkspaceActionExecute() {
    QAction* action = CommandAction(TCommandId::OpenLastWorkspaceAction);
    // The action's own tick is taken as the wanted value, so it must already have changed when
    // this handler runs.
    WriteMainIniBool("Open", "OpenLast", action->isChecked());
    action->setChecked(ReadMainIniBool("Open", "OpenLast", false));
}

// ---- Chart ----

void TQuovaneMainForm::SetBarType(int bar_type) {
    // A null active_chart_box_ means there is no active pane. The chart commands test it first and
    // then leave everything as it was.
    if (!active_chart_box_) return;
    active_chart_box_->GetState().SetBarType(bar_type);
    RepaintActiveChart();
    UpdateCommandStates();
}

void TQuovaneMainForm::LoadTemplateMenuItemClick() {
    if (TChartChildWindow* w = GetActiveChartWindow()) w->LoadTemplateAs();
    // The states are refreshed with or without a chart window; only the template step depends on
    // one.
    UpdateCommandStates();
}

void TQuovaneMainForm::SaveAsTemplateMenuItemClick() {
    if (TChartChildWindow* w = GetActiveChartWindow()) w->SaveTemplateAs();
    UpdateCommandStates();
}

void TQuovaneMainForm::LogScaleActionExecute() {
    if (!active_chart_box_) return;
    // The new value comes from the pane itself, so the command acts on the scale of the active
    // pane whatever the menu shows.
    active_chart_box_->SetLogScale(!active_chart_box_->IsLogScale());
    RepaintActiveChart();
    UpdateActionStates();
}

// ---- Scans ----

void TQuovaneMainForm::ShowScanWindow(TScanWindow kind) {
    // Made on first use, owned by this window and kept between uses.
    const TPendingForms& forms = PendingForms();
    // The order here must match the numeric values of TScanWindow, because the enum value is the
    // index: 0 gives WaveScan, 1 RocAndQVOscScan, 2 QVOscillatorWeeklytoDailyScan. A new kind
    // needs its maker at the matching place and a slot in scan_windows_.
    const TWindowMaker* makers[] = {&forms.WaveScan, &forms.RocAndQVOscScan, &forms.QVOscillatorWeeklytoDailyScan};
    const int i = static_cast<int>(kind);
    // The same index picks the slot and the maker. The slot is what lets a later call find the
    // window made earlier, so the two must not get out of step.
    ShowKeptWindow(scan_windows_[i], *makers[i], *screen_manager_, this);
}

// ---- Tools ----

void TQuovaneMainForm::DeleteSwingFile1Click() {
    // One chart window among the open windows is enough to refuse, whether or not it is the active
    // one. The cast gives null for windows of other kinds, which do not stand in the way.
    for (TQVMDIBaseForm* w : screen_manager_->WindowsInTabOrder()) {
        if (qobject_cast<TChartChildWindow*>(w)) {
            ShowMessageBox("Cannot delete swings while any chart is open.");
            return;
        }
    }
    RunPendingDialog(PendingForms().DeleteSwings, this);
}

void TQuovaneMainForm::SetColorsItemClick() {
    // With no dialog filled in, the handler leaves before the refresh below, as no colour can have
    // changed.
    if (!PendingForms().ChartColors.Filled()) {
        PendingForms().ChartColors(this);  // tells the log it is not built yet
        return;
    }
    RunPendingDialog(PendingForms().ChartColors, this);
    // The dialog's result is not tested, so the charts are refreshed however it ended. All charts
    // are refreshed, not just the active one.
    screen_manager_->RefreshAllCharts();
}

void TQuovaneMainForm::log1Click() { ShowLogWindow(); }

// ---- fonts ----

void TQuovaneMainForm::EditChartFont(const std::string& section) {
    // The leading :: is needed: inside the class the plain name finds this one-argument member
    // first and hides the free function that shows the dialog.
    if (!::EditChartFont(section, this)) return;  // cancelled: nothing written, nothing to reload
    // Every chart window takes its fonts again.
    screen_manager_->RefreshAllChartPanes();
}

// The five font commands differ only in the section name they pass; the dialog, the cancel test
// and the refresh are shared in EditChartFont.
void TQuovaneMainForm::ChartFontActionExecute() { EditChartFont("chart font"); }
void TQuovaneMainForm::PriceLabelFontActionExecute() { EditChartFont("price labels font"); }
void TQuovaneMainForm::PriceAxisFontActionExecute() { EditChartFont("price axis font"); }
void TQuovaneMainForm::SetTimeAxisFont1Click() { EditChartFont("time axis font"); }
void TQuovaneMainForm::BarDateFontActionExecute() { EditChartFont("Bar date font"); }

// ---- option switches ----

void TQuovaneMainForm::UpdateTimerVisibleActionExecute() { SetTimerVisible(!GlobalOptions().TimerVisible); }

void TQuovaneMainForm::AlertPopUpActionExecute() {
    // The flip comes before the save because SaveAlertPopUp is handed no value. The line label
    // switch below keeps the same order.
    GlobalOptions().AlertPopUp = !GlobalOptions().AlertPopUp;
    SaveAlertPopUp();
}

void TQuovaneMainForm::LineLabelsWantedActionExecute() {
    GlobalOptions().LineValueHints = !GlobalOptions().LineValueHints;
    SaveLineValueHints();
}

void TQuovaneMainForm::ShortcutComputationsActionExecute() {
    // Changes the option in GlobalOptions only; nothing is written here, unlike the two switches
    // above.
    GlobalOptions().ShortcutComputations = !GlobalOptions().ShortcutComputations;
}

// ---- Help ----

void TQuovaneMainForm::QVHomePage1Click() { OpenHomePage(); }
void TQuovaneMainForm::TutorialsGettingStartedVideosItemClick() { OpenGettingStarted(); }
void TQuovaneMainForm::HelpTopics1Click() { ShowHelp(100); }

void TQuovaneMainForm::AboutQV1Click() {
    // The box lives on the stack and exec() returns only when it is closed, so it is destroyed
    // here, before its parent could try to delete it.
    TAboutQV about(this);
    about.exec();
}

// ---- the right panel ----

void TQuovaneMainForm::cmdZoomInClick() {
    TChartChildWindow* w = GetActiveChartWindow();
    // Zooming needs a chart in the window as well as the window, so an empty chart window also
    // ends the command, before any button is touched.
    if (!w || !w->GetChart()) return;
    // The default mouse mode's button is pressed; the pane's two clicks go to the zoom tool.
    if (auto* arrow = qobject_cast<QToolButton*>(CommandWidget(TCommandId::xcmdArrow))) arrow->setChecked(true);
    w->StartZoom();
}

void TQuovaneMainForm::cmdZoomOutClick() {
    if (!active_chart_box_) return;
    active_chart_box_->View().UnZoom();
    // The button goes grey as soon as the zoom is undone, so it cannot be pressed again until
    // other code enables it.
    CommandWidget(TCommandId::cmdZoomOut)->setEnabled(false);
    RepaintActiveChart();
}

void TQuovaneMainForm::cmdHotPivotsClick() {
    auto* button = qobject_cast<QToolButton*>(CommandWidget(TCommandId::cmdHotPivots));
    if (!active_chart_box_) return;
    // This flips the stored flag only. The button and the service below are given IsHotPivotsOn()
    // instead, so they follow the pane's own answer and not the raw flag.
    active_chart_box_->HotPivots = !active_chart_box_->HotPivots;
    button->setEnabled(true);
    button->setChecked(active_chart_box_->IsHotPivotsOn());
    // The service is optional: while it is empty nobody is told, and the pane's flag has changed
    // all the same.
    if (const auto& tell = MainFormServices().pivot_labels_hot_pivots) tell(active_chart_box_->IsHotPivotsOn());
}

void TQuovaneMainForm::cmdCDClick() {
    if (!active_chart_box_) return;
    // The button's position decides the mode, not the mode before: down counts calendar days, up
    // counts bars. Setting it from the button keeps the two in step.
    const bool down = qobject_cast<QToolButton*>(CommandWidget(TCommandId::cmdCD))->isChecked();
    active_chart_box_->GetState().SetCountMode(down ? TQvState::kCalendarDays : TQvState::kCountBars);
    // Runs once the new count mode is stored, so any binding that looks at the mode sees the new
    // one.
    BindSetButtonSections();
    RepaintActiveChart();
}

// Sets a given thickness instead of flipping it, so pressing the same button twice leaves the bars
// as they were after the first press.
void TQuovaneMainForm::SetThickBars(bool thick) {
    if (!active_chart_box_) return;
    if (thick) active_chart_box_->GetState().SetThickBars();
    else active_chart_box_->GetState().SetThinBars();
    RepaintActiveChart();
    UpdateCommandStates();
}

void TQuovaneMainForm::ThinSpeedButtonClick() { SetThickBars(false); }
void TQuovaneMainForm::ThickSpeedButtonClick() { SetThickBars(true); }

void TQuovaneMainForm::RefreshAfterToggle(bool changed) {
    TChartChildWindow* w = GetActiveChartWindow();
    // The state's setters report whether they changed anything, and a false result ends here
    // without a redraw.
    if (!changed || !w) return;
    // The cross-hair is off while the chart redraws, then back.
    const bool cross = w->CrossHairOn();
    // The mode is flipped twice, so it ends where it began. The earlier state has to be kept in a
    // variable, since after this call CrossHairOn no longer tells it.
    if (cross) w->ToggleCrossHairMode();
    w->RepaintChart();
    if (cross) w->ToggleCrossHairMode();
}

namespace {

// A palette under the tool button that shows it: its right edge at the
// button's right edge, the top of its title bar 4 pixels below the button,
// clear of the tool bar's buttons; as wide as it shows, before it is placed.
void PlaceUnderButton(QWidget* panel, const QWidget* button) {
    // For a button 24 wide and 22 high whose top left corner is at (500, 40) on the screen, the
    // corner is (524, 66).
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height() + 4));
    panel->adjustSize();
    // Both sizing steps must come before the move, which subtracts the frame's width. With the
    // corner at x = 524 and a frame 180 wide, the panel starts at x = 344; a width taken earlier
    // would put its right edge off the button's.
    FitWidthToTitle(panel);
    MoveFrameTo(panel, {corner.x() - FrameSizeOf(panel).width(), corner.y()});
}

}  // namespace

void TQuovaneMainForm::CombinedPriceAndTimeButtonClick() {
    QWidget* panel = widgets_[TCommandId::CombinedTimeAndPricePanel];
    QWidget* button = widgets_[TCommandId::CombinedPriceAndTimeButton];
    if (panel->isVisible()) {
        // Closing from the button takes the same path as the panel's own close button, so both
        // leave the panel hidden and the button up.
        CloseCombinedTimeAndPricePanelButtonClick();
        return;
    }
    PlaceUnderButton(panel, button);
    panel->show();
    // The button is set outright, so it ends down whether or not the click had already changed it.
    // The static_cast is not checked at run time: the widget kept under this id has to be a
    // QToolButton.
    static_cast<QToolButton*>(button)->setChecked(true);
}

void TQuovaneMainForm::CloseCombinedTimeAndPricePanelButtonClick() {
    widgets_[TCommandId::CombinedTimeAndPricePanel]->hide();
    static_cast<QToolButton*>(widgets_[TCommandId::CombinedPriceAndTimeButton])->setChecked(false);
}

void TQuovaneMainForm::cmdToggleBarsClick() {
    if (!active_chart_box_) return;
    TQvState& state = active_chart_box_->GetState();
    // The argument is evaluated first, so the state has already switched when RefreshAfterToggle
    // decides on the redraw.
    RefreshAfterToggle(state.SetBarsMode(state.BarsHidden() ? TQvState::kBarsShown : TQvState::kBarsHidden));
}

void TQuovaneMainForm::cmdToggleSwingsClick() {
    if (!active_chart_box_) return;
    TQvState& state = active_chart_box_->GetState();
    RefreshAfterToggle(state.SwingsShown() ? state.HideSwings() : state.ShowSwings());
}

void TQuovaneMainForm::ShowLineToolsButtonClick() {
    QWidget* panel = CommandWidget(TCommandId::LineToolsPanel);
    auto* button = qobject_cast<QToolButton*>(CommandWidget(TCommandId::ShowLineToolsButton));
    if (panel->isVisible()) {
        panel->hide();
    } else {
        // Beside the button, the top of its title bar at the button's height.
        MoveFrameTo(panel, button->mapToGlobal(QPoint(button->width() + 4, 0)));
        panel->show();
        // A shown window can still lie behind others, so the panel is also brought to the front.
        panel->raise();
    }
    // The button copies the panel's real visibility after either branch, which overrides whatever
    // the click did to its check mark.
    button->setChecked(panel->isVisible());
}

void TQuovaneMainForm::ManualSwingsActionExecute() {
    // The items follow the pane before the menu shows.
    UpdateCommandStates();
    // popup() returns at once, while the menu is still open, so the menu has to outlive this call;
    // it is kept in a member for that.
    swings_popup_->popup(QCursor::pos());
}

void TQuovaneMainForm::WaveBandButtonClick() {
    auto* button = qobject_cast<QToolButton*>(CommandWidget(TCommandId::WaveBandButton));
    QWidget* panel = CommandWidget(TCommandId::WaveBandsPanel);
    if (panel->isVisible()) {
        panel->hide();
    } else {
        PlaceUnderButton(panel, button);
        panel->show();
        // Done only on opening, when the controls in the panel come into view.
        UpdateActionStates();
    }
    button->setChecked(panel->isVisible());
}

void TQuovaneMainForm::CloseLineToolsPanelButtonClick() {
    CommandWidget(TCommandId::LineToolsPanel)->hide();
    // Without this the button would stay down over a hidden panel. WaveBandsCloseButtonClick does
    // the same for its own button.
    qobject_cast<QToolButton*>(CommandWidget(TCommandId::ShowLineToolsButton))->setChecked(false);
}

void TQuovaneMainForm::WaveBandsCloseButtonClick() {
    CommandWidget(TCommandId::WaveBandsPanel)->hide();
    qobject_cast<QToolButton*>(CommandWidget(TCommandId::WaveBandButton))->setChecked(false);
}

void TQuovaneMainForm::LastBarDisplayToggleButtonMouseDown() {
    screen_manager_->ToggleLastBarDisplay();
    // The manager holds the setting, and the button is set from it after the toggle, not from its
    // own position.
    qobject_cast<QToolButton*>(CommandWidget(TCommandId::LastBarDisplayToggleButton))
        ->setChecked(screen_manager_->LastBarDisplay());
}

// ---- windows and dialogs of other subsystems ----

void TQuovaneMainForm::Notes1Click() {
    // The service takes the window by reference, so the pointer is tested before it is
    // dereferenced.
    if (TChartChildWindow* w = GetActiveChartWindow()) PendingForms().EditNotes(*w);
}

void TQuovaneMainForm::WhatIfActionExecute() {
    if (TChartChildWindow* w = GetActiveChartWindow()) PendingForms().ShowWhatIfDialog(*w);
}

void TQuovaneMainForm::Bars1Click() {
    // The active pane goes to the dialog by reference, hence the test. The three report commands
    // below follow the same pattern.
    if (active_chart_box_) RunPendingDialog(PendingForms().BrowseBarList, this, *active_chart_box_);
}

void TQuovaneMainForm::IntervalHighLowActionExecute() {
    if (active_chart_box_) RunPendingDialog(PendingForms().IntervalHighLow, this, *active_chart_box_);
}

void TQuovaneMainForm::AnniversaryStatisticsReport1Click() {
    if (active_chart_box_) RunPendingDialog(PendingForms().AnnDates, this, *active_chart_box_);
}

void TQuovaneMainForm::SwingTableGraphandStatistics1Click() {
    if (active_chart_box_) RunPendingDialog(PendingForms().SwingTable, this, *active_chart_box_);
}

// These dialogs are handed no pane, so they open with or without a chart.
void TQuovaneMainForm::mnuToolsKeyboardShortcutsClick() { RunPendingDialog(PendingForms().KeyShortcuts, this); }
void TQuovaneMainForm::DefaultTemplateItemClick() { RunPendingDialog(PendingForms().DefaultTemplate, this); }
void TQuovaneMainForm::Configure1Click() { RunPendingDialog(PendingForms().Configuration, this); }
void TQuovaneMainForm::Calendar1Click() { ShowStartupWindow(PendingForms().Calendar); }
void TQuovaneMainForm::mnuReportComp2SwingsClick() { ShowStartupWindow(PendingForms().CompareTwoSwings); }
void TQuovaneMainForm::mnuReportTimeBet2DatesClick() { ShowStartupWindow(PendingForms().TimeBetweenDates); }
void TQuovaneMainForm::PastandFutureDates1Click() { ShowStartupWindow(PendingForms().FuturePastDates); }
