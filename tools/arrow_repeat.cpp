// arrow_repeat.cpp — see arrow_repeat.h.
#include "tools/arrow_repeat.h"

void TArrowRepeat::Press(TArrowDirection direction) {
    if (direction == TArrowDirection::kNone) return;
    held_ = direction;
    timer_.Stop();
    if (fire_) fire_(direction);
    // The move may have released the direction (it reached its limit).
    if (held_ == direction) timer_.Start(kFirstDelay);
}

void TArrowRepeat::Tick() {
    if (held_ == TArrowDirection::kNone) {
        timer_.Stop();
        return;
    }
    const TArrowDirection d = held_;
    if (fire_) fire_(d);
    if (held_ == d) timer_.Start(kRepeatDelay);
}

void TArrowRepeat::Release() {
    timer_.Stop();
    held_ = TArrowDirection::kNone;
}
