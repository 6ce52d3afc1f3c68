// print_layout.cpp — see print_layout.h.
#include "shell/print_layout.h"

#include "core/ini_access.h"

#include <cmath>

// Reads the print settings and turns margins in tenths of an inch into a page rectangle in pixels,
// each axis using its own resolution.
TPrintMargins ReadPrintMargins(bool landscape) {
    const char* section = landscape ? "PrintMarginsLandscape" : "PrintMarginsPortrait";
    TPrintMargins m;
    m.left = ReadMainIniInteger(section, "Left", 7);
    m.top = ReadMainIniInteger(section, "Top", 7);
    m.right = ReadMainIniInteger(section, "Right", 7);
    m.bottom = ReadMainIniInteger(section, "Bottom", 7);
    return m;
}

// A stored value other than 1 reads as portrait.
bool ReadPrintLandscape() { return ReadMainIniInteger("Print", "Orientation", 0) == 1; }

void WritePrintLandscape(bool landscape) { WriteMainIniInteger("Print", "Orientation", landscape ? 1 : 0); }

namespace {
int Margin(int dpi, int tenths) {
    // Round half to even, as the default rounding mode does.
    return static_cast<int>(std::nearbyint(static_cast<double>(dpi) * tenths / 10.0));
}
}  // namespace

// A 2550 by 3300 page at 300 dpi with margins of 7 loses 210 pixels per side, giving left 210, top
// 210, width 2130 and height 2880.
TRect PrintPageRect(int page_width, int page_height, int dpi_x, int dpi_y, const TPrintMargins& m) {
    const int left = Margin(dpi_x, m.left);
    const int top = Margin(dpi_y, m.top);
    const int right = page_width - Margin(dpi_x, m.right);
    const int bottom = page_height - Margin(dpi_y, m.bottom);
    return {left, top, right - left, bottom - top};
}
