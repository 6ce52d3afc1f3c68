// point_tools.h — small services the line tools build their points with:
// a point made from the mouse (snapped to a pivot when asked), a
// displacement between two points in bars and price, shifting a date by
// bars, snapping a point's price to its bar, and the date texts of a point.
#pragma once
#include "chart/chart_point.h"

#include <cstdint>
#include <string>

class TChart;
class TChartView;
class TDisplacement;

class TSPointTool {
public:
    TSPointTool(TChart* chart, const TChartPoint& point) : Chart(chart), Point(point) {}
    // Price from y; date of the bar nearest x; with `snap_to_pivot` and
    // primary swings on the pane, the date of the primary pivot nearest that
    // bar (the price stays the mouse's). The pixels are x and y.
    static TSPointTool CreateFromMouse(TChartView& view, bool snap_to_pivot, int x, int y);
    void SetPoint(const TChartPoint& point) { Point = point; }
    // Moves the point by the displacement's bars and price.
    void ApplyDisplacement(const TDisplacement& displacement);

    TChart* Chart;
    TChartPoint Point;
};

class TDisplacement {
public:
    TDisplacement(TChart* chart, float price_diff, int32_t bar_diff)
        : Chart(chart), PriceDiff(price_diff), BarDiff(bar_diff) {}
    // a - b in price and in bar index.
    static TDisplacement Create(TChart* chart, const TChartPoint& a, const TChartPoint& b);
    void Copy(const TDisplacement& other);
    // Price difference times the factor; the bar difference rounded, which is returned.
    int32_t Scale(double factor);

    TChart* Chart;
    float PriceDiff;
    int32_t BarDiff;
};

// The date of bar min(total bar count, bar index of the date + n).
double ShiftDateByBars(double date, int n, const TChartView& view);
// The price snaps to the nearest bar's high (at or above it), low (at or
// below it) or close when it lies within |price span| x weight / 100.
void SnapPointToBar(TChartPoint& point, const TChartView& view, int snap_weight);
int PointToX(const TChartPoint& point, const TChartView& view);
std::string FormatPointDate(const TChartPoint& point, const TChartView& view);
// Without the two-digit year of a daily chart.
std::string FormatPointDateShort(const TChartPoint& point, const TChartView& view);

// The snap weight of new objects, percent of the pane's price span (the main
// window's "snap weight" option, 5 until it sets it).
int LineSnapWeight();
void SetLineSnapWeight(int weight);
