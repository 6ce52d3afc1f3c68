// time_tools_fixture.h — the shape tools' fake pane (100 weekday bars from
// Monday 1 January 2024) made wide enough for the time tools' tests that a
// calendar day or a bar is several pixels, so a click at a date's pixel gives
// that date in either count mode; clicks and moves go through the tools'
// mouse entry points as a user's would.
#pragma once
#include "chart/time_line.h"
#include "core/qv_state.h"
#include "tools/tests/shape_tool_fixture.h"

class TimeToolTest : public ShapeToolTest {
protected:
    // Bars 1..60 on 900 pixels.
    TimeToolTest() : ShapeToolTest(900, 400, 1, 60) {}

    void SetUp() override {
        ShapeToolTest::SetUp();
        WriteDesk("");
    }

    void ShowBars(int first, int last) {
        pane.view.SetRange(first, last);
        pane.view.TopPrice = 300;
        pane.view.PriceSpan = 200;
    }
    void CalendarDays() {
        pane.state.SetCountMode(TQvState::kCalendarDays);
        ShowBars(pane.view.FirstVisibleBar, pane.view.LastVisibleBar);
    }

    static double Ymd(int y, int m, int d) { return fixtures::Day(y, m, d); }
    // Future bars included.
    double Date(int bar) const { return pane.view.GetBarDate(bar); }
    // A quarter into the day in calendar-day mode, where a pixel column is
    // part of a day and the click takes the bar at or before it.
    int X(double date) const {
        return pane.state.IsCalendarDays() ? pane.view.TimeToX(date + 0.25) : pane.view.DateToX(date);
    }
    double LastFuture() const { return pane.view.GetBarDate(pane.chart->TotalBarCount()); }

    int Click(TLineTool& tool, double date, double price = 150) { return tool.MouseDown(X(date), Y(price), false); }
    void Move(TLineTool& tool, double date, double price = 150) { tool.MouseMove(X(date), Y(price), false); }
    int ClickBar(TLineTool& tool, int bar, double price = 150) { return Click(tool, Date(bar), price); }
    void MoveBar(TLineTool& tool, int bar, double price = 150) { Move(tool, Date(bar), price); }

    // The committed set at `index` of the pane's objects.
    TTimeLineSet* SetAt(int index) { return dynamic_cast<TTimeLineSet*>(Lines().GetLine(index)); }
    static const TTime& TimeAt(const TLineSet& set, int index) {
        return dynamic_cast<const TTime&>(*set.GetLine(index));
    }
};
