// swings_painter.h — draws a manager's laid-out swings on a pane's canvas:
// the lines in their colours and widths, and the wave-count labels in a
// bold 10-point font above highs and below lows. The canvas pen and font
// are as they were afterwards.
#pragma once

class TCanvas;
class TSwingsManager;

void PaintSwings(TCanvas& canvas, TSwingsManager& manager, int wave_kind, int offset);
