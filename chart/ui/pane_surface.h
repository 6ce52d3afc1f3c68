// pane_surface.h — the drawing surface the chart pane hands its drawn
// objects: the canvas surface with fonts. Fonts are sized in the target's
// pixels per inch (the paint context), so text keeps its size on a printer
// page; the bar labels write in the pane's bar-label font.
#pragma once
#include "chart/font_surface.h"
#include "chart/ui/canvas_surface.h"

#include <QFont>

#include <vector>

class TQvChartBox;

class TPaneSurface : public TCanvasSurface, public TFontSurface {
public:
    TPaneSurface(TCanvas& canvas, const TQvChartBox& box);

    void PushFont() override;
    void PopFont() override;
    void SetFont(const TTextFont& font) override;
    void UseBarLabelFont() override;
    int TextWidth(const std::string& text) const override;
    int PixelsPerInch() const override;
    bool IsPrinter() const override;

private:
    TCanvas& canvas_;
    const TQvChartBox& box_;
    std::vector<QFont> fonts_;
};

// A font of `points` in pixels of a target with `dpi` pixels per inch.
void SetFontPoints(QFont& font, double points, int dpi);
