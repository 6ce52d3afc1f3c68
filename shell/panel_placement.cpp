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

int KeepPanelsApart(std::vector<TPanelBox>& panels, int bar_width) {
    auto row = [&](size_t i) { return panels[i].position.top / kTopBarRowHeight; };
    int rows = 0;
    for (int r = 0;; ++r) {
        std::vector<size_t> order;
        bool later = false;
        for (size_t i = 0; i < panels.size(); ++i) {
            if (!panels[i].shown) continue;
            if (row(i) == r) order.push_back(i);
            later = later || row(i) > r;
        }
        if (order.empty() && !later) break;
        if (!order.empty()) rows = r + 1;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return panels[a].position.left < panels[b].position.left; });
        const TPanelBox* before = nullptr;
        bool wrapping = false;  // once one goes on, those after it go too, in their order
        for (size_t i : order) {
            TPanelBox& box = panels[i];
            box.position.left = std::max(0, std::min(box.position.left, bar_width - box.width));
            if (before) box.position.left = std::max(box.position.left, before->position.left + before->width + 2);
            wrapping = wrapping || (before && box.position.left + box.width > bar_width);
            if (wrapping) {
                // On to the next row at the same height within it, as far left
                // as it stood, within the bar: it sits there again when the
                // place it is stored at is read back.
                box.position.top = box.position.top % kTopBarRowHeight + (r + 1) * kTopBarRowHeight;
                box.position.left = std::max(0, std::min(box.position.left, bar_width - box.width));
                continue;
            }
            before = &box;
        }
    }
    return rows;
}
