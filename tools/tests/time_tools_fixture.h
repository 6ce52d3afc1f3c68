// time_tools_fixture.h — a fake chart pane for the time tools' tests: daily
// bars from 1 January 2024 over a pane wide enough that a calendar day or a
// bar is several pixels, so a click at a date's pixel gives that date in
// either count mode, and the clicks and moves go through the tools' mouse
// entry points as a user's would.
#pragma once
#include "chart/line_set.h"
#include "chart/time_line.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/qv_state.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/desk_fixture.h"
#include "tools/tests/fake_tool_services.h"

#include <map>
#include <string>

class TimeToolTest : public DeskTest {
protected:
    // 100 weekday bars from Monday 1 January 2024; bars 1..60 on 900 pixels.
    TimeToolTest() : pane(900, 400), services(pane) {
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        pane.chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2024, 1, 1), 100));
        ShowBars(1, 60);
    }
    ~TimeToolTest() override { GlobalOptions().UseSnap = saved_snap_; }

    void SetUp() override {
        DeskTest::SetUp();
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
    double Date(int bar) const { return pane.view.GetBarDate(bar); }
    int Bar(double date) const { return pane.view.DateToBar(date); }
    // A quarter into the day in calendar-day mode, where a pixel column is
    // part of a day and the click takes the bar at or before it.
    int X(double date) const {
        return pane.state.IsCalendarDays() ? pane.view.TimeToX(date + 0.25) : pane.view.DateToX(date);
    }
    int Y(double price) const { return pane.view.PriceToY(price); }
    double LastFuture() const { return pane.view.GetBarDate(pane.chart->TotalBarCount()); }

    int Click(TLineTool& tool, double date, double price = 150) { return tool.MouseDown(X(date), Y(price), false); }
    void Move(TLineTool& tool, double date, double price = 150) { tool.MouseMove(X(date), Y(price), false); }
    int ClickBar(TLineTool& tool, int bar, double price = 150) { return Click(tool, Date(bar), price); }
    void MoveBar(TLineTool& tool, int bar, double price = 150) { Move(tool, Date(bar), price); }

    // Every figure drawn an even number of times: nothing left on the pane.
    bool XorBalanced() const {
        std::map<std::string, int> count;
        for (const auto& f : pane.figures) ++count[f];
        for (const auto& [f, n] : count)
            if (n % 2) return false;
        return true;
    }
    TLineSet& Lines() { return *services.lines; }
    // The committed set at `index` of the pane's objects.
    TTimeLineSet* SetAt(int index) { return dynamic_cast<TTimeLineSet*>(Lines().GetLine(index)); }
    static const TTime& TimeAt(const TLineSet& set, int index) {
        return dynamic_cast<const TTime&>(*set.GetLine(index));
    }

    TFakePane pane;
    TFakeToolServices services;

private:
    bool saved_snap_ = false;
};
