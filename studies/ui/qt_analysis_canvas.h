// qt_analysis_canvas.h — the analyses' drawing interface over a pane's
// canvas (screen or printer page): stored colour values and pen styles are
// turned into Qt's here, and nowhere else.
#pragma once
#include "chart/ui/canvas.h"
#include "studies/analysis_canvas.h"

#include <QPen>

// Lets the analyses draw on a Qt canvas through the TAnalysisCanvas interface, working directly on
// the pen, brush and font of the canvas it wraps. Changes therefore stay on that canvas after the
// adapter is gone, and a caller that wants the old state back must read it first and set it again.
// Colours cross the interface as integers with red in the lowest byte.
class TQtAnalysisCanvas : public TAnalysisCanvas {
public:
    explicit TQtAnalysisCanvas(TCanvas& canvas);

    int32_t PenColor() const override { return pen_color_; }
    int PenStyle() const override { return pen_style_; }
    int PenWidth() const override { return c_.pen.width(); }
    void SetPen(int32_t color, int style, int width) override;
    void SetPenStyle(int style) override;
    void SetPenColor(int32_t color) override;
    void MoveTo(int x, int y) override { c_.MoveTo(x, y); }
    void LineTo(int x, int y) override { c_.LineTo(x, y); }
    int32_t BrushColor() const override;
    bool BrushSolid() const override { return c_.brush.style() != Qt::NoBrush; }
    void SetBrush(int32_t color, bool solid) override;
    void Rectangle(int left, int top, int right, int bottom) override { c_.Rectangle(left, top, right, bottom); }
    std::string FontName() const override { return c_.font.family().toStdString(); }
    int FontSize() const override { return c_.font.pointSize(); }
    int32_t FontColor() const override;
    void SetFont(const std::string& name, int size) override;
    void SetFontColor(int32_t color) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) const override;
    int TextHeight(const std::string& text) const override;
    int PixelsPerInchX() const override { return c_.Context().dpi_x; }
    int PixelsPerInchY() const override { return c_.Context().dpi_y; }

private:
    // Held by reference, so the canvas must outlive the adapter. The painting code makes a
    // short-lived adapter for each paint.
    TCanvas& c_;
    // Colour and style are kept as the interface's own numbers, because the getters return these
    // and do not translate back from the QPen. A pen change made directly on the canvas is not
    // seen here.
    int32_t pen_color_ = 0;
    int pen_style_ = 0;
};
