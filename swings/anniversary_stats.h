// anniversary_stats.h — when in the calendar or the trading day pivots tend
// to fall: counts of all pivots, highs and lows by month, by weekday (the
// weekend counted on the neighbouring trading day) or by time of day in
// bins of a number of minutes, with the texts the anniversary window shows
// for its bins. Plain counting; the window gathers the pivots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TChart;
class TPivotInfo;

enum class TAnnGrouping : int { kTimeOfDay = 0, kDayOfWeek = 1, kMonth = 2 };

// One pivot to count: its date-time and whether it is a high.
struct TAnnPivot {
    double date = 0;
    bool high = false;
};

class TAnnDatesCounter {
public:
    static constexpr int kMaxBins = 1440;

    TAnnGrouping Mode = TAnnGrouping::kMonth;
    int BinMinutes = 30;
    // First and last time of day among the chart's bars (minutes) and the bar length.
    int FirstMinute = 0;
    int LastMinute = 0;
    int BarMinutes = 360;

    // The time-of-day bin count: the span in whole bins, one more for a
    // remainder of 2 minutes or more.
    int TimeBinCount() const;
    // Bars of the graph: the time bin count, 5 weekdays or 12 months.
    int BinCount() const;
    // The bin of a date in the current mode; 0 when it falls in none.
    int BinOf(double date) const;

    // Clears the counters and counts the pivots.
    void Count(const std::vector<TAnnPivot>& pivots);

    // Counts of a bin 1..1440 (0 outside).
    int All(int bin) const;
    int Highs(int bin) const;
    int Lows(int bin) const;
    int TotalHighs() const { return total_highs_; }
    int TotalLows() const { return total_lows_; }
    // (highs + lows) / bars of the graph.
    double Average() const;
    // "Ave. %.2f".
    std::string AverageTitle() const;

    // Label of bin i: "h:mm\rh:mm" for time of day (shifted back to the
    // opening minute with closing bars), "Mon".."Fri", "Jan".."Dec".
    std::string Label(int bin, bool closing_bars) const;
    // The text a click on a bin shows: lows, highs and total with their
    // shares (0.0 % of an empty whole), and the bin's time span for time of
    // day; lines joined by a line feed and a carriage return.
    std::string ClickText(int bin, bool closing_bars) const;

private:
    std::vector<int16_t> all_ = std::vector<int16_t>(kMaxBins + 1, 0);
    std::vector<int16_t> highs_ = std::vector<int16_t>(kMaxBins + 1, 0);
    std::vector<int16_t> lows_ = std::vector<int16_t>(kMaxBins + 1, 0);
    int total_highs_ = 0;
    int total_lows_ = 0;
};

// "h:mm" of minutes since midnight, taken round the clock.
std::string AnnMinutesText(int minutes);

// The ten cells of an anniversary table row for an item.
std::vector<std::string> AnnDatesRow(const TPivotInfo& info, const TChart& chart);
// The ten header texts.
const std::vector<std::string>& AnnDatesHeaders();
