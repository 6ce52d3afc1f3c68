// alert_interval.cpp — see alert_interval.h.
#include "core/alert_interval.h"

#include "core/chart.h"
#include "core/text_utils.h"

namespace {

// Minutes of an intraday chart, as its interval text gives them.
bool IsMinutes(std::string_view text) {
    // At most nine digits, so the sum in AlertIntervalMinutes stays below 1,000,000,000 and fits
    // even a 32-bit long.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Zeros alone are no interval: "0" and "000" are refused, "05" passes.
    return text.find_first_not_of('0') != std::string_view::npos;
}

bool IsIntradayLetter(std::string_view text) { return text == "I" || text == "i"; }

}  // namespace

std::string AlertIntervalOf(TChart& chart) { return Trim(chart.GetIntervalText()); }

bool SameAlertInterval(std::string_view stored, std::string_view chart_interval) {
    const std::string a = Trim(stored), b = Trim(chart_interval);
    if (SameText(a, b)) return true;
    // The letter stands for any minutes, so "I" matches "5" but not "D", while "5" and "15" stay
    // different intervals.
    return (IsIntradayLetter(a) && IsMinutes(b)) || (IsIntradayLetter(b) && IsMinutes(a));
}

int AlertIntervalMinutes(std::string_view interval) {
    const std::string text = Trim(interval);
    if (!IsMinutes(text)) return 0;
    long minutes = 0;
    for (char c : text) minutes = minutes * 10 + (c - '0');
    // 1000000 is the last value given back; from 1000001 on the result is 0, as for text without
    // minutes.
    return minutes > 1000000 ? 0 : static_cast<int>(minutes);
}
