// zoom_tool.cpp — the two clicks and the frame of the zoom tool.
#include "chart/zoom_tool.h"

#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "chart/xor_figures.h"
#include "core/chart.h"

#include <algorithm>

namespace {
// Turns two clicks into a range of bars and zooms the view to it, stretching a frame in between.
// Once state_ is finished, further clicks and moves do nothing. The frame is erased by drawing it
// again, so its coordinates must not change between those two calls.
constexpr int kMaxSteps = 1000;
}

TZoomTool::TZoomTool(TChartView& view) : view_(view) {}

uint8_t TZoomTool::MouseDown(int x, int /*y*/) {
    if (state_ == kWaitingFirstClick)
        StartDrag(x);
    else if (state_ == kDragging)
        EndDrag(x);
    return state_;
}

void TZoomTool::MouseMove(int x, int /*y*/) {
    if (state_ == kDragging) Drag(x);
}

void TZoomTool::Redraw() { DrawFrame(); }

void TZoomTool::StartDrag(int x) {
    StartX = CurrentX = x;
    StartBar = view_.XToBar(x, 1, ' ');
    // Steps back to the first bar in the same pixel column: if bars 40 to 43 share one x and 43
    // was hit, the start becomes 40.
    for (int i = 0; i < kMaxSteps && StartBar > 1 && view_.BarToX(StartBar - 1) == view_.BarToX(StartBar); ++i)
        --StartBar;
    if (view_.Host().Scale().ControlWidth() > view_.XSpan)
        EndBar = StartBar + 3;
    else
        EndBar = view_.XToBar(x + 3, 1, ' ');
    ComputeFrame();
    state_ = kDragging;
}

void TZoomTool::Drag(int x) {
    if (x >= 0 && x < view_.Host().Scale().ControlWidth()) EndBar = view_.XToBar(x, 1, ' ');
    // Erases the old frame before CurrentX and the heights change; the first time it has no width
    // and draws nothing.
    DrawFrame();
    CurrentX = x;
    ComputeFrame();
    DrawFrame();
}

void TZoomTool::EndDrag(int x) {
    if (x >= 0 && x < view_.Host().Scale().ControlWidth())
        EndBar = view_.XToBar(x, 1, ' ');
    else
        EndBar = view_.LastVisibleBar;
    const TChart* chart = view_.GetChart();
    const int total = chart ? chart->TotalBarCount() : 0;
    for (int i = 0; i < kMaxSteps && EndBar < total && view_.BarToX(EndBar + 1) == view_.BarToX(EndBar); ++i)
        ++EndBar;
    // A drag to the left ends on the lower bar.
    if (EndBar < StartBar) std::swap(StartBar, EndBar);
    // Bars 10 to 12 are too few to zoom, 10 to 13 are enough.
    if (EndBar - StartBar > 2) view_.ZoomTo(StartBar, EndBar);
    state_ = kFinished;
}

void TZoomTool::ComputeFrame() {
    // Start values that the first bar's high and low replace.
    FrameTop = 32000;
    FrameBottom = 0;
    const TChart* chart = view_.GetChart();
    if (!chart) return;
    const int a = std::min(StartBar, EndBar), b = std::max(StartBar, EndBar);
    for (int n = std::max(a, 1); n <= std::min(b, chart->TotalBarCount()); ++n) {
        const TBar& bar = chart->GetBar(n);
        FrameTop = std::min(FrameTop, view_.PriceToY(bar.High));
        FrameBottom = std::max(FrameBottom, view_.PriceToY(bar.Low));
    }
}

void TZoomTool::DrawFrame() {
    view_.Host().XorFigures().XorRect(StartX, FrameTop, CurrentX, FrameBottom, kXorInvert, true);
}
