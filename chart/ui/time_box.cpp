// time_box.cpp — drawing the time axis from its plan.
#include "chart/ui/time_box.h"

#include "chart/time_axis_planner.h"
#include "chart/ui/chart_box.h"
#include "common/utf8_text.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/ui/ini_controls.h"

#include <exception>

// Draws the time axis in step with the chart pane, from which it takes its x origin, x span and
// chart, so that a bar has the same column in both. DrawContent hands the visible bars and two
// measuring callbacks to PlanTimeAxis, then draws the returned ticks and labels. Vertical
// positions go through the same point-drawing calls as prices do elsewhere, but here they are
// pixel rows. The date marker is painted over the finished image and goes away with the next
// repaint.
TQvTimeBox::TQvTimeBox(QWidget* parent) : TQVGraphBox(parent) {}

float TQvTimeBox::GetXOrigin() const { return chart_box_ ? chart_box_->GetXOrigin() : 0; }
float TQvTimeBox::GetXSpan() const { return chart_box_ ? chart_box_->GetXSpan() : 1; }
TChart* TQvTimeBox::GetChart() const { return chart_box_ ? chart_box_->GetChart() : nullptr; }

void TQvTimeBox::LoadFont() {
    TFontSettings font_settings;
    font_settings.color = WindowsFromColor(PaneFontColor);
    LoadFontFromIni(font_settings, "time axis font");
    PaneFont = FontFromSettings(font_settings);
    PaneFont.setStyleStrategy(QFont::NoAntialias);
    PaneFontColor = ColorFromWindows(font_settings.color);
}

void TQvTimeBox::Paint() {
    if (GetChart() && GetXSpan() != 0) PaintBuffered();
}

// The y values 0 and length are rows, so a length of 4 draws from the top edge down to row 4. The
// end point is set as a pixel of its own.
void TQvTimeBox::DrawTick(TCanvas& canvas, double x_value, int length) {
    if (!MoveToTimePrice(canvas, x_value, 0)) return;
    LineToTimePrice(canvas, x_value, length);
    SetPixelAt(canvas, x_value, length);
}

void TQvTimeBox::DrawContent(TCanvas& canvas) {
    TChart* chart = GetChart();
    if (!chart || !chart_box_ || chart->LastBarIndex() < 1) return;
    try {
        PrepareCanvas(canvas);
        const int top = GetDrawTop();
        canvas.MoveTo(GetDrawLeft(), top);
        canvas.LineTo(GetDrawLeft() + GetDrawWidth(), top);
        // Paper needs a tick that grows with the resolution: 600 dots per inch give 600 / 16 = 37
        // rows, against 4 on screen.
        const int tick = canvas.Context().IsPrinter() ? canvas.Context().dpi_y / 16 : 4;

        TTimeAxisInput in;
        in.chart = chart;
        in.first_visible = chart_box_->GetFirstVisibleBar();
        in.last_visible = chart_box_->GetLastVisibleBar();
        in.draw_width = GetDrawWidth();
        in.bars_per_day = chart_box_->BarsPerDay();
        in.bars_per_hour = chart_box_->BarsPerHour();
        // Texts are measured on the canvas that will write them, so the plan for a printed page
        // uses the printer's text widths. Both callbacks capture locals by reference and must not
        // outlive this call.
        in.text_width = [&](const std::string& s) { return canvas.TextWidth(QString::fromStdString(s)); };
        in.tick_column = [&](int bar) { return XToPixel(chart_box_->BarXValue(bar)); };
        const QPen pen = canvas.pen;
        for (const TTimeTick& t : PlanTimeAxis(in)) {
            const double x = chart_box_->BarXValue(t.bar);
            if (t.thick) canvas.pen.setWidth(1);
            DrawTick(canvas, x, tick);
            // The pen is put back after each tick, so the width of a thick one does not reach the
            // next.
            canvas.pen = pen;
            if (!t.label.empty())
                canvas.TextOut(XToPixel(x) + 2, PriceToPixel(tick), QString::fromStdString(t.label));
        }
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Error in time axis: ") + e.what());
    }
}

void TQvTimeBox::DrawDateLabel(TCanvas& canvas, int bar, const QColor& color) {
    TChart* chart = GetChart();
    if (!chart || !chart_box_) return;
    const std::string text = Utf8Prefix(Utf8Prefix(" " + chart->FormatBarLongDate(bar), 21) + " ", 22);
    if (!MoveToTimePrice(canvas, chart_box_->BarXValue(bar), 2)) return;
    const QBrush brush = canvas.brush;
    const QPen pen = canvas.pen;
    const QColor font_color = canvas.font_color;
    canvas.brush = QBrush(color);
    canvas.pen = QPen(Qt::black, 1);
    canvas.font_color = Qt::white;
    const QString q = QString::fromStdString(text);
    const QPoint at = canvas.PenPos();
    // Half the text width is taken off to centre the label: a text 80 pixels wide at column 300
    // starts at 260.
    canvas.TextOut(at.x() - canvas.TextWidth(q) / 2, at.y(), q);
    canvas.brush = brush;
    canvas.pen = pen;
    canvas.font_color = font_color;
}

// RepaintNow must come before the drawing, or it would remove the new date along with the old one.
void TQvTimeBox::ShowDateMarker(int bar) {
    RepaintNow();
    DrawOnImage([&](TCanvas& canvas) { DrawDateLabel(canvas, bar, QColor(0, 0, 0x80)); });
}
