// time_axis_planner.h — which bars of the visible range get a tick on the
// time axis and what their labels say. The density and wording follow the
// chart's interval and the room each bar has, measured against sample texts
// in the axis font, so the plan needs the text widths of that font and, for
// the hourly labels that must not overlap, the pixel column of each tick.
#pragma once
#include <functional>
#include <string>
#include <vector>

class TChart;

struct TTimeTick {
    int bar = 0;
    std::string label;   // empty: a tick without a label
    bool thick = false;  // drawn with the wider pen of decade ticks on monthly charts
};

struct TTimeAxisInput {
    const TChart* chart = nullptr;
    int first_visible = 0;
    int last_visible = 0;
    int draw_width = 0;
    int bars_per_day = 1;   // intraday only
    int bars_per_hour = 1;  // intraday only
    std::function<int(const std::string&)> text_width;
    // The pixel column of a bar's tick (hourly labels are kept apart by it).
    std::function<int(int bar)> tick_column;
};

// Pixels per bar: draw width / (last visible - first visible + 2).
float TimeAxisPixelsPerBar(const TTimeAxisInput& in);

// The ticks in bar order. Bar 1 and the last bar of all (future bars
// included) never get one, nor any place of the view past that last bar. Empty without a chart or real bars.
std::vector<TTimeTick> PlanTimeAxis(const TTimeAxisInput& in);

// Labels are written at most this long.
inline constexpr size_t kMaxTimeLabel = 31;
