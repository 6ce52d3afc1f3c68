// chart_point.h — the point of drawn objects and line tools: a date and a
// price, with the pixel where the mouse was when a tool made it. Drawn
// objects never read the pixels back; they convert date and price through
// the chart view at every paint. Copied whole wherever it passes.
#pragma once
#include <cstdint>

struct TChartPoint {
    double Date = 0;    // days since 30 December 1899, time of day as the fraction
    float Price = 0;
    int32_t X = 0;      // mouse pixel when the point was made
    int32_t Y = 0;
};
