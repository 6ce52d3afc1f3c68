// arrow_repeat.h — the repeat of the arrow pad that moves a selection on the
// chart: a press moves once at once, again after half a second, then every
// 90 milliseconds until the button is released. The timer is handed in, so
// the window runs it on the event loop and tests on a clock of their own.
#pragma once
#include "core/repeat_timer.h"

#include <functional>

enum class TArrowDirection { kNone = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

class TArrowRepeat {
public:
    static constexpr int kFirstDelay = 500;
    static constexpr int kRepeatDelay = 90;

    TArrowRepeat(TRepeatTimer& timer, std::function<void(TArrowDirection)> fire)
        : timer_(timer), fire_(std::move(fire)) {}

    // Holds `direction`, moves once and waits the first delay.
    void Press(TArrowDirection direction);
    // The timer ran out while a direction is held: moves and waits the short delay.
    void Tick();
    // Stops the timer and holds no direction.
    void Release();
    TArrowDirection Held() const { return held_; }

private:
    TRepeatTimer& timer_;
    std::function<void(TArrowDirection)> fire_;
    TArrowDirection held_ = TArrowDirection::kNone;
};
