// swing_measures.h — what the measuring windows show for clicked bars: the
// time between two bars, the dates a number of time units before and after
// a bar, and a primary swing's time, prices and change with the ratios of a
// second swing to a first. Texts are ready for the windows' cells; an empty
// text is a cell left empty.
#pragma once
#include <string>

class TChart;
class TSwingsManager;

// "Bars" (second minus first, negative when the second is earlier) and, in
// calendar-day mode, "CDs" (the rounded difference of the dates), "Weeks"
// and "Months" (that difference / 7 and / 30, one decimal).
struct TTimeBetween {
    std::string Bars, CDs, Weeks, Months;
};
TTimeBetween MeasureTimeBetween(const TChart& chart, int first_bar, int second_bar, bool calendar_days);

// The counted time unit's name for the chart's interval letter: "CDs" for a
// daily chart counting calendar days, "Months", "Weeks", else "Bars".
std::string TimeUnitsLabel(char interval, bool calendar_days);

// The dates n units before and after the reference bar. In calendar-day mode
// x (the bar's x value, its date) plus and minus n days as "ddd d-mmm-yy";
// otherwise the long dates of the bars n before and after, empty where that
// bar is not among the chart's real and future bars.
struct TFuturePastDates {
    std::string Reference, Before, After;
};
TFuturePastDates MeasureFuturePastDates(const TChart& chart, int reference_bar, double x_value, int n,
                                        bool calendar_days);

// One primary swing: the date labels of its start and end pivots, its time
// (calendar days or bars), the start and end prices in the chart's format,
// the signed range and the percent change. The numbers stay for the ratios.
struct TSwingMeasure {
    bool Found = false;
    std::string StartLabel, EndLabel, Time, StartPrice, EndPrice, Range, Percent;
    double TimeValue = 0;
    float RangeValue = 0, PercentValue = 0;
};
// The primary swing around the bar; not found when the bar has no finished
// primary swing around it.
TSwingMeasure MeasurePrimarySwing(TSwingsManager& swings, const TChart& chart, int bar, bool calendar_days);

// The second swing over the first for time, range and percent ("%.3f"),
// each empty when the first's value is 0.
struct TSwingRatios {
    std::string Time, Range, Percent;
};
TSwingRatios CompareSwings(const TSwingMeasure& first, const TSwingMeasure& second);
