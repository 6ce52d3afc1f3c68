// canvas_surface.h — drawn objects painting on a pane's canvas: the drawing
// surface over TCanvas with its paint context (screen or printer page), and
// the calls the chart pane and the price-label column use to paint an
// object. Points go through DrawAtPoint, so a pixel too far outside the pane
// is logged at debug level and not drawn.
#pragma once
#include "chart/draw_surface.h"
#include "chart/ui/canvas.h"

#include <QColor>
#include <QPen>

#include <vector>

class TLine;
class TQvChartBox;

class TCanvasSurface : public TDrawSurface {
public:
    // Screen pixels scale by the canvas's paint context to the target's.
    explicit TCanvasSurface(TCanvas& canvas);

    int Scaled(int n) const override;
    void PushPen() override;
    void PopPen() override;
    void SetPenColor(int32_t color) override;
    void SetPenStyle(int style) override;
    void SetPenWidth(int width) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void PushFontColor() override;
    void PopFontColor() override;
    void SetFontColor(int32_t color) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextHeight(const std::string& text) const override;

    TCanvas& Canvas() { return canvas_; }

private:
    TCanvas& canvas_;
    std::vector<QPen> pens_;
    std::vector<QColor> font_colors_;
    bool pen_placed_ = true;  // false after a move that could not be drawn
};

// A 0x00BBGGRR colour as Qt's.
QColor ColorFromBgr(int32_t color);
// A stored pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 none; anything else solid) as Qt's.
Qt::PenStyle PenStyleFromStored(int style);

// The object painted on the chart pane's canvas.
void PaintLine(TLine& line, TCanvas& canvas, const TQvChartBox& box);
// The object's entry in the price-label column at (left, top).
void PaintPriceLabel(TLine& line, TCanvas& canvas, const TQvChartBox& box, int left, int top);
