// study_histogram_panes.h — the histogram analysis under the chart that the
// report window and the report manager show: the studies' stored-histogram
// analysis in a time-study pane of the chart window, installed as the
// report's histogram panes at start-up.
#pragma once

void InstallStudyHistogramPanes();
