// chart_reload.h — reading the bars of a shown chart again: after an
// automatic update, a change of the bar count, a training step. The chart
// keeps the bars it shows unless the read succeeds, and a read that fails
// (a data file removed or cut, a reader that throws) never goes further
// than one error line naming the chart and the reason.
#pragma once

class TChart;

// The stored request again; false when nothing was read. `quiet` leaves a
// failure out of the log (a caller that has said so already).
bool ReloadChartBars(TChart& chart, bool quiet = false);
// The first `count` bars of the stored request; false when nothing was read.
bool ReloadChartBarCount(TChart& chart, int count);
