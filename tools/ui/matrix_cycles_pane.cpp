// matrix_cycles_pane.cpp — see matrix_cycles_pane.h. Painters convert
// through the pane's view and never raise: a point whose pixel cannot be
// had is skipped.
#include "tools/ui/matrix_cycles_pane.h"

#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "chart/ui/canvas.h"
#include "chart/ui/canvas_surface.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/chart.h"
#include "core/qv_state.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

constexpr int kMatrixFarPixels = 32000;

bool MatrixPixelUsable(int x) { return x > -kMatrixFarPixels && x < kMatrixFarPixels; }

// A point is shown on the chart's own dates only; one dated before the first
// bar (or past the future bars) would otherwise be stacked on that bar, and
// the click meant for a shown point could reach it.
bool MatrixDateShown(const TChartView& view, double date) {
    const TChart* chart = view.GetChart();
    return chart && chart->DateOnChart(date);
}

// Forgets where a point's label was, so a point this paint leaves out cannot
// be hit at its old place.
void MarkNotShown(TMatrixDataPoint& p) { p.X = p.Y = TMatrixDataPoint::kNotShown; }

// The bracket kinds: a marker on the date, the number above (top band) or
// below it, and the range drawn out to the point's two ends.
void PaintBracketCycle(TCanvas& canvas, TChartView& view, TMatrixCycle& cycle, int top, int bottom) {
    canvas.pen = QPen(ColorFromBgr(cycle.Color), 2);
    canvas.font_color = ColorFromBgr(cycle.Color);
    QPainter& painter = canvas.Painter();
    const int h = canvas.TextHeight("99");
    const bool square = dynamic_cast<TLongTermMatrixCycle*>(&cycle) != nullptr;
    const bool circle = dynamic_cast<TMidTermMatrixCycle*>(&cycle) != nullptr;
    // The marker's size in screen pixels, at the target's resolution as its pen and its number are.
    const int m = canvas.Context().Scaled(9), d = canvas.Context().Scaled(11);
    for (TMatrixDataPoint& p : cycle.Points) {
        MarkNotShown(p);
        if (!MatrixDateShown(view, p.Date1)) continue;
        const int x1 = view.DateToX(p.Date1), x2 = view.DateToX(p.Date2), x3 = view.DateToX(p.Date3);
        if (!MatrixPixelUsable(x1) || !MatrixPixelUsable(x2) || !MatrixPixelUsable(x3)) continue;
        const bool up = p.InTopBand();
        const int r = up ? top + h / 2 : bottom - h / 2;
        const int label_row = up ? top : bottom - h;
        const QString label = QString::number(p.Id);
        const int left = x1 - canvas.TextWidth(label) / 2;
        canvas.TextOut(left, label_row, label);
        p.X = left;
        p.Y = label_row + h / 2;
        canvas.UsePen();
        painter.setBrush(Qt::NoBrush);
        if (square) painter.drawRect(QRect(QPoint(x1 - m, r - m), QPoint(x1 + m, r + m)));
        else if (circle) painter.drawEllipse(QRect(QPoint(x1 - m, r - m), QPoint(x1 + m, r + m)));
        else painter.drawPolyline(QPolygon({QPoint(x1 - d, r), QPoint(x1, r - m), QPoint(x1 + d, r),
                                            QPoint(x1, r + m), QPoint(x1 - d, r)}));
        const int tick = up ? m : -m;
        canvas.MoveTo(x1 - m, r);
        canvas.LineTo(x2, r);
        canvas.LineTo(x2, r + tick);
        canvas.MoveTo(x1 + m, r);
        canvas.LineTo(x3, r);
        canvas.LineTo(x3, r + tick);
    }
}

int MatrixDateX(TChartView& view, double date, bool calendar) {
    return calendar ? view.TimeToX(date) : view.DateToX(date);
}

void PaintTemplateCycle(TCanvas& canvas, TChartView& view, TTemplateCycle& cycle, int top, int bottom,
                        bool calendar) {
    for (const TMatrixDataPoint& p : cycle.Points) {
        if (!MatrixDateShown(view, p.Date1)) continue;
        const int x = MatrixDateX(view, p.Date1, calendar);
        if (!MatrixPixelUsable(x)) continue;
        canvas.pen = QPen(ColorFromBgr(cycle.ColorOf(p.Id)), 1);
        canvas.MoveTo(x, top);
        canvas.LineTo(x, bottom);
    }
}

void PaintShortTermCycle(TCanvas& canvas, TChartView& view, TMatrixCycle& cycle, int top, int bottom,
                         bool calendar) {
    canvas.pen = QPen(ColorFromBgr(cycle.Color), 1, Qt::DotLine);
    canvas.font_color = ColorFromBgr(cycle.Color);
    const TChart* chart = view.GetChart();
    const int s = (bottom - top) / 6;
    const double first = view.GetFirstVisibleDate();
    const double last = chart ? chart->GetLastBar().Date : 0;
    for (TMatrixDataPoint& p : cycle.Points) {
        MarkNotShown(p);
        if (!MatrixDateShown(view, p.Date1)) continue;
        const int x = MatrixDateX(view, p.Date1, calendar);
        if (!MatrixPixelUsable(x)) continue;
        const QString label = QString::number(p.Id);
        const int hl = canvas.TextHeight(label);
        const bool on_bars = chart && p.Date1 >= first && p.Date1 <= last;
        const TBar* bar = on_bars ? &view.GetBarNearDate(p.Date1) : nullptr;
        int label_row = 0, m = 0, l = 0;
        if (p.InTopBand()) {
            label_row = top;
            m = top + hl;
            l = bar ? std::max(m, view.PriceToY(bar->High) - s) : m + s;
        } else {
            label_row = bottom - hl;
            m = bottom - 2 * hl;
            l = bar ? std::min(m, view.PriceToY(bar->Low) + s) : m - s;
        }
        const int left = x - canvas.TextWidth(label) / 2;
        canvas.TextOut(left, label_row, label);
        p.X = left;
        p.Y = label_row + hl / 2;
        canvas.MoveTo(x, m);
        canvas.LineTo(x, l);
    }
}

}  // namespace

void PaintMatrixCycles(TCanvas& canvas, TQvChartBox& box, TMatrixCycleManager& manager) {
    TChartView& view = box.View();
    const QPen pen = canvas.pen;
    const QColor font_color = canvas.font_color;
    const int draw_top = box.Scale().GetDrawTop();
    // The bands' heights are screen pixels, laid out at the target's
    // resolution as the numbers written in them are.
    const TPaintContext& target = canvas.Context();
    int top = view.SumTopRequests(1) + draw_top + target.Scaled(3);
    int bottom = draw_top + box.Scale().GetDrawHeight() - view.SumBottomRequests(1) - target.Scaled(3);
    const bool calendar = box.GetState().IsCalendarDays();
    if (view.GetChart()) {
        for (const auto& cycle : manager.Cycles) {
            if (!cycle->Selected) continue;
            if (auto* lunar = dynamic_cast<TTemplateCycle*>(cycle.get()))
                PaintTemplateCycle(canvas, view, *lunar, top, bottom, calendar);
            else if (cycle.get() == manager.ShortTerm)
                PaintShortTermCycle(canvas, view, *cycle, top, bottom, calendar);
            else
                PaintBracketCycle(canvas, view, *cycle, top, bottom);
            top += target.Scaled(cycle->BandHeight());
            bottom -= target.Scaled(cycle->BandHeight());
        }
    }
    canvas.pen = pen;
    canvas.font_color = font_color;
    // Also with nothing selected the pane keeps 3 pixels at each edge.
    const int h = manager.BandsHeight();
    view.RequestMargins(1, h, h);
}

std::optional<TMatrixCycleHit> TPaneMatrixCycles::HitAt(int x, int y) {
    TMatrixDataPoint* point = manager_.HitTest(x, y);
    if (!point) return std::nullopt;
    // The point stays valid until its cycle's file is read again; the popup
    // looks it up afresh so a reload in between cannot leave it dangling.
    const double date = point->Date1;
    TMatrixCycle* cycle = point->Cycle;
    TMatrixCycleManager* manager = &manager_;
    TMatrixCycleHit hit;
    // The chart window repaints and marks itself changed after either.
    hit.toggle_inversion = [cycle, date] {
        for (TMatrixDataPoint& p : cycle->Points)
            if (p.Date1 == date) {
                p.ToggleInversion();
                break;
            }
    };
    hit.clear_all_inversions = [manager] { manager->ResetInversions(); };
    return hit;
}

TMatrixCycleManager* PaneMatrixCycleManager(TQvChartBox& box) {
    auto* cycles = dynamic_cast<TPaneMatrixCycles*>(box.MatrixCycles());
    return cycles ? &cycles->Manager() : nullptr;
}

void RegisterMatrixCycles() {
    SetMatrixCyclesMaker([](TQvChartBox& box) {
        auto cycles = std::make_unique<TPaneMatrixCycles>();
        TMatrixCycleManager* manager = &cycles->Manager();
        box.SetPaintStep(TPaintStage::kMatrixCycles,
                         [&box, manager](TCanvas& canvas) { PaintMatrixCycles(canvas, box, *manager); });
        return cycles;
    });
    TChartBoxPart part;
    part.read = [](TQvChartBox& box, const pugi::xml_node& element) {
        if (TMatrixCycleManager* m = PaneMatrixCycleManager(box)) m->ReadXml(element);
    };
    part.write = [](TQvChartBox& box, pugi::xml_node chartbox) {
        if (TMatrixCycleManager* m = PaneMatrixCycleManager(box)) m->WriteXml(chartbox);
    };
    RegisterChartBoxPart("MatrixCycles", std::move(part));
    ChartWindowServices().MatrixCyclePointAt = [](TChartChildWindow& window, int x, int y) {
        TQvChartBox* box = window.ChartBox();
        return box ? box->MatrixCycleAt(x, y) : std::nullopt;
    };
}
