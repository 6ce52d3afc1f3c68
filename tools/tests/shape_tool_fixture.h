// shape_tool_fixture.h — a fake chart pane with 100 daily bars and its own
// settings folder for the channel, fan and square tools' tests: clicks and
// moves by bar and price go through the tools' MouseDown and MouseMove at
// the pixels the view gives, and the pane's XOR figures can be checked for
// balance (every figure drawn an even number of times, so none is left).
#pragma once
#include "chart/line_set.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/desk_fixture.h"
#include "tools/tests/fake_tool_services.h"

#include <string>

class ShapeToolTest : public DeskTest {
protected:
    // Bars 11..30 on a pane 210 wide and 400 high covering prices 100..300;
    // a click on a whole price's row gives that price.
    ShapeToolTest() : ShapeToolTest(210, 400, 11, 30) {}
    // The same bars on a pane of another size showing bars first..last.
    ShapeToolTest(int width, int height, int first, int last) : pane(width, height), services(pane) {
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        pane.chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2024, 1, 1), 100));
        pane.view.SetRange(first, last);
        pane.view.TopPrice = 300;
        pane.view.PriceSpan = 200;
    }
    ~ShapeToolTest() override { GlobalOptions().UseSnap = saved_snap_; }

    int X(int bar) const { return pane.view.BarToX(bar); }
    int Y(double price) const { return pane.view.PriceToY(price); }
    double Date(int bar) const { return pane.chart->GetBar(bar).Date; }
    int Bar(double date) const { return pane.view.DateToBar(date); }

    int Click(TLineTool& tool, int bar, double price) { return tool.MouseDown(X(bar), Y(price), false); }
    void Move(TLineTool& tool, int bar, double price) { tool.MouseMove(X(bar), Y(price), false); }

    // Every figure drawn an even number of times: nothing left on the pane.
    bool XorBalanced() const { return XorFiguresBalanced(pane); }
    TLineSet& Lines() { return *services.lines; }

    TFakePane pane;
    TFakeToolServices services;

private:
    bool saved_snap_ = false;
};
