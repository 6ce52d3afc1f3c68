// swing_source.h — what a chart asks of the swings attached to it. The swings
// manager of the chart pane implements it; the chart never owns it.
#pragma once

class TSwingSource {
public:
    virtual ~TSwingSource() = default;
    // With fewer than 2 pivots in the degree: pivot_bar := -1, next_pivot_bar
    // untouched, false. Otherwise the bar numbers of the degree's pivot at or
    // before `bar` and of the pivot after it (-1 when none); true when the
    // pivot at or before the bar is a low.
    virtual bool GetSwingAtBar(int degree, int bar, int& next_pivot_bar, int& pivot_bar) = 0;
};
