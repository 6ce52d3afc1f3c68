// point_drawing.h — drawing at chart points outside a pane's own operations:
// through the chart view (drawn objects and tools move the pen to the pixel
// of an x value and a price) and through a free-standing overlay scale. A
// point too far outside the pane is not drawn; the failure goes to the log
// at debug level and the call answers false.
#pragma once
#include "chart/ui/canvas.h"
#include "core/log.h"

#include <exception>

class TChartView;
class TChartScaleContext;

void CanvasMoveTo(TCanvas& canvas, const TChartView& view, double x_value, float price);
void CanvasLineTo(TCanvas& canvas, const TChartView& view, double x_value, float price);

bool MoveToPoint(TCanvas& canvas, const TChartScaleContext& scale, double x, double price);
bool LineToPoint(TCanvas& canvas, const TChartScaleContext& scale, double x, double price);
void SetPixelAt(TCanvas& canvas, const TChartScaleContext& scale, double x, double price);

// Runs draw(px, py) at the pixel of a chart point on any scale with
// PointToPixel (a pane's or a free-standing one); a point that cannot be
// placed, or a drawing that fails, goes to the log at debug level: false then.
template <class TScale, class TDraw>
bool DrawAtPoint(const TScale& scale, double x, double price, TDraw draw) {
    try {
        int px = 0, py = 0;
        scale.PointToPixel(x, price, px, py);
        draw(px, py);
        return true;
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
        return false;
    }
}
