// canvas.cpp — the drawing calls of a pane over QPainter.
#include "chart/ui/canvas.h"

#include "chart/graph_scale.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

int ScaleResolution(int n, int to_dpi, int from_dpi) {
    if (to_dpi <= 0 || from_dpi <= 0 || to_dpi == from_dpi) return n;
    return RoundOr0(static_cast<double>(n) * to_dpi / from_dpi);
}

TCanvas::TCanvas(QPainter& painter, const TPaintContext& context) : painter_(painter), context_(context) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
}

void TCanvas::UsePen() {
    // A width of 0 is one screen pixel, as wide as a width of 1.
    const int width = std::max(pen.width(), 1);
    const int target = context_.Scaled(width);
    if (target == width) {
        painter_.setPen(pen);
        return;
    }
    QPen scaled = pen;
    scaled.setWidth(std::max(target, 1));
    painter_.setPen(scaled);
}

void TCanvas::LineTo(int x, int y) {
    UsePen();
    painter_.drawLine(pen_pos_, QPoint(x, y));
    pen_pos_ = {x, y};
}

void TCanvas::SetPixel(int x, int y, const QColor& color) {
    painter_.setPen(QPen(color, 1));
    painter_.drawPoint(x, y);
}

QFontMetrics TCanvas::Metrics() const {
    // The target's own metrics: a font given in points is drawn at the target's
    // resolution, so on a printer page its texts are measured there too.
    return painter_.device() ? QFontMetrics(font, painter_.device()) : QFontMetrics(font);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    painter_.setFont(font);
    const QFontMetrics fm = Metrics();
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    if (brush.style() != Qt::NoBrush) painter_.fillRect(box, brush);
    painter_.setPen(QPen(font_color));
    painter_.drawText(x, y + fm.ascent(), text);
}

int TCanvas::TextWidth(const QString& text) const { return Metrics().horizontalAdvance(text); }

int TCanvas::TextHeight(const QString&) const { return Metrics().height(); }

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    if (brush.style() != Qt::NoBrush) painter_.fillRect(QRect(left, top, right - left, bottom - top), brush);
    if (pen.style() == Qt::NoPen) return;
    UsePen();
    painter_.setBrush(Qt::NoBrush);
    const int width = painter_.pen().width();
    if (width <= 1) {
        painter_.drawRect(left, top, right - left - 1, bottom - top - 1);
        return;
    }
    // A wider pen is centred on its path: the path runs half the width
    // inside the edges, so the outline lies inside the rectangle as a
    // screen pixel's does, and a pane clipped to its rectangle keeps all of it.
    const double half = width / 2.0;
    const QRectF path(left + half, top + half, std::max(right - left - width, 0), std::max(bottom - top - width, 0));
    painter_.drawRect(path);
}
