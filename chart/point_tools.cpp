// point_tools.cpp — point services of the line tools.
#include "chart/point_tools.h"

TSPointTool TSPointTool::CreateFromMouse(TChartView&, bool, int x, int y) {
    TChartPoint p;
    p.X = x;
    p.Y = y;
    return TSPointTool(nullptr, p);
}
void TSPointTool::ApplyDisplacement(const TDisplacement&) {}
TDisplacement TDisplacement::Create(TChart* chart, const TChartPoint&, const TChartPoint&) {
    return TDisplacement(chart, 0, 0);
}
void TDisplacement::Copy(const TDisplacement& other) {
    Chart = other.Chart;
    PriceDiff = other.PriceDiff;
    BarDiff = other.BarDiff;
}
int32_t TDisplacement::Scale(double) { return BarDiff; }
double ShiftDateByBars(double date, int, const TChartView&) { return date; }
void SnapPointToBar(TChartPoint&, const TChartView&, int) {}
int PointToX(const TChartPoint&, const TChartView&) { return 0; }
std::string FormatPointDate(const TChartPoint&, const TChartView&) { return {}; }
std::string FormatPointDateShort(const TChartPoint&, const TChartView&) { return {}; }

namespace {
int snap_weight = 5;
}
int LineSnapWeight() { return snap_weight; }
void SetLineSnapWeight(int weight) { snap_weight = weight; }
