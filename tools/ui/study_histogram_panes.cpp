// study_histogram_panes.cpp — see study_histogram_panes.h.
#include "tools/ui/study_histogram_panes.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/time_study_pane_manager.h"
#include "studies/histogram_analysis.h"
#include "studies/ui/time_study_adapter.h"
#include "tools/ui/report_histogram_panes.h"

namespace study_histogram_panes {

// Copies date and score pair by pair in the order given; empty scores give an empty vector.
THistogramVector VectorOf(const std::vector<THistogramScore>& scores) {
    THistogramVector v;
    for (const THistogramScore& s : scores) v.Add({s.Date, s.Score});
    return v;
}

// The report's histogram in its pane; the report forgets it when the pane closes.
class TReportHistogram : public TTimeStudyAnalysisAdapter, public IReportHistogramAnalysis {
public:
    using TTimeStudyAnalysisAdapter::TTimeStudyAnalysisAdapter;
    ~TReportHistogram() override { ForgetReportHistogram(this); }
    void UpdateScores(const std::vector<THistogramScore>& scores, int number) override {
        Histogram().UpdateScores(VectorOf(scores), number);
    }
    void SetHistogramName(const std::string& name) override {
        Histogram().SetHistogramName(name);
        Invalidate();
    }
    int HistogramNumber() const override { return Histogram().HistogramNumber(); }

private:
    // The cast is unchecked: it holds because ShowReportHistogram builds this adapter with a
    // THistogramAnalysis factory. An adapter made with another kind of analysis, or with none,
    // must not reach these methods.
    THistogramAnalysis& Histogram() { return static_cast<THistogramAnalysis&>(*Analysis()); }
    const THistogramAnalysis& Histogram() const { return static_cast<const THistogramAnalysis&>(*Analysis()); }
};

// The pane chosen while it is still one of the window's; else a new pane
// (the manager says why when it cannot give one).
TQvTimeStudyBox* ChosenOrNewPane(TChartChildWindow& window, TQvTimeStudyBox* chosen) {
    TTimeStudyManager& panes = window.TimeStudies();
    // A chosen pane counts only at an index above 0; otherwise a pane is requested from the
    // manager. The result can be null, so both callers test it before use.
    return chosen && panes.IndexOfPane(chosen) > 0 ? chosen : panes.GetOrAddPane(0);
}

class TStudyHistogramPanes : public IHistogramPanes {
public:
    IReportHistogramAnalysis* ShowReportHistogram(TChartChildWindow& window, TQvTimeStudyBox* chosen,
                                                  const std::vector<THistogramScore>& scores, int number,
                                                  int report_type) override {
        TQvChartBox* box = window.ChartBox();
        // No pane is requested when the window has no chart box, so the one null test below covers
        // both failures.
        TQvTimeStudyBox* pane = box ? ChosenOrNewPane(window, chosen) : nullptr;
        if (!pane) return nullptr;
        // The factory captures locals and parameters by reference, so it must have run by the time
        // this method returns.
        auto shown = std::make_unique<TReportHistogram>(*pane, [&](TTimeStudyPaneLink* link) {
            return THistogramAnalysis::CreateFromScores(&box->View(), link, VectorOf(scores), report_type, number);
        });
        // Taken before the move, which hands ownership to the pane and leaves `shown` empty. The
        // caller gets a pointer it does not own, good until the destructor calls
        // ForgetReportHistogram.
        TReportHistogram* result = shown.get();
        pane->SetAnalysis(nullptr);
        pane->SetAnalysis(std::move(shown));
        window.ArrangePanes();
        window.RepaintChart();
        return result;
    }

    bool ShowStoredHistogram(TChartChildWindow& window, TQvTimeStudyBox* chosen, int number) override {
        TQvChartBox* box = window.ChartBox();
        // Tested before a pane is chosen, so a missing maker never leaves a newly added empty pane
        // behind.
        if (!box || !HistogramAnalysisMaker()) return false;
        TQvTimeStudyBox* pane = ChosenOrNewPane(window, chosen);
        if (!pane) return false;
        // The pane is emptied before the maker runs, since the maker is given this same pane to
        // build on.
        pane->SetAnalysis(nullptr);
        pane->SetAnalysis(HistogramAnalysisMaker()(box->View(), number, *pane));
        window.ArrangePanes();
        window.RepaintChart();
        return true;
    }
};

}  // namespace study_histogram_panes

void InstallStudyHistogramPanes() {
    // Static because SetHistogramPanes is given its address, which must stay valid after this
    // function returns; a second call installs the same object.
    static study_histogram_panes::TStudyHistogramPanes panes;
    SetHistogramPanes(&panes);
}
