// window_placement.cpp — see window_placement.h.
#include "shell/window_placement.h"

#include <algorithm>

namespace {

constexpr int kMinSize = 200;
// Settings can hold any integer; beyond this no screen exists, and the sums
// of positions and sizes must not overflow.
constexpr int kLimit = 1000000;

int Sane(int v) { return std::clamp(v, -kLimit, kLimit); }

long long Overlap(const TRect& a, const TRect& b) {
    const int w = std::min(a.Right(), b.Right()) - std::max(a.left, b.left);
    const int h = std::min(a.Bottom(), b.Bottom()) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? static_cast<long long>(w) * h : 0;
}

// Shrinks the bounds to fit the screen they overlap most (the primary when
// none) and moves them wholly onto it.
TRect KeepOnScreen(TRect r, const std::vector<TRect>& screens) {
    if (screens.empty()) return r;
    const TRect* best = &screens.front();
    for (const auto& s : screens)
        if (Overlap(r, s) > Overlap(r, *best)) best = &s;
    const TRect& s = *best;
    r.width = std::clamp(r.width, std::min(kMinSize, s.width), s.width);
    r.height = std::clamp(r.height, std::min(kMinSize, s.height), s.height);
    // The whole window on that screen, title bar included.
    r.left = std::clamp(r.left, s.left, s.Right() - r.width);
    r.top = std::clamp(r.top, s.top, s.Bottom() - r.height);
    return r;
}

}  // namespace

TPlacementResult ComputeWindowPlacement(const TSavedPlacement& given, const TRect& design,
                                        const std::vector<TRect>& screens) {
    TSavedPlacement saved = given;
    for (int* v : {&saved.force_left, &saved.force_top, &saved.force_height, &saved.force_width, &saved.left,
                   &saved.top, &saved.width, &saved.height})
        *v = Sane(*v);
    TPlacementResult out;
    out.bounds = design;
    const TRect primary = screens.empty() ? TRect{0, 0, 1024, 768} : screens.front();
    // A position past the right or bottom edge of every screen goes back to
    // 0; one on a second screen stays there.
    TRect desktop = primary;
    for (const auto& s : screens) {
        const int right = std::max(desktop.Right(), s.Right()), bottom = std::max(desktop.Bottom(), s.Bottom());
        desktop.left = std::min(desktop.left, s.left);
        desktop.top = std::min(desktop.top, s.top);
        desktop.width = right - desktop.left;
        desktop.height = bottom - desktop.top;
    }
    if (saved.force_position) {
        out.bounds.left = saved.force_left;
        out.bounds.top = saved.force_top;
        out.bounds.width = saved.force_width < 0 ? primary.width : saved.force_width;
        out.bounds.height = saved.force_height < 0 ? primary.height : saved.force_height;
    } else if (saved.state != -1) {
        if (saved.state >= 0 && saved.state <= 2) out.state = static_cast<TWindowState>(saved.state);
        if (out.state == TWindowState::Normal) {
            if (saved.left != -1) out.bounds.left = saved.left > desktop.Right() - 10 ? 0 : saved.left;
            if (saved.width != -1) out.bounds.width = saved.width;
            if (saved.top != -1) out.bounds.top = saved.top > desktop.Bottom() - 10 ? 0 : saved.top;
            if (saved.height != -1) out.bounds.height = saved.height;
        }
    }
    out.bounds = KeepOnScreen(out.bounds, screens);
    return out;
}
