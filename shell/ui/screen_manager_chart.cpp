// screen_manager_chart.cpp — the screen manager's forwarders of the main
// window's chart commands to the active chart window (see screen_manager.h).
// Each does nothing while no chart window is active.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>

namespace {

TChartChildWindow* ChartWindowOf(TQVMDIBaseForm* form) { return qobject_cast<TChartChildWindow*>(form); }

// The current tool goes before the swings under it do.
void CancelTool() {
    if (const auto& cancel = ChartMouseServices().cancel_tool) cancel();
}

}  // namespace

void TScreenManager::ToggleCrossHair() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->ToggleCrossHairMode();
}

void TScreenManager::ToggleTrainingMode() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->SetTrainingMode(!w->IsTrainingMode());
}

void TScreenManager::AddTrainingBar() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild()); w && w->IsTrainingMode()) w->TrainingStepForward();
}

void TScreenManager::RemoveTrainingBar() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild()); w && w->IsTrainingMode()) w->TrainingStepBack();
}

void TScreenManager::UnloadPrimarySwings() {
    TChartChildWindow* w = ChartWindowOf(GetActiveChild());
    if (!w || !w->ChartBox()) return;
    CancelTool();
    w->ChartBox()->ClearPrimarySwings();
    w->SetChanged(true);
    w->RepaintChart();
}

void TScreenManager::UnloadReferenceSwings() {
    TChartChildWindow* w = ChartWindowOf(GetActiveChild());
    if (!w || !w->ChartBox()) return;
    CancelTool();
    w->ChartBox()->ClearReferenceSwings();
    w->SetChanged(true);
    w->RepaintChart();
}

void TScreenManager::SuspendChartPopup() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->SuspendChartPopup();
}

void TScreenManager::RestoreChartPopup() {
    if (TChartChildWindow* w = ChartWindowOf(GetActiveChild())) w->RestoreChartPopup();
}

bool TScreenManager::GetPDL() const { return main_form_->PdlAction()->isChecked(); }
void TScreenManager::SetPDL(bool down) { main_form_->PdlAction()->setChecked(down); }
bool TScreenManager::GetDPL() const { return main_form_->DplAction()->isChecked(); }
void TScreenManager::SetDPL(bool down) { main_form_->DplAction()->setChecked(down); }

void TScreenManager::ShowActivePriceStudy() {
    TChartChildWindow* w = ChartWindowOf(GetActiveChild());
    if (!w) return;
    w->CPPStudyColumn()->show();
    w->ArrangePanes();
}
