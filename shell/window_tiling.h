// window_tiling.h — where the two tilings put the workspace's windows in an
// area of the main window. Whole-number divisions throughout; the last row
// (or column) takes all the windows left over, so no window is ever outside
// the area and none overlaps another.
#pragma once
#include "shell/window_placement.h"

#include <vector>

// Windows side by side: rows of n / rows windows, rows = whole square root of n.
std::vector<TRect> TileVerticalRects(int count, int area_width, int area_height);
// Windows stacked: the same with rows and columns exchanged.
std::vector<TRect> TileHorizontalRects(int count, int area_width, int area_height);
// Windows cascaded from the area's corner, each `step` pixels right of and
// below the one before, all of one size: what the area leaves after the
// steps, but at least min_width by min_height, and never larger than the
// area. When the next step would push a window past the area's edge the
// cascade starts again at the corner.
std::vector<TRect> CascadeRects(int count, int area_width, int area_height, int min_width, int min_height, int step);
