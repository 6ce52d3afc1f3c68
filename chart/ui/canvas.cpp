// canvas.cpp — the drawing calls of a pane over QPainter.
#include "chart/ui/canvas.h"

#include <QFontMetrics>
#include <QPainter>

TCanvas::TCanvas(QPainter& painter, const TPaintContext& context) : painter_(painter), context_(context) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
}

void TCanvas::LineTo(int x, int y) {
    painter_.setPen(pen);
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
    if (pen.style() != Qt::NoPen) {
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(left, top, right - left - 1, bottom - top - 1);
    }
}
