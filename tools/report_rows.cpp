// report_rows.cpp — projections of the time report turned into target rows.
#include "tools/report_rows.h"

#include "common/number_text.h"

#include "common/civil_date.h"
#include "core/chart.h"
#include "tools/primary_pivots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

// Turns ratio and count projections into target rows, and rows into table texts. The pivot
// variants of the builder first translate pivot numbers to bars through TReportChart::PivotBar,
// the bar variants take bars directly, and all of them end in AddReportRow, which settles the
// date, drops targets outside the range and appends to the caller's vector. The count of pivots
// before the marker is taken once, when the builder is constructed. Lookups by date are binary
// searches, so the pivots must be in date order. Texts are made separately by ReportRowCells, from
// the numbers kept in the row.
const std::array<const char*, 12> kReportTitles = {"Target Date", "R.Score", "Ratio/Cnt", "Type", "Proj From", "HL",
                                                   "1st Date",    "HL",      "2nd Date",  "HL",   "Dist",      ""};

// Entries are not removed, and a rehash of the set does not move its strings, so the returned view
// stays valid while rows hold it.
std::string_view InternKind(std::string_view kind) {
    static std::unordered_set<std::string> kinds;
    return *kinds.emplace(kind).first;
}

bool IsRatioKind(std::string_view kind) {
    static constexpr std::string_view kKinds[] = {"TR.1", "TR.3", "TR.5", "ATP1", "ATP2",
                                                  "C:C",  "C",    "C:DC", "DC:C", "TCR"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

bool IsCountKind(std::string_view kind) { return kind == "CD" || kind == "TD" || kind == "CTC" || kind == "CTT"; }

// ---- the chart ----

TReportChart::TReportChart(char interval, bool calendar_days, std::vector<double> dates,
                           std::vector<TReportPivot> pivots)
    : interval_(interval), calendar_days_(calendar_days), pivots_(std::move(pivots)) {
    // Index 0 is a filler, so bar numbers from 1 up index the vectors directly and TotalBars is
    // the size less one.
    dates_.assign(1, 0.0);
    dates_.insert(dates_.end(), dates.begin(), dates.end());
    x_.assign(dates_.size(), 0.0f);
    for (size_t b = 1; b < dates_.size(); ++b)
        x_[b] = calendar_days_ ? static_cast<float>(dates_[b]) : static_cast<float>(b);
}

TReportChart TReportChart::FromChart(const TChart& chart, bool calendar_days, const TPrimaryPivots& pivots) {
    const int total = chart.TotalBarCount();
    std::vector<double> dates;
    dates.reserve(static_cast<size_t>(std::max(total, 0)));
    for (int b = 1; b <= total; ++b) dates.push_back(chart.GetBar(b).Date);
    std::vector<TReportPivot> list;
    for (int k = 1; k <= pivots.LastIndex(); ++k) {
        const TPivotRef& p = pivots.Pivot(k);
        list.push_back({p.Date, chart.FindBarIndex(p.Date), p.Type});
    }
    return TReportChart(chart.GetIntervalCode(), calendar_days, std::move(dates), std::move(list));
}


// Counts pivots dated strictly before the marker's bar; one dated exactly on it is left out and so
// becomes pivot 1.
int TReportChart::PivotsBefore(int marker_bar) const {
    if (pivots_.empty() || TotalBars() <= 0) return 0;
    const double marker = BarDate(marker_bar);
    return static_cast<int>(std::lower_bound(pivots_.begin(), pivots_.end(), marker,
                                             [](const TReportPivot& p, double d) { return p.Date < d; }) -
                            pivots_.begin());
}

// With 5 pivots before the marker, n = 1 gives index 6, n = 2 gives 5 and n = 6 gives 1, while n =
// 7 gives 0 and fails. On failure bar is left as it was, so callers must test the result.
bool TReportChart::PivotBar(int before, int n, int& bar) const {
    // Pivot 1 is the one after those before the marker.
    const long index = static_cast<long>(before) + 1 - (static_cast<long>(n) - 1);  // 1-based
    if (index < 1 || index > static_cast<long>(pivots_.size())) return false;
    bar = pivots_[static_cast<size_t>(index - 1)].Bar;
    return true;
}

bool TReportChart::PivotBarFromMarker(int marker_bar, int n, int& bar) const {
    if (pivots_.empty() || TotalBars() <= 0) return false;
    return PivotBar(PivotsBefore(marker_bar), n, bar);
}

char TReportChart::NearestPivotType(int bar) const {
    if (pivots_.empty()) return 0;
    const double date = BarDate(bar);
    auto it = std::lower_bound(pivots_.begin(), pivots_.end(), date,
                               [](const TReportPivot& p, double d) { return p.Date < d; });
    // Past the last pivot or up to the first there is just one neighbour, and these two tests also
    // keep the step back to the previous pivot within the list.
    if (it == pivots_.end()) return pivots_.back().Type;
    if (it == pivots_.begin()) return it->Type;
    const auto prev = it - 1;
    // The earlier pivot wins a tie.
    return (it->Date - date) < (date - prev->Date) ? it->Type : prev->Type;
}

// ---- texts ----

std::string FormatReportDateTime(double t, const TReportDateFormats& formats) {
    std::string s = FormatDatePattern(formats.ShortDate, t);
    if (t != std::trunc(t)) s += ' ' + FormatDatePattern(formats.Time, t);
    return s;
}

std::string FormatReportRatio(double ratio) {
    if (!std::isfinite(ratio)) return "0.000";
    // Five significant digits first, then three decimals.
    double five = 0;
    // Reading the shortened text back is what drops the further digits: 123.4567 becomes 123.46
    // and is shown as 123.460.
    numtext::Read(numtext::Scientific(ratio, 4), five);
    if (std::fabs(five) >= 1e15) return numtext::Scientific(ratio, 4, true);
    return numtext::Fixed(five, 3);
}

std::array<std::string, 12> ReportRowCells(const TReportRow& row, const TReportChart& chart,
                                           const TReportDateFormats& formats) {
    auto letter = [](char c) { return c ? std::string(1, c) : std::string(); };
    std::array<std::string, 12> cells;
    cells[0] = FormatReportDateTime(row.TargetDate, formats);
    cells[1] = std::to_string(row.Score());
    cells[2] = row.IsCount ? std::to_string(static_cast<long long>(row.Value)) : FormatReportRatio(row.Value);
    cells[3] = row.Kind;
    cells[4] = FormatDatePattern(formats.ShortDate, chart.BarDate(row.OriginBar));
    cells[5] = letter(chart.NearestPivotType(row.OriginBar));
    // The kind's text decides here, not IsCount: a count row of a kind outside these four shows
    // its one bar as both 1st and 2nd date.
    if (!IsCountKind(row.Kind)) {
        cells[6] = FormatDatePattern(formats.ShortDate, chart.BarDate(row.FromBar));
        cells[7] = letter(chart.NearestPivotType(row.FromBar));
        cells[8] = FormatDatePattern(formats.ShortDate, chart.BarDate(row.ToBar));
        cells[9] = letter(chart.NearestPivotType(row.ToBar));
    }
    cells[10] = std::to_string(row.Dist);
    cells[11] = std::to_string(row.TargetBar);
    return cells;
}

// ---- the routines ----

void TReportRowBuilder::AddRatioRowFromPivots(std::string_view kind, int weight, int dist, int origin_pivot,
                                              int from_pivot, int to_pivot, double ratio) {
    // One missing pivot drops the whole row, without any error to the caller.
    int o = 0, f = 0, t = 0;
    if (!chart_.PivotBar(before_, origin_pivot, o) || !chart_.PivotBar(before_, from_pivot, f) ||
        !chart_.PivotBar(before_, to_pivot, t))
        return;
    AddRatioRow(kind, weight, dist, o, f, t, ratio);
}

void TReportRowBuilder::AddRatioRowFromBars(std::string_view kind, int weight, int dist, int origin_bar, int from_bar,
                                            int to_bar, double ratio) {
    // The lower bound of 1 keeps the clamp limits in order on a chart without bars, as std::clamp
    // needs.
    const int total = std::max(chart_.TotalBars(), 1);
    AddRatioRow(kind, weight, dist, std::clamp(origin_bar, 1, total), std::clamp(from_bar, 1, total),
                std::clamp(to_bar, 1, total), ratio);
}

void TReportRowBuilder::AddRatioRow(std::string_view kind, int weight, int dist, int origin_bar, int from_bar,
                                    int to_bar, double ratio) {
    // The projection is worked out twice, in x values and in bars, and AddReportRow picks one by
    // kind. With origin bar 100, span 80 to 90 and ratio 1.618 the target bar is 100 + 16 = 116;
    // if x values are dates and the span covers 14 days, projected is the origin date plus 22.652.
    // A to_bar before from_bar projects backwards.
    const float span = chart_.XValue(to_bar) - chart_.XValue(from_bar);
    const double projected = static_cast<double>(chart_.XValue(origin_bar)) + ratio * static_cast<double>(span);
    const int target = origin_bar + RoundEven(ratio * static_cast<double>(to_bar - from_bar));
    AddReportRow(target, kind, dist, origin_bar, from_bar, to_bar, ratio, false, weight, projected);
}

void TReportRowBuilder::AddCountRowFromPivot(int count, std::string_view kind, int weight, int dist, int pivot) {
    int bar = 0;
    if (!chart_.PivotBar(before_, pivot, bar)) return;
    AddCountRowFromBar(kind, count, weight, dist, bar);
}

void TReportRowBuilder::AddCountRowFromBar(std::string_view kind, int count, int weight, int dist, int bar) {
    double projected = 0;
    // Calendar counts add the count to the x value itself; other counts step along bars, with the
    // lookup held at the last bar. The target bar handed on below is not held, so AddReportRow can
    // still see that it lies too far out.
    if (ClassOf(kind).calendar_count)
        projected = static_cast<double>(chart_.XValue(bar)) + count;
    else
        projected = chart_.XValue(std::min(bar + count, chart_.TotalBars()));
    AddReportRow(bar + count, kind, dist, bar, bar, bar, count, true, weight, projected);
}

const TReportRowBuilder::TKindClass& TReportRowBuilder::ClassOf(std::string_view kind) {
    // Rows of one set column share their kind's text: classify it once.
    if (kind.data() != last_kind_.data() || kind.size() != last_kind_.size()) {
        // The cache compares address and length, not characters, so a caller must not overwrite a
        // kind's text in place between calls.
        last_kind_ = kind;
        last_interned_ = InternKind(kind);
        last_class_.calendar_count = kind == "CD" || kind == "CTC";
        last_class_.ratio = IsRatioKind(kind);
    }
    return last_class_;
}

void TReportRowBuilder::AddReportRow(int target_bar, std::string_view kind, int dist, int origin_bar, int from_bar,
                                     int to_bar, double value, bool is_count, int weight, double projected_x) {
    // Must come before the row is filled, as it also sets last_interned_, which becomes the row's
    // Kind.
    const TKindClass& k = ClassOf(kind);
    double date = 0;
    if (k.calendar_count || (k.ratio && chart_.IsDaily())) {
        // Here projected_x is taken as a serial date and rounded to a whole day, which need not
        // have a bar. The target bar is not checked against the last one, so the date range alone
        // limits these rows.
        date = RoundEven(projected_x);
    } else {
        // Tested before the lookup, because BarDate would clamp a bar past the end and give the
        // row the last bar's date.
        if (target_bar > chart_.TotalBars()) return;
        date = chart_.BarDate(target_bar);
    }
    if (date < begin_ || date > end_) return;
    TReportRow& r = rows_.emplace_back();
    r.TargetDate = date;
    r.Weight = weight;
    r.Value = value;
    r.IsCount = is_count;
    // The interned view is stored instead of the caller's, so the row does not depend on how long
    // the caller's text lives.
    r.Kind = last_interned_;
    r.OriginBar = origin_bar;
    r.FromBar = from_bar;
    r.ToBar = to_bar;
    r.Dist = dist;
    r.TargetBar = target_bar;
}
