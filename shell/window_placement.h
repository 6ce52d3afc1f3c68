// window_placement.h — where the main window opens, from the [Window] keys of
// the main settings file and the screens at hand. Whatever the file says
// (values off every screen, garbage, sizes of zero), the window opens on a
// screen: a trader must never face a program that starts out of sight.
#pragma once
#include <optional>
#include <vector>

struct TRect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const TRect&) const = default;
};

// What the settings file says, -1 where a key is missing (or unreadable).
struct TSavedPlacement {
    bool force_position = false;
    int force_left = 0, force_top = 0;
    int force_height = -1, force_width = -1;  // -1: the screen's size
    int state = -1;                           // 0 normal, 1 minimized, 2 maximized
    int left = -1, top = -1, width = -1, height = -1;
};

enum class TWindowState { Normal = 0, Minimized = 1, Maximized = 2 };

struct TPlacementResult {
    TWindowState state = TWindowState::Normal;
    TRect bounds;  // normal-state bounds
};

// `design` is the window's own bounds before any setting is applied;
// `screens` the available geometry of each screen, the primary first.
TPlacementResult ComputeWindowPlacement(const TSavedPlacement& saved, const TRect& design,
                                        const std::vector<TRect>& screens);
