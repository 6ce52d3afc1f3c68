// panel_placement.cpp — see panel_placement.h.
#include "shell/panel_placement.h"

#include <algorithm>

TPanelPosition PlaceTopBarPanel(TPanelPosition stored, TPanelPosition fallback, int bar_width, int panel_width,
                                int panel_height) {
    TPanelPosition p = fallback;
    if (stored.top > 0) p.top = stored.top;
    if (stored.left > 0) p.left = stored.left;
    const int bar_height = kTopBarRowHeight * kTopBarMaxRows;
    p.left = std::max(0, std::min(p.left, bar_width - panel_width));
    p.top = std::max(0, std::min(p.top, bar_height - panel_height));
    return p;
}
