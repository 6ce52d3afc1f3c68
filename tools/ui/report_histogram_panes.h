// report_histogram_panes.h — what the time projection report and the report
// manager ask of the histogram analysis under the chart: a histogram made in
// a time-study pane of the chart window from the report's scores or from a
// saved histogram, kept up to date while the report follows the marker, and
// given its name once saved. The studies' histogram analysis installs it;
// until then no histogram is shown under the chart, and the report's own
// table, histogram and score chart work as ever.
#pragma once
#include "tools/histogram_store.h"

#include <string>
#include <vector>

class TChartChildWindow;
class TQvTimeStudyBox;

// A histogram analysis that a report shows under the chart.
class IReportHistogramAnalysis {
public:
    virtual ~IReportHistogramAnalysis() = default;
    // New scores; the histogram number too unless it is -1. Repaints its pane.
    virtual void UpdateScores(const std::vector<THistogramScore>& scores, int number) = 0;
    // The title becomes the report type's code, " : " and the name.
    virtual void SetHistogramName(const std::string& name) = 0;
    // The saved histogram's number; -1 while it is not saved.
    virtual int HistogramNumber() const = 0;
};

class IHistogramPanes {
public:
    virtual ~IHistogramPanes() = default;
    // Puts a histogram analysis of the scores into the time-study pane `pane`
    // of the window, or a new pane when it is none or no longer one of the
    // window's, and returns it; none when it cannot. The pane owns it; when
    // the pane closes it calls ForgetReportHistogram.
    virtual IReportHistogramAnalysis* ShowReportHistogram(TChartChildWindow& window, TQvTimeStudyBox* pane,
                                                          const std::vector<THistogramScore>& scores, int number,
                                                          int report_type) = 0;
    // Replaces the analysis of `pane` (chosen as above) by one of the saved
    // histogram `number` and repaints. False when no pane can be made; the
    // time-study panes have then said why.
    virtual bool ShowStoredHistogram(TChartChildWindow& window, TQvTimeStudyBox* pane, int number) = 0;
};

// The installed panes; none until the studies install theirs.
IHistogramPanes* HistogramPanes();
void SetHistogramPanes(IHistogramPanes* panes);

// Whether the chart window shows the saved histogram in one of its panes:
// a time-study pane or a price-study column.
bool IsHistogramShown(TChartChildWindow& window, int number);

// Told by an analysis that goes (its pane closed): the report drops it.
void ForgetReportHistogram(const IReportHistogramAnalysis* analysis);
