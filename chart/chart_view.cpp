// chart_view.cpp — visible range, price scale, conversions, scrolling and
// zooming of one chart pane.
#include "chart/chart_view.h"

#include "chart/graph_scale.h"
#include "core/chart.h"
#include "core/qv_state.h"

#include <algorithm>
#include <cmath>

// Holds the visible bar range of a pane and derives the x origin, x span and price scale from it.
// A range change stores the two bars, recalculates, then remembers the draw width, from which
// AdjustToWidth later rescales the range. Conversions to pixels go to the host's scale, while
// those from a column back to an x value use XOrigin and XSpan here. Apart from ResetMargins, the
// margin methods only change the margin fields, so the price scale follows at the next
// Recalculate. The geometry stamp is found by comparing a snapshot of the mapping with the
// previous one.
TChartView::TChartView(TChartViewHost& host) : host_(host) {}

int TChartView::LastRealBar() const {
    const TChart* c = GetChart();
    return c ? c->LastBarIndex() : 0;
}

int TChartView::TotalBars() const {
    const TChart* c = GetChart();
    return c ? c->TotalBarCount() : 0;
}

int TChartView::ControlWidth() const { return host_.Scale().ControlWidth(); }
int TChartView::ControlHeight() const { return host_.Scale().ControlHeight(); }

void TakePriceRange(const TChart& chart, int first, int last, bool freeze, float& frozen_low, float& frozen_high,
                    bool& taken, float& low, float& high) {
    // Freezing before a range was ever taken still reads the bars, so there is something to
    // freeze.
    if (freeze && taken) {
        low = frozen_low;
        high = frozen_high;
    } else {
        // This call takes the high before the low, the reverse of the parameters here.
        chart.GetHighLowBetween(first, last, high, low);
    }
    frozen_low = low;
    frozen_high = high;
    taken = true;
}

// ---- range and scale ----

void TChartView::SetRange(int first, int last) {
    FirstVisibleBar = first;
    LastVisibleBar = last;
    Recalculate();
    RememberWidth();
}

void TChartView::Recalculate() {
    if (GetState().IsCalendarDays()) {
        XOrigin = static_cast<float>(GetBarDate(FirstVisibleBar) - 1);
        XSpan = static_cast<float>(GetBarDate(LastVisibleBar) + 1 - XOrigin);
    } else {
        // One unit stays free on each side so the outer bars are not cut by the edges: bars 10 to
        // 20 give origin 9 and span 12.
        XOrigin = static_cast<float>(FirstVisibleBar - 1);
        XSpan = static_cast<float>(LastVisibleBar + 1) - XOrigin;
    }
    float low = 0, high = 0;
    host_.GetPriceRange(FirstVisibleBar, LastVisibleBar, low, high);
    SetPriceScale(ControlHeight(), high, low);
}

void TChartView::SetPriceScale(int height, float high, float low) {
    // A flat range would give a zero span and nothing to divide by, so 0 to 100 replaces it.
    if (high - low == 0) {
        high = 100;
        low = 0;
    }
    const int room = height - TopMargin - BottomMargin;
    float f = room == 0 ? 0.0f : (high - low) / static_cast<float>(room);
    // Written as a negated test so that not-a-number is caught too, along with the negative step
    // that margins larger than the height produce.
    if (!(f > 0) || !std::isfinite(f)) f = 0;
    // The span covers the margins as well. With height 211, margins 7 and 4 and prices 100 to 110,
    // a pixel is 0.05, the top price 110.35 and the span 10.55, which puts 110 at row 7 and 100 at
    // row 207.
    TopPrice = high + TopMargin * f;
    PriceSpan = height * f;

    float log_top = 0, log_span = 0;
    // Logarithms need both prices above 0; otherwise the log fields stay 0.
    if (high > 0 && low > 0 && room != 0) {
        const float g = (std::log(high) - std::log(low)) / static_cast<float>(room);
        log_top = std::log(high) + TopMargin * g;
        log_span = height * g;
        if (!std::isfinite(log_top) || !std::isfinite(log_span)) log_top = log_span = 0;
    }
    LogTop = log_top;
    LogSpan = log_span;
}

int TChartView::VisibleBarCount() const {
    // Bars after the last real one are not counted: a view of 95 to 110 with last real bar 100
    // holds 6. A view wholly beyond it would come out negative, hence the floor of 0.
    return std::max(0, std::min(LastVisibleBar, LastRealBar()) - FirstVisibleBar + 1);
}

std::string TChartView::GetVisibleBarsText() const {
    const int n = VisibleBarCount();
    return n == 1 ? std::string("1 bar") : std::to_string(n) + " bars";
}

double TChartView::GetFirstVisibleDate() const { return GetBarDate(FirstVisibleBar); }
double TChartView::GetLastVisibleDate() const { return GetBarDate(LastVisibleBar); }

// ---- conversions ----

double TChartView::GetBarDate(int n) const {
    const TChart* c = GetChart();
    if (!c) return 0;
    // Numbers past the end take the date of the last bar, future bars included.
    return c->GetBar(std::min(n, c->TotalBarCount())).Date;
}

float TChartView::GetBarXValue(int n) const {
    if (host_.GetState().IsCalendarDays()) return static_cast<float>(GetBarDate(n));
    return static_cast<float>(n);
}

int TChartView::DateToBar(double date) const {
    const TChart* c = GetChart();
    return c ? c->FindBarIndex(date) : 0;
}

const TBar& TChartView::GetBarNearDate(double date) const {
    // Static because a reference is returned, which must outlive the call when there is no chart.
    static const TBar kNone{};
    const TChart* c = GetChart();
    return c ? c->GetBarNearDate(date) : kNone;
}

float TChartView::DateToXValue(double date) const {
    if (host_.GetState().IsCalendarDays()) return static_cast<float>(date);
    return GetBarXValue(DateToBar(date));
}

int TChartView::TimeToX(double x_value) const { return host_.Scale().XToPixel(x_value); }
int TChartView::BarToX(int n) const { return TimeToX(GetBarXValue(n)); }
double TChartView::BarToXF(int n) const { return host_.Scale().XToPixelF(GetBarXValue(n)); }
// Goes by the bar in both modes, whereas DateToXF places a calendar date directly; the two can
// differ for a date between bars.
int TChartView::DateToX(double date) const { return BarToX(DateToBar(date)); }

double TChartView::DateToXF(double date) const {
    if (host_.GetState().IsCalendarDays()) return host_.Scale().XToPixelF(date);
    return BarToXF(DateToBar(date));
}

int TChartView::PriceToY(double price) const { return host_.Scale().PriceToPixel(price); }
double TChartView::PriceToYF(double price) const { return host_.Scale().PriceToPixelF(price); }
double TChartView::YToPrice(int y) const { return host_.Scale().YToPrice(y); }

double TChartView::PixelToXValue(int x) const {
    const int w = ControlWidth();
    if (w == 0) return XOrigin;
    // With origin 9, span 12 and a width of 600, column 50 gives x value 10.
    return static_cast<double>(XSpan) / w * x + XOrigin;
}

double TChartView::XToDate(int x) const {
    if (host_.GetState().IsCalendarDays()) return PixelToXValue(x);
    return GetBarDate(RoundOr0(PixelToXValue(x)));
}

namespace {
// The two bars kept while comparing the bars that share one pixel column.
struct TBarPick {
    char kind;
    int high_bar, low_bar;
    float high_value = 0, low_value = 1000000;
    void Consider(const TChart& chart, int n) {
        const TBar& b = chart.GetBar(n);
        // Kinds L, C and H compare the same price on both sides; another letter compares highs for
        // one bar and lows for the other. The comparisons are strict, so the first of equal bars
        // stays.
        const float hv = kind == 'L' ? b.Low : kind == 'C' ? b.Close : b.High;
        const float lv = kind == 'H' ? b.High : kind == 'C' ? b.Close : b.Low;
        if (hv > high_value) {
            high_value = hv;
            high_bar = n;
        }
        if (lv < low_value) {
            low_value = lv;
            low_bar = n;
        }
    }
    int Result(double price_at_row) const {
        if (kind == 'H') return high_bar;
        if (kind == 'L') return low_bar;
        // For the remaining kinds the row decides: the low bar is taken only when the pointer's
        // price lies below the lowest value found.
        return price_at_row >= low_value ? high_bar : low_bar;
    }
};
}  // namespace

int TChartView::XToBar(int x, int y, char kind) const {
    const TChart* chart = GetChart();
    if (!chart) return 0;
    const int width = ControlWidth();
    const int total = chart->TotalBarCount();
    if (!host_.GetState().IsCalendarDays()) {
        // Wider than the span means more than a pixel per bar, so rounding finds the bar;
        // otherwise several bars can share a column and the row has to choose.
        if (width > XSpan) {
            int r = RoundOr0(PixelToXValue(x));
            if (r < FirstVisibleBar)
                r = FirstVisibleBar;
            else if (r > LastVisibleBar)
                r = LastVisibleBar;
            return r;
        }
        // One pixel of slack on each side covers rounding; the loop then admits only bars whose
        // own column is exactly x.
        int lo = RoundOr0(PixelToXValue(x - 1));
        int hi = RoundOr0(PixelToXValue(x + 1));
        if (lo < FirstVisibleBar)
            lo = FirstVisibleBar;
        else if (hi > LastVisibleBar)
            hi = LastVisibleBar;
        TBarPick pick{kind, hi, lo};
        for (int n = lo; n <= hi; ++n)
            if (BarToX(n) == x) pick.Consider(*chart, n);
        return pick.Result(YToPrice(y));
    }

    // In calendar days a column gives a date and not a bar number, so the bar is searched for
    // outward from the hot bar, or from the middle of the view without one.
    int s = host_.HotBarNumber();
    if (s <= 0) s = std::clamp((FirstVisibleBar + LastVisibleBar) / 2, FirstVisibleBar, LastVisibleBar);
    if (width > XSpan) {
        const double d = PixelToXValue(x);
        while (s > 1 && GetBarDate(s) > d) --s;
        while (s < total && GetBarDate(s) < d) ++s;
        // The walk ends on the first bar at or after the date, or on the last bar. The one before
        // wins only when strictly nearer: for bars on days 10 and 13, day 11 gives the bar of day
        // 10.
        if (s > 1 && std::fabs(d - GetBarDate(s - 1)) < std::fabs(GetBarDate(s) - d)) --s;
        return s;
    }
    // Steps by about one pixel's worth of days, 3 for a span of 3000 on 1000 pixels, until each
    // end has passed column x. An overshoot is harmless because the ends are clamped and each
    // bar's column is tested below.
    const int step = width > 0 ? std::max(1, static_cast<int>(XSpan / width)) : 1;
    int lo = s, hi = s;
    while (lo > 1 && TimeToX(GetBarDate(lo)) >= x) lo -= step;
    if (lo < 1) lo = 1;
    while (hi < total && TimeToX(GetBarDate(hi)) <= x) hi += step;
    if (hi > total) hi = total;
    // The starting bar is the answer when no bar falls on the column.
    TBarPick pick{kind, s, s};
    for (int n = lo; n <= hi; ++n)
        if (TimeToX(GetBarDate(n)) == x) pick.Consider(*chart, n);
    return pick.Result(YToPrice(y));
}

double TChartView::GetPixelsPerUnit() const {
    if (XSpan == 0) return 0;
    return host_.Scale().GetDrawWidth() / static_cast<double>(XSpan);
}

int TChartView::TopMarginPixels() const {
    const int h = ControlHeight();
    // Margins are kept in control pixels and scaled to the draw height: 6 of 300 becomes 12 of
    // 600.
    return h == 0 ? TopMargin : RoundOr0(static_cast<double>(TopMargin) * host_.Scale().GetDrawHeight() / h);
}

int TChartView::BottomMarginPixels() const {
    const int h = ControlHeight();
    return h == 0 ? BottomMargin
                  : RoundOr0(static_cast<double>(BottomMargin) * host_.Scale().GetDrawHeight() / h);
}

// ---- scrolling and zooming ----

void TChartView::ScrollTo(int first) {
    // The last bar must move first, while FirstVisibleBar still holds the old start; the number of
    // bars shown stays the same.
    LastVisibleBar += first - FirstVisibleBar;
    FirstVisibleBar = first;
    Recalculate();
    RememberWidth();
}

void TChartView::ScrollBack(int n) {
    // A step that would pass bar 1 is dropped whole, not shortened.
    if (FirstVisibleBar - n > 0) ScrollTo(FirstVisibleBar - n);
}

void TChartView::ScrollForward(int n) {
    if (FirstVisibleBar + n < LastRealBar()) ScrollTo(FirstVisibleBar + n);
}

void TChartView::ScrollToEnd() {
    const int last_real = LastRealBar();
    if (LastVisibleBar >= last_real && FirstVisibleBar <= last_real) return;
    // Keeps the range's length: 1 to 50 with last real bar 200 becomes 151 to 200.
    ScrollTo(last_real + FirstVisibleBar - LastVisibleBar);
}

void TChartView::ShowMoreBars(int n) { SetRange(std::max(FirstVisibleBar - n, 1), LastVisibleBar); }

void TChartView::ShowFewerBars(int n) {
    // The start stops five bars before the end, leaving six in view.
    SetRange(std::min(FirstVisibleBar + n, LastVisibleBar - 5), LastVisibleBar);
}

void TChartView::ZoomIn() {
    // Drops the older half: 100 to 200 becomes 150 to 200. ZoomOut mirrors the span back to 100,
    // but not below bar 1.
    const int mid = (FirstVisibleBar + LastVisibleBar) / 2;
    if (mid < LastRealBar() + 8) SetRange(mid, LastVisibleBar);
}

void TChartView::ZoomOut() { SetRange(std::max(2 * FirstVisibleBar - LastVisibleBar, 1), LastVisibleBar); }

void TChartView::ZoomTo(int first, int last) {
    // Saved before SetRange overwrites it. Only one range is held, so a second ZoomTo replaces the
    // one UnZoom returns to.
    SavedFirstBar = FirstVisibleBar;
    SavedLastBar = LastVisibleBar;
    SetRange(first, last);
    GetState().SetZoomFlag();
}

void TChartView::UnZoom() {
    SetRange(SavedFirstBar, SavedLastBar);
    GetState().ClearZoomFlag();
}

void TChartView::CycleRange() {
    // With 500 real bars the views run 1 to 500, 351 to 500, 471 to 500, then bar 1 to the end of
    // the future bars, after which the cycle restarts.
    const int last_real = LastRealBar();
    if (LastVisibleBar != last_real)
        SetRange(1, last_real);
    else if (FirstVisibleBar == 1)
        SetRange(std::max(LastVisibleBar - 149, 1), LastVisibleBar);
    else if (FirstVisibleBar + 149 == LastVisibleBar)
        SetRange(LastVisibleBar - 29, LastVisibleBar);
    else
        SetRange(1, TotalBars());
}

// A marker outside the view's other end would turn the range round; such a
// request is left alone.
void TChartView::SetFirstToMarker() {
    const int m = host_.MarkerBarNumber();
    if (m >= 1 && m <= LastVisibleBar) SetRange(m, LastVisibleBar);
}

void TChartView::SetLastToMarker() {
    const int m = host_.MarkerBarNumber();
    if (m >= 1 && m >= FirstVisibleBar) SetRange(FirstVisibleBar, m);
}

// ---- margins ----

void TChartView::SetDefaultMargins() {
    DefaultTopMargin = 6;
    DefaultBottomMargin = 3;
}

void TChartView::ResetMargins() {
    TopMargin = DefaultTopMargin;
    BottomMargin = DefaultBottomMargin;
    Recalculate();
}

void TChartView::ShiftBars(int d) {
    if (BottomMargin < ControlHeight() - 20) {
        // What one margin loses the other gains, so the bars keep their height and a positive d
        // moves them up.
        TopMargin -= d;
        BottomMargin += d;
    }
}

void TChartView::ShorterBarsStep() {
    if (TopMargin + BottomMargin <= ControlHeight() - 20) {
        TopMargin += 4;
        BottomMargin += 4;
    }
}

void TChartView::ShorterBars(int limit) {
    // Tests the margins as they would be after the step: 6 and 3 become 10 and 7, which passes a
    // limit of 20 but not 19.
    if ((TopMargin + 4) + (BottomMargin + 4) < limit - 2)
        ShorterBarsStep();
    else
        host_.Beep();
}

void TChartView::TallerBars() {
    // Both margins must stay above their defaults after the step, so with defaults 6 and 3 they
    // need more than 10 and 7.
    if (DefaultTopMargin + 4 < TopMargin && DefaultBottomMargin + 4 < BottomMargin) {
        TopMargin -= 4;
        BottomMargin -= 4;
    }
}

// ---- resize and margin requests ----

void TChartView::RememberWidth() {
    RememberedWidth = host_.Scale().GetDrawWidth();
    RememberedFirst = FirstVisibleBar;
    RememberedLast = LastVisibleBar;
    WidthRemembered = true;
}

// Widening the window far beyond the remembered width would put the first
// visible bar before bar 1; the range then starts at bar 1.
void TChartView::AdjustToWidth() {
    if (RangeKeep != TRangeKeep::None) {
        // The kept range is tied to the new width, so later resizes scale from here.
        RememberWidth();
        if (RangeKeep == TRangeKeep::NextLayout) RangeKeep = TRangeKeep::None;
        else RangeKeptAtLayout = true;
        return;
    }
    if (!WidthRemembered || RememberedWidth == 0) return;
    const double r = static_cast<double>(host_.Scale().GetDrawWidth()) / RememberedWidth;
    if (r == 0) return;
    // The last bar stays fixed and the count follows the width: 100 to 200 at 800 pixels becomes
    // 150 to 200 at 400.
    const int first = RememberedLast - RoundOr0((RememberedLast - RememberedFirst) * r);
    SetRange(std::max(first, 1), RememberedLast);
}

void TChartView::KeepRange() {
    RangeKeep = TRangeKeep::Keeping;
    RangeKeptAtLayout = false;
}

void TChartView::EndKeepingRange() {
    if (RangeKeep != TRangeKeep::Keeping) return;
    // If a layout already came while keeping, the range has served its purpose; otherwise the next
    // layout uses it once.
    RangeKeep = RangeKeptAtLayout ? TRangeKeep::None : TRangeKeep::NextLayout;
    RangeKeptAtLayout = false;
}

void TChartView::ClearMarginRequests() {
    MarginRequests[0] = {};
    MarginRequests[1] = {};
    MarginsGrew = false;
}

void TChartView::RequestMargins(int slot, int top, int bottom) {
    if (slot < 0 || slot > 1) return;
    // Zero or less leaves the slot's earlier request standing. The margins must hold both slots
    // together, so requests of 12 and 8 ask for 20.
    if (top > 0) MarginRequests[slot].top = top;
    if (bottom > 0) MarginRequests[slot].bottom = bottom;
    const int tops = SumTopRequests(2);
    const int bottoms = SumBottomRequests(2);
    if (tops > TopMargin) {
        TopMargin = tops;
        MarginsGrew = true;
    }
    if (bottoms > BottomMargin) {
        BottomMargin = bottoms;
        MarginsGrew = true;
    }
}

int TChartView::SumTopRequests(int n) const {
    int s = 0;
    for (int i = 0; i < std::min(n, 2); ++i) s += MarginRequests[i].top;
    return s;
}

int TChartView::SumBottomRequests(int n) const {
    int s = 0;
    for (int i = 0; i < std::min(n, 2); ++i) s += MarginRequests[i].bottom;
    return s;
}

void TChartView::InvalidateIfMarginsGrew() {
    // The flag is not reset here; it lasts until ClearMarginRequests, which leaves the grown
    // margins as they are.
    if (MarginsGrew) host_.Invalidate();
}

// ---- the mapping's stamp ----

TChartView::TGeometryKey TChartView::CurrentGeometry() const {
    TGeometryKey k;
    const TGraphScale& s = host_.Scale();
    k.x_origin = s.GetXOrigin();
    k.x_span = s.GetXSpan();
    k.top = s.GetTopPrice();
    k.span = s.GetPriceSpan();
    k.log_top = s.GetLogTop();
    k.log_span = s.GetLogSpan();
    k.left = s.GetDrawLeft();
    k.top_px = s.GetDrawTop();
    k.width = s.GetDrawWidth();
    k.height = s.GetDrawHeight();
    k.control_width = s.ControlWidth();
    k.control_height = s.ControlHeight();
    k.log = s.IsLogScale();
    k.calendar = host_.GetState().IsCalendarDays();
    const TChart* c = GetChart();
    k.chart = c;
    if (c) {
        k.bars = c->BarList();
        k.last_real = c->LastBarIndex();
        k.total = c->TotalBarCount();
        // Three sampled dates and the counts stand for the bar list, which avoids walking it on
        // every comparison.
        if (k.total > 0) {
            k.first_date = c->GetBar(1).Date;
            k.last_date = c->GetBar(k.last_real).Date;
            k.last_future_date = c->GetBar(k.total).Date;
        }
    }
    return k;
}

uint64_t TChartView::RefreshGeometryStamp() const {
    const TGeometryKey now = CurrentGeometry();
    // Not-a-number fields never compare equal: the stamp moves on, which
    // only costs a recomputation.
    if (!(now == geometry_)) {
        geometry_ = now;
        ++geometry_stamp_;
    }
    return geometry_stamp_;
}

TChartView::TGeometryScope::TGeometryScope(const TChartView& view) : view_(view) {
    // Only the outermost scope refreshes; nested ones just count, and comparing resumes once the
    // count is back at 0.
    if (view_.geometry_scopes_ == 0) view_.RefreshGeometryStamp();
    ++view_.geometry_scopes_;
}

TChartView::TGeometryScope::~TGeometryScope() { --view_.geometry_scopes_; }
