#include "tools/color_palette.h"

int PaletteCellOf(int32_t color) {
    int cell = kExtraCell;
    for (int i = 0; i < kPaletteCount; ++i)
        if (kPaletteColors[i] == color) cell = i;
    return cell;
}

TPixelRect PaletteCellRect(int cell) {
    if (cell == kExtraCell) return {58, 106, 74, 122};
    if (cell < 0 || cell >= kPaletteCount) return {};
    const int left = (cell / 5) * 18 + 4;
    const int top = (cell % 5) * 18 + 4;
    return {left, top, left + 16, top + 16};
}

namespace {

// The bands of the palette's columns and rows, both ends inclusive; they are
// not all of one width, and the pointer answers to each as drawn.
int BandOf(int v, const int (&starts)[6]) {
    for (int i = 0; i + 1 < 6; ++i)
        if (v >= starts[i] && v < starts[i + 1]) return i;
    return -1;
}

constexpr int kColumnStarts[6] = {3, 21, 40, 57, 75, 75};
constexpr int kRowStarts[6] = {3, 21, 40, 57, 76, 93};

}  // namespace

int PaletteCellAt(int x, int y, bool extra_shown) {
    if (extra_shown && x >= 57 && x <= 74 && y >= 105 && y <= 122) return kExtraCell;
    if (x < 3 || x > 74 || y < 3 || y > 92) return kNoCell;
    const int column = BandOf(x, kColumnStarts);
    const int row = BandOf(y, kRowStarts);
    if (column < 0 || row < 0) return kNoCell;
    return column * 5 + row;
}

int32_t PaletteCellColor(int cell, int32_t owner_color) {
    if (cell >= 0 && cell < kPaletteCount) return kPaletteColors[cell];
    return owner_color;
}

TPixelPoint PlacePalettePopup(const TPixelRect& button, const TPixelRect& screen) {
    // The button's client point (1, height - 2) moved by (-1, +2): its lower
    // left corner.
    TPixelPoint at{button.left, button.bottom};
    if (at.y + kPopupHeight > screen.bottom) at.y = button.top - kPopupHeight;
    if (at.x + kPopupWidth > screen.right) at.x = screen.right - kPopupWidth;
    if (button.left < screen.left) at.x = screen.left;
    return at;
}
