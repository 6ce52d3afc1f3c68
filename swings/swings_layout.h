// swings_layout.h — the swings of a chart pane as strokes to draw: pen moves,
// coloured lines of a width, and wave-count labels anchored at a pivot. The
// manager lays them out from the pane's conversions; the pane's painter only
// replays them on its canvas.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TSwingStroke {
    enum Kind { kMove, kLine, kLabel };
    Kind kind = kMove;
    int x = 0, y = 0;        // the pivot's pixel
    int32_t color = 0;       // lines: 0x00BBGGRR
    int width = 1;           // lines: pen width
    std::string text;        // labels
    // Labels: the text's top sits this many text heights from the pivot
    // (-2 above a high, +1 below a low); the pen then returns to the pivot.
    int height_offset = 0;
};

using TSwingsLayout = std::vector<TSwingStroke>;

// The wave-count label of a pivot C pivots (after the offset) before the
// last one, for wave kinds 1 to 7; empty where there is none.
std::string WaveCountLabel(int wave_kind, int c);
