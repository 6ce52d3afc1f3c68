// report_histogram.h — the scores of the time projection report summed per
// target date, with the spreading of a row's score to its neighbouring dates
// or bars, the "Show scores above" threshold and the points of the score chart.
//
// Dates are keyed by the minute, as the date-time texts of the report show
// them (short date, then "h:nn"), so two targets the user sees as one date
// are one histogram row; the key is never found by parsing a text back.
#pragma once
#include "tools/report_rows.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One histogram row.
struct THistogramRow {
    int64_t Minute = 0;  // the key: whole minutes since 30 December 1899
    int Score = 0;
    int Bar = 0;         // the bar the first score of this date came with
    double Date() const { return static_cast<double>(Minute) / 1440.0; }
};

// The minute a date-time falls in as its texts show it (milliseconds rounded,
// seconds dropped).
int64_t MinuteOf(double date_time);

// One bar of the score chart.
struct TScorePoint {
    double Date = 0;
    int Score = 0;
    bool Red = false;
};

class TReportHistogram {
public:
    // Sums the rows' scores (and their spread by distribution code 2 to 4)
    // per date: in calendar-day mode the date itself, otherwise the date of
    // the bar. The result is in date order, ascending unless `ascending` is false.
    void Build(const std::vector<TReportRow>& rows, const TReportChart& chart, bool ascending = true);
    // Deletes the rows whose score is not above the threshold.
    void RemoveScoresNotAbove(int threshold);

    const std::vector<THistogramRow>& Rows() const { return rows_; }
    std::vector<THistogramRow>& Rows() { return rows_; }
    bool Empty() const { return rows_.empty(); }
    int HighestScore() const;
    // One point per row; red when the score is at least Round(0.9 x highest).
    std::vector<TScorePoint> ScorePoints() const;
    // Bar width of the score chart in pixels: 3 above 66 rows, else 5.
    int ScoreBarWidth() const { return rows_.size() > 66 ? 3 : 5; }

private:
    struct TAdd {
        int64_t minute;
        int score;
        int bar;
    };
    void Add(std::vector<TAdd>& adds, const TReportChart& chart, int bar, double date, int score) const;
    std::vector<THistogramRow> rows_;
    std::vector<TAdd> adds_;  // kept between builds to spare allocations
    std::unordered_map<int64_t, size_t> index_;  // minute -> row
};

// The spreading factor of distribution code d at distance i (1..3).
double SpreadFactor(int dist, int i);

// The day-of-week text of a histogram row ("ddd").
std::string HistogramDayText(const THistogramRow& row);

// Sorts the report rows by target date (stable: rows of one date keep their order).
void SortRowsByDate(std::vector<TReportRow>& rows, bool ascending = true);
// The index of the first row (in date order) whose target date is on or after
// the date; rows.size() when none.
size_t FirstRowOnOrAfter(const std::vector<TReportRow>& rows, double date);
