// maosc_analysis.h — how the moving-average oscillator's panel reaches the
// oscillator analysis of a time-study pane, which the chart analyses bring:
// the seven settings, an analysis that answers them back, and the maker the
// analyses install. Until one is installed, rebuilding the oscillator logs
// "Moving Avg Oscillator analysis is not built yet" and leaves the pane empty.
#pragma once
#include "chart/ui/time_study_pane.h"
#include "shell/base/pending_forms.h"

#include <memory>

class TChartView;

struct TMaOscSettings {
    int fast = 5, slow = 34, signal = 5;
    int price_type = 0;   // 0 close, 1 HL average, 2 HLC average
    int ma_type = 1;      // 0 simple, 1 exponential
    bool draw_signal = false;
    bool ma_lines = false;   // false: histogram
    bool operator==(const TMaOscSettings&) const = default;
};

// What an oscillator analysis answers of its settings.
class IMaOscAnalysis {
public:
    virtual ~IMaOscAnalysis() = default;
    virtual TMaOscSettings MaOscSettings() const = 0;
};

// Makes the oscillator for the chart pane's view and the time-study pane.
using TMaOscAnalysisMaker = TPendingCall<std::unique_ptr<TTimeStudyAnalysis>(
    TChartView& view, TQvTimeStudyBox& box, const TMaOscSettings& settings)>;
TMaOscAnalysisMaker& MaOscAnalysisMaker();
