/*
 * Condenses dated bars into one row per week or month and writes tables of text as comma-separated
 * lines. BuildIntervalHighLow goes through the bars once and opens a row whenever the number from
 * IntervalOf changes, so bars out of date order would split an interval into several rows. The
 * captions and FormatCsv share no state with it; turning rows into text cells is left to the
 * caller.
 */
#include "tools/interval_high_low.h"

#include "common/civil_date.h"

#include <cstdint>

namespace {

// The interval a bar's date lies in: the serial day of its week's Sunday,
// or its year and month as one number.
int64_t IntervalOf(double date, TIntervalKind kind) {
    // Sunday counts as day 1: a Wednesday, day 4, goes back 3 days.
    if (kind == TIntervalKind::kWeekly) return civil::SerialDay(date) - (civil::DayOfWeek(date) - 1);
    const civil::Ymd ymd = civil::YmdFromSerial(date);
    // December 2023 gives 24288 and January 2024 gives 24289, so neighbouring years never collide.
    return static_cast<int64_t>(ymd.year) * 12 + static_cast<int64_t>(ymd.month);
}

}  // namespace

std::vector<TIntervalHighLowRow> BuildIntervalHighLow(const std::vector<TBar>& bars, TIntervalKind kind,
                                                      bool use_closes) {
    std::vector<TIntervalHighLowRow> rows;
    int64_t interval = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const TBar& bar = bars[i];
        const float high = use_closes ? bar.Close : bar.High;
        const float low = use_closes ? bar.Close : bar.Low;
        const int64_t this_interval = IntervalOf(bar.Date, kind);
        // The first bar needs its own test because the starting 0 is no real interval.
        if (i == 0 || this_interval != interval) {
            TIntervalHighLowRow row;
            row.first_date = row.high_date = row.low_date = bar.Date;
            row.first = use_closes ? bar.Close : bar.Open;
            row.high = high;
            row.low = low;
            rows.push_back(row);
            interval = this_interval;
        }
        // A bar that has just opened a row passes here too, so a one-bar interval also gets its
        // last date and price.
        TIntervalHighLowRow& row = rows.back();
        row.last_date = bar.Date;
        row.last = bar.Close;
        if (high > row.high) {
            row.high = high;
            row.high_date = bar.Date;
        }
        if (low < row.low) {
            row.low = low;
            row.low_date = bar.Date;
        }
    }
    return rows;
}

std::vector<std::string> IntervalHighLowHeader(bool use_closes) {
    if (use_closes) return {"First Date", "First", "High Date", "High", "Low Date", "Low", "Last Date", "Last"};
    return {"Open Date", "Open", "High Date", "High", "Low Date", "Low", "Close Date", "Close"};
}

std::string FormatCsv(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) out += ',';
            const std::string& cell = row[c];
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                out += cell;
                continue;
            }
            out += '"';
            for (char ch : cell) {
                // The cell a"b is written as "a""b".
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}
