// pixel_rect.h — a rectangle in pixels, shared by the panes' scales and the
// tool windows' own geometry (one definition for the whole program).
#pragma once

// Right and bottom lie just outside the rectangle.
struct TPixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const TPixelRect&) const = default;
};
