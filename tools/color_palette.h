// color_palette.h — the geometry and rules of the colour button's pop-up
// palette, kept apart from the window so they are tested without one: the
// twenty shared colours, which cell a colour or a pixel falls on, where each
// cell is drawn and where the pop-up opens beside its button.
// Colours are the windowing system's 0x00BBGGRR integers.
#pragma once
#include "chart/pixel_rect.h"

#include <array>
#include <cstdint>

struct TPixelPoint {
    int x = 0, y = 0;
    bool operator==(const TPixelPoint&) const = default;
};

// The palette in cell order: column = index / 5, row = index % 5.
inline constexpr int kPaletteCount = 20;
inline constexpr std::array<int32_t, kPaletteCount> kPaletteColors = {
    16777215, 255,     65280,   16711680, 12639424,   // white, red, lime, blue, pale green
    0,        128,     32768,   8388608,  15780518,   // black, maroon, green, navy, pale blue
    12632256, 65535,   16776960, 16711935, 15793151,  // silver, yellow, aqua, fuchsia, cream
    8421504,  32896,   8421376, 8388736,  10789024,   // grey, olive, teal, purple, medium grey
};

// The cell beside the "More" button showing a colour outside the palette.
inline constexpr int kExtraCell = kPaletteCount;
inline constexpr int kNoCell = -1;

inline constexpr int kPopupWidth = 78;
inline constexpr int kPopupHeight = 128;
// The pop-up's "More" button.
inline constexpr TPixelRect kMoreButtonRect{3, 101, 56, 123};

// The cell a colour highlights when the pop-up opens: the last palette entry
// equal to it, else the extra cell.
int PaletteCellOf(int32_t color);

// Where cell `cell` (0..19, or the extra cell) is drawn, 16 by 16.
TPixelRect PaletteCellRect(int cell);

// The cell under a point of the pop-up, or kNoCell. The extra cell answers
// only while it is shown.
int PaletteCellAt(int x, int y, bool extra_shown);

// The colour a pick of `cell` gives: a palette colour, or the owner's own
// colour for the extra cell.
int32_t PaletteCellColor(int cell, int32_t owner_color);

// The pop-up's top left corner on the screen: below the button, left edges
// together; above it when it does not fit below; moved left to stay within
// the screen's right edge and right to the screen's left edge.
TPixelPoint PlacePalettePopup(const TPixelRect& button, const TPixelRect& screen);
