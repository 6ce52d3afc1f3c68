// square_tool.cpp — the price-time square and box tool.
#include "tools/square_tool.h"

#include "chart/chart_view.h"
#include "chart/line_set.h"
#include "chart/point_tools.h"
#include "chart/trend.h"
#include "core/chart.h"
#include "tools/line_tool_factory.h"
#include "tools/line_tool_services.h"
#include "tools/angle_tools.h"
#include "tools/shape_geometry.h"
#include "tools/tool_trends.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns two chart corners into one square, a mirrored pair or a field of repeated squares. Click1
// starts the rubber band in Line, Move2 stretches it, and Click2 replaces it with finished line
// sets; when price and time are both set in the options, Click1 calls Click2 itself. Move2 and
// Click2 do nothing without Line. Squares pass through AddSquare, which tests and mirrors them,
// and BuildSquare, which makes their lines from the ratio lists Click2 has just loaded. The
// registration at the end also covers the two angle tools.
constexpr int32_t kBoxOnlyColor = 0x0000FF;

TChartPoint PointAt(double date, double price) {
    TChartPoint p;
    p.Date = date;
    p.Price = static_cast<float>(price);
    return p;
}

}  // namespace

TPTSquareTool::TPTSquareTool(TChartView& view, ILineToolServices& services, bool box_only)
    : TLineTool(view, services), Options(TRatioList::CreateSquareOptions()), BoxOnly(box_only) {
    Snap = Options.Snap;
    CursorId = box_only ? 36 : 3;
    SetCursor();
    // Paired with HideCrosshair in the destructor.
    Services().DrawCrosshair(View());
}

TPTSquareTool::~TPTSquareTool() { Services().HideCrosshair(View()); }

// The size of one unit of the option prices: with UseTics and a price step of 0.25, an option of
// 20 means 5; otherwise it means 20.
double TPTSquareTool::PriceUnit() const {
    return Options.UseTics && Chart() ? Chart()->GetPriceStep() : 1.0;
}

// From 100, a point 8 bars on at 2 steps of 0.25 a bar gets 104, whatever price the mouse is at. A
// point left of the first corner has a negative n, so the price moves the other way.
TChartPoint TPTSquareTool::FixPricePerBar(TChartPoint point) const {
    if (!Line) return point;
    const int n = DateToBar(point.Date) - DateToBar(Line->Point1.Date);
    const double s = Options.DirectionUp ? 1 : -1;
    point.Price = static_cast<float>(Line->Point1.Price + s * n * Options.PricePerTick * PriceUnit());
    return point;
}

int TPTSquareTool::Click1(const TChartPoint& point) {
    const TChartPoint p = Snapped(point);
    Line = NewToolTrend(View(), p, kBoxOnlyColor);
    Line->AsBox = true;  // the band is the rectangle between its points
    if (BoxOnly || !Options.DefineByPriceTime) {
        Line->XorDraw();
        return kWaitClick2;
    }
    // The 1x1 given by price and time: the second corner needs no click.
    const double s = Options.DirectionUp ? 1 : -1;
    TChartPoint corner = p;
    corner.Price = static_cast<float>(p.Price + s * Options.Price * PriceUnit());
    // Options.Time counts days in calendar-day mode and bars otherwise.
    corner.Date = IsCalendarDays() ? p.Date + Options.Time : View().GetBarDate(DateToBar(p.Date) + Options.Time);
    // Set before the first XorDraw, so the band is drawn once at its full size and Click2 erases
    // that same figure.
    Line->Point2 = corner;
    Line->XorDraw();
    // The computed corner goes through the same snapping and price-per-bar steps as a clicked one,
    // and the tool finishes on its first click.
    return Click2(corner);
}

void TPTSquareTool::Move1(const TChartPoint& point) {
    StatusText1 = FormatToolPrice(*this, Snapped(point).Price);
}

void TPTSquareTool::Move2(const TChartPoint& point) {
    if (!Line) return;
    TChartPoint p = Snapped(point);
    // Done before the band and the status texts are updated, so both show the price the square
    // will get.
    if (Options.DefineByPricePerBar && !BoxOnly) p = FixPricePerBar(p);
    Line->SetPoint2(p);
    StatusText1 = FormatToolPrice(*this, p.Price);
    StatusText2 = Line->SpanText(true);
}

int TPTSquareTool::Click2(const TChartPoint& point) {
    if (!Line) return State;
    // Repeated squares over the whole chart take a while: the hourglass until
    // the end, also when something on the way throws.
    struct TBusy {
        ILineToolServices& services;
        explicit TBusy(ILineToolServices& s) : services(s) { services.SetBusyCursor(true); }
        ~TBusy() { services.SetBusyCursor(false); }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;
    } busy(Services());
    // The lists are read at the second click, and must be loaded before any square is built
    // because BuildSquare takes its rows, colours and widths from them.
    Horizontal = TRatioList::CreateFromSection("PTSquareHorizontalRatios", kRows);
    Vertical = TRatioList::CreateFromSection("PTSquareVerticalRatios", kRows);
    Angles = TRatioList::CreateFromSection("PTSquareAngleRatios", kRows);
    SaveUndo();
    TChartPoint p = Snapped(point);
    if (Options.DefineByPricePerBar && !BoxOnly) p = FixPricePerBar(p);
    // XOR drawing is erased by drawing the same figure again, so this has to come before Point2
    // changes.
    Line->XorErase();  // the band goes; the squares are painted for good
    Line->Point2 = p;
    // Only the prices are put in order; the dates stay as clicked. Clicks at day 10, price 50 and
    // day 4, price 40 give a at (10, 40) and b at (4, 50).
    const TChartPoint a = PointAt(Line->Point1.Date, std::min(Line->Point1.Price, p.Price));
    const TChartPoint b = PointAt(p.Date, std::max(Line->Point1.Price, p.Price));
    // The band is released only here, since FixPricePerBar and both corners above read its first
    // point.
    Line.reset();
    if (!BoxOnly && Options.Repeat)
        RepeatSquares(a, b);
    else
        AddSquare(a, b, false);
    Refresh();
    TempSet.reset();
    return kFinished;
}

void TPTSquareTool::AddSquare(const TChartPoint& c1, const TChartPoint& c2, bool test) {
    const TChart* chart = Chart();
    // With `test` set, a square that fails is dropped together with its mirror image, and without
    // a chart nothing is added.
    if (test && (!chart || !chart->PriceBandTouched(c1.Date, c1.Price, c2.Date, c2.Price))) return;
    ChartSet->Add(BuildSquare(c1, c2));
    LastCorner1 = c1;
    LastCorner2 = c2;
    const bool draw_defined = !Options.DefineByPriceTime && !Options.DefineByPricePerBar;
    if (BoxOnly || !draw_defined || !Options.Reflect) return;
    // The mirror's far edge lies one more width beyond c2: a square from day 10 to day 14 is
    // mirrored out to day 18. Outside calendar-day mode the width is counted in bars.
    const double date = IsCalendarDays()
                            ? c2.Date + (c2.Date - c1.Date)
                            : ShiftDateByBars(c2.Date, DateToBar(c2.Date) - DateToBar(c1.Date), View());
    // The mirror starts at c2's price and ends at c1's, so its diagonals run the opposite way.
    const TChartPoint m1 = PointAt(c2.Date, c2.Price);
    const TChartPoint m2 = PointAt(date, c1.Price);
    if (test && (!chart || !chart->PriceBandTouched(m1.Date, m1.Price, m2.Date, m2.Price))) return;
    ChartSet->Add(BuildSquare(m1, m2));
    LastCorner1 = m1;
    LastCorner2 = m2;
}

std::unique_ptr<TPTSqrLineSet> TPTSquareTool::BuildSquare(const TChartPoint& p1, const TChartPoint& p2) const {
    auto square = std::make_unique<TPTSqrLineSet>(View(), Options.UseTics);
    square->ShowLabel = Options.ShowLabels && !BoxOnly;
    square->DrawBorder = Options.DrawBorder;
    square->Point1 = p1;
    square->Point2 = p2;
    // A plain box leaves before any ratio row is used.
    if (BoxOnly) {
        square->Color = kBoxOnlyColor;
        return square;
    }
    square->Color = Options.BoxColor;
    const double tw = p2.Date - p1.Date;
    const int bar1 = DateToBar(p1.Date);
    const int n = DateToBar(p2.Date) - bar1;
    const bool intraday = IsIntraday();
    // Daily charts place vertical ratios by calendar days, intraday ones by bars.
    auto vertical_x = [&](double r) {
        return intraday ? View().GetBarDate(bar1 + static_cast<int>(std::nearbyint(r * n))) : p1.Date + r * tw;
    };
    const TSquareRows rows{EnabledRatioRows(Horizontal), EnabledRatioRows(Vertical), EnabledRatioRows(Angles)};
    for (const TSquareSegment& s : SquareSegments(p1.Date, p1.Price, p2.Date, p2.Price, rows, vertical_x)) {
        // Row is an index into the list the segment came from, so the right list must be picked
        // before colour and width are read.
        const TRatioList& list = s.List == TSquareSegment::kHorizontal ? Horizontal
                                 : s.List == TSquareSegment::kVertical ? Vertical
                                                                       : Angles;
        auto seg = TTrend::CreateLike(*square, PointAt(s.X1, s.Price1));
        seg->Point2 = PointAt(s.X2, s.Price2);
        seg->Extension = 0;
        // Angle lines carry a fixed colour by the corner they start from; their width still comes
        // from the row.
        seg->Color = s.FixedColor >= 0 ? s.FixedColor : list.Row(s.Row).Color;
        seg->Width = list.Row(s.Row).Width;
        square->Add(std::move(seg));
    }
    return square;
}

void TPTSquareTool::RepeatSquares(const TChartPoint& a, const TChartPoint& b) {
    float low = 0, high = 0;
    View().Host().GetPriceRange(View().FirstVisibleBar, View().LastVisibleBar, low, high);
    const bool calendar = IsCalendarDays();
    // With Reflect the step is two widths, leaving room for the mirror image beside each square: a
    // 5-day square repeats every 10 days.
    const int mirror = Options.Reflect ? 2 : 1;
    const double last_visible = View().GetLastVisibleDate();
    // The leading :: is needed because this method has the same name as the free function and
    // hides it. The limit counts planned squares, before the bar test and without mirror images.
    const TSquareRepeat plan =
        calendar ? ::RepeatSquares(a.Date, a.Price, b.Date, b.Price, high, low, last_visible,
                                   std::fabs(b.Date - a.Date) * mirror, kMaxRepeatedSquares)
                 : ::RepeatSquares(DateToBar(a.Date), a.Price, DateToBar(b.Date), b.Price, high, low,
                                   DateToBar(last_visible), std::abs(DateToBar(b.Date) - DateToBar(a.Date)) * mirror,
                                   kMaxRepeatedSquares);
    // A square without height or width is added once, with no test against the bars.
    if (!plan.Repeated) {
        AddSquare(a, b, false);
        return;
    }
    for (const TSquareCorners& c : plan.Squares) {
        // Bar positions begin at a whole bar and advance by whole bars, so the cast loses nothing.
        const double d1 = calendar ? c.X1 : View().GetBarDate(static_cast<int>(c.X1));
        const double d2 = calendar ? c.X2 : View().GetBarDate(static_cast<int>(c.X2));
        AddSquare(PointAt(d1, c.Price1), PointAt(d2, c.Price2), true);
    }
}

void RegisterShapeTools() {
    RegisterLineToolMaker(TLineToolKind::kGannAngles,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TGannAnglesTool>(v, s);
                          });
    RegisterLineToolMaker(TLineToolKind::kRetAngles,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TRetAnglesTool>(v, s);
                          });
    RegisterLineToolMaker(TLineToolKind::kPTSquare,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TPTSquareTool>(v, s, false);
                          });
    // The same class as kPTSquare; `true` leaves out the ratio lines, labels, mirroring, repeating
    // and computed corners.
    RegisterLineToolMaker(TLineToolKind::kDrawBox,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TPTSquareTool>(v, s, true);
                          });
}
