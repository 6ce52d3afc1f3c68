// bevel.h — the three-dimensional frames the tool controls draw themselves
// (the colour button, its pop-up and palette wells, the roll bar's buttons),
// in the colours of the widget's palette so they follow the desktop's theme.
#pragma once
#include <QPalette>
#include <QRect>

class QPainter;

enum class TBevel {
    Raised,  // a button at rest: light top left, dark bottom right, two lines deep
    Pressed, // a button held down: a dark frame, then a shadow line
    Well,    // a sunken well: the raised frame's colours turned round
};

// Draws the frame on the edge of `r`; the inside, two pixels in, is left as it is.
void DrawBevel(QPainter& painter, const QRect& r, TBevel kind, const QPalette& palette);
