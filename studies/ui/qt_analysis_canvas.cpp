// qt_analysis_canvas.cpp — see qt_analysis_canvas.h.
#include "studies/ui/qt_analysis_canvas.h"

#include "chart/ui/canvas_surface.h"

namespace qt_analysis_canvas {
// Packs red into the lowest byte, then green, then blue, and drops alpha. For example, red 255,
// green 128, blue 0 gives 255 + 128 * 256 = 33023.
int32_t BgrOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
}  // namespace qt_analysis_canvas

// Starts from the pen the canvas already has. Only a missing pen reads as clear; dashed and other
// styles read as solid until SetPenStyle is called.
TQtAnalysisCanvas::TQtAnalysisCanvas(TCanvas& canvas)
    : c_(canvas), pen_color_(qt_analysis_canvas::BgrOf(canvas.pen.color())),
      pen_style_(canvas.pen.style() == Qt::NoPen ? kAnalysisPenClear : kAnalysisPenSolid) {}

void TQtAnalysisCanvas::SetPen(int32_t color, int style, int width) {
    SetPenColor(color);
    SetPenStyle(style);
    c_.pen.setWidth(width);
}

// The stored number is remembered beside the Qt style, so PenStyle() returns exactly what was set
// and a caller can save and restore it.
void TQtAnalysisCanvas::SetPenStyle(int style) {
    pen_style_ = style;
    c_.pen.setStyle(PenStyleFromStored(style));
}

void TQtAnalysisCanvas::SetPenColor(int32_t color) {
    pen_color_ = color;
    c_.pen.setColor(ColorFromBgr(color));
}

int32_t TQtAnalysisCanvas::BrushColor() const { return qt_analysis_canvas::BgrOf(c_.brush.color()); }

void TQtAnalysisCanvas::SetBrush(int32_t color, bool solid) {
    c_.brush = solid ? QBrush(ColorFromBgr(color)) : QBrush(Qt::NoBrush);
    // A brush made from NoBrush alone would lose the colour. Setting it again lets BrushColor()
    // report it while nothing is filled.
    if (!solid) c_.brush.setColor(ColorFromBgr(color));
}

int32_t TQtAnalysisCanvas::FontColor() const { return qt_analysis_canvas::BgrOf(c_.font_color); }

void TQtAnalysisCanvas::SetFont(const std::string& name, int size) {
    c_.font.setFamily(QString::fromStdString(name));
    // Qt accepts only point sizes above zero, and pointSize() is -1 for a font sized in pixels.
    // Such a size changes the family and leaves the size alone.
    if (size > 0) c_.font.setPointSize(size);
}

void TQtAnalysisCanvas::SetFontColor(int32_t color) { c_.font_color = ColorFromBgr(color); }

void TQtAnalysisCanvas::TextOut(int x, int y, const std::string& text) {
    c_.TextOut(x, y, QString::fromStdString(text));
}

int TQtAnalysisCanvas::TextWidth(const std::string& text) const { return c_.TextWidth(QString::fromStdString(text)); }

int TQtAnalysisCanvas::TextHeight(const std::string& text) const {
    return c_.TextHeight(QString::fromStdString(text));
}
