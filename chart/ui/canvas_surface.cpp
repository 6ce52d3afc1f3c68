// canvas_surface.cpp — drawn objects on a pane's canvas.
#include "chart/ui/canvas_surface.h"

#include "chart/graph_scale.h"
#include "chart/line.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/point_drawing.h"

#include <QPainter>

namespace {
// Pixels already computed, placed as DrawAtPoint places chart points: a
// pixel beyond the pane's reach is refused.
struct TPixelPlacement {
    void PointToPixel(double x, double y, int& px, int& py) const {
        // Tested while still doubles, because casting a value that does not fit an int is
        // undefined. The throw leaves px and py untouched, and DrawAtPoint then skips the drawing.
        if (std::fabs(x) > kMaxPixelMagnitude || std::fabs(y) > kMaxPixelMagnitude) throw EOutOfRange();
        px = static_cast<int>(x);
        py = static_cast<int>(y);
    }
};

}  // namespace

Qt::PenStyle PenStyleFromStored(int style) {
    switch (style) {
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        case 4: return Qt::DashDotDotLine;
        case 5: return Qt::NoPen;
        default: return Qt::SolidLine;
    }
}

// Red is the low byte: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives pure blue. The masks
// drop the top byte, so it never reaches QColor as an alpha.
QColor ColorFromBgr(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

TCanvasSurface::TCanvasSurface(TCanvas& canvas) : canvas_(canvas) {}

int TCanvasSurface::Scaled(int n) const { return canvas_.Context().Scaled(n); }
void TCanvasSurface::PushPen() { pens_.push_back(canvas_.pen); }
void TCanvasSurface::PopPen() {
    if (pens_.empty()) return;
    canvas_.pen = pens_.back();
    pens_.pop_back();
}
void TCanvasSurface::SetPenColor(int32_t color) { canvas_.pen.setColor(ColorFromBgr(color)); }
void TCanvasSurface::SetPenStyle(int style) { canvas_.pen.setStyle(PenStyleFromStored(style)); }
void TCanvasSurface::SetPenWidth(int width) { canvas_.pen.setWidth(width); }

void TCanvasSurface::MoveTo(int x, int y) {
    pen_placed_ = DrawAtPoint(TPixelPlacement{}, x, y, [this](int px, int py) { canvas_.MoveTo(px, py); });
}

// Draws only when the point before was placed as well. After a refused point the canvas pen still
// stands at an older position, so the next good point just moves there: refused, (10, 10), (20,
// 20) gives one line, from (10, 10) to (20, 20).
void TCanvasSurface::LineTo(int x, int y) {
    // Read before DrawAtPoint, whose result overwrites pen_placed_ with the state of the new
    // point.
    const bool from_placed = pen_placed_;
    pen_placed_ = DrawAtPoint(TPixelPlacement{}, x, y, [this, from_placed](int px, int py) {
        if (from_placed)
            canvas_.LineTo(px, py);
        else
            canvas_.MoveTo(px, py);
    });
}

// Both corners must be placeable or nothing is drawn. They may come in any order, and both lie on
// the outline: (10, 5) and (4, 20) become Rectangle(4, 5, 11, 21), the added 1 making up for the
// right and bottom edges that TCanvas leaves out.
void TCanvasSurface::Rectangle(int x1, int y1, int x2, int y2) {
    DrawAtPoint(TPixelPlacement{}, x1, y1, [&](int, int) {
        DrawAtPoint(TPixelPlacement{}, x2, y2, [&](int, int) {
            // TCanvas::Rectangle fills with the canvas brush, so the brush is cleared for an
            // outline alone and put back afterwards.
            const QBrush brush = canvas_.brush;
            canvas_.brush = QBrush(Qt::NoBrush);
            canvas_.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
            canvas_.brush = brush;
        });
    });
}

void TCanvasSurface::PushFontColor() { font_colors_.push_back(canvas_.font_color); }
void TCanvasSurface::PopFontColor() {
    if (font_colors_.empty()) return;
    canvas_.font_color = font_colors_.back();
    font_colors_.pop_back();
}
void TCanvasSurface::SetFontColor(int32_t color) { canvas_.font_color = ColorFromBgr(color); }

void TCanvasSurface::TextOut(int x, int y, const std::string& text) {
    DrawAtPoint(TPixelPlacement{}, x, y,
                [&](int px, int py) { canvas_.TextOut(px, py, QString::fromStdString(text)); });
}

int TCanvasSurface::TextHeight(const std::string& text) const {
    return canvas_.TextHeight(QString::fromStdString(text));
}

void PaintLine(TLine& line, TCanvas& canvas, const TQvChartBox&) {
    TCanvasSurface surface(canvas);
    line.Paint(surface);
}

void PaintPriceLabel(TLine& line, TCanvas& canvas, const TQvChartBox&, int left, int top) {
    TCanvasSurface surface(canvas);
    line.DrawPriceLabel(surface, left, top);
}
