// time_study_adapter.cpp — see time_study_adapter.h.
#include "studies/ui/time_study_adapter.h"

#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane_manager.h"
#include "studies/histogram_analysis.h"
#include "studies/ui/qt_analysis_canvas.h"

TTimeStudyAnalysisAdapter::TTimeStudyAnalysisAdapter(
    TQvTimeStudyBox& pane, const std::function<std::unique_ptr<TTITimeStudyAnalysis>(TTimeStudyPaneLink*)>& make)
    : pane_(pane), analysis_(make(this)) {}

TTimeStudyAnalysisAdapter::~TTimeStudyAnalysisAdapter() {
    if (on_close_ && analysis_) on_close_(*analysis_);
}

TChartChildWindow* TTimeStudyAnalysisAdapter::Window() const {
    for (QWidget* w = pane_.parentWidget(); w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) return window;
    return nullptr;
}

std::string TTimeStudyAnalysisAdapter::Tag() const { return analysis_ ? analysis_->GetAnalysisTag() : std::string(); }

void TTimeStudyAnalysisAdapter::GetLowHigh(int first, int last, float& low, float& high) const {
    low = high = 0;
    if (analysis_) analysis_->GetIndicatorValueRange(first, last, low, high);
}

int TTimeStudyAnalysisAdapter::HistogramNumber() const {
    const auto* histogram = dynamic_cast<const THistogramAnalysis*>(analysis_.get());
    return histogram ? histogram->HistogramNumber() : -1;
}

void TTimeStudyAnalysisAdapter::Recompute() {
    if (analysis_) analysis_->Refresh();
}

void TTimeStudyAnalysisAdapter::Paint(TCanvas& canvas, TQvTimeStudyBox&) {
    if (!analysis_) return;
    TQtAnalysisCanvas c(canvas);
    analysis_->Paint(c);
}

void TTimeStudyAnalysisAdapter::PaintValues(int bar, TCanvas& canvas, int top) {
    if (!analysis_) return;
    TQtAnalysisCanvas c(canvas);
    int y = top;
    analysis_->ShowValuesAt(bar, c, y);
}

pugi::xml_node TTimeStudyAnalysisAdapter::WriteXml(pugi::xml_node parent) const {
    return analysis_ ? analysis_->WriteToXml(parent) : pugi::xml_node();
}

void TTimeStudyAnalysisAdapter::MarkerMoved(int bar) {
    if (!analysis_ || !pane_.isVisible()) return;
    pane_.DrawOnImage([&](TCanvas& canvas) { PaintValues(bar, canvas, pane_.GetDrawTop()); });
}

std::string TTimeStudyAnalysisAdapter::PropertiesCaption() const {
    return analysis_ ? analysis_->GetPropertiesCaption() : std::string();
}

std::string TTimeStudyAnalysisAdapter::DetailsCaption() const {
    return analysis_ ? analysis_->GetDetailsCaption() : std::string();
}

bool TTimeStudyAnalysisAdapter::HasDetails() const { return analysis_ && analysis_->HasDetails(); }

void TTimeStudyAnalysisAdapter::ShowProperties(QWidget*) {
    if (analysis_) analysis_->GetPropertiesHandler()();
}

int TTimeStudyAnalysisAdapter::PaneNumber() const {
    TChartChildWindow* window = Window();
    return window ? window->TimeStudies().IndexOfPane(&pane_) : -1;
}

void TTimeStudyAnalysisAdapter::SetPaneTitle(const std::string& title) {
    if (TChartChildWindow* window = Window()) window->TimeStudies().SetPaneCaption(&pane_, title);
}

void TTimeStudyAnalysisAdapter::ShowIndicatorPanel(int pane_number, const std::string& tag) {
    if (TChartChildWindow* window = Window()) window->ShowIndicatorOptions(pane_number, tag);
}

void TTimeStudyAnalysisAdapter::Invalidate() { pane_.Invalidate(); }
