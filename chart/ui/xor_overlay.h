// xor_overlay.h — transient figures of a pane: the cross-hair, the keyboard
// marker, the zoom frame and the rubber bands of the line tools. Each figure
// is drawn with the exclusive-or raster operation onto the picture the pane
// keeps, then the pane shows the picture again without redrawing its
// content; drawing the same figure a second time therefore removes it. A
// content redraw of the pane removes every figure, and whoever keeps one
// shown draws it again afterwards. Every tool draws its figures here.
#pragma once
#include "chart/xor_figures.h"

#include <functional>

class QPainter;
class TQVGraphBox;

class TXorOverlay : public TXorFigures {
public:
    explicit TXorOverlay(TQVGraphBox& box) : box_(box) {}

    void XorLine(int x1, int y1, int x2, int y2, int32_t color, bool dotted) override;
    void XorRect(int x1, int y1, int x2, int y2, int32_t color, bool dotted) override;
    // Any figure: `figure` draws with the painter already in exclusive-or mode.
    void Draw(const std::function<void(QPainter&)>& figure);

private:
    TQVGraphBox& box_;
};
