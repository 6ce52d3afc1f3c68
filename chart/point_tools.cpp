// point_tools.cpp — point services of the line tools.
#include "chart/point_tools.h"

#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "core/chart.h"
#include "core/pivot.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Turns mouse positions and dates into chart points and moves or snaps those points. Dates are
// shifted through bar indexes, not by adding days, so a gap between two bars counts as one step. A
// displacement is measured between two points, may be scaled, and is then applied to a third.
// Functions that need the chart fall back to an unchanged value or an empty text when the view has
// none.
TSPointTool TSPointTool::CreateFromMouse(TChartView& view, bool snap_to_pivot, int x, int y) {
    TChart* chart = view.GetChart();
    TChartPoint p;
    p.Price = static_cast<float>(view.YToPrice(y));
    p.Date = view.GetBarNearDate(view.XToDate(x)).Date;
    if (snap_to_pivot && chart) {
        TChartBoxSwings* swings = view.Host().PaneSwings();
        if (swings && swings->HasPrimarySwings()) {
            if (const auto pivot = swings->GetPrimaryPivotNearBar(chart->FindBarIndex(p.Date)))
                p.Date = pivot->GetDate();
        }
    }
    p.X = x;
    p.Y = y;
    return TSPointTool(chart, p);
}

void TSPointTool::ApplyDisplacement(const TDisplacement& displacement) {
    // Without a chart the date stays and only the price moves.
    if (Chart) Point.Date = Chart->GetBar(Chart->FindBarIndex(Point.Date) + displacement.BarDiff).Date;
    Point.Price += displacement.PriceDiff;
}

TDisplacement TDisplacement::Create(TChart* chart, const TChartPoint& a, const TChartPoint& b) {
    // The order matters: applying the result to b leads to a's bar and price.
    const int bars = chart ? chart->FindBarIndex(a.Date) - chart->FindBarIndex(b.Date) : 0;
    return TDisplacement(chart, a.Price - b.Price, bars);
}

void TDisplacement::Copy(const TDisplacement& other) {
    Chart = other.Chart;
    PriceDiff = other.PriceDiff;
    BarDiff = other.BarDiff;
}

int32_t TDisplacement::Scale(double factor) {
    PriceDiff = static_cast<float>(PriceDiff * factor);
    // Bars must stay whole while the price keeps its fraction: 10 bars and 4.0 times 0.618 become
    // 6 bars and 2.472. The scaled values replace the old ones, so repeated calls compound.
    BarDiff = RoundOr0(BarDiff * factor);
    return BarDiff;
}

double ShiftDateByBars(double date, int n, const TChartView& view) {
    const TChart* chart = view.GetChart();
    if (!chart) return date;
    return chart->GetBar(std::min(chart->TotalBarCount(), chart->FindBarIndex(date) + n)).Date;
}

void SnapPointToBar(TChartPoint& point, const TChartView& view, int snap_weight) {
    if (!view.GetChart()) return;
    const TBar& bar = view.GetBarNearDate(point.Date);
    const float candidate = point.Price >= bar.High ? bar.High : point.Price <= bar.Low ? bar.Low : bar.Close;
    // With a span of 50 and weight 5 the tolerance is 2.5: between low 100 and high 110, a price
    // of 106 snaps to a close of 104, but 113 stays, being 3 above the high. The strict test below
    // means weight 0 never snaps.
    const double tolerance = std::fabs(view.PriceSpan) * snap_weight / 100.0;
    if (std::fabs(point.Price - candidate) < tolerance) point.Price = candidate;
}

int PointToX(const TChartPoint& point, const TChartView& view) { return view.DateToX(point.Date); }

std::string FormatPointDate(const TChartPoint& point, const TChartView& view) {
    const TChart* chart = view.GetChart();
    return chart ? chart->FormatDateLabel(point.Date) : std::string();
}

std::string FormatPointDateShort(const TChartPoint& point, const TChartView& view) {
    std::string s = FormatPointDate(point, view);
    const TChart* chart = view.GetChart();
    // Only the next-to-last character is tested, and two characters go; a separator before them
    // stays.
    if (chart && chart->GetIntervalCode() == 'D' && s.size() >= 2 &&
        std::isdigit(static_cast<unsigned char>(s[s.size() - 2])))
        s.resize(s.size() - 2);
    return s;
}

namespace {
int snap_weight_in_use = 5;
}
int LineSnapWeight() { return snap_weight_in_use; }
void SetLineSnapWeight(int weight) { snap_weight_in_use = weight; }
