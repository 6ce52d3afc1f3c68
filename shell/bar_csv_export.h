// bar_csv_export.h — a range of a chart's bars as comma-separated text: a
// header line, then one line per bar with its date (and time of day for
// intraday charts), prices, change, range, volume and open interest, each
// line ended by CR LF. Header and data share the one separator "," so any
// reader sees as many fields in each line.
#pragma once
#include <string>

class TChart;

// The bars first..last (1-based) that a request covers: -1 stands for the
// first bar or the chart's last real bar; a range reaching past either end
// is cut to the real bars. `first > last` when nothing is to be written.
struct TCsvBarRange {
    int first = 1;
    int last = 0;
};
TCsvBarRange CsvBarRange(const TChart& chart, int first, int last);

// A price, change or range with at most five decimals, "." as the decimal
// point, a leading zero and no trailing zeros; a zero (also one rounded to
// zero) is "0".
void AppendCsvDecimal(std::string& out, double value);
// Volume and open interest: the shortest text that reads back as the value.
void AppendCsvGeneral(std::string& out, float value);

// The header and the lines of the bars of the range.
std::string BarsCsvText(const TChart& chart, int first, int last);
// Writes the text to `path`, replacing a file already there only once the
// whole text is written. Throws std::runtime_error with the user's message
// when the file cannot be written; a file already there is then kept.
void SaveBarsCsv(const TChart& chart, int first, int last, const std::string& path);
