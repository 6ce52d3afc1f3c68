/*
 * Draws two nested one-pixel frames in palette colours, saving the painter's state first and
 * restoring it afterwards so the caller's pen survives.
 */
#include "tools/ui/bevel.h"

#include <QPainter>

namespace {

// One rectangle outline in two colours: top and left, then bottom and right.
void Outline(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
    p.setPen(top_left);
    // These two lines stop one pixel short, leaving the bottom left and top right corners to the
    // second colour. For QRect(0, 0, 10, 10), right() and bottom() are 9: the left line covers y 0
    // to 8, the bottom line x 0 to 9.
    p.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.setPen(bottom_right);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

}  // namespace

void DrawBevel(QPainter& painter, const QRect& r, TBevel kind, const QPalette& palette) {
    painter.save();
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const QColor black = palette.color(QPalette::Shadow);
    switch (kind) {
    case TBevel::Raised:
        Outline(painter, r, palette.color(QPalette::Light), black);
        Outline(painter, inner, palette.color(QPalette::Midlight), palette.color(QPalette::Dark));
        break;
    case TBevel::Pressed:
        Outline(painter, r, black, black);
        Outline(painter, inner, palette.color(QPalette::Dark), palette.color(QPalette::Button));
        break;
    case TBevel::Well:
        Outline(painter, r, palette.color(QPalette::Dark), palette.color(QPalette::Light));
        Outline(painter, inner, black, palette.color(QPalette::Midlight));
        break;
    }
    painter.restore();
}
