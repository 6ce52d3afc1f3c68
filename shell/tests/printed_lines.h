// printed_lines.h — measuring a line on a printed page or a pane's picture,
// for the tests that check a printed line keeps its screen thickness.
#pragma once
#include <QImage>
#include <QRect>

#include <algorithm>
#include <vector>

namespace printed_lines {

// The thickness across a straight line of `color` in `area`: the longest run
// of the colour along the line's direction is taken as the line, and the
// colour's run across it is measured at nine points along it; the median
// passes over a mark crossing it or a tick joining it.
inline int LineThickness(const QImage& page, const QRect& area, QRgb color, bool horizontal) {
    const QRect a = area.intersected(page.rect());
    auto is = [&](int along, int across) {
        return horizontal ? page.pixel(along, across) == color : page.pixel(across, along) == color;
    };
    const int along_first = horizontal ? a.left() : a.top(), along_last = horizontal ? a.right() : a.bottom();
    const int across_first = horizontal ? a.top() : a.left(), across_last = horizontal ? a.bottom() : a.right();
    int best = 0, best_at = -1, best_start = 0;
    for (int c = across_first; c <= across_last; ++c) {
        int run = 0;
        for (int l = along_first; l <= along_last; ++l) {
            run = is(l, c) ? run + 1 : 0;
            if (run > best) best = run, best_at = c, best_start = l - run + 1;
        }
    }
    if (best_at < 0) return 0;
    std::vector<int> widths;
    for (int k = 1; k <= 9; ++k) {
        const int l = best_start + best * k / 10;
        int from = best_at, to = best_at;
        while (from > across_first && is(l, from - 1)) --from;
        while (to < across_last && is(l, to + 1)) ++to;
        widths.push_back(to - from + 1);
    }
    std::sort(widths.begin(), widths.end());
    return widths[widths.size() / 2];
}

}  // namespace printed_lines
