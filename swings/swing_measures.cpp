// swing_measures.cpp — see swing_measures.h.
#include "swings/swing_measures.h"

#include "common/number_text.h"

#include "core/bar.h"
#include "core/chart.h"
#include "swings/swings_manager.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

std::string Printf(const char* format, double value) { return numtext::Format(format, value); }

// A ratio cell: empty when there is nothing to divide by.
std::string Ratio(double numerator, double denominator) {
    return denominator == 0 ? std::string() : Printf("%.3f", numerator / denominator);
}

}  // namespace

TTimeBetween MeasureTimeBetween(const TChart& chart, int first_bar, int second_bar, bool calendar_days) {
    TTimeBetween out;
    out.Bars = std::to_string(second_bar - first_bar);
    if (!calendar_days) return out;
    // The dates are compared as the single floats the x values are kept in.
    const double days = static_cast<double>(static_cast<float>(chart.GetBar(second_bar).Date)) -
                        static_cast<double>(static_cast<float>(chart.GetBar(first_bar).Date));
    // nearbyint rounds halves to even in the default mode, so 10.5 days give "10". The weeks and
    // months below start from the unrounded days, so the same 10.5 gives "1.5" weeks.
    out.CDs = std::to_string(static_cast<long long>(std::nearbyint(days)));
    out.Weeks = Printf("%.1f", days / 7.0);
    out.Months = Printf("%.1f", days / 30.0);
    return out;
}

std::string TimeUnitsLabel(char interval, bool calendar_days) {
    switch (interval) {
        // Only a daily chart looks at calendar_days; monthly and weekly charts keep their own unit
        // in both modes.
        case 'D': return calendar_days ? "CDs" : "Bars";
        case 'M': return "Months";
        case 'W': return "Weeks";
        default: return "Bars";
    }
}

TFuturePastDates MeasureFuturePastDates(const TChart& chart, int reference_bar, double x_value, int n,
                                        bool calendar_days) {
    TFuturePastDates out;
    out.Reference = chart.FormatBarLongDate(reference_bar);
    if (calendar_days) {
        // This mode counts from x_value alone, so the resulting dates need no bar of their own and
        // may fall on days without one.
        out.After = FormatDatePattern("ddd d-mmm-yy", x_value + n);
        out.Before = FormatDatePattern("ddd d-mmm-yy", x_value - n);
        return out;
    }
    const int after = reference_bar + n, before = reference_bar - n;
    // Bars count from 1. With reference bar 5 and n = 7, After is bar 12 if the chart reaches that
    // far, while Before would be bar -2 and stays empty. Both ends are tested for both bars, which
    // also covers a negative n.
    if (after >= 1 && after <= chart.TotalBarCount()) out.After = chart.FormatBarLongDate(after);
    if (before > 0 && before <= chart.TotalBarCount()) out.Before = chart.FormatBarLongDate(before);
    return out;
}

TSwingMeasure MeasurePrimarySwing(TSwingsManager& swings, const TChart& chart, int bar, bool calendar_days) {
    TSwingMeasure out;
    // Each early return leaves Found false with empty texts and zero numbers, so callers can tell
    // "no swing" from a swing of size zero.
    if (!swings.HasPrimary() || swings.GetPrimaryLastIndex() < 2) return out;
    int start = -1, end = -1;
    bool up = false, down = false;
    try {
        swings.GetPrimarySwingAtBar(bar, start, end, up, down);
    } catch (const std::exception&) {
        return out;  // a bar before the first pivot has no swing around it
    }
    if (start < 1 || end < 1) return out;
    const TBar& s = chart.GetBar(start);
    const TBar& e = chart.GetBar(end);
    out.Found = true;
    out.StartLabel = chart.FormatBarDateLabel(start);
    out.EndLabel = chart.FormatBarDateLabel(end);
    // Each date is rounded before the subtraction, unlike in MeasureTimeBetween, which rounds the
    // difference. Dates 10.4 and 12.6 give 13 - 10 = 3 here, where the difference of 2.2 would
    // round to 2.
    out.TimeValue = calendar_days ? std::nearbyint(e.Date) - std::nearbyint(s.Date) : end - start;
    out.Time = std::to_string(static_cast<long long>(out.TimeValue));
    // A swing from a high runs to the low at its end; from a low to the high.
    const float p1 = down ? s.High : s.Low;
    const float p2 = down ? e.Low : e.High;
    out.StartPrice = chart.FormatPrice(false, false, p1);
    out.EndPrice = chart.FormatPrice(false, false, p2);
    // The sign carries the direction: a fall from 50 to 40 gives a range of -10 and "-20.00%".
    out.RangeValue = p2 - p1;
    out.Range = chart.FormatPrice(false, false, out.RangeValue);
    // A start price of 0 has no percent change. The text stays empty and PercentValue stays 0,
    // which CompareSwings turns into an empty ratio.
    if (p1 != 0) {
        out.PercentValue = static_cast<float>((static_cast<double>(p2) - p1) / p1 * 100.0);
        out.Percent = Printf("%.2f%%", out.PercentValue);
    }
    return out;
}

TSwingRatios CompareSwings(const TSwingMeasure& first, const TSwingMeasure& second) {
    TSwingRatios out;
    // The signs stay in the price ratios: a range of 5 after one of -10 gives "-0.500". A first
    // swing that was not found has zeros throughout, so all three texts come out empty.
    out.Time = Ratio(second.TimeValue, first.TimeValue);
    out.Range = Ratio(second.RangeValue, first.RangeValue);
    out.Percent = Ratio(second.PercentValue, first.PercentValue);
    return out;
}
