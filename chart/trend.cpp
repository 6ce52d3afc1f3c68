// trend.cpp — trend and regression lines: drawing with their extensions and
// arrow head, the hit test, the price distance and the trend alert.
#include "chart/trend.h"

#include "chart/chart_view.h"
#include "chart/clause_encoders.h"
#include "chart/graph_scale.h"
#include "chart/point_tools.h"
#include "chart/line_format.h"
#include "core/chart.h"
#include "core/global_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Turns two date-and-price points into a drawn line, a hit test, a price distance and an alert
// formula. ComputePixels converts the points to pixels and caches them; Draw, DistanceTo and
// HitTest work from those pixels, so drawing and picking share one geometry. The price distance is
// measured along dates and the alert along bar numbers, both independent of the view's scale. The
// regression line reuses all this with its own starting points and look.
TTrend::TTrend(TChartView& view, const TChartPoint& point) : TLine(view, point) {
    SetTrendDefaults();
    Extension = 1;
    if (GlobalOptions().UseSnap) SnapPointToBar(Point1, view, LineSnapWeight());
}

// Sets no trend defaults; CreateLike, CreateFromXml and Clone start from this bare line and fill
// it afterwards.
TTrend::TTrend(TChartView& view) : TLine(view) {}

std::unique_ptr<TTrend> TTrend::CreateLike(const TLine& model, const TChartPoint& point) {
    std::unique_ptr<TTrend> t(new TTrend(model.View()));
    t->Point1 = t->Point2 = point;
    t->CopyShape(model, point);
    // Runs after CopyShape so that the red, solid, one-pixel pen wins over a pen taken from the
    // model. The extension is not among these defaults.
    t->SetTrendDefaults();
    return t;
}

std::unique_ptr<TTrend> TTrend::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    return ReadNew(std::unique_ptr<TTrend>(new TTrend(view)), element);
}

void TTrend::SetTrendDefaults() {
    Color = 0x0000FF;
    PenStyle = kPenSolid;
    Width = 1;
}

const TTrend::TPixels& TTrend::ComputePixels() const {
    const TChartView& view = View();
    const uint64_t stamp = view.GeometryStamp();
    TPixelCache& c = cache_;
    // The stamp is cleared before the fields change and set only after the last one, so an
    // exception in between cannot leave a current stamp on half-filled pixels.
    c.stamp = 0;
    c.date1 = Point1.Date;
    c.date2 = Point2.Date;
    c.price1 = Point1.Price;
    c.price2 = Point2.Price;
    TPixels& p = c.pixels;
    // The columns as TLine::DateToX and TChartView::DateToXF give them, with
    // each date's bar looked up once.
    auto columns = [&](double date, int& x, double& fx) {
        // In calendar-day mode the column follows the date itself; otherwise it goes through the
        // bar, so dates that fall on the same bar share a column.
        if (IsCalendarDayMode(view)) {
            x = view.TimeToX(date);
            fx = View().Host().Scale().XToPixelF(date);
        } else {
            const int bar = DateToBar(date);
            x = view.BarToX(bar);
            fx = view.BarToXF(bar);
        }
    };
    columns(Point1.Date, p.x1, p.fx1);
    columns(Point2.Date, p.x2, p.fx2);
    p.y1 = view.PriceToY(Point1.Price);
    p.y2 = view.PriceToY(Point2.Price);
    p.fy1 = view.PriceToYF(Point1.Price);
    p.fy2 = view.PriceToYF(Point2.Price);
    c.stamp = stamp;
    return p;
}

void TTrend::Draw(TDrawSurface& surface) {
    const TPixels& p = Pixels();
    const int right = DrawRight();
    // A box ignores the extension and returns before the pen width and the arrow head are dealt
    // with.
    if (AsBox) {
        surface.SetPenColor(0xC0C0C0);
        surface.Rectangle(p.x1, p.y1, p.x2, p.y2);
        return;
    }
    surface.SetPenWidth(EffectiveWidth);
    int sx = p.x1, sy = p.y1, ex = p.x2, ey = p.y2;
    // Points in one column have no slope to divide by, so a vertical line stays the plain stretch
    // between its points whatever the extension.
    if (p.fx2 - p.fx1 != 0) {
        if (p.fy2 - p.fy1 != 0) {
            // Slope and offset in single precision, as the stored lines were
            // drawn; the offset from the leftmost point, so that a line drawn
            // right to left is the very line drawn left to right.
            const bool reversed = p.fx2 < p.fx1;
            const int lx = reversed ? p.x2 : p.x1, ly = reversed ? p.y2 : p.y1;
            // For points (100, 200) and (200, 150), s is -0.5 and b is 250. With right = 400,
            // extension 1 runs from (100, 200) to (400, 50), and extension 2 starts at (0, 250)
            // instead.
            const float s = static_cast<float>((p.fy2 - p.fy1) / (p.fx2 - p.fx1));
            const float b = static_cast<float>(ly) - static_cast<float>(lx) * s;
            if (Extension == 1) {
                // From the leftmost point on, whichever was clicked first:
                // the stretch between the points stays, and the line goes on
                // past the rightmost.
                sx = lx;
                sy = ly;
                ex = right;
                ey = RoundPixel(static_cast<double>(s) * right + b);
            } else if (Extension == 2) {
                sx = 0;
                sy = RoundPixel(b);
                ex = right;
                ey = RoundPixel(static_cast<double>(s) * right + b);
            }
        } else if (Extension == 1) {
            // A level line keeps its y, so only the ends move: from the leftmost point for
            // extension 1, from column 0 for extension 2.
            sx = std::min(p.x1, p.x2);
            ex = right;
        } else if (Extension == 2) {
            sx = 0;
            ex = right;
        }
    }
    surface.MoveTo(sx, sy);
    surface.LineTo(ex, ey);
    // The head uses the points themselves, since extension 5 leaves the line unextended.
    if (Extension == 5) DrawArrowHead(surface, p.x1, p.y1, p.x2, p.y2);
}

// Draws two strokes that meet at the second point. Each starts l pixels back along the line and w
// pixels to one side of it: with scaled sizes of 5 and 13, a line from (0, 0) to (100, 0) gets
// strokes from (87, 5) and (87, -5).
void TTrend::DrawArrowHead(TDrawSurface& surface, int x1, int y1, int x2, int y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give no direction, and len is a divisor below.
    if (len == 0 || !std::isfinite(len)) return;
    const double w = surface.Scaled(5), l = surface.Scaled(13);
    const double bx = x2 - l * dx / len, by = y2 - l * dy / len;
    const double wx = w * (y1 - y2) / len, wy = w * (x2 - x1) / len;
    surface.MoveTo(RoundPixel(bx + wx), RoundPixel(by + wy));
    surface.LineTo(x2, y2);
    surface.MoveTo(RoundPixel(bx - wx), RoundPixel(by - wy));
    surface.LineTo(x2, y2);
}

bool TTrend::AllowsFutureDates() const { return true; }
void TTrend::WriteAttributes(pugi::xml_node& element) const { TLine::WriteAttributes(element); }
void TTrend::ReadAttributes(const pugi::xml_node& element) { TLine::ReadAttributes(element); }

void TTrend::CopyTo(TLine& target) const {
    TLine::CopyTo(target);
    // Value belongs to TTrend, so it is copied only when the target is a trend line or derives
    // from one.
    if (auto* t = dynamic_cast<TTrend*>(&target)) t->Value = Value;
}

const char* TTrend::ElementName() const { return kElementName; }

// The factory makes a plain TTrend, so a derived class that can be copied has to override this to
// keep its type.
std::unique_ptr<TLine> TTrend::Clone() const {
    return CloneInto([](TChartView& view) { return std::unique_ptr<TLine>(new TTrend(view)); });
}

bool TTrend::CanCopy() const { return true; }

int TTrend::DistanceTo(int x, int y) const { return DistanceFrom(Pixels(), x, y); }

// Takes and updates best as a tolerance, and only a strictly nearer line counts. The distance
// alone is not enough: the point must also lie within the drawn stretch, widened by d.
TLine* TTrend::HitTest(int x, int y, int& best) {
    const TPixels& p = Pixels();
    const int d = DistanceFrom(p, x, y);
    if (!(d < best)) return nullptr;
    if (p.x1 == p.x2) {
        // Columns cannot bound a line that stands in a single one, so the rows do, whatever the
        // extension.
        if (y < std::min(p.y1, p.y2) - d || y > std::max(p.y1, p.y2) + d) return nullptr;
    } else {
        // For columns 100 to 200 and d = 3, most extensions accept x from 97 to 203; extension 1
        // has no right limit and extension 2 has none on either side.
        if (Extension != 2 && x < std::min(p.x1, p.x2) - d) return nullptr;
        if (Extension != 1 && Extension != 2 && x > std::max(p.x1, p.x2) + d) return nullptr;
    }
    best = d;
    return this;
}

// Signed distance from the line, extended over all dates, to the point's price; positive means
// above. From price 10 on date 0 to 20 on date 10, a point at 18 on date 5 is compared with 15 and
// gives 3.
double TTrend::PriceDistance(const TChartPoint& point) const {
    const double span = Point2.Date - Point1.Date;
    // Both points on one date: no slope to measure against.
    if (span == 0) return 0;
    const float at = static_cast<float>(Point1.Price + (point.Date - Point1.Date) *
                                                           (static_cast<double>(Point2.Price) - Point1.Price) / span);
    const float r = point.Price - at;
    // An overflowing or undefined result is returned as 0, which a caller cannot tell from a point
    // on the line.
    return std::isfinite(r) ? r : 0;
}

bool TTrend::CanMakeAlert() const {
    // Two points on one bar would make the formula divide by a bar count of 0.
    return Point1.Date != Point2.Date && DateToBar(Point1.Date) != DateToBar(Point2.Date);
}

int TTrend::AlertKind() const { return 4; }
std::string TTrend::AlertCondition() const { return "Close rises above trend line"; }
std::string TTrend::AlertCaption() const { return "Trend line"; }

// Builds a clause comparing the close with the line, whose slope is per bar, not per date. Empty
// without encoders, a chart or two distinct bars.
std::string TTrend::AlertFormula() const {
    TClauseEncoders* e = InstalledClauseEncoders();
    const TChart* chart = Chart();
    if (!e || !chart || !CanMakeAlert()) return {};
    const int bar1 = DateToBar(Point1.Date), bar2 = DateToBar(Point2.Date);
    const double slope = (static_cast<double>(Point2.Price) - Point1.Price) / (bar2 - bar1);
    // The numbers are written into the formula as text, so infinities and NaN must stop here.
    if (!std::isfinite(slope) || !std::isfinite(Point2.Price)) return {};
    const int last = chart->LastBarIndex();
    const double value = slope * (last - bar2) + Point2.Price;
    // The comparison points to the side where the close is not yet. With 50 at bar 10 and 60 at
    // bar 20, the line reaches 70 at bar 30: a close of 75 gives "<", and one of exactly 70 gives
    // ">".
    const std::string op = chart->GetClose(last) > value ? "<" : ">";
    // Anchored at the second point by its date, not its bar index, so the bar number is looked up
    // when the formula is evaluated.
    const std::string body = "(" + FormatFloat(Point2.Price, 7) + "+(" + FormatFloat(slope, 7) +
                             " * (BarNumber(dt()) - BarNumber(" +
                             e->FormatClauseDateTime(chart->IsIntraday(), Point2.Date) + "))))";
    return e->EncodeBarPriceClause("close") + e->EncodeCompareClause(op) +
           e->EncodeFixedStringClause(body, "trendline");
}

bool TTrend::CanThicken() const { return true; }

TRegression::TRegression(TChartView& view, const TChartPoint& point) : TTrend(view, point) {
    // Puts back the point as given, undoing any snapping by the base constructor.
    Point1 = point;
    Point2 = point;
    // The second point starts at the same price, XSpan later, so the two dates differ unless XSpan
    // is 0.
    Point2.Date += view.XSpan;
    Color = 0xC0C0C0;
    PenStyle = kPenSolid;
    Extension = 1;
    LabelType = 1;
}

std::unique_ptr<TRegression> TRegression::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    return ReadNew(std::unique_ptr<TRegression>(new TRegression(view)), element);
}

// Withdraws the permission for future dates that TTrend gives.
bool TRegression::AllowsFutureDates() const { return false; }
const char* TRegression::ElementName() const { return kElementName; }
