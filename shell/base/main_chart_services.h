// main_chart_services.h — the main window's chart services that the swings,
// the reports, the drawing tools and the scan windows call: the degree
// choice of automatic swings, the stored histograms in time-study panes, the
// custom-price-projection column, the matrix-cycle dialog, a wave band and
// the "PDL" and "DPL" buttons' state. The main window installs itself while
// it exists; without it (tests of a subsystem alone) there is none.
#pragma once
#include <functional>
#include <memory>

class TChartView;
class TQvTimeStudyBox;
class TTimeStudyAnalysis;

// A report's histogram analysis made for the time-study pane it goes into;
// the report binds in its grid of scores, the histogram number and the
// report type.
using TReportHistogramBuild =
    std::function<std::unique_ptr<TTimeStudyAnalysis>(TChartView& view, TQvTimeStudyBox& pane)>;

class IMainChartServices {
public:
    virtual ~IMainChartServices() = default;
    // The same degree again clears the primary (reference) degree; another
    // becomes it. Repaints.
    virtual void SelectPrimaryDegree(int degree) = 0;
    virtual void SelectReferenceDegree(int degree) = 0;
    // The time-study pane of that index in the active chart window (0: a new
    // pane) shows the stored histogram in place of its analysis.
    virtual void ShowHistogram(int pane_index, int histogram_no) = 0;
    // The active chart window puts the report's histogram into the time-study
    // pane of that index (0: a new pane) and returns it; none without a
    // chart window or the pane.
    virtual TTimeStudyAnalysis* ShowReportHistogram(int pane_index, const TReportHistogramBuild& build) = 0;
    // Whether a time-study pane of the active chart window shows that stored histogram.
    virtual bool IsHistogramShown(int histogram_no) const = 0;
    // The active chart window's custom-price-projection grid loads the
    // histogram's lines; then its column shows.
    virtual void LoadCppHistogram(int histogram_no) = 0;
    virtual void ShowCppColumn() = 0;
    virtual void ShowMatrixCycles() = 0;
    // Band kind 0..6 made visible on the active pane.
    virtual void ShowWaveBand(int kind) = 0;
    virtual bool GetPDL() const = 0;
    virtual void SetPDL(bool down) = 0;
    virtual bool GetDPL() const = 0;
    virtual void SetDPL(bool down) = 0;
};

IMainChartServices* MainChartServices();
void SetMainChartServices(IMainChartServices* services);
