// press_repeat.h — press-and-hold of the main window's view buttons (taller,
// shorter, more, fewer, shift up, down, left, right): the press makes one
// step at once and starts the timer at 100 milliseconds; the first tick is
// skipped, every later one makes a step, so the second step comes after 200
// milliseconds and the others every 100; the release stops it. A quick click
// makes exactly one step.
#pragma once
#include "core/repeat_timer.h"

#include <functional>

class TPressRepeat {
public:
    static constexpr int kInterval = 100;

    void SetTimer(TRepeatTimer* timer) { timer_ = timer; }
    // Runs the step, holds it and starts the timer.
    void Press(std::function<void()> step);
    void Tick();
    // Stops the timer and holds no step.
    void Release();
    bool Holding() const { return static_cast<bool>(step_); }

private:
    TRepeatTimer* timer_ = nullptr;
    std::function<void()> step_;
    bool skip_ = false;
};
