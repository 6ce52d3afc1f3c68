// The time line, time counts and cycle accordion tools on a fake pane: the
// silver line that waits for the next one, counts of days and bars with and
// without repeat up to the last future bar, the accordion on both sides of
// its anchor and to the end of the screen, where every loop must end.
#include "tools/time_line_tools.h"

#include "tools/line_tool_factory.h"
#include "tools/tests/time_tools_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Drives three time tools through the same steps: settings are written, a tool is made, a first
// click sets the anchor, a move redraws the temporary figure and a second click commits. The tests
// then read the committed lines from the pane's line set and compare their dates, mostly against
// steps worked out from the anchor. Settings have to be written before the tool is made. The count
// sets keep their anchor at index 0 while the accordion sets keep it at the end, so the date
// helpers of the two fixtures skip opposite ends.
class TimeLineToolsTest : public TimeToolTest {
protected:
    // The first rows of the count list on, every other row off.
    void WriteCounts(const char* section, const std::vector<int>& counts, bool repeat) {
        std::string text = std::string("[") + section + "]\n";
        // All 36 rows are written, so none is left to a default: {13, 21} gives R1=1,13 and
        // R2=1,21, then 0,0 from R3 on. Each row gets its own colour, 0x100 times its number, so a
        // line's colour tells which row made it.
        for (int i = 1; i <= 36; ++i) {
            const bool on = i <= static_cast<int>(counts.size());
            text += "R" + std::to_string(i) + "=" + (on ? "1," + std::to_string(counts[i - 1]) : "0,0") + "\n";
            text += "Color" + std::to_string(i) + "=" + std::to_string(0x100 * i) + "\n";
        }
        text += std::string("RepeatEnabled=") + (repeat ? "True" : "False") + "\n";
        WriteDesk(text);
    }
    // The dates of the count lines of a committed set (the anchor excluded).
    static std::vector<double> CountDates(const TLineSet& set) {
        std::vector<double> dates;
        for (int i = 1; i < set.Count(); ++i) dates.push_back(set.GetLine(i)->GetDate1());
        return dates;
    }
};

TEST_F(TimeLineToolsTest, PlainLineIsCommittedInSilverAndTheToolWaitsForTheNext) {
    InstallLineTools();
    auto tool = CreateFlyoutTool(5, pane.view, services);
    ASSERT_TRUE(dynamic_cast<TTimeLineTool*>(tool.get()));
    EXPECT_EQ(services.cursor, 30);
    // Two lines from one tool: after each second click it must be back at the first-click state
    // without being made again. Each committed line takes one undo snapshot; the moves take none.
    for (int bar : {10, 20}) {
        EXPECT_EQ(ClickBar(*tool, bar, 120), TLineTool::kWaitClick2);
        MoveBar(*tool, bar + 3, 180);
        EXPECT_EQ(ClickBar(*tool, bar + 3, 180), TLineTool::kWaitClick1) << "the next line";
    }
    ASSERT_EQ(Lines().Count(), 2);
    const TTime& line = dynamic_cast<const TTime&>(*Lines().GetLine(0));
    EXPECT_EQ(line.Color, 0xC0C0C0);
    EXPECT_EQ(line.LabelType, 33);
    EXPECT_EQ(line.GetDate1(), Date(13)) << "the line follows the mouse in time";
    EXPECT_FLOAT_EQ(line.Point2.Price, 180);
    EXPECT_EQ(services.undo_snapshots, 2);
    EXPECT_TRUE(XorBalanced());
}

TEST_F(TimeLineToolsTest, CountsFromTheFirstOfJanuaryInDaysAndBars) {
    struct Case {
        bool calendar, repeat;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "calendar " << c.calendar << " repeat " << c.repeat);
        // Lines of the previous case must go, since the checks below expect one set and read it at
        // index 0.
        services.lines->Clear();
        pane.state.SetCountMode(c.calendar ? TQvState::kCalendarDays : TQvState::kCountBars);
        ShowBars(1, 60);
        WriteCounts(c.calendar ? "CDTimeCounts" : "TDTimeCounts", {13, 21}, c.repeat);
        TTimeCountsTool tool(pane.view, services);
        EXPECT_EQ(services.cursor, 20);
        EXPECT_EQ(Click(tool, Ymd(2024, 1, 1), 120), TLineTool::kWaitClick2);
        Move(tool, Ymd(2024, 3, 1), 200);
        EXPECT_EQ(Click(tool, Ymd(2024, 3, 1), 200), TLineTool::kFinished);
        ASSERT_EQ(Lines().Count(), 1);
        const TTimeLineSet& set = *SetAt(0);
        EXPECT_EQ(TimeAt(set, 0).GetDate1(), Ymd(2024, 1, 1)) << "the anchor";
        EXPECT_EQ(TimeAt(set, 0).LabelType, 5);
        const std::vector<double> dates = CountDates(set);
        for (int i = 1; i < set.Count(); ++i) {
            EXPECT_FLOAT_EQ(set.GetLine(i)->Point2.Price, 200) << "labels follow the mouse";
            EXPECT_EQ(set.GetLine(i)->Extension, 3) << "short lines by default";
            EXPECT_EQ(set.GetLine(i)->LabelType, c.calendar ? 12 : 13);
        }
        if (!c.repeat) {
            // The anchor itself is not counted: 13 from 1 January is 14 January in calendar days,
            // and 13 from bar 1 is bar 14 in bars.
            const std::vector<double> want =
                c.calendar ? std::vector<double>{Ymd(2024, 1, 14), Ymd(2024, 1, 22)}
                           : std::vector<double>{Date(14), Date(22)};
            EXPECT_EQ(dates, want);
            EXPECT_FLOAT_EQ(TimeAt(set, 1).Value, 13);
            EXPECT_EQ(TimeAt(set, 1).Color, 0x100);
            EXPECT_EQ(TimeAt(set, 2).Color, 0x200);
            continue;
        }
        // The 13 row runs every 13 days (bars) while before the last future bar.
        std::vector<double> thirteen;
        // Lines are picked by value because the 21 row repeats in the same set. A repeated line
        // keeps its row's count, so the second one still holds 13, not 26.
        for (int i = 1; i < set.Count(); ++i)
            if (TimeAt(set, i).Value == 13) thirteen.push_back(TimeAt(set, i).GetDate1());
        // Stops here on a short list, as the loop would otherwise prove little and back() below
        // needs an element.
        ASSERT_GT(thirteen.size(), 3u);
        for (size_t k = 0; k < thirteen.size(); ++k) {
            const double want = c.calendar ? Ymd(2024, 1, 1) + 13.0 * (k + 1) : Date(1 + 13 * static_cast<int>(k + 1));
            EXPECT_EQ(thirteen[k], want) << k;
            EXPECT_LT(thirteen[k], LastFuture());
        }
        const double next = c.calendar ? thirteen.back() + 13 : Date(1 + 13 * static_cast<int>(thirteen.size() + 1));
        EXPECT_GE(next, LastFuture()) << "the next one would not be before the last future bar";
        EXPECT_TRUE(XorBalanced());
    }
}

// The refused click leaves the tool waiting for its first point, with no temporary set built.
TEST_F(TimeLineToolsTest, CountsIgnoreAClickAfterTheLastBar) {
    TTimeCountsTool tool(pane.view, services);
    ShowBars(80, 120);
    EXPECT_EQ(Click(tool, LastFuture()), TLineTool::kWaitClick1);
    EXPECT_FALSE(tool.TempSet);
}

class CycleAccordionTest : public TimeToolTest {
protected:
    // The dates of the cycle lines (the anchor, last, excluded), sorted.
    std::vector<int> CycleBars(const TLineSet& set) const {
        std::vector<int> bars;
        for (int i = 0; i + 1 < set.Count(); ++i) bars.push_back(Bar(set.GetLine(i)->GetDate1()));
        std::sort(bars.begin(), bars.end());
        return bars;
    }
    // The distance from anchor to mouse is the cycle length, and its sign is the side the mouse is
    // on. The set returned is the newest one and still belongs to the pane's lines.
    const TTimeLineSet& Draw(TCycleAccordionTool& tool, int anchor, int mouse) {
        EXPECT_EQ(ClickBar(tool, anchor), TLineTool::kWaitClick2);
        MoveBar(tool, mouse, 170);
        EXPECT_EQ(ClickBar(tool, mouse, 170), TLineTool::kFinished);
        EXPECT_TRUE(XorBalanced());
        return *SetAt(Lines().Count() - 1);
    }
};

// Anchor 20 and mouse 30 give a cycle of 10 and four lines, on the mouse's side only. Anchor 40
// and mouse 35 give a cycle of 5 and four lines on each side, 20 to 35 and 45 to 60.
TEST_F(CycleAccordionTest, FourCyclesRightOfTheAnchorAndBothSidesToTheLeft) {
    TCycleAccordionTool right(pane.view, services);
    EXPECT_EQ(services.cursor, 34);
    const TTimeLineSet& r = Draw(right, 20, 30);
    EXPECT_EQ(CycleBars(r), (std::vector<int>{30, 40, 50, 60}));
    const TTime& anchor = TimeAt(r, r.Count() - 1);
    EXPECT_EQ(anchor.GetDate1(), Date(20)) << "the anchor comes last";
    EXPECT_EQ(anchor.Color, 0x000080);
    EXPECT_FLOAT_EQ(TimeAt(r, 0).Value, 10);
    EXPECT_FLOAT_EQ(TimeAt(r, 0).Point2.Price, 170);

    TCycleAccordionTool left(pane.view, services);
    const TTimeLineSet& l = Draw(left, 40, 35);
    EXPECT_EQ(CycleBars(l), (std::vector<int>{20, 25, 30, 35, 45, 50, 55, 60}));
}

TEST_F(CycleAccordionTest, ToTheEndOfTheScreenAlwaysEnds) {
    WriteDesk("[CycleAccordion]\nToEndOfScreen=1\n");
    {
        SCOPED_TRACE("bars, mouse right: up to the last visible bar");
        TCycleAccordionTool tool(pane.view, services);
        ASSERT_TRUE(tool.ToEndOfScreen);
        // A cycle of 8 gives five lines, one more than the usual four; the next would be bar 68,
        // past the last visible bar.
        EXPECT_EQ(CycleBars(Draw(tool, 20, 28)), (std::vector<int>{28, 36, 44, 52, 60}));
    }
    {
        SCOPED_TRACE("bars, mouse left: each side to its own edge");
        TCycleAccordionTool tool(pane.view, services);
        const std::vector<int> bars = CycleBars(Draw(tool, 30, 20));
        // Steps of 10 left from bar 30 give 20, 10 and then 0, which comes out as bar 1.
        EXPECT_EQ(bars.front(), 1) << "bar dates stop at the first bar";
        EXPECT_EQ(bars.back(), 60);
    }
    CalendarDays();
    {
        SCOPED_TRACE("calendar days, mouse left: the +k side runs left and stops at the left edge");
        TCycleAccordionTool tool(pane.view, services);
        const TTimeLineSet& set = Draw(tool, 30, 25);
        EXPECT_GT(set.Count(), 4);
        for (int i = 0; i + 1 < set.Count(); ++i) {
            const double d = set.GetLine(i)->GetDate1();
            // A line may miss the view by less than 8 days on either side; more would mean a loop
            // ran on past its edge.
            EXPECT_GT(d, pane.view.GetFirstVisibleDate() - 8) << i;
            EXPECT_LT(d, pane.view.GetLastVisibleDate() + 8) << i;
        }
    }
    {
        SCOPED_TRACE("a span of 0: no cycle lines");
        // Fewer visible bars make each one wider, so that 0.45 of a day covers the five pixels
        // asserted below.
        ShowBars(20, 40);
        TCycleAccordionTool tool(pane.view, services);
        const double anchor = Date(30);
        EXPECT_EQ(Click(tool, anchor), TLineTool::kWaitClick2);
        // Hours of an intraday bar: five pixels and more, yet less than half a day.
        TChartPoint m{anchor + 0.45, 150, 0, 0};
        ASSERT_GE(tool.AnchorLine->PixelDistance(m), 5);
        // The point goes straight to Move2 and Click2, which keeps the exact fraction of a day
        // that pixels would round. 0.45 comes to a cycle of 0 days, and steps of 0 would never
        // reach the edge of the screen, so no cycle line may be made.
        tool.Move2(m);
        EXPECT_TRUE(tool.Shown);
        EXPECT_EQ(tool.TempSet->Count(), 0);
        EXPECT_EQ(tool.Click2(m), TLineTool::kFinished);
        EXPECT_EQ(SetAt(Lines().Count() - 1)->Count(), 1) << "the anchor alone";
    }
}

}  // namespace
