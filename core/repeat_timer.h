// repeat_timer.h — the timer a held button repeats by: started for one
// interval, started again at each tick. Windows run it on the event loop;
// tests hand in a clock of their own and tick it.
#pragma once

class TRepeatTimer {
public:
    virtual ~TRepeatTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};
