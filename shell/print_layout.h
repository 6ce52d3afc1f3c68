// print_layout.h — the page rectangle a chart is printed into: the page less
// the margins of the settings file, in tenths of an inch per orientation.
#pragma once
#include "shell/window_placement.h"

struct TPrintMargins {
    int left = 7, top = 7, right = 7, bottom = 7;  // tenths of an inch
};

// [PrintMarginsLandscape] or [PrintMarginsPortrait] of QV.INI, 7 each by default.
TPrintMargins ReadPrintMargins(bool landscape);
// [Print] Orientation: 0 portrait, 1 landscape.
bool ReadPrintLandscape();
void WritePrintLandscape(bool landscape);

// Each margin is pixels-per-inch * tenths / 10 to the nearest pixel, an exact
// half to the even one.
TRect PrintPageRect(int page_width, int page_height, int dpi_x, int dpi_y, const TPrintMargins& margins);
