// status_texts.cpp — the status panels' texts.
#include "shell/status_texts.h"

#include "common/number_text.h"

#include "core/chart.h"

#include <cstdio>

namespace {

std::string ThreeDecimals(double value) {
    return numtext::Fixed(value, 3);
}

}  // namespace

TBarInfoTexts BarInfoTexts(const TChart& chart, int bar, const std::string& visible_text) {
    TBarInfoTexts t;
    // The date is set before the test below, so a bar past the last one still shows it.
    t.date = chart.FormatBarLongDate(bar);
    const int last = chart.LastBarIndex();
    if (bar > last) {
        t.bar_number_hint = "Bar Number";
        return t;
    }
    t.open = chart.FormatOpenText(bar);
    t.high = chart.FormatHighText(bar);
    t.low = chart.FormatLowText(bar);
    t.close = chart.FormatCloseText(bar);
    t.range = chart.FormatRangeText(bar);
    t.change = chart.FormatNetChange(bar);
    // Counts back from the last bar: with last 250, bar 240 gives "10" and the last bar itself
    // "0".
    t.bar_number = std::to_string(last - bar);
    t.bar_number_hint = "Bar Number (" + visible_text + " visible)";
    return t;
}

std::string SwingRatioText(double r, double a) {
    std::string text;
    if (r > 0) text = ThreeDecimals(r) + "r";
    if (a > 0) {
        // The comma appears only between two parts: r 0 and a 1.618 give "1.618a ", and two zeros
        // give an empty text.
        if (!text.empty()) text += ", ";
        text += ThreeDecimals(a) + "a ";
    }
    return text;
}
