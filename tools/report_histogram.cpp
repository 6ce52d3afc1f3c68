// report_histogram.cpp — scores summed per date, spread, cut and charted.
#include "tools/report_histogram.h"

#include "common/civil_date.h"
#include "core/chart.h"

#include <algorithm>
#include <cmath>

// Turns report rows into a histogram keyed by whole minutes. Build first gathers each row's own
// score and its spread shares in adds_, then merges equal minutes through index_, which holds
// positions in rows_. Sorting comes last because it moves the rows and leaves those positions
// stale. The threshold erases rows in place, so going back to a lower one needs a fresh Build, and
// the chart points are made from whatever rows are left.
int64_t MinuteOf(double t) {
    if (t == std::trunc(t) && t > -1e9 && t < 1e9) return static_cast<int64_t>(t) * 1440;  // a whole day
    const int64_t day = civil::SerialDay(t);
    const civil::Hms hms = civil::HmsFromSerial(t);
    const int64_t in_day = hms.hour * 60 + hms.minute;
    // Negative serials count their time backwards from the date.
    return t < 0 ? day * 1440 - in_day : day * 1440 + in_day;
}

double SpreadFactor(int dist, int i) {
    static constexpr double kF[3][3] = {{0.67, 0, 0}, {0.67, 0.33, 0}, {0.67, 0.33, 0.17}};
    if (dist < 2 || dist > 4 || i < 1 || i > 3) return 0;
    return kF[dist - 2][i - 1];
}

void TReportHistogram::Add(std::vector<TAdd>& adds, const TReportChart& chart, int bar, double date,
                           int score) const {
    // BarDate clamps the bar, so outside calendar-day mode a share spread past either end of the
    // chart lands on the end bar's date, while the stored bar keeps its unclamped number.
    const double key = chart.CalendarDays() ? date : chart.BarDate(bar);
    adds.push_back({MinuteOf(key), score, bar});
}

void TReportHistogram::Build(const std::vector<TReportRow>& rows, const TReportChart& chart, bool ascending) {
    std::vector<TAdd>& adds = adds_;
    adds.clear();
    adds.reserve(rows.size() * 7);
    const bool daily = chart.IsDaily();
    // The spread amounts of the last score, as most rows share a few weights.
    int spread_score = -1;
    // Scores are multiples of ten, so the starting -1 matches none and the first spreading row
    // fills this table.
    int spread[3][3] = {};
    for (const TReportRow& r : rows) {
        const int score = r.Score();
        Add(adds, chart, r.TargetBar, r.TargetDate, score);
        if (r.Dist < 2 || r.Dist > 4) continue;
        if (score != spread_score) {
            spread_score = score;
            for (int d = 2; d <= 4; ++d)
                for (int i = 1; i <= 3; ++i) spread[d - 2][i - 1] = RoundEven(score * SpreadFactor(d, i));
        }
        // A score of 30 with code 4 adds 20, 10 and 5 on either side (20.1, 9.9 and 5.1 rounded),
        // besides the 30 on the target itself.
        for (int i = 1; i <= 3; ++i) {
            const int amount = spread[r.Dist - 2][i - 1];
            // Code 2 has no share beyond distance 1; skipping zeros keeps empty dates out of the
            // histogram.
            if (amount <= 0) continue;
            Add(adds, chart, r.TargetBar - i, daily ? r.TargetDate - i : r.TargetDate, amount);
            Add(adds, chart, r.TargetBar + i, daily ? r.TargetDate + i : r.TargetDate, amount);
        }
    }
    // One row per minute; the first score added gives the row its bar.
    rows_.clear();
    index_.clear();
    for (const TAdd& a : adds) {
        // The size is read before the push, so it is the position the new row is about to take.
        const auto [it, fresh] = index_.try_emplace(a.minute, rows_.size());
        if (fresh) rows_.push_back({a.minute, a.score, a.bar});
        else rows_[it->second].Score += a.score;
    }
    std::sort(rows_.begin(), rows_.end(), [](const THistogramRow& a, const THistogramRow& b) { return a.Minute < b.Minute; });
    if (!ascending) std::reverse(rows_.begin(), rows_.end());
}

void TReportHistogram::RemoveScoresNotAbove(int threshold) {
    std::erase_if(rows_, [threshold](const THistogramRow& r) { return r.Score <= threshold; });
}

int TReportHistogram::HighestScore() const {
    int high = 0;
    for (const THistogramRow& r : rows_) high = std::max(high, r.Score);
    return high;
}

std::vector<TScorePoint> TReportHistogram::ScorePoints() const {
    // With a highest score of 130 the limit is 117, so scores from 117 up are red.
    const int red_from = RoundEven(0.9 * HighestScore());
    std::vector<TScorePoint> points;
    points.reserve(rows_.size());
    for (const THistogramRow& r : rows_) points.push_back({r.Date(), r.Score, r.Score >= red_from});
    return points;
}

std::string HistogramDayText(const THistogramRow& row) { return FormatDatePattern("ddd", row.Date()); }

void SortRowsByDate(std::vector<TReportRow>& rows, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [ascending](const TReportRow& a, const TReportRow& b) {
        return ascending ? a.TargetDate < b.TargetDate : a.TargetDate > b.TargetDate;
    });
}

// Scans from the front, so the rows must be in ascending date order for the result to split them.
size_t FirstRowOnOrAfter(const std::vector<TReportRow>& rows, double date) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].TargetDate >= date) return i;
    return rows.size();
}
