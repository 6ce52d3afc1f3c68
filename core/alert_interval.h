// alert_interval.h — the one name of a chart's interval that alerts use: an
// alert made on a chart stores it, and the chart's bars are checked under it.
// It is the chart's interval text: the letter of a daily, weekly, monthly or
// quarterly chart, the minutes of an intraday file chart ("5"), a live
// chart's own interval text. Alerts stored with the intraday letter "I"
// still match an intraday chart of any minutes.
#pragma once
#include <string>
#include <string_view>

class TChart;

// The interval under which alerts are made on `chart` and its bars checked.
std::string AlertIntervalOf(TChart& chart);

// Whether an alert stored with interval `stored` is one of a chart whose
// interval is `chart_interval` (both as AlertIntervalOf names them, or the
// letter "I" for any intraday chart); blanks around and case do not count.
bool SameAlertInterval(std::string_view stored, std::string_view chart_interval);

// The minutes of an intraday chart's interval as AlertIntervalOf names it
// ("5"); 0 for any other interval, the letter "I" included.
int AlertIntervalMinutes(std::string_view interval);
