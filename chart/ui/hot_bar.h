// hot_bar.h — the bar under the mouse in a chart pane. The chart window
// moves it on every mouse move and click; the pane shows it as its bar
// drawn in fuchsia. The highlight is combined with the pane's kept picture
// by exclusive or of the difference between the bar as drawn and the bar in
// fuchsia, so drawing it a second time restores the picture exactly; a full
// repaint of the pane removes it.
#pragma once
#include "core/bar.h"

#include <QImage>
#include <QRect>

class TQvChartBox;

class THotBar : public TBar {
public:
    explicit THotBar(TQvChartBox& pane) : pane_(pane) {}

    // Copies the bar when one is given.
    void SetBar(const TBar* bar);
    // The bar under pixel column x becomes the hot bar (with `snap`, the bar
    // of the primary pivot nearest to it) and is highlighted while bars are shown.
    void Track(int x, int y, bool snap);
    // The pane drew its content again: no highlight is on the picture any more.
    void ForgetHighlight() { shown_ = false; }
    bool HighlightShown() const { return shown_; }

private:
    void XorHighlight();

    TQvChartBox& pane_;
    bool shown_ = false;
    QRect region_;
    QImage difference_;
};
