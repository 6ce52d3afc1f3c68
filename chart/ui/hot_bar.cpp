// hot_bar.cpp — tracking the bar under the mouse and its highlight.
#include "chart/ui/hot_bar.h"

#include "chart/ui/chart_box.h"
#include "core/pivot.h"

#include <QPainter>

#include <algorithm>

void THotBar::SetBar(const TBar* bar) {
    if (bar) CopyBar(*this, *bar);
}

void THotBar::Track(int x, int y, bool snap) {
    TChart* chart = pane_.GetChart();
    if (!chart || chart->LastBarIndex() < 1) return;
    int n = pane_.View().XToBar(x, y, ' ');
    if (n < 1 || n > chart->TotalBarCount()) return;
    if (snap && pane_.HasPrimarySwings())
        if (const auto pivot = pane_.SwingsManager()->GetPrimaryPivotNearBar(n))
            n = chart->FindBarIndex(pivot->GetDate());
    if (!pane_.GetState().BarsShown()) {
        SetBar(&chart->GetBar(n));
        return;
    }
    // A pending repaint first, so the highlight lands on the current picture.
    pane_.FlushPendingPaint();
    if (shown_) XorHighlight();  // the old bar as the bars drew it
    shown_ = false;
    SetBar(&chart->GetBar(n));
    if (pane_.Image().isNull()) return;

    // The region the bar covers on the screen, with room for its ticks and a thick pen.
    const int m = 8;
    const int bx = pane_.BarToX(n);
    const int yh = pane_.PriceToPixel(High), yl = pane_.PriceToPixel(Low);
    region_ = QRect(QPoint(bx - m, std::min(yh, yl) - m), QPoint(bx + m, std::max(yh, yl) + m))
                  .intersected(pane_.Image().rect());
    if (region_.isEmpty()) return;
    auto render = [&](const QColor& color) {
        QImage part = pane_.Image().copy(region_);
        QPainter p(&part);
        p.translate(-region_.topLeft());
        TCanvas canvas(p, pane_.ScreenContext());
        canvas.pen = QPen(color, 1);
        pane_.DrawBarInStyle(canvas, n);
        p.end();
        return part;
    };
    const QImage plain = render(pane_.ForegroundColor());
    const QImage lit = render(kHotBarColor);
    difference_ = QImage(region_.size(), QImage::Format_RGB32);
    for (int row = 0; row < region_.height(); ++row) {
        const auto* a = reinterpret_cast<const QRgb*>(plain.constScanLine(row));
        const auto* b = reinterpret_cast<const QRgb*>(lit.constScanLine(row));
        auto* d = reinterpret_cast<QRgb*>(difference_.scanLine(row));
        for (int i = 0; i < region_.width(); ++i) d[i] = ((a[i] ^ b[i]) & 0x00FFFFFFu) | 0xFF000000u;
    }
    XorHighlight();
    shown_ = true;
}

void THotBar::XorHighlight() {
    pane_.Overlay().Draw([&](QPainter& p) { p.drawImage(region_.topLeft(), difference_); });
}
