// canvas.h — what a pane draws with: a painter with the drawing state the
// panes keep between calls (pen, brush, font and its colour, the pen's
// position for move-to and line-to) and the paint context saying whether the
// target is the screen or a printer page and at what resolution. The context
// is handed down with the canvas to everything that draws; nothing asks a
// global whether it is printing.
#pragma once
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>
#include <QString>

class QPainter;

// n pixels at `from_dpi` in pixels at `to_dpi`, rounded; n itself when
// either resolution cannot be read.
int ScaleResolution(int n, int to_dpi, int from_dpi);

struct TPaintContext {
    enum Target { kScreen, kPrinter };
    Target target = kScreen;
    int dpi_x = 96;
    int dpi_y = 96;
    // The resolution the panes are laid out in on the screen: sizes given in
    // screen pixels become Scaled(n) target pixels.
    int screen_dpi = 96;
    bool IsPrinter() const { return target == kPrinter; }
    int Scaled(int n) const { return ScaleResolution(n, dpi_x, screen_dpi); }
};

class TCanvas {
public:
    TCanvas(QPainter& painter, const TPaintContext& context);

    QPainter& Painter() { return painter_; }
    const TPaintContext& Context() const { return context_; }

    // The drawing state; a brush of style Qt::NoBrush is the clear brush.
    // The pen's width is in screen pixels: it is drawn Scaled on the target,
    // so a printed line keeps the thickness it has on the screen.
    QPen pen{Qt::black, 1};
    QBrush brush{Qt::NoBrush};
    QFont font;
    QColor font_color{Qt::black};

    QPoint PenPos() const { return pen_pos_; }
    void MoveTo(int x, int y) { pen_pos_ = {x, y}; }
    // A line in the pen from the pen's position, both ends drawn; the pen moves there.
    void LineTo(int x, int y);
    void SetPixel(int x, int y, const QColor& color);
    // The pen, at the target's width, made the painter's for a figure drawn
    // on the painter itself.
    void UsePen();
    // Text with its top-left corner at (x, y), on the brush unless it is clear.
    void TextOut(int x, int y, const QString& text);
    // Measured in the target's pixels, with the target's font metrics.
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Filled with the brush and outlined with the pen, right and bottom edges excluded.
    void Rectangle(int left, int top, int right, int bottom);

private:
    QFontMetrics Metrics() const;

    QPainter& painter_;
    TPaintContext context_;
    QPoint pen_pos_;
};
