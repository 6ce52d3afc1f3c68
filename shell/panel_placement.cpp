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

void KeepPanelsApart(std::vector<TPanelBox>& panels) {
    std::vector<size_t> order;
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i].shown) order.push_back(i);
    auto row = [&](size_t i) { return panels[i].position.top / kTopBarRowHeight; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (row(a) != row(b)) return row(a) < row(b);
        return panels[a].position.left < panels[b].position.left;
    });
    for (size_t k = 1; k < order.size(); ++k) {
        const TPanelBox& before = panels[order[k - 1]];
        TPanelBox& box = panels[order[k]];
        if (row(order[k - 1]) != row(order[k])) continue;
        box.position.left = std::max(box.position.left, before.position.left + before.width + 2);
    }
}
