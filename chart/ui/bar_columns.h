// bar_columns.h — bars gathered as the pixels they cover and painted in one
// go. With a long history on screen hundreds of bars share a pixel column;
// drawing each one with the painter costs a frame, while setting the pixels
// they cover and painting the picture once costs a few milliseconds.
//
// Every mark reproduces, pixel for pixel, what the pane's one-bar drawing
// does with a one-pixel pen and no anti-aliasing, in drawing order (a later
// bar's colour wins where bars overlap), on any background: pixels no bar
// touches are left alone.
#pragma once
#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

class QPainter;

// One bar in pixel rows.
struct TColumnBar {
    int open, high, low, close;
};

class TBarColumnPainter {
public:
    // Starts gathering for `painter` with `pen` as the colour of lines and
    // outlines. False when the painter cannot take the gathered picture
    // pixel for pixel (a transform, a device scale, anti-aliasing, another
    // composition, a see-through pen): then only OHLC bars are gathered,
    // as rectangles of one colour.
    bool Begin(QPainter& painter, const QColor& pen);
    // An OHLC bar at `x`: the high-low line, the open tick `tick` pixels to
    // the left and the close tick to the right, ends included.
    void OHLC(int x, const TColumnBar& bar, int tick);
    // A candlestick at `x` (only after Begin answered true): the wick, then
    // a body 2 * half pixels wide filled in `fill` and outlined in the pen,
    // right and bottom edges excluded; a body of no height is one row.
    void Candle(int x, const TColumnBar& bar, int half, const QColor& fill);
    // Paints what was gathered and forgets it. Call it before any other
    // drawing that may overlap, so the order of colours is kept.
    void Flush(QPainter& painter);
    // The line through the closes where every segment lies in column `x`:
    // one run from the lowest to the highest close.
    static void CloseRun(QPainter& painter, int x, int y1, int y2, const QColor& pen);

private:
    QColor pen_;
    QRgb pen_rgb_ = 0;
    // The gathered pixels over the whole target, opaque where a mark is and
    // clear elsewhere, so drawing it changes exactly the marked pixels; or,
    // where the painter cannot take a picture so, the marks as rectangles.
    bool masking_ = false;
    QImage mask_;
    QRgb* pixels_ = nullptr;  // the mask's first row
    qsizetype stride_ = 0;    // pixels a row
    int dirty_left_ = 0, dirty_top_ = 0, dirty_right_ = -1, dirty_bottom_ = -1;
    std::vector<QRect> kept_;
    // The OHLC high-low line being gathered: bars in one column whose lines
    // touch make one line (all one colour, so the order does not matter).
    int line_x_ = 0, line_top_ = 0, line_bottom_ = -1;

    // Rows top..bottom, columns left..right, in `color`.
    void Keep(int left, int right, int top, int bottom, QRgb color);
    void KeepLine();
};
