// histogram_makers.h — what the reports bring to show a stored histogram:
// the histogram analysis of a time-study pane made from a stored histogram's
// number, and the custom-price-projection grid window's loading of a stored
// price histogram. The reports install them; until then nothing is shown.
#pragma once
#include "chart/ui/time_study_pane.h"

#include <functional>
#include <memory>

class QWidget;
class TChartView;

using THistogramAnalysisMaker =
    std::function<std::unique_ptr<TTimeStudyAnalysis>(TChartView& view, int histogram_no, TQvTimeStudyBox& pane)>;
void SetHistogramAnalysisMaker(THistogramAnalysisMaker maker);
const THistogramAnalysisMaker& HistogramAnalysisMaker();

// TCPPGridForm.LoadHistogram on a chart window's grid window.
using TCppHistogramLoader = std::function<void(QWidget& grid, int histogram_no)>;
void SetCppHistogramLoader(TCppHistogramLoader loader);
const TCppHistogramLoader& CppHistogramLoader();
