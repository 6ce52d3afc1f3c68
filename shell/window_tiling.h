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
