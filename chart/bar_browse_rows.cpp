// bar_browse_rows.cpp — see bar_browse_rows.h.
#include "chart/bar_browse_rows.h"

#include "core/chart.h"

#include <algorithm>
#include <cmath>
#include <string>

// Turns a chart's bars into display texts: one pass over the visible range makes the rows, a
// second over the real bars finds the extremes. The chart formats prices and dates; volume and
// open interest go through the thousands formatter here. Bars count from 1, and the result is a
// snapshot that does not follow later changes.
std::string FormatWholeThousands(double value) {
    if (!std::isfinite(value)) return "0";
    const double rounded = std::round(value);
    // The sign is taken after rounding, so -0.4 becomes "0", not "-0".
    const bool negative = rounded < 0;
    std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma precedes a digit when a multiple of three remain: 1234567 gets them at i = 1 and
        // i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

TBarBrowseList BuildBarBrowseList(const TChart& chart, int first_visible, int last_visible) {
    TBarBrowseList list;
    const int real = chart.LastBarIndex();
    list.last = std::min(last_visible, real);
    list.first = std::max(first_visible, 1);
    for (int i = list.first; i <= list.last; ++i) {
        const TBar& b = chart.GetBar(i);
        std::string change = chart.FormatNetChange(i);
        // The blank takes the place of a minus sign; testing for empty first keeps front() off an
        // empty string.
        if (change.empty() || change.front() != '-') change.insert(change.begin(), ' ');
        list.rows.push_back({chart.FormatBarLongDate(i), chart.FormatPrice(false, false, b.Open),
                             chart.FormatPrice(false, false, b.High), chart.FormatPrice(false, false, b.Low),
                             chart.FormatPrice(false, false, b.Close), change,
                             chart.FormatPrice(false, false, chart.GetRange(i)), FormatWholeThousands(b.Volume),
                             FormatWholeThousands(b.OpenInterest)});
    }
    list.count_text = std::to_string(real) + " bars, " + std::to_string(list.rows.size()) + " visible";

    // Bar 1 seeds both searches, so without real bars the two texts stay empty.
    if (real >= 1) {
        // Strict comparisons: of equal highs (lows) the earliest bar stays.
        int high_bar = 1, low_bar = 1;
        for (int i = 2; i <= real; ++i) {
            if (chart.GetHigh(i) > chart.GetHigh(high_bar)) high_bar = i;
            if (chart.GetLow(i) < chart.GetLow(low_bar)) low_bar = i;
        }
        list.high_text = "high " + chart.FormatPrice(false, false, chart.GetHigh(high_bar)) + "  " +
                         chart.FormatBarLongDate(high_bar);
        list.low_text = "low " + chart.FormatPrice(false, false, chart.GetLow(low_bar)) + "  " +
                        chart.FormatBarLongDate(low_bar);
    }
    return list;
}
