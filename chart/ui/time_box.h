// time_box.h — the time axis under the chart pane: ticks and date texts for
// the visible bars, placed through the chart pane's x axis so that ticks lie
// under the bars. The plan of ticks and labels comes from the time-axis
// planner; in this pane a "price" is a pixel row from the top of the drawing
// area. It also shows the date of the cross-hair's bar.
#pragma once
#include "chart/ui/graph_box.h"

class TQvTimeBox : public TQVGraphBox {
    Q_OBJECT
public:
    explicit TQvTimeBox(QWidget* parent = nullptr);

    float GetXOrigin() const override;
    float GetXSpan() const override;
    TChart* GetChart() const override;
    int PriceToPixel(double row) const override { return GetDrawTop() + RoundOr0(row); }

    // The font of QV.INI [time axis font].
    void LoadFont();
    void Paint() override;
    void DrawContent(TCanvas& canvas) override;
    // " " + the bar's long date + " ", white on `color`, centred on the bar's column at row 2.
    void DrawDateLabel(TCanvas& canvas, int bar, const QColor& color);
    // The axis drawn again (removing an earlier marker), then the bar's date on navy.
    void ShowDateMarker(int bar);
    // A tick from row 0 down at the x value's column.
    void DrawTick(TCanvas& canvas, double x_value, int length);
};
