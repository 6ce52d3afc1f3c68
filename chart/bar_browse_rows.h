// bar_browse_rows.h — what the "Bars" window lists of a chart pane: the
// texts of the visible real bars, one row each, the count line, and the
// chart's highest high and lowest low over all its real bars. Future bars
// past the last real bar are never listed.
#pragma once
#include <array>
#include <string>
#include <vector>

class TChart;

// One row: date, open, high, low, close, change, range, volume, open interest.
using TBarBrowseRow = std::array<std::string, 9>;

struct TBarBrowseList {
    int first = 1;                     // first and last bar listed (first > last: none)
    int last = 0;
    std::vector<TBarBrowseRow> rows;
    std::string count_text;            // "%d bars, %d visible"
    std::string high_text;             // "high " price, two blanks, date
    std::string low_text;              // "low " price, two blanks, date
};

// The list of the bars first_visible..last_visible of the chart, cut to its
// real bars.
TBarBrowseList BuildBarBrowseList(const TChart& chart, int first_visible, int last_visible);

// A whole number with "," between groups of thousands ("1,234,567").
std::string FormatWholeThousands(double value);
