// chart_box_swings_pane.cpp — the chart pane's answers to the swings manager.
#include "swings/ui/chart_box_swings_pane.h"

#include "chart/ui/chart_box.h"
#include "core/log.h"

#include <exception>

// Answers the swings manager by forwarding each question to the chart box held by reference, which
// must outlive this object. No answer is cached here, so each call asks the box anew.
int32_t TChartBoxSwingsPane::SwingUpColor() const { return box_.Colors().SwingUp; }
int32_t TChartBoxSwingsPane::SwingDownColor() const { return box_.Colors().SwingDown; }
int32_t TChartBoxSwingsPane::ReferenceSwingColor() const { return box_.Colors().ReferenceSwing; }
int TChartBoxSwingsPane::FirstVisibleBar() const { return box_.GetFirstVisibleBar(); }
int TChartBoxSwingsPane::LastVisibleBar() const { return box_.GetLastVisibleBar(); }
float TChartBoxSwingsPane::PointXValue(double date) const { return box_.PointXValue(date); }

// A conversion that throws becomes false plus a debug log entry; px and py then hold nothing a
// caller may use.
bool TChartBoxSwingsPane::PointToPixel(double x_value, double price, int& px, int& py) const {
    try {
        box_.PointToPixel(x_value, price, px, py);
        return true;
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
        return false;
    }
}
