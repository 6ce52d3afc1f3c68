// press_repeat.cpp — see press_repeat.h.
#include "shell/press_repeat.h"

// Repeats a held action: Press runs the step and stores it, each Tick rearms the timer while a
// step is held, and Release drops the step and stops the timer.
void TPressRepeat::Press(std::function<void()> step) {
    if (timer_) timer_->Stop();
    step_ = nullptr;
    if (!step) return;
    step();
    step_ = std::move(step);
    skip_ = true;
    if (timer_) timer_->Start(kInterval);
}

void TPressRepeat::Tick() {
    if (!step_) {
        if (timer_) timer_->Stop();
        return;
    }
    if (!skip_) step_();
    skip_ = false;
    if (step_ && timer_) timer_->Start(kInterval);
}

void TPressRepeat::Release() {
    if (timer_) timer_->Stop();
    step_ = nullptr;
}
