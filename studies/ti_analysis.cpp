// ti_analysis.cpp — see ti_analysis.h.
#include "studies/ti_analysis.h"

#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/price_array.h"
#include "studies/analysis_format.h"

#include <algorithm>
#include <exception>

// Paints computed indicator series over the prices or in a pane of their own, together with
// titles, level lines and value texts. A drawing method asks GetDrawRange which bars to visit,
// takes each bar's x value from the chart view, and gets pixels from the view in the main window
// or from the pane's scale in a time study. The flag read here reaches the drawing through
// UseLastBar, which decides whether the newest bar counts. Without a view, or without a pane where
// one is needed, the series methods return unpainted and the area edges read 0.
bool ShortcutComputations() { return GlobalOptions().ShortcutComputations; }

// ---- TTIAnalysis ----

void TTIAnalysis::DrawTitle(TAnalysisCanvas& canvas, const std::string& title) {
    // The caller goes on painting with the same canvas, so brush, pen style and font are kept here
    // and put back at the end; otherwise the title's white brush and clear pen would carry over
    // into the next drawing.
    const int32_t brush_color = canvas.BrushColor();
    const bool brush_solid = canvas.BrushSolid();
    const int pen_style = canvas.PenStyle();
    const std::string font_name = canvas.FontName();
    const int font_size = canvas.FontSize();
    canvas.SetFont("Tahoma", 8);
    canvas.SetBrush(kBgrWhite, true);
    canvas.SetPenStyle(kAnalysisPenClear);
    const int left = GetAreaLeft(), top = GetAreaTop();
    // The box is measured only after the title font is set, because the text's width and height
    // depend on the font in force.
    canvas.Rectangle(left + 2, top + 1, left + 2 + canvas.TextWidth(title), top + 1 + canvas.TextHeight(title));
    canvas.TextOut(GetAreaLeft() + canvas.TextWidth("W"), GetAreaTop() + 1, title);
    canvas.SetBrush(brush_color, brush_solid);
    canvas.SetPenStyle(pen_style);
    canvas.SetFont(font_name, font_size);
}

void TTIAnalysis::GetIndicatorValueRange(int, int, float& min, float& max) { min = max = 0; }

// Only the upper end is tested. With a last bar of 100, bar 100 is in range normally, but under
// the shortcut 99 is the highest that passes. Without a chart the last bar counts as 0, so bars
// from 1 on are refused.
bool TTIAnalysis::IsBarInRange(int bar) const {
    TChart* chart = GetChart();
    const int last = chart ? chart->LastBarIndex() : 0;
    return last - (UseLastBar() ? 0 : 1) >= bar;
}

void TTIAnalysis::ReportConstructionFailure() {
    Log().LogDebug("Did not construct data array. Possible cause: Moving average length too long.");
}

void TTIAnalysis::GetDrawRange(const TPriceArray& series, int& first, int& last) const {
    TChartView* view = View();
    // Without a view the range starts as 1 to 0. The steps below can only raise first and lower
    // last, so it stays empty and the callers' loops do not run.
    first = view ? view->FirstVisibleBar : 1;
    last = view ? view->LastVisibleBar : 0;
    last = std::min(last, series.Count());
    // With bars 50 to 120 visible, 200 values in the series, the first valid one at 14 and a bar
    // count of 100, the range is 50 to 100, or 50 to 99 under the shortcut.
    last = std::min(last, UseLastBar() ? bar_count_ : bar_count_ - 1);
    first = std::max(first, series.FirstValid());
}

// ---- TTIMainWindowAnalysis ----

int TTIMainWindowAnalysis::GetAreaLeft() const {
    TChartView* view = View();
    return view ? view->Host().Scale().GetDrawLeft() : 0;
}

int TTIMainWindowAnalysis::GetAreaTop() const {
    TChartView* view = View();
    return view ? view->Host().Scale().GetDrawTop() : 0;
}

void TTIMainWindowAnalysis::DrawSeriesLine(TAnalysisCanvas& canvas, const TPriceArray& series, double x_offset,
                                           int32_t color, int style, int width) const {
    TChartView* view = View();
    if (!view) return;
    TAnalysisPenScope keep(canvas);
    canvas.SetPen(color, style, width);
    int first = 0, last = 0;
    GetDrawRange(series, first, last);
    // placed says that the line has a starting point, drawn that at least one segment was made.
    // Both are needed: if every bar falls on one pixel, the second bar still issues one LineTo,
    // and only the bars after it are skipped.
    bool placed = false, drawn = false;
    int last_px = 0, last_py = 0;
    for (int i = first; i <= last; ++i) {
        try {
            const double x = view->GetBarXValue(i) + x_offset;
            // Both conversions come before any canvas call, so a bar that throws leaves the pen
            // position and the remembered pixel alone, and the next good bar is joined straight to
            // the last good one.
            const int px = view->TimeToX(x), py = view->PriceToY(series.GetValue(i));
            if (!placed)
                canvas.MoveTo(px, py);
            else if (px != last_px || py != last_py || !drawn) {   // many bars share a pixel: nothing to add
                canvas.LineTo(px, py);
                drawn = true;
            }
            placed = true;
            last_px = px;
            last_py = py;
        } catch (const std::exception&) {
            // One point that cannot be drawn is left out; the line goes on.
        }
    }
}

// ---- TTITimeStudyAnalysis ----

TTITimeStudyAnalysis::TTITimeStudyAnalysis(TChartView* view, TTimeStudyPaneLink* pane)
    : TTIAnalysis(view), pane_(pane) {
    // The base starts out not valid. A pane analysis starts valid, and until its series exist the
    // null test in HasValueAt keeps the value texts blank.
    valid_ = true;
}

void TTITimeStudyAnalysis::PropertiesClick() {
    if (!pane_) return;
    const int number = pane_->PaneNumber();
    if (pane_->InChartWindow()) pane_->ShowIndicatorPanel(number, GetAnalysisTag());
}

int TTITimeStudyAnalysis::GetAreaLeft() const { return pane_ ? pane_->Scale().GetDrawLeft() : 0; }
int TTITimeStudyAnalysis::GetAreaTop() const { return pane_ ? pane_->Scale().GetDrawTop() : 0; }
int TTITimeStudyAnalysis::GetAreaRight() const {
    return pane_ ? pane_->Scale().GetDrawLeft() + pane_->Scale().GetDrawWidth() : 0;
}
int TTITimeStudyAnalysis::GetAreaBottom() const {
    return pane_ ? pane_->Scale().GetDrawTop() + pane_->Scale().GetDrawHeight() : 0;
}

void TTITimeStudyAnalysis::WriteElementAttributes(pugi::xml_node element) {
    TTIAnalysis::WriteElementAttributes(element);
    // Without a pane the number written is -1, the same value a pane gives when it is absent from
    // its window's list.
    element.append_attribute("windowNumber") = pane_ ? pane_->PaneNumber() : -1;
}

void TTITimeStudyAnalysis::DrawTitle(TAnalysisCanvas& canvas, const std::string& title) {
    TTIAnalysis::DrawTitle(canvas, title);
    // The title is remembered even without a pane or outside a chart window; only the tab text
    // depends on those.
    last_title_ = title;
    if (pane_ && pane_->InChartWindow()) pane_->SetPaneTitle(title);
}

namespace {

// The pane pixel of an x value and a value on the pane's scale; false when
// it lies too far outside the pane to draw.
bool TimeStudyPoint(const TGraphScale& scale, double x, double value, int& px, int& py) {
    // On false px and py must not be used. Turning the exception into a result lets a caller drop
    // one point and go on with the next.
    try {
        scale.PointToPixel(x, value, px, py);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void TTITimeStudyAnalysis::DrawLine(TAnalysisCanvas& canvas, const TPriceArray& series, int32_t color, int style,
                                    int width) const {
    TChartView* view = View();
    if (!view || !pane_) return;
    TAnalysisPenScope keep(canvas);
    canvas.SetPen(color, style, width);
    int first = 0, last = 0;
    GetDrawRange(series, first, last);
    const TGraphScale& scale = pane_->Scale();
    bool placed = false;
    for (int i = first; i <= last; ++i) {
        int px = 0, py = 0;
        try {
            // The x value and the series value are worked out before TimeStudyPoint is entered, so
            // its own handler cannot catch what they throw; the outer one does. A skipped bar
            // leaves no gap, as the next good point is joined to the last one.
            if (!TimeStudyPoint(scale, view->GetBarXValue(i), series.GetValue(i), px, py)) continue;
        } catch (const std::exception&) {
            continue;
        }
        if (!placed)
            canvas.MoveTo(px, py);
        else
            canvas.LineTo(px, py);
        placed = true;
    }
}

void TTITimeStudyAnalysis::DrawHistogram(TAnalysisCanvas& canvas, const TPriceArray& series, double scale_by,
                                         int32_t up_color, int32_t down_color, bool compare_to_previous, int style,
                                         int width) const {
    TChartView* view = View();
    if (!view || !pane_) return;
    TAnalysisPenScope keep(canvas);
    // The current colour is passed only to fill the argument; style and width are what this call
    // sets, and the loop picks the colour bar by bar.
    canvas.SetPen(canvas.PenColor(), style, width);
    int first = 0, last = 0;
    GetDrawRange(series, first, last);
    const TGraphScale& scale = pane_->Scale();
    double previous = 0;
    for (int i = first; i <= last; ++i) {
        const double v = series.GetValue(i) * scale_by;
        // Comparing with the previous bar, scaled values of 2, 3 and 1 give up, up and down, the
        // first being measured against 0. Equal values count as up.
        const bool up = compare_to_previous ? v >= previous : v >= 0;
        canvas.SetPenColor(up ? up_color : down_color);
        // Stored before the points are tested, so a bar too far out to draw is still what the next
        // bar is compared with.
        previous = v;
        const double x = view->GetBarXValue(i);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!TimeStudyPoint(scale, x, 0, x0, y0) || !TimeStudyPoint(scale, x, v, x1, y1)) continue;
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    }
}

void TTITimeStudyAnalysis::DrawLevel(TAnalysisCanvas& canvas, const TPriceArray& series, double level, int32_t color,
                                     int style, int width) const {
    TChartView* view = View();
    if (!view || !pane_) return;
    int first = 0, last = 0;
    GetDrawRange(series, first, last);
    // This must come before the x values are asked for: an empty range may be 1 to 0, and unlike
    // the loops elsewhere this method uses both ends directly.
    if (first > last) return;
    TAnalysisPenScope keep(canvas);
    canvas.SetPen(color, style, width);
    const TGraphScale& scale = pane_->Scale();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The level is constant, so two end points are enough and the series only supplies the extent.
    // If either end cannot be placed, no line is drawn.
    if (!TimeStudyPoint(scale, view->GetBarXValue(first), level, x0, y0) ||
        !TimeStudyPoint(scale, view->GetBarXValue(last), level, x1, y1))
        return;
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
}

bool TTITimeStudyAnalysis::HasValueAt(const TPriceArray* series, int bar) const {
    // The null test has to precede the calls on the series. The shortcut plays no part here, so
    // the newest bar can have a value text although GetDrawRange leaves it out of the drawing.
    return valid_ && series && bar >= series->FirstValid() && bar <= bar_count_ && bar <= series->Count();
}

std::string TTITimeStudyAnalysis::ValueText(const TPriceArray* series, int bar, int decimals) const {
    if (!HasValueAt(series, bar)) return "    ";
    return FormatFixed(series->GetValue(bar), 7, decimals);
}

std::string TTITimeStudyAnalysis::ThousandsText(const TPriceArray* series, int bar, int precision,
                                                int decimals) const {
    if (!HasValueAt(series, bar)) return "    ";
    return FormatThousands(series->GetValue(bar), precision, decimals);
}

void TTITimeStudyAnalysis::StartValueLines(TAnalysisCanvas& canvas, int& y) { y += canvas.TextHeight("X"); }

std::unique_ptr<TPriceArray> NewSeries(int count) { return std::make_unique<TPriceArray>(std::max(count, 0)); }
