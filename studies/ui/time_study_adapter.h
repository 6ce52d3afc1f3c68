// time_study_adapter.h — a time-study analysis of the studies (model code,
// drawing through TAnalysisCanvas) shown in a chart window's time-study
// pane: it answers the pane's TTimeStudyAnalysis calls from the analysis and
// the analysis's pane calls (scale, number, tab title, option panel) from the
// pane and its chart window. The pane owns the adapter, the adapter the
// analysis.
#pragma once
#include "chart/ui/time_study_pane.h"
#include "studies/ti_analysis.h"

#include <functional>
#include <memory>

class TChartChildWindow;

class TTimeStudyAnalysisAdapter : public TTimeStudyAnalysis, public TTimeStudyPaneLink {
public:
    // `make` builds the analysis for the pane link it is given.
    TTimeStudyAnalysisAdapter(TQvTimeStudyBox& pane,
                              const std::function<std::unique_ptr<TTITimeStudyAnalysis>(TTimeStudyPaneLink*)>& make);
    ~TTimeStudyAnalysisAdapter() override;

    TTITimeStudyAnalysis* Analysis() const { return analysis_.get(); }

    // ---- TTimeStudyAnalysis ----
    std::string Tag() const override;
    bool IsIndicator() const override { return true; }
    void GetLowHigh(int first, int last, float& low, float& high) const override;
    int HistogramNumber() const override;
    void Recompute() override;
    void Paint(TCanvas& canvas, TQvTimeStudyBox& pane) override;
    void PaintValues(int bar, TCanvas& canvas, int top) override;
    pugi::xml_node WriteXml(pugi::xml_node parent) const override;
    // The values at the bar the main window shows, over the pane's picture.
    void MarkerMoved(int bar) override;
    std::string PropertiesCaption() const override;
    std::string DetailsCaption() const override;
    bool HasDetails() const override;
    void ShowProperties(QWidget* owner) override;

    // ---- TTimeStudyPaneLink ----
    const TGraphScale& Scale() const override { return pane_; }
    int PaneNumber() const override;
    bool InChartWindow() const override { return Window() != nullptr; }
    void SetPaneTitle(const std::string& title) override;
    void ShowIndicatorPanel(int pane_number, const std::string& tag) override;
    void Invalidate() override;

    // Called with the analysis when the adapter goes (its pane closed).
    void SetOnClose(std::function<void(TTITimeStudyAnalysis&)> on_close) { on_close_ = std::move(on_close); }

private:
    TChartChildWindow* Window() const;

    TQvTimeStudyBox& pane_;
    std::unique_ptr<TTITimeStudyAnalysis> analysis_;
    std::function<void(TTITimeStudyAnalysis&)> on_close_;
};
