// point_drawing.cpp — pen moves and lines at chart points.
#include "chart/ui/point_drawing.h"

#include "chart/chart_scale_context.h"
#include "chart/chart_view.h"

void CanvasMoveTo(TCanvas& canvas, const TChartView& view, double x_value, float price) {
    canvas.MoveTo(view.TimeToX(x_value), view.PriceToY(price));
}

// The line starts where the pen stands, so a CanvasMoveTo or an earlier line has to come first.
void CanvasLineTo(TCanvas& canvas, const TChartView& view, double x_value, float price) {
    canvas.LineTo(view.TimeToX(x_value), view.PriceToY(price));
}

// DrawAtPoint turns the chart point into pixels for the lambda, and its answer is passed on to the
// caller.
bool MoveToPoint(TCanvas& canvas, const TChartScaleContext& scale, double x, double price) {
    return DrawAtPoint(scale, x, price, [&](int px, int py) { canvas.MoveTo(px, py); });
}

bool LineToPoint(TCanvas& canvas, const TChartScaleContext& scale, double x, double price) {
    return DrawAtPoint(scale, x, price, [&](int px, int py) { canvas.LineTo(px, py); });
}

// The dot takes the pen's colour; DrawAtPoint's answer is dropped here.
void SetPixelAt(TCanvas& canvas, const TChartScaleContext& scale, double x, double price) {
    DrawAtPoint(scale, x, price, [&](int px, int py) { canvas.SetPixel(px, py, canvas.pen.color()); });
}
