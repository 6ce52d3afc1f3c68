// screen_manager_chart.cpp — the screen manager's forwarders of the main
// window's chart commands to the active chart window (see screen_manager.h).
// Each does nothing while no chart window is active.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>

namespace {

// The cast gives null both for no active window and for an active window of another kind, so the
// callers' one null test covers both cases.
TChartChildWindow* ChartWindowOf(TQVMDIBaseForm* form) { return qobject_cast<TChartChildWindow*>(form); }

}  // namespace

void TScreenManager::ToggleCrossHair() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->ToggleCrossHairMode();
}

// The mode is read back from the window itself and no copy is kept here, so each chart window
// flips its own state.
void TScreenManager::ToggleTrainingMode() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->SetTrainingMode(!w->IsTrainingMode());
}

// A step counts only in training mode: with the mode off, the command leaves the chart as it is.
void TScreenManager::AddTrainingBar() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild()); w && w->IsTrainingMode()) w->TrainingStepForward();
}

void TScreenManager::RemoveTrainingBar() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild()); w && w->IsTrainingMode()) w->TrainingStepBack();
}

void TScreenManager::UnloadPrimarySwings() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->ClearPrimarySwings();
}

void TScreenManager::UnloadReferenceSwings() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->ClearReferenceSwings();
}

void TScreenManager::ShowPriceRhythmZones() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->RunPriceRhythmZones();
}

void TScreenManager::ShowTimeRhythmZones() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->ShowTimeRhythmZones(0);
}

// The active window is looked up afresh here and in RestoreChartPopup, so a pair of calls reaches
// the same window only while that window stays active.
void TScreenManager::SuspendChartPopup() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->SuspendChartPopup();
}

void TScreenManager::RestoreChartPopup() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->RestoreChartPopup();
}

// These four use the main window's actions rather than a chart window, so they work with no chart
// active.
bool TScreenManager::GetPDL() const { return main_form_->PdlAction()->isChecked(); }
// setChecked emits toggled when the state changes but never triggered, unlike a user's click.
void TScreenManager::SetPDL(bool down) { main_form_->PdlAction()->setChecked(down); }
bool TScreenManager::GetDPL() const { return main_form_->DplAction()->isChecked(); }
void TScreenManager::SetDPL(bool down) { main_form_->DplAction()->setChecked(down); }

void TScreenManager::ShowActivePriceStudy() {
    TChartChildWindow* w = ChartWindowOf(GetActiveChild());
    if (!w) return;
    // Shown before the layout, so that ArrangePanes runs with the column already visible.
    w->CPPStudyColumn()->show();
    w->ArrangePanes();
}
