// histogram_makers.h — what the reports bring to show a stored histogram:
// the histogram analysis of a time-study pane made from a stored histogram's
// number, and the custom-price-projection grid window's loading of a stored
// price histogram. The reports install them; until then nothing is shown.
#pragma once
#include "chart/ui/time_study_pane.h"

#include <pugixml.hpp>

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

// The custom-price-projection side of a chart window, filled by the drawing
// tools: the window's grid window made on first use (TChartChildWindow.
// GetCPPGridForm), the grid highlighting the bin under a price clicked in the
// CPP column, and the "cpp" element of a workspace read back into the
// column's price histogram. Until filled a window has no grid window.
class TChartChildWindow;
struct TCppGridHooks {
    std::function<QWidget*(TChartChildWindow& window)> make_grid;
    std::function<void(QWidget& grid, double price)> highlight_bin;
    std::function<void(TChartChildWindow& window, const pugi::xml_node& cpp)> read_element;
};
TCppGridHooks& CppGridHooks();
