// pane_surface.cpp — see pane_surface.h.
#include "chart/ui/pane_surface.h"

#include "chart/ui/chart_box.h"

#include <cmath>

// A point is 1/72 inch: 10 points at 96 dpi are 13.3, so 13 pixels, and 12 points at 600 dpi are
// 100. The sign of the size is dropped, and at least 1 pixel is kept because Qt refuses a pixel
// size of 0.
void SetFontPoints(QFont& font, double points, int dpi) {
    if (dpi <= 0) dpi = 96;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::fabs(points) * dpi / 72.0))));
}

TPaneSurface::TPaneSurface(TCanvas& canvas, const TQvChartBox& box) : TCanvasSurface(canvas), canvas_(canvas), box_(box) {}

void TPaneSurface::PushFont() { fonts_.push_back(canvas_.font); }

// Restores the font only, not the font colour that UseBarLabelFont changes. With nothing pushed
// the font stays.
void TPaneSurface::PopFont() {
    if (fonts_.empty()) return;
    canvas_.font = fonts_.back();
    fonts_.pop_back();
}

void TPaneSurface::SetFont(const TTextFont& face) {
    QFont font(QString::fromStdString(face.Name));
    SetFontPoints(font, face.Size, PixelsPerInch());
    font.setBold(face.Bold);
    font.setItalic(face.Italic);
    font.setUnderline(face.Underline);
    font.setStrikeOut(face.StrikeOut);
    font.setStyleStrategy(QFont::NoAntialias);  // as the pane's own fonts: crisp on any target
    canvas_.font = font;
}

void TPaneSurface::UseBarLabelFont() {
    QFont font = box_.BarDateFont;
    // Qt gives -1 as the point size of a font set in pixels; such a font keeps its size.
    if (font.pointSizeF() > 0) SetFontPoints(font, font.pointSizeF(), PixelsPerInch());
    font.setStyleStrategy(QFont::NoAntialias);
    canvas_.font = font;
    canvas_.font_color = box_.BarDateFontColor;
}

int TPaneSurface::TextWidth(const std::string& text) const {
    return canvas_.TextWidth(QString::fromStdString(text));
}

int TPaneSurface::PixelsPerInch() const { return canvas_.Context().dpi_y; }

bool TPaneSurface::IsPrinter() const { return canvas_.Context().IsPrinter(); }
