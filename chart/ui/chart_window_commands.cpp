// chart_window_commands.cpp — the chart window's indicator, swing and
// rhythm-zone commands, reached from its menus and from the main window.
#include "chart/ui/chart_child_window.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/swings_rec.h"
#include "shell/base/pending_forms.h"

namespace {

constexpr const char* kNoSwingFilesQuestion =
    "There are no Swing Files for this data file.\n\rWould you like to make one?";

bool Yes(const std::string& question) {
    return ShowMessageDialog(question, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) == kMrYes;
}

}  // namespace

TChartWindowServices& ChartWindowServices() {
    static TChartWindowServices services;
    return services;
}

void ResetChartWindowServices() { ChartWindowServices() = TChartWindowServices(); }

// ---- indicators ----

void TChartChildWindow::ShowIndicatorOptions(int index, const std::string& tag) {
    if (cross_hair_) ToggleCrossHairMode();
    const TIndicatorOptionFormMaker* maker = FindIndicatorOptionForm(tag);
    if (!maker) {
        // No pane is opened for a form that cannot be shown.
        const std::string caption = IndicatorFormCaption(tag);
        LogNotBuiltYet(caption.empty() ? tag : caption);
        return;
    }
    TQvTimeStudyBox* pane = time_studies_->GetOrAddPane(index);
    if (!pane) return;
    // OK keeps what the form built, and so does the close box on a pane that
    // was there before; Cancel and Esc put back what that pane held when the
    // form opened (the form replaces it as soon as it shows), settings and
    // caption alike. A pane made for the form goes with Cancel, Esc and the
    // close box, so closed forms leave no new panes behind.
    const bool made_for_form = index == 0;
    const std::string caption = time_studies_->PaneCaption(pane);
    pane->BeginTrial();
    std::unique_ptr<QDialog> form = (*maker)(this, *this, *pane);
    const int result = form ? form->exec() : QDialog::Rejected;
    form.reset();
    // The form's modal loop may have seen the pane closed with its window's panes.
    if (time_studies_->IndexOfPane(pane) < 0) return;
    const bool keep = result == QDialog::Accepted || (result == kIndicatorFormClosedByCloseBox && !made_for_form);
    if (!keep && made_for_form) {
        time_studies_->ClosePane(pane);
        return;
    }
    pane->EndTrial(!keep);
    if (!keep) time_studies_->SetPaneCaption(pane, caption);
    time_studies_->Recompute();
    RepaintChart();
}

TTimeStudyAnalysis* TChartChildWindow::ShowReportHistogram(int pane_index, const TReportHistogramBuild& build) {
    TQvTimeStudyBox* pane = time_studies_->GetOrAddPane(pane_index);
    if (!pane || !build) return nullptr;
    pane->SetAnalysis(nullptr);
    pane->SetAnalysis(build(chart_box_->View(), *pane));
    ArrangePanes();
    RepaintChart();
    return pane->Analysis();
}

// ---- swings ----

void TChartChildWindow::MakeManualSwingFile() {
    if (!chart_box_->MayReplaceSwings(true, true)) return;
    chart_box_->GetState().ShowSwings();
    RunPendingDialog(PendingForms().NewSwings, this, *chart_box_);
    if (chart_box_->HasPrimarySwings()) {
        chart_box_->MarkerToLastPivot();
        chart_box_->Marker().ShowMarker();
        RepaintChart();
    } else if (!chart_box_->HasReferenceSwings()) {
        chart_box_->Marker().Hide();
    }
    if (IShellHost* host = Host()) host->UpdateMainCommands();
}

void TChartChildWindow::ChooseAutoSwings(bool show_setup) {
    if (!chart_box_->MayReplaceSwings(true, true)) return;
    chart_box_->UseAutoSwings();
    chart_box_->GetState().ShowSwings();
    if (show_setup) RunPendingDialog(PendingForms().AutoSwingsSetup, this, *chart_box_);
    RepaintChart();
    if (IShellHost* host = Host()) host->UpdateMainCommands();
}

namespace {

// The swing sets saved for the chart's data file; -1, after telling the user,
// when the table of swing files cannot be read. Nothing is then offered: a
// new swing file would have to be written into the very table that failed.
int SavedSwingSets(const TChart* chart) {
    if (!chart) return 0;
    try {
        return CountSwingSets(GetDbFolder(), chart->ChartNumber());
    } catch (const std::exception& e) {
        ShowMessageDialog(std::string(kSwingTableDamaged) + e.what(), TMsgDlgType::mtError, kBtnOk);
        return -1;
    }
}

}  // namespace

void TChartChildWindow::LoadPrimarySwingFile() {
    if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
    TChart* chart = GetChart();
    if (!chart) return;
    const int saved = SavedSwingSets(chart);
    if (saved < 0) return;
    if (saved == 0) {
        if (Yes(kNoSwingFilesQuestion)) MakeManualSwingFile();
        return;
    }
    LoadSwingFile(true);
}

void TChartChildWindow::LoadSwingFile(bool primary) {
    TChart* chart = GetChart();
    if (!chart) return;
    const std::optional<int> chosen = PendingForms().OpenSwings(this, chart->ChartNumber(), primary);
    if (!chosen || !chart_box_->MayReplaceSwings(primary, !primary)) return;
    if (primary) chart_box_->SelectPrimarySwings(*chosen);
    else chart_box_->SelectReferenceSwings(*chosen);
    chart_box_->GetState().ShowSwings();
    SwingsChanged();
    RepaintChart();
}

void TChartChildWindow::SwingsChanged() {
    if (IShellHost* host = Host()) host->UpdateMainCommands();
    if (ChartWindowServices().UpdateSwingFilePanels) ChartWindowServices().UpdateSwingFilePanels();
}

void TChartChildWindow::OpenSwingFile() {
    if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
    LoadSwingFile(false);
}

namespace {

// Swing editing ends with the set it edited.
void EndSwingEditing(TChartChildWindow& window, TQvChartBox& box) {
    if (window.MouseMode() != kMouseSwingEdit) return;
    window.SetMouseMode(kMouseNormal);
    box.unsetCursor();
}

}  // namespace

void TChartChildWindow::ClearPrimarySwings() {
    if (!chart_box_->MayReplaceSwings(true, false)) return;
    if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
    if (ChartWindowServices().HideRhythmZoneWindows) ChartWindowServices().HideRhythmZoneWindows(true);
    chart_box_->ClearPrimarySwings();
    EndSwingEditing(*this, *chart_box_);
    SwingsChanged();
    RepaintChart();
}

void TChartChildWindow::ClearReferenceSwings() {
    if (!chart_box_->MayReplaceSwings(false, true)) return;
    if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
    if (ChartWindowServices().HideRhythmZoneWindows) ChartWindowServices().HideRhythmZoneWindows(false);
    chart_box_->ClearReferenceSwings();
    if (!chart_box_->HasPrimarySwings()) chart_box_->Marker().Hide();
    EndSwingEditing(*this, *chart_box_);
    SwingsChanged();
    RepaintChart();
}

void TChartChildWindow::LoadManualSwingsByName(const std::string& name) {
    TChart* chart = GetChart();
    if (!chart) return;
    chart_box_->UseManualSwings();
    chart_box_->GetState().ShowSwings();
    int32_t number = 0;
    try {
        number = FindSwingSet(GetDbFolder(), chart->ChartNumber(), name);
    } catch (const std::exception& e) {
        Log().LogError(std::string("Unable to read the swing files: ") + e.what());
    }
    if (number > 0) chart_box_->SelectPrimarySwings(number);
    else Log().LogWarning("No swing file named " + name + " for this chart");
    RepaintChart();
}

void TChartChildWindow::ShowAutoSwingDegree(int degree) {
    chart_box_->UseAutoSwings();
    chart_box_->GetState().ShowSwings();
    if (TChartBoxSwings* swings = chart_box_->SwingsManager()) swings->SelectPrimary(degree);
    chart_box_->MarkerToLastPivot();
    RepaintChart();
}

std::string TChartChildWindow::GetPrimarySwingName() const {
    const auto& name = ChartWindowServices().PrimarySwingName;
    return name && chart_box_->HasPrimarySwings() ? name(*chart_box_) : std::string();
}

// ---- rhythm zones ----

void TChartChildWindow::RunPriceRhythmZones() {
    if (!chart_box_->HasReferenceSwings()) return;
    chart_box_->MarkerToLastPivot();
    try {
        ChartWindowServices().PriceRhythmZones(*this);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TChartChildWindow::ShowTimeRhythmZones(int index) {
    if (cross_hair_) ToggleCrossHairMode();
    if (!chart_box_->HasReferenceSwings()) return;
    TChartWindowServices& services = ChartWindowServices();
    if (!services.TimeRhythmZones.Filled()) {
        // No pane is opened for a window that cannot come.
        LogNotBuiltYet(services.TimeRhythmZones.Name());
        return;
    }
    TQvTimeStudyBox* pane = time_studies_->GetOrAddPane(index);
    if (!pane) return;
    time_studies_->SetPaneCaption(pane, "TRZ");
    try {
        services.TimeRhythmZones(*this, *pane);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
        if (services.HideRhythmZoneWindows) services.HideRhythmZoneWindows(false);
        time_studies_->ClosePane(pane);
    }
}

// The detail window itself looks whether the column shows a price rhythm zone report.
void TChartChildWindow::ShowPRZDetail() { ChartWindowServices().PriceRhythmZoneDetail(*this); }
