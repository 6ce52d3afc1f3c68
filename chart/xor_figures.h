// xor_figures.h — where the transient figures of a pane are drawn: the
// cross-hair, the keyboard marker, the zoom frame and the rubber bands of the
// line tools. Every figure is combined with the pane's picture by exclusive
// or, so drawing the same figure a second time removes it and leaves the
// picture as it was. A full repaint of the pane also removes them; whoever
// keeps a figure shown draws it again after the repaint.
#pragma once
#include <cstdint>

// Colours are the windowing system's 0x00BBGGRR integers.
inline constexpr int32_t kXorInvert = 0x00FFFFFF;  // exclusive or with white inverts

class TXorFigures {
public:
    virtual ~TXorFigures() = default;
    // A line between two pixels, both ends included.
    virtual void XorLine(int x1, int y1, int x2, int y2, int32_t color, bool dotted) = 0;
    // The outline of the rectangle with these corners (in either order);
    // nothing for a rectangle without width or height.
    virtual void XorRect(int x1, int y1, int x2, int y2, int32_t color, bool dotted) = 0;
};
