#include "tools/roll_bar_layout.h"

TRollBarRects RollBarRects(int width, int height, const TRollBarShown& shown) {
    const int top = (height - kRollBarHeight) / 2;
    const auto at = [&](int left, int right) { return TPixelRect{left, top, right, top + kRollBarHeight}; };
    TRollBarRects r;
    // The places from the right: close at the edge, roll-up left of it, then
    // minimize; a hidden button gives its place to the one on its left.
    const TPixelRect close_place = at(width - 15, width);
    const TPixelRect roll_up_place = at(width - 32, width - 17);
    if (shown.close) r.close = close_place;
    if (shown.roll_up) r.roll_up = shown.close ? roll_up_place : close_place;
    if (shown.minimize) {
        if (shown.close && shown.roll_up) r.minimize = at(width - 47, width - 32);
        else if (shown.roll_up) r.minimize = at(width - 30, width - 15);  // the roll-up place, 2 pixels right
        else if (shown.close) r.minimize = roll_up_place;
        else r.minimize = close_place;  // alone, it keeps to the right edge
    }
    if (shown.icon) r.icon = {0, 0, height, height};
    return r;
}

namespace {

// `steps` heights from `from` moving by `by` each time.
void AddSteps(std::vector<int>& heights, int from, int by, int steps) {
    for (int i = 1; i <= steps; ++i) heights.push_back(from + by * i);
}

}  // namespace

std::vector<int> TRollUpState::RollUp(TSizeLimits& limits, int form_height, int client_height, int bar_height,
                                      bool animate, int steps) {
    std::vector<int> heights;
    if (rolled_up_) return heights;
    client_height_ = client_height;
    min_height_ = limits.min_height;
    max_height_ = limits.max_height;
    limits.min_height = RolledUpHeight(form_height, bar_height, client_height);
    if (animate && steps > 0) AddSteps(heights, client_height, -((client_height - bar_height - 1) / steps), steps);
    limits.max_height = limits.min_height;
    heights.push_back(bar_height + 1);
    rolled_up_ = true;
    return heights;
}

std::vector<int> TRollUpState::RollDown(TSizeLimits& limits, int bar_height, bool animate, int steps) {
    std::vector<int> heights;
    if (!rolled_up_) return heights;
    limits.max_height = max_height_;
    if (animate && steps > 0) AddSteps(heights, bar_height + 1, (client_height_ - bar_height - 1) / steps, steps);
    // A window that had no lower limit before keeps the rolled-up one as its
    // floor, as it always has.
    if (min_height_ > 0) limits.min_height = min_height_;
    heights.push_back(client_height_);
    rolled_up_ = false;
    return heights;
}
