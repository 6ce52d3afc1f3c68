// chart_box_swings_kinds.h — how a chart pane gets the swings managers it
// switches between. The swings subsystem fills these at start-up; until it
// does, a pane has no swings and its swings operations do nothing.
#pragma once
#include "chart/chart_box_swings.h"

#include <functional>
#include <memory>

class TQvChartBox;

inline constexpr int kManualSwingsKind = 1;
inline constexpr int kAutoSwingsKind = 3;

struct TChartBoxSwingsKinds {
    // A new manager of the kind (kManualSwingsKind or kAutoSwingsKind) for the pane.
    std::function<std::unique_ptr<TChartBoxSwings>(TQvChartBox&, int kind)> make;
    // Turns the pane's automatic swings into manual ones after asking the
    // user ("Swing updates"); false when the user declines.
    std::function<bool(TQvChartBox&)> convert_to_manual;
    // Puts bar labels on the primary swings' lows and highs.
    std::function<void(TQvChartBox&, bool lows, bool highs)> label_swings;
};
TChartBoxSwingsKinds& ChartBoxSwingsKinds();
