// chart_box_swings_pane.h — the chart pane as the swings manager sees it:
// its swing colours, visible bars and point conversions.
#pragma once
#include "swings/swings_pane.h"

class TQvChartBox;

class TChartBoxSwingsPane : public TSwingsPane {
public:
    explicit TChartBoxSwingsPane(TQvChartBox& box) : box_(box) {}
    TQvChartBox& Box() const { return box_; }
    int32_t SwingUpColor() const override;
    int32_t SwingDownColor() const override;
    int32_t ReferenceSwingColor() const override;
    int FirstVisibleBar() const override;
    int LastVisibleBar() const override;
    float PointXValue(double date) const override;
    bool PointToPixel(double x_value, double price, int& px, int& py) const override;

private:
    TQvChartBox& box_;
};
