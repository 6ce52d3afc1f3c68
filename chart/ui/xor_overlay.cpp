// xor_overlay.cpp — figures combined with a pane's picture by exclusive or.
#include "chart/ui/xor_overlay.h"

#include "chart/ui/graph_box.h"
#include "core/ui/ini_controls.h"

#include <QPainter>

#include <algorithm>

namespace {
QPen FigurePen(int32_t color, bool dotted) {
    QPen pen(ColorFromWindows(color), 1, dotted ? Qt::DotLine : Qt::SolidLine);
    pen.setCosmetic(true);
    return pen;
}
}  // namespace

void TXorOverlay::Draw(const std::function<void(QPainter&)>& figure) {
    box_.FlushPendingPaint();
    QImage& image = box_.image_;
    if (image.isNull()) return;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        figure(p);
    }
    box_.update();
}

void TXorOverlay::XorLine(int x1, int y1, int x2, int y2, int32_t color, bool dotted) {
    Draw([&](QPainter& p) {
        p.setPen(FigurePen(color, dotted));
        p.drawLine(x1, y1, x2, y2);
    });
}

// An empty rectangle draws nothing, so a frame that starts with no width
// (the zoom frame before the mouse moves) leaves no trace when drawn again.
void TXorOverlay::XorRect(int x1, int y1, int x2, int y2, int32_t color, bool dotted) {
    if (x1 == x2 || y1 == y2) return;
    Draw([&](QPainter& p) {
        p.setPen(FigurePen(color, dotted));
        p.setBrush(Qt::NoBrush);
        const int l = std::min(x1, x2), t = std::min(y1, y2);
        p.drawRect(l, t, std::abs(x2 - x1), std::abs(y2 - y1));
    });
}
