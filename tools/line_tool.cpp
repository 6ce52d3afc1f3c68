/*
 * Turns clicks and mouse moves on a chart pane into drawn objects through a small state machine.
 * MouseDown and MouseMove convert the pixel to a chart point and pass it to the virtual operation
 * for the current State; a click operation's result becomes the next State. The base operations
 * build a two-point line: Click1 creates Line, Move2 drags its second point and Click2 commits it
 * to ChartSet. RedrawRubberBand puts the unfinished figure back after a repaint. The remaining
 * methods give descendants a common way to save undo copies, refresh the pane, and work with bars,
 * prices and time spans.
 */
#include "tools/line_tool.h"

#include "chart/chart_view.h"
#include "chart/line.h"
#include "chart/line_set.h"
#include "chart/point_tools.h"
#include "core/bar.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "tools/line_tool_services.h"

#include <cmath>
#include <cstdlib>

// The initialisers use the parameters because view_ and services_ are declared last and are not
// set yet when ChartSet and SnapWeight are. The snap weight is read once, so a later change in the
// services does not reach a tool already made.
TLineTool::TLineTool(TChartView& view, ILineToolServices& services)
    : ChartSet(&services.PaneLines(view)),
      State(kWaitClick1),
      SnapWeight(services.SnapWeight()),
      view_(&view),
      services_(&services) {
    // Descendants set their own cursor and call SetCursor again; the
    // virtual call here reaches this class only.
    TLineTool::SetCursor();
}

TLineTool::~TLineTool() {
    DiscardLine(std::move(Line));
    TempSet.reset();
    // DrawsOwnCrosshair is virtual: a tool drawing its own cross-hair hides
    // it in its destructor, where the override is still reachable.
}

int TLineTool::MouseDown(int x, int y, bool snap_to_pivot) {
    const TChartPoint point = TSPointTool::CreateFromMouse(*view_, snap_to_pivot, x, y).Point;
    switch (State) {
        // State keeps its old value while the click operation runs, so anything that operation
        // triggers still sees the state before the click. In a finished or unknown state no
        // operation runs and the state is returned as it is.
        case kWaitClick1: State = static_cast<uint8_t>(Click1(point)); break;
        case kWaitClick2: State = static_cast<uint8_t>(Click2(point)); break;
        case kWaitClick3: State = static_cast<uint8_t>(Click3(point)); break;
        default: break;
    }
    return State;
}

void TLineTool::MouseMove(int x, int y, bool snap_to_pivot) {
    const TChartPoint point = TSPointTool::CreateFromMouse(*view_, snap_to_pivot, x, y).Point;
    // The x comes from the point's date, so the cross-hair stands where the point does, while y
    // follows the mouse unsnapped.
    if (DrawsOwnCrosshair()) services_->MoveCrosshair(*view_, view_->DateToX(point.Date), y);
    switch (State) {
        case kWaitClick1: Move1(point); break;
        case kWaitClick2: Move2(point); break;
        case kWaitClick3: Move3(point); break;
        default: break;
    }
}

void TLineTool::RedrawRubberBand() {
    switch (State) {
        case kWaitClick1: Redraw1(); break;
        case kWaitClick2: Redraw2(); break;
        case kWaitClick3: Redraw3(); break;
        default: break;
    }
}

void TLineTool::SetCursor() { services_->SetPaneCursor(*view_, DrawsOwnCrosshair() ? -1 : CursorId); }

void TLineTool::UpdateStatusTexts(const TChartPoint&) {
    StatusText1.clear();
    StatusText2.clear();
}

int TLineTool::Click1(const TChartPoint& point) {
    // The line stays with the tool and out of ChartSet until Click2, so cancelling now frees it
    // without touching the pane's set or taking an undo copy.
    Line = std::make_unique<TLine>(*view_, point);
    Line->XorDraw();
    return kWaitClick2;
}

int TLineTool::Click2(const TChartPoint& point) {
    if (Line) {
        Line->SetPoint2(point);
        // Moving the line out leaves Line null, so the destructor has nothing left to free.
        Commit(std::move(Line));
    }
    return kFinished;
}

int TLineTool::Click3(const TChartPoint&) { return kFinished; }

void TLineTool::Move1(const TChartPoint&) {}

void TLineTool::Move2(const TChartPoint& point) {
    if (Line) Line->SetPoint2(point);
}

void TLineTool::Move3(const TChartPoint& point) {
    if (Line) Line->SetPoint2(point);
}

void TLineTool::Redraw1() {}

void TLineTool::Redraw2() {
    // Only one of the two is drawn: a tool that has built a TempSet shows that set, and Line
    // serves the simpler tools.
    if (TempSet)
        TempSet->XorDraw();
    else if (Line)
        Line->XorDraw();
}

void TLineTool::Redraw3() { Redraw2(); }

std::string TLineTool::Prompt(int which) const {
    return which == 1 ? StatusText1 : which == 2 ? StatusText2 : std::string();
}

TChart* TLineTool::Chart() const { return view_->GetChart(); }

bool TLineTool::IsCalendarDays() const { return IsCalendarDayMode(*view_); }

bool TLineTool::IsIntraday() const {
    const TChart* chart = Chart();
    return chart && chart->IsIntraday();
}

int TLineTool::DateToBar(double date) const { return view_->DateToBar(date); }

const TBar& TLineTool::BarAt(double date) const { return view_->GetBarNearDate(date); }

double TLineTool::LastBarDate() const {
    const TChart* chart = Chart();
    // An empty chart is caught here as well, before the last index is used to fetch a bar.
    if (!chart || chart->TotalBarCount() <= 0) return 0;
    return chart->GetBar(chart->LastBarIndex()).Date;
}

void TLineTool::SaveUndo() { services_->SaveUndoSnapshot(*view_); }

TLine* TLineTool::Commit(std::unique_ptr<TLine> object) {
    // A null object returns before SaveUndo, so it leaves no undo copy without a change behind it.
    if (!object) return nullptr;
    // The copy comes before Add, because it must hold the pane as it was without the new object.
    SaveUndo();
    return ChartSet->Add(std::move(object));
}

void TLineTool::Refresh() {
    view_->Recalculate();
    // The relayout runs only when the need for the price-label column differs from what is shown,
    // and before the repaint so that the pane is painted in its new layout.
    if (ChartSet->NeedsPriceLabel() != services_->PaneShowsPriceLabels(*view_)) services_->RelayoutActiveChart();
    services_->RepaintPane(*view_);
}

TChartPoint TLineTool::SnapToBar(const TChartPoint& point) const {
    TChartPoint result = point;
    if (GlobalOptions().UseSnap) SnapPointToBar(result, *view_, SnapWeight);
    return result;
}

namespace {

// The point with its price replaced by a price of the bar nearest its date.
TChartPoint WithBarPrice(const TLineTool& tool, const TChartPoint& point, TBarPriceField field) {
    TChartPoint p = point;
    // Only the price changes; the point keeps its own date even when that lies off the bar's date.
    p.Price = BarPrice(tool.BarAt(point.Date), field);
    return p;
}

}  // namespace

TChartPoint TLineTool::OpenAt(const TChartPoint& point) const { return WithBarPrice(*this, point, kFieldOpen); }
TChartPoint TLineTool::HighAt(const TChartPoint& point) const { return WithBarPrice(*this, point, kFieldHigh); }
TChartPoint TLineTool::LowAt(const TChartPoint& point) const { return WithBarPrice(*this, point, kFieldLow); }
TChartPoint TLineTool::CloseAt(const TChartPoint& point) const { return WithBarPrice(*this, point, kFieldClose); }

TChartPoint TLineTool::NearestHighLow(const TChartPoint& point, char& which) const {
    const TBar& bar = BarAt(point.Date);
    TChartPoint p = point;
    const float price = point.Price;
    // With high 110 and low 100, a price of 103 is 7 from the high and 3 from the low and takes
    // the low; 108 takes the high. At or above the high the first test fails and the high is
    // taken, and at or below the low the distances are not compared. Both branches set which.
    if (bar.High > price && (price <= bar.Low || std::fabs(price - bar.High) >= std::fabs(price - bar.Low))) {
        p.Price = bar.Low;
        which = 'L';
    } else {
        p.Price = bar.High;
        which = 'H';
    }
    return p;
}

// The unit depends on the chart's mode, so a span must go back into ProjectTime in the same mode.
// For days 10 and 14 the result is -4; for bars 10 and 14 it is 4.
double TLineTool::TimeSpan(double a, double b) const {
    if (IsCalendarDays()) return a - b;
    return std::abs(DateToBar(a) - DateToBar(b));
}

double TLineTool::ProjectTime(double ratio, double span, double anchor) const {
    // nearbyint rounds halves to even under the default rounding mode.
    if (IsCalendarDays()) return std::nearbyint(anchor + ratio * span);
    // In bar mode the offset alone is rounded: ratio 1.618 with a span of 10 gives 16.18, so 16
    // bars, and an anchor at bar 100 leads to the date of bar 116. An offset of 2.5 becomes 2.
    const int n = DateToBar(anchor) + static_cast<int>(std::nearbyint(ratio * span));
    return view_->GetBarDate(n);
}

void TLineTool::DiscardLine(std::unique_ptr<TLine> object) {
    if (!object) return;
    // A tool's uncommitted object is never a member of its temp set (the
    // set owns its members), so freeing it is all that is left to do.
    object.reset();
}

std::string FormatToolPrice(const TLineTool& tool, float price) {
    const TChart* chart = tool.Chart();
    if (!chart) return {};
    // A failure in the formatter ends here, so callers get the same empty text as without a chart
    // and need no handler of their own.
    try {
        return chart->FormatPrice(false, false, price);
    } catch (...) {
        return {};
    }
}

void ILineToolServices::ShowPriceMarker(TChartView&, double) {}

int ILineToolServices::PaneTextHeight(TChartView&, const std::string&) {
    // A pane that measures no text: one line of the 8-point label face at
    // 96 pixels per inch with its leading.
    return 13;
}
