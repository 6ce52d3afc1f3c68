// angle_tools.cpp — the Gann angles tool.
#include "tools/angle_tools.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/trend.h"
#include "chart/chart_box_swings.h"
#include "core/chart.h"
#include "core/pivot.h"
#include "core/prompt.h"
#include "tools/line_tool_factory.h"
#include "tools/shape_geometry.h"
#include "tools/tool_trends.h"

namespace {
constexpr int32_t kBaseLineColor = 0xFF00FF;
constexpr int32_t kSecondBandColor = 0x008000;
}  // namespace

TGannAnglesTool::TGannAnglesTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {
    CursorId = 19;
    SetCursor();
}

TGannAnglesTool::~TGannAnglesTool() = default;

// Options are read afresh on each first click, so a settings change reaches the next fan. All
// lines start at the clicked point; AdjustAngles later gives them their ends. Rows that are
// disabled or have ratio 0 get no line.
void TGannAnglesTool::BuildSet(const TChartPoint& point) {
    Options = TRatioList::CreateGannOptions();
    const uint8_t extension = Options.Extend ? 1 : 0;
    TempSet = std::make_unique<TLineSet>(View());
    TempSet->RangeMode = 2;
    Line = std::make_unique<TTrend>(View(), point);
    Line->Color = kBaseLineColor;
    Line->Extension = extension;
    for (int i = 0; i < Options.Count(); ++i) {
        const TRatio& row = Options.Row(i);
        if (!row.Enabled || row.Ratio == 0) continue;
        auto angle = std::make_unique<TTrend>(View(), point);
        // The ratio travels with its line: DrawBand and AdjustAngles read it back from Value, not
        // from Options.
        angle->Value = row.Ratio;
        angle->Color = row.Color;
        angle->Width = row.Width;
        angle->Extension = extension;
        TempSet->Add(std::move(angle));
    }
}

// XOR drawing undoes itself, so the same call shows the band and, with the ends unchanged, removes
// it.
void TGannAnglesTool::DrawBand() {
    if (Line) Line->XorDraw();
    if (!TempSet) return;
    for (const auto& item : TempSet->Items())
        if (static_cast<const TTrend&>(*item).Value != 1) item->XorDraw();
}

int TGannAnglesTool::Click1(const TChartPoint& point) {
    // A click past the last bar builds nothing and leaves the state as it was.
    if (point.Date > LastBarDate()) return State;
    BuildSet(point);
    DrawBand();
    return kWaitClick2;
}

void TGannAnglesTool::Move2(const TChartPoint& point) {
    if (!Line) return;
    Line->SetPoint2(point);
    AdjustAngles(point);
}

void TGannAnglesTool::Redraw2() { DrawBand(); }

// Sets the ends without drawing. The base line goes first, because each angle's price is worked
// out from its end. The point is taken by value so that its price can be replaced.
void TGannAnglesTool::AdjustAngles(TChartPoint p) {
    if (!Line || !TempSet) return;
    const TChartPoint first = Line->Point1;
    if (Options.UseTics && Chart()) {
        const int bars = DateToBar(p.Date) - DateToBar(first.Date);
        // With the 1x1 defined by ticks only the mouse's date counts: the price comes from the
        // bars between the two dates, and the mouse's height is dropped.
        p.Price = static_cast<float>(
            GannTicsPrice(first.Price, bars, Chart()->GetPriceStep(), Options.TicsPerBar, Options.DrawUp));
    }
    Line->SetPoint2(p);
    const TChartPoint end = Line->Point2;
    for (const auto& item : TempSet->Items()) {
        const float r = static_cast<const TTrend&>(*item).Value;
        if (r == 1) {
            // A ratio of 1 takes the base line's end unchanged, so the two coincide exactly.
            item->Point2 = end;
            continue;
        }
        TChartPoint q = end;
        q.Price = static_cast<float>(GannAngleEndPrice(first.Price, end.Price, r));
        item->SetPoint2(q);
    }
}

int TGannAnglesTool::Click2(const TChartPoint& point) {
    if (!Line || !TempSet) return State;
    AdjustAngles(point);
    DrawBand();  // off the pane before the fan is painted for good
    // The base line is not part of the committed set; a 1x1 stays on the chart only if its row is
    // enabled.
    Line.reset();
    Commit(std::move(TempSet));
    Refresh();
    return kFinished;
}

// ---- retracement angles ----

TRetAnglesTool::TRetAnglesTool(TChartView& view, ILineToolServices& services)
    : TLineTool(view, services), Options(TRatioList::CreateRetAngleRatios()) {
    CursorId = 43;
    UseCloses = Options.UseCloses;
    Automatic = Options.Automatic;
    Snap = Options.Snap;
    Color = Options.LineColor;
    SetCursor();
}

TRetAnglesTool::~TRetAnglesTool() = default;

TChartPoint TRetAnglesTool::PivotPoint(const TPivot& pivot) const {
    TChartPoint p;
    p.Date = pivot.GetDate();
    const TBar& bar = BarAt(p.Date);
    p.Price = UseCloses ? bar.Close : pivot.IsHigh() ? bar.High : bar.Low;
    return p;
}

int TRetAnglesTool::AutomaticClick(const TChartPoint& point) {
    TChartBoxSwings* swings = View().Host().PaneSwings();
    if (!swings || !swings->HasPrimarySwings()) {
        CurrentPrompt().ShowMessage("Load a Swing File and try again.", "");
        return State;
    }
    // The pivot nearest the click and the next ones; three must follow it.
    std::optional<TPivot> pivots[4] = {swings->GetPrimaryPivotNearBar(DateToBar(point.Date))};
    // Stops at the first missing pivot and leaves the rest empty, so testing the last entry covers
    // them all. If only one pivot follows the nearest, entries 2 and 3 stay empty and the click is
    // refused. The fourth pivot is only required to exist; the fan uses the first three.
    for (int i = 1; i < 4 && pivots[i - 1]; ++i) pivots[i] = swings->GetPrimaryPivotAfter(pivots[i - 1]->GetDate());
    if (!pivots[3]) {
        CurrentPrompt().ShowMessage("Chosen pivot is too close to end of Swing File.", "");
        return State;
    }
    P0 = PivotPoint(*pivots[0]);
    P1 = PivotPoint(*pivots[1]);
    P2 = PivotPoint(*pivots[2]);
    BuildFan(P0, P1, P2);
    return Finish();
}

int TRetAnglesTool::Click1(const TChartPoint& point) {
    if (Automatic) return AutomaticClick(point);
    // The first point goes through SnapToBar even with Snap off, unlike the second and third.
    P0 = UseCloses ? CloseAt(point) : SnapToBar(point);
    Line = NewToolTrend(View(), P0, Color, kPenDot);
    Line->XorDraw();
    return kWaitClick2;
}

int TRetAnglesTool::Click2(const TChartPoint& point) {
    if (!Line) return State;
    P1 = Snap ? SnapToBar(point) : point;
    // The second band also starts at P0, not at the point just clicked, since the fan's lines all
    // leave from P0.
    Band2 = NewToolTrend(View(), P0, kSecondBandColor, kPenDot);
    Band2->XorDraw();
    return kWaitClick3;
}

void TRetAnglesTool::Move3(const TChartPoint& point) {
    if (Band2) Band2->SetPoint2(point);
}

void TRetAnglesTool::Redraw3() {
    if (Line) Line->XorDraw();
    if (Band2) Band2->XorDraw();
}

int TRetAnglesTool::Click3(const TChartPoint& point) {
    if (!Line || !Band2) return State;
    P2 = Snap ? SnapToBar(point) : point;
    Redraw3();  // both bands off the pane before they go
    Line.reset();
    Band2.reset();
    BuildFan(P0, P1, P2);
    return Finish();
}

int TRetAnglesTool::Finish() {
    Commit(std::move(TempSet));
    Refresh();
    // Waits for a first click again, where the Gann tool reports itself finished.
    return kWaitClick1;
}

// Works in bar numbers, so time is divided by bars and not by calendar days. With p1 at bar 100,
// price 50, p2 at bar 120, price 70, and ratio 0.5, the line passes through bar 110 at price 60.
void TRetAnglesTool::BuildFan(const TChartPoint& p0, const TChartPoint& p1, const TChartPoint& p2) {
    TempSet = std::make_unique<TLineSet>(View());
    const TBarPoint from{DateToBar(p1.Date), p1.Price};
    const TBarPoint to{DateToBar(p2.Date), p2.Price};
    for (const TRatioRow& row : EnabledRatioRows(Options)) {
        const TBarPoint target = RetAngleTarget(from, to, row.Ratio);
        TChartPoint q;
        q.Date = View().GetBarDate(target.Bar);
        q.Price = static_cast<float>(target.Price);
        // Disabled rows are left out of the loop, so colour and width are looked up by the row's
        // own index, not by its position in the loop.
        auto line = NewToolTrend(View(), p0, Options.Row(row.Row).Color);
        line->Point2 = q;
        line->Width = Options.Row(row.Row).Width;
        line->Extension = 1;
        TempSet->Add(std::move(line));
    }
}
