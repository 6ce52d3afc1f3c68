// rhythm_zone_stat.cpp — rhythm-zone candidates and the picking of their statistics.
#include "swings/rhythm_zone_stat.h"

#include "chart/chart_view.h"
#include "core/chart.h"
#include "core/qv_state.h"
#include "swings/pivot_info.h"
#include "swings/swings_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// A single-precision result, or 0 when the arithmetic failed (a division
// by zero, an overflow or an invalid operation).
float FiniteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// ---- TRZSwingStat ----

TRZSwingStat::TRZSwingStat(TChartView& view, const TPivotInfo& h)
    : View(&view), PivotDate(h.Date), PivotIndex(h.Index),
      Manager(dynamic_cast<TSwingsManager*>(view.Host().PaneSwings())) {}

TChart* TRZSwingStat::Chart() const { return View ? View->GetChart() : nullptr; }

// A pivot returned with type 'N' counts as absent and gives 0, as does a missing manager. Callers
// store that 0 as the date.
double TRZSwingStat::PrimaryDate(int index) const {
    if (!Manager) return 0;
    TPivotPoint p;
    Manager->GetPrimaryPivot(index, p);
    return p.Type == 'N' ? 0 : p.Date();
}

int TRZSwingStat::Duration() const {
    // Calendar days drop the time of day first, so 100.9 to 102.1 counts as 2 days although only
    // 1.2 have passed. Otherwise the length is the difference of the two bar indexes, or 0 without
    // a chart.
    if (View && View->GetState().IsCalendarDays())
        return static_cast<int>(std::trunc(ToDate)) - static_cast<int>(std::trunc(FromDate));
    const TChart* chart = Chart();
    if (!chart) return 0;
    return chart->FindBarIndex(ToDate) - chart->FindBarIndex(FromDate);
}

std::string TRZSwingStat::DateText(double date) const {
    const TChart* chart = Chart();
    return FormatDatePattern(chart && chart->IsIntraday() ? "dd-mmm-yy dddh:nn" : "dd-mmm-yy", date);
}

std::string TRZSwingStat::FromDateText() const { return DateText(FromDate); }
std::string TRZSwingStat::ToDateText() const { return DateText(ToDate); }
std::string TRZSwingStat::DateKey() const { return DateTimeKey(FromDate); }

// ---- TPRZSwingStat ----

std::unique_ptr<TPRZSwingStat> TPRZSwingStat::CreateFromSwing(TChartView& view, const TPivotInfo& h,
                                                              const TPivotInfo& p) {
    std::unique_ptr<TPRZSwingStat> s(new TPRZSwingStat(view, h));
    // Only the size of the earlier swing matters; the type of p sets the direction, up from a low
    // and down from a high. If h rose from 100 to 110 and p is a low at 200, the range target is
    // 200 + 10 = 210 and the percent target 1.1 * 200 = 220.
    const float change = std::fabs(h.Change);
    const float percent = std::fabs(h.Percent) / 100.0f;
    if (p.IsLow()) {
        s->RangeTarget = FiniteOr0(p.Price + change);
        s->PercentTarget = FiniteOr0((1.0f + percent) * p.Price);
    } else {
        s->RangeTarget = FiniteOr0(p.Price - change);
        s->PercentTarget = FiniteOr0((1.0f - percent) * p.Price);
    }
    s->FromDate = s->PrimaryDate(h.Index - 1);
    s->ToDate = s->PrimaryDate(h.Index);
    return s;
}

std::unique_ptr<TPRZSwingStat> TPRZSwingStat::CreateFromRetracement(TChartView& view, const TPivotInfo& h,
                                                                    const TPivotInfo& p) {
    std::unique_ptr<TPRZSwingStat> s(new TPRZSwingStat(view, h));
    // Scales the swing into p by the share of its own swing that h gave back. Say h rose from 100
    // to 110 and then fell 5, and p is a high at 250 after a rise from 200. The ratio is -0.5, r
    // is -25 and the range target 225. In percent, x is -4.55, its share of 10 is -0.455, q is
    // about -0.114 and the target about 221.59.
    const float r = FiniteOr0(FiniteOr0(h.NextChange / h.Change) * p.Change);
    const float x = FiniteOr0(100.0f * h.NextChange / h.Price);
    // Each division is guarded on its own, so a zero Change or Percent in h makes the ratio 0 and
    // the target falls back to p's own price.
    const float q = FiniteOr0(FiniteOr0(x / h.Percent) * (p.Percent / 100.0f));
    if (p.IsLow()) {
        s->RangeTarget = FiniteOr0(p.Price + std::fabs(r));
        s->PercentTarget = FiniteOr0((1.0f + std::fabs(q)) * p.Price);
    } else {
        s->RangeTarget = FiniteOr0(p.Price - std::fabs(r));
        s->PercentTarget = FiniteOr0((1.0f - std::fabs(q)) * p.Price);
    }
    s->ToDate = s->PivotDate;
    s->FromDate = s->PrimaryDate(h.Index - 1);
    return s;
}

std::string TPRZSwingStat::PriceText(float price) const {
    const TChart* chart = Chart();
    return chart ? chart->FormatPrice(false, false, price) : FormatNumber("%g", price);
}

std::string TPRZSwingStat::RangeTargetText() const { return PriceText(RangeTarget); }
std::string TPRZSwingStat::PercentTargetText() const { return PriceText(PercentTarget); }

// ---- TTRZSwingStat ----

std::unique_ptr<TTRZSwingStat> TTRZSwingStat::CreateFromSwing(TChartView& view, const TPivotInfo& h) {
    std::unique_ptr<TTRZSwingStat> s(new TTRZSwingStat(view, h));
    s->FromDate = s->PrimaryDate(h.Index - 1);
    s->ToDate = h.Date;
    return s;
}

std::unique_ptr<TTRZSwingStat> TTRZSwingStat::CreateFromTwoSwings(TChartView& view, const TPivotInfo& h) {
    std::unique_ptr<TTRZSwingStat> s(new TTRZSwingStat(view, h));
    s->FromDate = s->PrimaryDate(h.Index - 1);
    // Spans two swings, from the pivot before h to the one after it. Pivot h.Index + 1 must exist,
    // otherwise ToDate becomes 0.
    s->ToDate = s->PrimaryDate(h.Index + 1);
    return s;
}

std::string TTRZSwingStat::DurationText() const { return std::to_string(Duration()); }

std::string TTRZSwingStat::SortKey() const {
    std::string length = DurationText();
    // Padding makes text order follow length, and the date breaks ties: 12 gives "00012" followed
    // by the date key. The dashes of the date keep KeyNumber from reading the whole as a number.
    if (length.size() < 5) length.insert(0, 5 - length.size(), '0');
    return length + DateKey();
}

// ---- TRZStatList ----

TRZStatList::TRZStatList(TChartView& view, int32_t discard_percent) : View(&view), DiscardPercent(discard_percent) {
    Sorted = true;
}

void TRZStatList::Add(std::unique_ptr<TRZSwingStat> item) {
    // The key is taken in a statement of its own because the next one moves the item away.
    std::string key = item->SortKey();
    TKeyedList<TRZSwingStat>::Add(std::move(key), std::move(item));
}

// Stores the key and its numeric reading on the item, so a sort parses each key once and not at
// every comparison. The returned reference points into the item.
const std::string& TRZStatList::NoteKey(TRZSwingStat& item, std::string key) {
    item.order_is_number_ = KeyNumber(key, item.order_number_);
    item.order_text_ = std::move(key);
    return item.order_text_;
}

// Follows the same rule as KeyLess but on the noted fields, so NoteKey must have run on both
// items. The two must be kept in step.
bool TRZStatList::NotedKeyLess(const TRZSwingStat& a, const TRZSwingStat& b) {
    if (a.order_is_number_ && b.order_is_number_) return a.order_number_ < b.order_number_;
    return a.order_text_ < b.order_text_;
}

void TRZStatList::AddAll(std::vector<std::unique_ptr<TRZSwingStat>> items) {
    // The shortcut below holds only for an empty sorted list; otherwise existing items would have
    // to be taken into account, and Add does that.
    if (Count() > 0 || !Sorted) {
        for (auto& item : items) Add(std::move(item));
        return;
    }
    // The places Add would give one by one, found on keys read once: each
    // candidate goes after the last placed one whose key is not above its.
    for (auto& item : items) NoteKey(*item, item->SortKey());
    std::vector<size_t> order;
    order.reserve(items.size());
    for (size_t c = 0; c < items.size(); ++c) {
        // Builds a list of indexes and leaves the items in place. Keys 5, 3, 5 give the order 1,
        // 0, 2: the second 5 goes behind the first, so equal keys keep their incoming order.
        const auto at = std::upper_bound(order.begin(), order.end(), c,
                                         [&items](size_t k, size_t e) { return NotedKeyLess(*items[k], *items[e]); });
        order.insert(at, c);
    }
    Sorted = false;  // appended in that order
    for (size_t c : order) {
        // Copied, not moved, because the item keeps its noted key for comparisons.
        std::string key = items[c]->order_text_;
        TKeyedList<TRZSwingStat>::Add(std::move(key), std::move(items[c]));
    }
    Sorted = true;
}

void TRZStatList::ResortByNotedKeys(std::string (*key_of)(const TRZSwingStat&)) {
    // The comparison reads only what NoteKey wrote, so it depends on the key function having run
    // for the items compared. The cast is needed to write those notes through a const reference.
    ResortBy([key_of](const TRZSwingStat& s) { return NoteKey(const_cast<TRZSwingStat&>(s), key_of(s)); },
             &NotedKeyLess);
}

// Gives the number of items to drop at each end, rounded down: 25 percent of 10 items is 2. A
// negative percentage gives 0, and one of 100 or more leaves k at n - 1. For an empty list that
// clamp would yield -1, which is why Compute returns before calling this.
int TRZStatList::DiscardCount() const {
    const int n = Count();
    // The fraction is a single, as the percent field is read into one.
    const float fraction = static_cast<float>(DiscardPercent / 100.0);
    int k = static_cast<int>(std::trunc(n * static_cast<double>(fraction)));
    if (k < 0) k = 0;
    if (k >= n) k = n - 1;
    return k;
}

// Works on positions, so the list must already be in the wanted order, and it must run again after
// a resort or an addition. With 10 items and k = 2, lower_ is item 2, upper_ item 7, and items 0,
// 1, 8 and 9 are marked Outside.
void TRZStatList::Compute() {
    const int n = Count();
    if (n == 0) {
        lower_ = upper_ = min_ = max_ = nullptr;
        return;
    }
    const int k = DiscardCount();
    const int upper = n - k - 1;
    lower_ = &Item(k);
    upper_ = upper >= 0 ? &Item(upper) : nullptr;
    min_ = &Item(0);
    max_ = &Item(n - 1);
    // For an even count this takes the lower of the two middle items: 10 items give index 4, and 5
    // give index 2.
    median_ = &Item((n + 1) / 2 - 1);
    for (int i = 0; i < n; ++i) Item(i).Outside = i < k || i > upper;
}

int TRZStatList::IndexOf(const TRZSwingStat* item) const {
    if (!item) return -1;
    // Compares addresses, not keys, so an equal-looking candidate is not mistaken for this one.
    for (int i = 0; i < Count(); ++i)
        if (&Item(i) == item) return i;
    return -1;
}

namespace {

float TargetOf(const TRZSwingStat& s, bool percent) {
    const auto* p = dynamic_cast<const TPRZSwingStat*>(&s);
    if (!p) return 0;
    return percent ? p->PercentTarget : p->RangeTarget;
}

}  // namespace

void TRZStatList::SortByPercentTarget() {
    ResortBy(
        [](const TRZSwingStat& s) {
            const auto* p = dynamic_cast<const TPRZSwingStat*>(&s);
            // The order uses the unrounded target noted here, not the displayed text, so the price
            // format has no influence on it. Items without price targets are noted as 0 and rank
            // equal.
            const_cast<TRZSwingStat&>(s).order_target_ = TargetOf(s, true);
            return p ? p->PercentTargetText() : s.SortKey();
        },
        [](const TRZSwingStat& a, const TRZSwingStat& b) { return a.order_target_ < b.order_target_; });
}

void TRZStatList::SortByKey() {
    // The first item decides for the whole list, so price and time candidates must not be mixed in
    // one list. Price lists go by range target, others by their text key.
    const bool prices = Count() > 0 && dynamic_cast<const TPRZSwingStat*>(&Item(0));
    if (prices)
        ResortBy(
            [](const TRZSwingStat& s) {
                const_cast<TRZSwingStat&>(s).order_target_ = TargetOf(s, false);
                return s.SortKey();
            },
            [](const TRZSwingStat& a, const TRZSwingStat& b) { return a.order_target_ < b.order_target_; });
    else
        ResortByNotedKeys([](const TRZSwingStat& s) { return s.SortKey(); });
}

void TRZStatList::SortByDate() {
    ResortByNotedKeys([](const TRZSwingStat& s) { return s.DateKey(); });
}

// ---- filling the lists ----

void AddPriceZoneCandidates(TChartView& view, TPivotInfoList& pivots, const TPivotInfo& p, TRZStatList& retracements,
                            TRZStatList& alternates) {
    pivots.SortByDate();
    std::vector<std::unique_ptr<TRZSwingStat>> ret, alt;
    for (int i = 0; i < pivots.Count(); ++i) {
        const TPivotInfo& h = pivots.Item(i);
        // Only pivots before p may contribute, as candidates are drawn from what had already
        // happened.
        if (h.Index >= p.Index) continue;
        // A pivot of p's own type shows what followed such a turn, so its next move is scaled. One
        // of the other type ended a swing in the direction now expected from p, so that swing's
        // size is projected.
        if (h.PivotType == p.PivotType) ret.push_back(TPRZSwingStat::CreateFromRetracement(view, h, p));
        else alt.push_back(TPRZSwingStat::CreateFromSwing(view, h, p));
    }
    retracements.AddAll(std::move(ret));
    alternates.AddAll(std::move(alt));
}

void AddTimeZoneCandidates(TChartView& view, TPivotInfoList& pivots, const TPivotInfo& p, TRZStatList& retracements,
                           TRZStatList& alternates) {
    pivots.SortByDate();
    std::vector<std::unique_ptr<TRZSwingStat>> ret, alt;
    // Indexes grow with dates, so the pivot after H, when the list holds it,
    // is the next item in date order.
    for (int i = 0; i < pivots.Count(); ++i) {
        const TPivotInfo& h = pivots.Item(i);
        // A pivot of the other type ends one swing running the way expected from p, and its length
        // is taken alone.
        if (h.PivotType != p.PivotType) {
            ret.push_back(TTRZSwingStat::CreateFromSwing(view, h));
            continue;
        }
        // Two-swing candidates need the very next pivot. In a list limited to bull or bear swings
        // the next item may skip an index, and the candidate is then left out.
        if (i + 1 < pivots.Count() && pivots.Item(i + 1).Index == h.Index + 1)
            alt.push_back(TTRZSwingStat::CreateFromTwoSwings(view, h));
    }
    retracements.AddAll(std::move(ret));
    alternates.AddAll(std::move(alt));
}
