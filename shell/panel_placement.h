// panel_placement.h — where a panel of the main window's top control bar
// goes: its stored position where one was stored, brought inside the bar so
// that a position saved on a larger screen cannot leave it out of reach.
#pragma once
#include <vector>

struct TPanelPosition {
    int top = 0;
    int left = 0;
    bool operator==(const TPanelPosition&) const = default;
};

// The bar's rows are this high; panels sit in rows.
inline constexpr int kTopBarRowHeight = 30;
// The bar has this many rows, and more while its panels need them to show whole.
inline constexpr int kTopBarMaxRows = 2;

// `stored` top and left each replace the default only when above 0. The
// result keeps the panel (width by height) inside a bar `bar_width` wide and
// kTopBarMaxRows rows high; a panel wider than the bar starts at its left edge.
TPanelPosition PlaceTopBarPanel(TPanelPosition stored, TPanelPosition fallback, int bar_width, int panel_width,
                                int panel_height);

// A placed panel of the bar, as wide as it is shown.
struct TPanelBox {
    TPanelPosition position;
    int width = 0;
    bool shown = true;
};

// As the control bar does with its bands: panels shown in one row (the row
// their top falls in) never overlap; one that would is moved to follow the
// panel before it in that row (ordered by left, then by their order here).
// A panel that would then run past the right edge of a bar `bar_width` wide
// goes on to the next row, as far left as it stood (within the bar) and
// after the panels there that stand left of it, so that every button
// stays in reach at any width; only a panel wider than the bar alone in its
// row is left at its left edge. The number of rows the shown panels fill.
int KeepPanelsApart(std::vector<TPanelBox>& panels, int bar_width);
