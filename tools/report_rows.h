// report_rows.h — one projection (a ratio laid off from pivots or bars, or a
// count from a pivot or a bar) turned into one target row of the time
// projection report, and the chart as those rows read it.
//
// Rows are kept as numbers (dates as serial date-times, bars as indices);
// their texts are made only for showing (ReportRowCells), with the date
// format handed in by the caller, so nothing here depends on a global format.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TChart;
class TPrimaryPivots;

// A primary pivot as the report counts it: its date, its chart bar, 'H' or 'L'.
struct TReportPivot {
    double Date = 0;
    int Bar = 0;
    char Type = 'H';
};

// The chart of the report, taken once: bar dates and x values of every bar
// up to the last future bar, the interval letter, whether the pane measures
// time in calendar days, and the primary pivots in date order.
class TReportChart {
public:
    TReportChart() = default;
    // `x_values` holds the view's x value of bars 1..total (index 0 unused);
    // empty: computed from the dates or bar numbers as the view would.
    TReportChart(char interval, bool calendar_days, std::vector<double> dates, std::vector<TReportPivot> pivots);
    // From a chart and its primary pivots (the pivot bars are the chart's
    // bars nearest the pivot dates).
    static TReportChart FromChart(const TChart& chart, bool calendar_days, const TPrimaryPivots& pivots);

    char Interval() const { return interval_; }
    bool IsDaily() const { return interval_ == 'D'; }
    bool CalendarDays() const { return calendar_days_; }
    // Real plus future bars.
    int TotalBars() const { return static_cast<int>(dates_.size()) - 1; }
    // The date and the x value of a bar, the index clamped to 1..TotalBars
    // as the chart's bar access clamps it; 0 without bars.
    double BarDate(int bar) const { return TotalBars() > 0 ? dates_[static_cast<size_t>(Clamp(bar))] : 0; }
    float XValue(int bar) const { return TotalBars() > 0 ? x_[static_cast<size_t>(Clamp(bar))] : 0; }
    const std::vector<TReportPivot>& Pivots() const { return pivots_; }
    // The bar of pivot number n counted back from the marker (pivot 1 is the
    // first primary pivot dated at or after the marker's bar, pivot 2 the one
    // before it); false when there is no such pivot.
    bool PivotBarFromMarker(int marker_bar, int n, int& bar) const;
    // The number of primary pivots dated before the marker's bar.
    int PivotsBefore(int marker_bar) const;
    // Pivot number n when `before` pivots precede the marker.
    bool PivotBar(int before, int n, int& bar) const;
    // The type letter of the primary pivot nearest in date to the bar (the
    // earlier one on a tie); '\0' without pivots.
    char NearestPivotType(int bar) const;

private:
    int Clamp(int bar) const { return bar < 1 ? 1 : bar > TotalBars() ? TotalBars() : bar; }
    char interval_ = 'D';
    bool calendar_days_ = false;
    std::vector<double> dates_{0.0};
    std::vector<float> x_{0.0f};
    std::vector<TReportPivot> pivots_;
};

// Round as the reports mean it: to the nearest integer, halves to even
// (values beyond two thousand million are held there, NaN gives 0).
inline int RoundEven(double x) {
    if (!(x > -2e9 && x < 2e9)) return x > 0 ? 2000000000 : x < 0 ? -2000000000 : 0;
    const double lower = std::floor(x);
    const double diff = x - lower;
    const int r = static_cast<int>(lower);
    return diff > 0.5 || (diff == 0.5 && (r & 1) != 0) ? r + 1 : r;
}

// The one lasting copy of a row kind's text, so rows stay plain values.
std::string_view InternKind(std::string_view kind);

// The row kinds whose daily targets fall on any calendar day: "TR.1",
// "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C" and "TCR".
bool IsRatioKind(std::string_view kind);
// "CD", "TD", "CTC" and "CTT": rows without a measured span.
bool IsCountKind(std::string_view kind);

// One target row.
struct TReportRow {
    double TargetDate = 0;
    int Weight = 0;          // the score is Weight x 10
    double Value = 0;        // the ratio, or the count
    bool IsCount = false;
    std::string_view Kind;   // interned (InternKind)
    int OriginBar = 0, FromBar = 0, ToBar = 0;
    int Dist = 0;
    int TargetBar = 0;
    int Score() const { return Weight * 10; }
};

// Titles of the report table's twelve columns; the last has none.
extern const std::array<const char*, 12> kReportTitles;

// Date formats the row texts are written with: the short date format (the
// report uses it with four-digit years) and the time format of date-times.
struct TReportDateFormats {
    std::string ShortDate = "M/d/yyyy";
    std::string Time = "h:nn";
};

// A date-time as the report writes it: the short date, then the time unless
// it is exactly midnight.
std::string FormatReportDateTime(double date_time, const TReportDateFormats& formats);
// The ratio text: fixed point, three decimals, at most five significant digits.
std::string FormatReportRatio(double ratio);
// The twelve cells of a row as the report table shows them; the "HL"
// columns name the primary pivot nearest each bar.
std::array<std::string, 12> ReportRowCells(const TReportRow& row, const TReportChart& chart,
                                           const TReportDateFormats& formats);

// The routines that add rows for one chart, marker and projection range
// (begin and end dates, both included). Targets outside the range, beyond
// the last future bar, or needing a pivot that does not exist add nothing.
class TReportRowBuilder {
public:
    TReportRowBuilder(const TReportChart& chart, int marker_bar, double begin, double end,
                      std::vector<TReportRow>& rows)
        : chart_(chart), marker_(marker_bar), before_(chart.PivotsBefore(marker_bar)), begin_(begin), end_(end),
          rows_(rows) {}

    void AddRatioRowFromPivots(std::string_view kind, int weight, int dist, int origin_pivot, int from_pivot,
                               int to_pivot, double ratio);
    void AddRatioRowFromBars(std::string_view kind, int weight, int dist, int origin_bar, int from_bar, int to_bar,
                             double ratio);
    void AddRatioRow(std::string_view kind, int weight, int dist, int origin_bar, int from_bar, int to_bar,
                     double ratio);
    void AddCountRowFromPivot(int count, std::string_view kind, int weight, int dist, int pivot);
    void AddCountRowFromBar(std::string_view kind, int count, int weight, int dist, int bar);
    void AddReportRow(int target_bar, std::string_view kind, int dist, int origin_bar, int from_bar, int to_bar,
                      double value, bool is_count, int weight, double projected_x);

    int MarkerBar() const { return marker_; }

private:
    struct TKindClass {
        bool calendar_count = false;  // "CD", "CTC"
        bool ratio = false;           // IsRatioKind
    };
    const TKindClass& ClassOf(std::string_view kind);
    std::string_view last_kind_;
    std::string_view last_interned_;
    TKindClass last_class_;
    const TReportChart& chart_;
    int marker_;
    int before_;  // primary pivots before the marker
    double begin_, end_;
    std::vector<TReportRow>& rows_;
};
