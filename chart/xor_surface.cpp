// xor_surface.cpp — drawing on the exclusive-or figures.
#include "chart/xor_surface.h"

#include "chart/graph_scale.h"
#include "chart/xor_figures.h"
#include "core/log.h"

#include <cstdlib>

namespace {
// A pixel beyond the pane's reach is refused, as on the canvas.
bool Placeable(int x, int y) {
    // The limit itself is still accepted. EOutOfRange is built only for its message and is not
    // thrown.
    if (std::abs(x) <= kMaxPixelMagnitude && std::abs(y) <= kMaxPixelMagnitude) return true;
    Log().LogDebug(EOutOfRange().what());
    return false;
}
}  // namespace

void TXorSurface::PushPen() { saved_.push_back(pen_); }
void TXorSurface::PopPen() {
    // A pop without a matching push leaves the current pen as it is.
    if (saved_.empty()) return;
    pen_ = saved_.back();
    saved_.pop_back();
}
void TXorSurface::MoveTo(int x, int y) {
    placed_ = Placeable(x, y);
    x_ = x;
    y_ = y;
}
// A line needs both ends placeable. The position moves even when nothing is drawn, so the next
// line starts here. Any style other than solid and clear becomes dotted.
void TXorSurface::LineTo(int x, int y) {
    const bool from = placed_;
    placed_ = Placeable(x, y);
    if (from && placed_ && pen_.style != kPenClear)
        figures_.XorLine(x_, y_, x, y, pen_.color, pen_.style != kPenSolid);
    x_ = x;
    y_ = y;
}
void TXorSurface::Rectangle(int x1, int y1, int x2, int y2) {
    if (Placeable(x1, y1) && Placeable(x2, y2) && pen_.style != kPenClear)
        figures_.XorRect(x1, y1, x2, y2, pen_.color, pen_.style != kPenSolid);
}
