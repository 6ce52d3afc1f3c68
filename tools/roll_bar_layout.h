// roll_bar_layout.h — the arithmetic of the roll-up caption bar of the small
// tool windows, apart from the window: where its buttons and icon sit for
// each choice of shown buttons, and the heights and size limits a window
// passes through when it rolls up to its bar and down again. A rolled-up
// window holds its height by equal minimum and maximum heights, so the user
// cannot drag it taller until it is rolled down.
#pragma once
#include "tools/color_palette.h"

#include <vector>

inline constexpr int kRollBarHeight = 13;
inline constexpr int kRollBarButtonWidth = 15;

struct TRollBarShown {
    bool minimize = true, roll_up = true, close = true, icon = true;
};

// The screen rectangles of the bar's parts in its own pixels; a hidden part
// has an empty rectangle.
struct TRollBarRects {
    TPixelRect minimize, roll_up, close, icon;
};

TRollBarRects RollBarRects(int width, int height, const TRollBarShown& shown);

// The size limits the window answers the window system with; 0 is no limit.
struct TSizeLimits {
    int min_width = 0, max_width = 0, min_height = 0, max_height = 0;
    bool operator==(const TSizeLimits&) const = default;
};

// Rolling up and down: what was remembered on the way up and given back on
// the way down. Each call returns the client heights to set in turn (the
// animation's steps, then the final one) and changes `limits` as the window
// must answer from then on.
class TRollUpState {
public:
    bool IsRolledUp() const { return rolled_up_; }
    int RememberedClientHeight() const { return client_height_; }

    // `form_height` is the window's outer height, `client_height` its inside.
    std::vector<int> RollUp(TSizeLimits& limits, int form_height, int client_height, int bar_height,
                            bool animate, int steps);
    std::vector<int> RollDown(TSizeLimits& limits, int bar_height, bool animate, int steps);

private:
    bool rolled_up_ = false;
    int client_height_ = 0;
    int min_height_ = 0;
    int max_height_ = 0;
};

// The height a rolled-up window keeps: its frame and the bar, one pixel more.
inline int RolledUpHeight(int form_height, int bar_height, int client_height) {
    return form_height + bar_height - client_height + 1;
}
