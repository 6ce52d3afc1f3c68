// swings_pane.h — what a swings manager needs of the chart pane it paints
// on: the pane's three swing colours, its visible bars, and the conversion of
// chart points to pixels. The chart pane offers it; a manager used off
// screen (the scans) has none, and then draws nothing and answers colour 0
// and visible bars 1 to 1.
#pragma once
#include <cstdint>

class TSwingsPane {
public:
    virtual ~TSwingsPane() = default;
    // QV.INI [Colors] SwingUp, SwingDown and ReferenceSwing as 0x00BBGGRR.
    virtual int32_t SwingUpColor() const = 0;
    virtual int32_t SwingDownColor() const = 0;
    virtual int32_t ReferenceSwingColor() const = 0;
    virtual int FirstVisibleBar() const = 0;
    virtual int LastVisibleBar() const = 0;
    // The x value of a dated point: -1 before the chart's first bar, the date
    // in calendar-day mode, else the index of the bar at that date.
    virtual float PointXValue(double date) const = 0;
    // The pixel of a chart point; false when the pane refuses it (more than
    // 32000 pixels away).
    virtual bool PointToPixel(double x_value, double price, int& px, int& py) const = 0;
};
