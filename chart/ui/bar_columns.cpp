// bar_columns.cpp — bars gathered as pixels and painted at once.
#include "chart/ui/bar_columns.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

// Flushes before the new pen is stored, because a pending high-low line and the kept rectangles
// take their colour from pen_rgb_ and pen_ only when they are flushed.
bool TBarColumnPainter::Begin(QPainter& painter, const QColor& pen) {
    Flush(painter);
    pen_ = pen;
    pen_rgb_ = pen.rgba();
    // The picture stands for the marks only where it lands pixel for pixel
    // and replaces what it covers.
    const QPaintDevice* device = painter.device();
    masking_ = device && device->devicePixelRatio() == 1 && painter.transform().isIdentity() &&
               !painter.testRenderHint(QPainter::Antialiasing) &&
               painter.compositionMode() == QPainter::CompositionMode_SourceOver && pen.alpha() == 255;
    if (!masking_) return false;
    const QSize size(device->width(), device->height());
    // The mask is reused while the target keeps its size. It needs no clearing here, since Flush
    // has already wiped the pixels it painted.
    if (mask_.size() != size) {
        mask_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        mask_.fill(Qt::transparent);
    }
    // Fetched again on each successful Begin, because a new mask_ has a new buffer and bits() may
    // detach the image.
    pixels_ = reinterpret_cast<QRgb*>(mask_.bits());
    stride_ = mask_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    dirty_left_ = dirty_top_ = 0;
    // A right edge below the left one means nothing is marked yet.
    dirty_right_ = dirty_bottom_ = -1;
    return true;
}

// All four bounds are inclusive: columns 5 to 8 are 4 pixels wide.
void TBarColumnPainter::Keep(int left, int right, int top, int bottom, QRgb color) {
    // A rectangle carries no colour, so `color` is dropped here and Flush paints them all in pen_.
    if (!masking_) {
        kept_.emplace_back(left, top, right - left + 1, bottom - top + 1);
        return;
    }
    // Off the target nothing shows.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mask_.width() - 1);
    bottom = std::min(bottom, mask_.height() - 1);
    if (left > right || top > bottom) return;
    QRgb* row = pixels_ + top * stride_ + left;
    const int width = right - left + 1;
    for (int y = top; y <= bottom; ++y, row += stride_)
        for (int k = 0; k < width; ++k) row[k] = color;
    // The first mark sets the bounds outright; merging with the empty state's zeros would stretch
    // them to the top left corner.
    if (dirty_right_ < dirty_left_) {
        dirty_left_ = left, dirty_top_ = top, dirty_right_ = right, dirty_bottom_ = bottom;
    } else {
        dirty_left_ = std::min(dirty_left_, left);
        dirty_top_ = std::min(dirty_top_, top);
        dirty_right_ = std::max(dirty_right_, right);
        dirty_bottom_ = std::max(dirty_bottom_, bottom);
    }
}

void TBarColumnPainter::KeepLine() {
    if (line_bottom_ >= line_top_) Keep(line_x_, line_x_, line_top_, line_bottom_, pen_rgb_);
    line_top_ = 0, line_bottom_ = -1;
}

void TBarColumnPainter::Flush(QPainter& painter) {
    // Must come first, as the pending line can still widen the dirty bounds or add a rectangle.
    KeepLine();
    if (masking_ && dirty_right_ >= dirty_left_) {
        const QRect dirty(QPoint(dirty_left_, dirty_top_), QPoint(dirty_right_, dirty_bottom_));
        painter.drawImage(dirty.topLeft(), mask_, dirty);
        // Only the dirty part is cleared, so the cost follows the area marked and the next batch
        // starts from a blank mask.
        for (int y = dirty_top_; y <= dirty_bottom_; ++y)
            std::fill_n(pixels_ + y * stride_ + dirty_left_, dirty_right_ - dirty_left_ + 1, QRgb(0));
        dirty_left_ = dirty_top_ = 0;
        dirty_right_ = dirty_bottom_ = -1;
    }
    if (kept_.empty()) return;
    // Filled rectangles without an outline cover exactly their pixels.
    const QPen saved_pen = painter.pen();
    const QBrush saved_brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen_);
    painter.drawRects(kept_.data(), static_cast<int>(kept_.size()));
    painter.setPen(saved_pen);
    painter.setBrush(saved_brush);
    kept_.clear();
}

void TBarColumnPainter::OHLC(int x, const TColumnBar& b, int tick) {
    const int top = std::min(b.high, b.low), bottom = std::max(b.high, b.low);
    // Adjoining rows count as touching: with 10..20 pending, a bar at 21..30 extends it to 10..30,
    // while one at 22..30 stores it and starts anew.
    if (line_bottom_ >= line_top_ && x == line_x_ && top <= line_bottom_ + 1 && bottom >= line_top_ - 1) {
        line_top_ = std::min(line_top_, top);
        line_bottom_ = std::max(line_bottom_, bottom);
    } else {
        KeepLine();
        line_x_ = x, line_top_ = top, line_bottom_ = bottom;
    }
    Keep(x - tick, x, b.open, b.open, pen_rgb_);
    Keep(x, x + tick, b.close, b.close, pen_rgb_);
}

void TBarColumnPainter::Candle(int x, const TColumnBar& b, int half, const QColor& fill) {
    // The rectangle fallback holds one colour and could not keep the fill apart from the outline.
    if (!masking_) return;
    Keep(x, x, std::min(b.high, b.low), std::max(b.high, b.low), pen_rgb_);
    // With x 10 and half 3 the body covers columns 7 to 12.
    const int left = x - half, right = x + half - 1;
    if (b.open == b.close) {
        Keep(left, right, b.open, b.open, pen_rgb_);
        return;
    }
    if (right < left) return;
    // Open at row 20 and close at row 30 give rows 20 to 29.
    const int top = std::min(b.open, b.close), bottom = std::max(b.open, b.close) - 1;
    Keep(left, right, top, bottom, fill.rgba());
    // The outline: the first and last rows, then the sides between them.
    Keep(left, right, top, top, pen_rgb_);
    Keep(left, right, bottom, bottom, pen_rgb_);
    // A body of one or two rows is already covered by the two lines above.
    if (bottom - top > 1) {
        Keep(left, left, top + 1, bottom - 1, pen_rgb_);
        Keep(right, right, top + 1, bottom - 1, pen_rgb_);
    }
}

// Paints straight away, bypassing the mask; both end rows count, so closes at 10 and 14 fill 5
// rows.
void TBarColumnPainter::CloseRun(QPainter& painter, int x, int y1, int y2, const QColor& pen) {
    painter.fillRect(x, std::min(y1, y2), 1, std::abs(y1 - y2) + 1, pen);
}
