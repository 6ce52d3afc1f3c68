// window_tiling.cpp — see window_tiling.h.
#include "shell/window_tiling.h"

#include <algorithm>
#include <cmath>

namespace {
int WholeSquareRoot(int n) {
    int r = static_cast<int>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// Lays `count` windows in `lines` lines of `per_line` each along the line
// direction; the last line holds every window left. `along` is the extent of
// a line, `across` the extent over the lines.
std::vector<TRect> Lay(int count, int along, int across, bool rows) {
    std::vector<TRect> out;
    if (count <= 0) return out;
    const int lines = WholeSquareRoot(count);
    const int per_line = count / lines;
    const int line_size = across / lines;
    int cell = along / per_line;
    int line = 1, pos = 1;
    for (int i = 0; i < count; ++i) {
        const int a = (pos - 1) * cell;
        const int b = (line - 1) * line_size;
        out.push_back(rows ? TRect{a, b, cell, line_size} : TRect{b, a, line_size, cell});
        ++pos;
        if (pos > per_line && line < lines) {
            ++line;
            pos = 1;
            if (line == lines) cell = along / (count - (lines - 1) * per_line);
        }
    }
    return out;
}
}  // namespace

std::vector<TRect> TileVerticalRects(int count, int area_width, int area_height) {
    return Lay(count, area_width, area_height, true);
}

std::vector<TRect> TileHorizontalRects(int count, int area_width, int area_height) {
    return Lay(count, area_height, area_width, false);
}

std::vector<TRect> CascadeRects(int count, int area_width, int area_height, int min_width, int min_height, int step) {
    std::vector<TRect> out;
    if (count <= 0) return out;
    area_width = std::max(area_width, 1);
    area_height = std::max(area_height, 1);
    step = std::max(step, 1);
    const int spread = step * (count - 1);
    const int width = std::min(area_width, std::max(min_width, area_width - spread));
    const int height = std::min(area_height, std::max(min_height, area_height - spread));
    // How many windows fit one cascade before it would leave the area.
    const int fit = std::max(1, std::min((area_width - width) / step, (area_height - height) / step) + 1);
    for (int i = 0; i < count; ++i) {
        const int offset = (i % fit) * step;
        out.push_back({offset, offset, width, height});
    }
    return out;
}
