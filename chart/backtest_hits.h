// backtest_hits.h — the backtest hits a chart pane marks: for each hit of a
// study's backtest, the bar it fired on, its direction and target, and
// whether the target was reached within the holding period. The studies
// subsystem's hit list implements it; the pane only draws the hits.
#pragma once

struct TBacktestHitView {
    int bar = 0;             // the bar the hit fired on
    int direction = 1;       // 1 long, 2 short
    float target = 0;        // target price
    bool reached = false;    // the target was reached
    bool complete = false;   // the holding period is over
};

class TBacktestHits {
public:
    virtual ~TBacktestHits() = default;
    virtual int Count() const = 0;
    // Hit i (0-based); false when there is none.
    virtual bool GetHit(int i, TBacktestHitView& hit) const = 0;
    // The holding period in bars.
    virtual int HoldingBars() const = 0;
};
