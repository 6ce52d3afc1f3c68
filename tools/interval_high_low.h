// interval_high_low.h — the highs and lows of a daily chart's weeks or
// months: for each interval of the scanned bars, its first date and price
// (the open, or the close when closes are used), its high and low with
// their dates, and its last date and close. The table the "Interval High
// Low" dialog shows and saves as comma-separated values.
#pragma once
#include "core/bar.h"

#include <string>
#include <vector>

enum class TIntervalKind { kWeekly, kMonthly };

struct TIntervalHighLowRow {
    double first_date = 0;
    float first = 0;
    double high_date = 0;
    float high = 0;
    double low_date = 0;
    float low = 0;
    double last_date = 0;
    float last = 0;
};

// One row per interval of `bars` (in date order). A weekly interval ends
// when a bar falls in a later week (Sunday to Saturday) than the bar before
// it, a monthly one when the month changes. The high and low start from the
// interval's first bar, so any prices (below zero too) are found; on equal
// values the earlier bar keeps its date. With `use_closes` the first price,
// high and low come from the closes, else from the open, highs and lows.
std::vector<TIntervalHighLowRow> BuildIntervalHighLow(const std::vector<TBar>& bars, TIntervalKind kind,
                                                      bool use_closes);

// The eight column captions of the table.
std::vector<std::string> IntervalHighLowHeader(bool use_closes);

// Comma-separated lines of a table, header first; a cell holding a comma or
// a double quote is quoted (quotes doubled). Lines end with CR LF.
std::string FormatCsv(const std::vector<std::vector<std::string>>& rows);
