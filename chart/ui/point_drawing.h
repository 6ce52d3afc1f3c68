// point_drawing.h — drawing at chart points outside a pane's own operations:
// through the chart view (drawn objects and tools move the pen to the pixel
// of an x value and a price) and through a free-standing overlay scale. A
// point too far outside the pane is not drawn; the failure goes to the log
// at debug level and the call answers false.
#pragma once
#include "chart/ui/canvas.h"

class TChartView;
class TChartScaleContext;

void CanvasMoveTo(TCanvas& canvas, const TChartView& view, double x_value, float price);
void CanvasLineTo(TCanvas& canvas, const TChartView& view, double x_value, float price);

bool MoveToPoint(TCanvas& canvas, const TChartScaleContext& scale, double x, double price);
bool LineToPoint(TCanvas& canvas, const TChartScaleContext& scale, double x, double price);
void SetPixelAt(TCanvas& canvas, const TChartScaleContext& scale, double x, double price);
