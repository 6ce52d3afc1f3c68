// status_texts.h — the texts of the main window's status panels: the bar
// under the mouse (or the keyboard marker) with its date, prices, change,
// range and distance from the last bar, and the swing ratios at the marker.
// Pure functions over the chart, so the panels only place what these return.
#pragma once
#include <string>

class TChart;

// What the bar panels show for one bar.
struct TBarInfoTexts {
    std::string date;
    std::string open, high, low, close;  // "O 12.34", "H ...", as the chart formats them
    std::string change;
    std::string range;
    std::string bar_number;              // bars from this bar to the last real bar
    std::string bar_number_hint;
};

// The panels' texts for `bar` of `chart`; `visible_text` is the chart view's
// "1 bar" / "%d bars". A bar after the last real bar (the future area) keeps
// only its date: every price panel is empty and the hint is "Bar Number".
TBarInfoTexts BarInfoTexts(const TChart& chart, int bar, const std::string& visible_text);

// The ratios of the swing ending after the marker: r over the previous swing,
// a over the swing two back. Only the parts above 0 show: "0.618r, 1.618a ".
std::string SwingRatioText(double r, double a);
