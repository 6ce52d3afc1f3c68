// line.cpp — the base drawn object: points, conversions through the view,
// painting in the object's pen, XOR drawing, shape copying and moving.
#include "chart/line.h"

#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "chart/point_tools.h"
#include "chart/xor_figures.h"
#include "chart/xor_surface.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/qv_state.h"
#include "core/time_converter.h"

#include <algorithm>
#include <cmath>
#include <exception>

// Implements the plain drawn line and the default behaviour that other drawn kinds override. Paint
// and XorDraw prepare a pen and hand over to the virtual Draw, catching its exceptions. MoveTo,
// MoveLike and SetPoint2 share one order: erase by exclusive or, change the points, draw again.
// CopyShape holds the arithmetic behind moving and copying: it keeps the span in bars or days and
// the price difference, or the price ratio on a log scale. FirstBarDate, LastBarIndex and their
// neighbours answer 0 when the view has no chart.
TLine::TLine(TChartView& view, const TChartPoint& point) : view_(&view), Point1(point), Point2(point) {}
TLine::TLine(TChartView& view) : view_(&view), Width(1) {}
TLine::~TLine() = default;

std::unique_ptr<TLine> TLine::CreateLike(const TLine& model, const TChartPoint& point) {
    auto line = std::make_unique<TLine>(model.View(), point);
    // Only the two points come from the model; colour, pen style, text and width stay as the
    // constructor left them, Width 0 included.
    line->CopyShape(model, point);
    return line;
}

std::unique_ptr<TLine> TLine::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    return ReadNew(std::unique_ptr<TLine>(new TLine(view)), element);
}

// ---- virtual operations ----

void TLine::Draw(TDrawSurface&) {}
bool TLine::AllowsFutureDates() const { return false; }
// Selected and EffectiveWidth are left out, so a clone starts unselected.
void TLine::CopyTo(TLine& target) const {
    target.Point1 = Point1;
    target.Point2 = Point2;
    target.Color = Color;
    target.PenStyle = PenStyle;
    target.AsBox = AsBox;
    target.Extension = Extension;
    target.LabelType = LabelType;
    target.Text = Text;
    target.Width = Width;
}

const char* TLine::ElementName() const { return kElementName; }

std::unique_ptr<TLine> TLine::Clone() const {
    return CloneInto([](TChartView& view) { return std::unique_ptr<TLine>(new TLine(view)); });
}

std::unique_ptr<TLine> TLine::CloneInto(std::unique_ptr<TLine> (*make_blank)(TChartView&)) const {
    try {
        std::unique_ptr<TLine> copy = make_blank(View());
        // CopyTo is virtual, so a kind that overrides it brings its own fields into the clone.
        CopyTo(*copy);
        return copy;
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
        return nullptr;
    }
}

bool TLine::CanCopy() const { return false; }
void TLine::DrawPriceLabel(TDrawSurface&, int, int) {}

void TLine::Paint(TDrawSurface& surface) {
    if (IsOutsideChart()) return;
    TPenScope pen(surface);
    try {
        surface.SetPenColor(Color);
        surface.SetPenStyle(PenStyle);
        EffectiveWidth = Selected ? 3 : Width;
        surface.SetPenWidth(EffectiveWidth);
        Draw(surface);
    } catch (const std::exception& e) {
        // A painter never raises; the picture keeps what was drawn.
        Log().LogDebug(e.what());
    }
}

void TLine::DrawLabel(TDrawSurface&) {}
bool TLine::NeedsPriceLabel() const { return false; }
TLine* TLine::HitTest(int, int, int&) { return nullptr; }
int TLine::PixelDistance(const TChartPoint&) const { return 0; }
double TLine::PriceDistance(const TChartPoint&) const { return 0.0; }
void TLine::Remove(TLine*) {}
void TLine::SetTimePoint(const TChartPoint&) {}
void TLine::SetPrice1(float price) { Point1.Price = price; }
void TLine::SetPrice2(float price) { Point2.Price = price; }

void TLine::MoveLike(const TLine& model, const TChartPoint& point) {
    // Must come before the points change: exclusive or removes the old figure only when the same
    // figure is drawn again in the same place.
    XorErase();
    CopyShape(model, point);
    XorDraw();
}

void TLine::MoveTo(const TChartPoint& point) {
    XorErase();
    // The object is its own model here. A line that was cut at the last bar stays cut, because the
    // next move measures the shortened span.
    CopyShape(*this, point);
    XorDraw();
}

void TLine::SetPoint2(const TChartPoint& point) {
    XorErase();
    Point2 = point;
    XorDraw();
}

void TLine::XorDraw() {
    TXorSurface surface(View().Host().XorFigures());
    TPenScope pen(surface);
    try {
        surface.SetPenColor(Color ^ kXorInvert);
        surface.SetPenStyle(PenStyle);
        Draw(surface);
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
    }
}

// Goes through the virtual XorDraw, so a kind that overrides only the drawing erases with the same
// figure.
void TLine::XorErase() { XorDraw(); }

bool TLine::IsOutsideChart() const {
    const TChart* chart = Chart();
    // Without a chart or bars there is no date range to compare with, so the object counts as
    // outside and Paint skips it.
    if (!chart || chart->TotalBarCount() < 1) return true;
    const double first = FirstBarDate();
    const double limit = AllowsFutureDates() ? LastFutureBarDate() : LastBarDate();
    auto outside = [&](double d) {
        // The finite test comes first, so a NaN date is outside without being compared. The first
        // and last dates themselves are inside.
        return !std::isfinite(d) || CompareTimes(true, d, first) < 0 || CompareTimes(true, d, limit) > 0;
    };
    // One point outside is enough to hide the whole object.
    return outside(Point1.Date) || outside(Point2.Date);
}

void TLine::RemoveOutside() {}
void TLine::Recalculate() {}
bool TLine::CanMakeAlert() const { return false; }
int TLine::AlertKind() const { return 1; }
std::string TLine::AlertCondition() const { return {}; }
std::string TLine::AlertCaption() const { return {}; }
std::string TLine::AlertFormula() const { return {}; }
bool TLine::AlertFlagA() const { return false; }
bool TLine::AlertFlagB() const { return false; }
bool TLine::CanRecolor() const { return true; }
bool TLine::CanErase() const { return true; }
bool TLine::IsGroup() const { return false; }
bool TLine::IsFibPriceSet() const { return false; }
void TLine::FibSetHook() {}
bool TLine::CanThicken() const { return false; }
bool TLine::CanShiftSelection() const { return false; }
bool TLine::CanShiftVertically() const { return false; }

void TLine::MoveBy(int n, int m) {
    const TChartView& view = View();
    // The dates under two columns 5 pixels apart give one time step. If they differ by 2 days, n =
    // 3 moves the object 6 days later.
    double step = view.XToDate(205) - view.XToDate(200);
    if (step == 0) {
        // Bars wider than 5 pixels: whole bar intervals, the shorter of two
        // (one of them may span a weekend).
        const TChart* chart = Chart();
        // Needs bars 1 to 4 to exist; with fewer the step stays 0 and only the price moves. Daily
        // bars on Friday, Monday, Tuesday and Wednesday have gaps of 3 and 1 days, so the step is
        // 1 day.
        if (chart && chart->TotalBarCount() >= 4)
            step = std::min(chart->GetBar(2).Date - chart->GetBar(1).Date,
                            chart->GetBar(4).Date - chart->GetBar(3).Date);
    }
    double date_shift = n * step;
    if (!std::isfinite(date_shift)) date_shift = 0;
    // Pixel rows grow downward, so row 200 has the higher price and a positive m moves up. The
    // step is measured at these fixed rows, not at the object's own height, which matters on a log
    // scale.
    double price_shift = (view.YToPrice(200) - view.YToPrice(205)) * m;
    if (!std::isfinite(price_shift)) price_shift = 0;
    OffsetBy(static_cast<float>(price_shift), date_shift);
}

std::string TLine::HintText() const { return {}; }

// ---- other operations ----

TChart* TLine::Chart() const { return view_->GetChart(); }
void TLine::SetTime(double date) { Point1.Date = Point2.Date = date; }
void TLine::SetPrice(float price) { Point1.Price = Point2.Price = price; }

void TLine::OffsetBy(float price_diff, double date_diff) {
    Point1.Price += price_diff;
    Point2.Price += price_diff;
    Point1.Date += date_diff;
    Point2.Date += date_diff;
}

// Counts in bars, unlike OffsetBy, which adds one date difference to both points.
void TLine::ShiftBy(int n, float price_diff) {
    Point1.Date = ShiftDateByBars(Point1.Date, n, View());
    Point2.Date = ShiftDateByBars(Point2.Date, n, View());
    Point1.Price += price_diff;
    Point2.Price += price_diff;
}

bool TLine::IsAbove(const TChartPoint& point) const {
    const double span = Point2.Date - Point1.Date;
    // Equal dates make a vertical line, for which the slope below would divide by zero.
    if (span == 0) return true;
    const double slope = (static_cast<double>(Point2.Price) - Point1.Price) / span;
    // The line runs on beyond both points and is straight in price even on a log scale. Through
    // (date 10, price 100) and (date 20, price 110) it stands at 105 on date 15, so a price of 106
    // is above and 105 is not.
    return point.Price > Point1.Price + (point.Date - Point1.Date) * slope;
}

int TLine::DateToBar(double date) const {
    const TChart* chart = Chart();
    return chart ? chart->FindBarIndex(date) : 0;
}

const TBar& TLine::BarNearDate(double date) const { return View().GetBarNearDate(date); }

int TLine::DateToX(double date) const {
    const TChartView& view = View();
    if (IsCalendarDayMode(view)) return view.TimeToX(date);
    return view.BarToX(DateToBar(date));
}

double TLine::FirstBarDate() const {
    const TChart* chart = Chart();
    return chart ? chart->GetBar(1).Date : 0;
}

double TLine::LastBarDate() const {
    const TChart* chart = Chart();
    return chart ? chart->GetBar(chart->LastBarIndex()).Date : 0;
}

double TLine::LastFutureBarDate() const {
    const TChart* chart = Chart();
    // Bars are numbered from 1. Those after LastBarIndex up to TotalBarCount are the empty future
    // ones.
    return chart ? chart->GetBar(chart->TotalBarCount()).Date : 0;
}

int TLine::LastBarIndex() const {
    const TChart* chart = Chart();
    return chart ? chart->LastBarIndex() : 0;
}

int TLine::TotalBarCount() const {
    const TChart* chart = Chart();
    return chart ? chart->TotalBarCount() : 0;
}

void TLine::Select() {
    Selected = true;
    View().Host().Invalidate();
}

void TLine::Deselect() {
    Selected = false;
    View().Host().Invalidate();
}

std::string TLine::SpanText(bool ticks) const {
    const TChart* chart = Chart();
    if (!chart) return {};
    // The count is signed: a second point at bar 7 and a first at bar 12 give -5.
    const int count = IsCalendarDayMode(View()) ? RoundOr0(Point2.Date - Point1.Date)
                                                : DateToBar(Point2.Date) - DateToBar(Point1.Date);
    std::string price = chart->FormatPrice(false, ticks, Point2.Price - Point1.Price);
    if (!chart->HasFineFractions()) price.erase(std::remove(price.begin(), price.end(), ' '), price.end());
    return std::to_string(count) + ", " + price;
}

void TLine::CopyShape(const TLine& model, const TChartPoint& point) {
    // The model may be this object: keep its points before they change.
    const TChartPoint m1 = model.Point1;
    const TChartPoint m2 = model.Point2;
    Point1 = point;
    const TChartView& view = View();
    const bool log_scale = const_cast<TChartView&>(view).Host().Scale().IsLogScale();
    double p = m2.Price;
    if (IsCalendarDayMode(view)) {
        Point2.Date = Point1.Date + (m2.Date - m1.Date);
    } else {
        const int k = DateToBar(m2.Date) - DateToBar(m1.Date);
        const int first = DateToBar(Point1.Date);
        const int total = TotalBarCount();
        int target = first + k;
        // Testing k also keeps the division below away from zero.
        if (target > total && k != 0) {
            // Cut at the last bar, with the price where the model's line is
            // at that fraction of its length.
            const double t = static_cast<double>(total - first) / k;
            // Example: a model from bar 10 at 100 to bar 20 at 120, placed at bar 95 and price 50
            // in a chart of 100 bars, has k = 10 and would end at bar 105. So t = 5 / 10 = 0.5,
            // the end moves to bar 100 and p becomes 110, which gives a final price of 110 - 100 +
            // 50 = 60.
            target = total;
            if (log_scale)
                p = std::pow(static_cast<double>(m1.Price), 1 - t) * std::pow(static_cast<double>(m2.Price), t);
            else
                p = (1 - t) * m1.Price + t * m2.Price;
        }
        const TChart* chart = Chart();
        // A target before the first bar lands on bar 1 and keeps the full price difference; only
        // the cut on the right interpolates.
        Point2.Date = chart ? chart->GetBar(std::max(target, 1)).Date : Point1.Date;
    }
    // A model from 100 to 120 placed at 50 ends at 60 on a log scale (the same ratio) and at 70 on
    // a linear one (the same difference).
    double p2 = log_scale ? p / m1.Price * Point1.Price : p - m1.Price + Point1.Price;
    // A ratio that cannot be computed (a zero or negative model price) keeps the level.
    if (!std::isfinite(p2) || (log_scale && m1.Price == 0)) p2 = Point1.Price;
    Point2.Price = static_cast<float>(p2);
}


int TLine::DrawRight() const {
    const TGraphScale& scale = View().Host().Scale();
    return scale.GetDrawLeft() + scale.GetDrawWidth();
}

int TLine::PaneHeight() const { return View().Host().Scale().GetDrawHeight(); }

bool IsCalendarDayMode(const TChartView& view) {
    return const_cast<TChartView&>(view).GetState().IsCalendarDays();
}
