// The Gann angles and price-time square tools driven with the mouse on a
// fake pane: the fan's ends at multiples of the base rise and the UseTics
// slope, the square's horizontal and vertical ratio lines (the vertical at
// half the calendar width on a daily chart), the repeat skipping squares no
// bar touches, a square of no height drawn once, one undo step per commit
// and no XOR figure left behind.
#include "tools/angle_tools.h"
#include "tools/line_tool_factory.h"
#include "tools/square_tool.h"

#include "chart/trend.h"
#include "tools/tests/shape_tool_fixture.h"

#include <gtest/gtest.h>

namespace {

// Rows "R1".."Rn": the given texts, the rest disabled.
std::string RowsText(std::initializer_list<const char*> enabled, int count, const char* off) {
    std::string text;
    int i = 1;
    for (const char* row : enabled) text += "R" + std::to_string(i++) + "=" + row + "\n";
    for (; i <= count; ++i) text += "R" + std::to_string(i) + "=" + off + "\n";
    return text;
}

using FanSquareTest = ShapeToolTest;

TEST_F(FanSquareTest, GannAnglesEndAtMultiplesOfTheBaseRise) {
    WriteDesk("[GannOptions]\n" + RowsText({"1,1x1", "1,1x2", "1,2x1"}, 18, "0,1x1"));
    TGannAnglesTool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 19);
    EXPECT_EQ(Click(tool, 12, 150), TLineTool::kWaitClick2);
    Move(tool, 18, 190);
    tool.RedrawRubberBand();
    tool.RedrawRubberBand();
    Move(tool, 22, 160);
    EXPECT_EQ(Click(tool, 22, 160), TLineTool::kFinished);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(services.undo_snapshots, 1);
    EXPECT_TRUE(XorBalanced());
    auto* set = dynamic_cast<TLineSet*>(Lines().GetLine(0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 3);  // the base line itself is not kept
    const float want[] = {160, 155, 170};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Bar(set->GetLine(i)->Point1.Date), 12) << i;
        EXPECT_EQ(Bar(set->GetLine(i)->Point2.Date), 22) << i;
        EXPECT_FLOAT_EQ(set->GetLine(i)->Point2.Price, want[i]) << i;
    }
}

TEST_F(FanSquareTest, GannUseTicsRisesTicksPerBarWhateverTheMouse) {
    WriteDesk("[GannOptions]\nDefine1x1=UseTics\nTicsPerBar=10\nDrawDir=Up\n" +
              RowsText({"1,1x1", "1,2x1"}, 18, "0,1x1"));
    TGannAnglesTool tool(pane.view, services);
    Click(tool, 12, 150);
    Move(tool, 22, 250);
    const double step = pane.chart->GetPriceStep();
    EXPECT_NEAR(tool.Line->Point2.Price, 150 + 10 * 10 * step, 1e-4);
    Click(tool, 22, 120);
    auto* set = dynamic_cast<TLineSet*>(Lines().GetLine(0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 2);
    EXPECT_NEAR(set->GetLine(0)->Point2.Price, 150 + 100 * step, 1e-4);
    EXPECT_NEAR(set->GetLine(1)->Point2.Price, 150 + 200 * step, 1e-4);
    EXPECT_TRUE(XorBalanced());
}

// The same prices quoted in 32nds with a half flag (code 32) and as plain
// 32nds (code -5): a tick is the smallest change each shows, 1/64 and 1/32,
// so the 1x1 at 10 ticks per bar rises 10/64 and 10/32 per bar; a code of
// five decimals rises 10/100000, and every other code of 8 or more, showing
// four decimals, 10/10000.
TEST_F(FanSquareTest, GannUseTicsRisesByTheCodesOwnTick) {
    WriteDesk("[GannOptions]\nDefine1x1=UseTics\nTicsPerBar=10\nDrawDir=Up\n" + RowsText({"1,1x1"}, 18, "0,1x1"));
    struct Case { int32_t code; double rise_per_bar; };
    const Case cases[] = {{32, 10.0 / 64}, {-5, 10.0 / 32}, {44, 10.0 / 320}, {5, 10 * 1e-5}, {-24, 10.0 / 2000},
                          {8, 10 * 1e-4},   {45, 10 * 1e-4},  {7, 10 * 1e-7}};
    for (const auto& c : cases) {
        pane.chart = TChart::CreateFromBars('D', c.code, fixtures::Weekdays(fixtures::Day(2024, 1, 1), 100));
        ASSERT_EQ(pane.chart->GetPriceType(), c.code);
        const int before = Lines().Count();
        TGannAnglesTool tool(pane.view, services);
        Click(tool, 12, 150);
        Move(tool, 22, 250);
        Click(tool, 22, 250);
        ASSERT_EQ(Lines().Count(), before + 1) << "code " << c.code;
        auto* set = dynamic_cast<TLineSet*>(Lines().GetLine(before));
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->Count(), 1);
        const TLine& one = *set->GetLine(0);
        EXPECT_EQ(Bar(one.Point2.Date) - Bar(one.Point1.Date), 10);
        EXPECT_NEAR(one.Point2.Price - one.Point1.Price, 10 * c.rise_per_bar, 3e-5) << "code " << c.code;
    }
}

class SquareToolTest : public ShapeToolTest {
protected:
    void Desk(const std::string& options) {
        WriteDesk("[PTSquareOptions]\n" + options + "[PTSquareHorizontalRatios]\n" +
                  RowsText({"1,0.5"}, 12, "0,0") + "[PTSquareVerticalRatios]\n" + RowsText({"1,0.5"}, 12, "0,0") +
                  "[PTSquareAngleRatios]\n" + RowsText({}, 12, "0,0"));
    }
    TPTSqrLineSet* Square(int i) { return dynamic_cast<TPTSqrLineSet*>(Lines().GetLine(i)); }
};

TEST_F(SquareToolTest, RatioLinesAcrossTheBoxAndVerticalsByCalendarDays) {
    Desk("");
    auto tool = std::make_unique<TPTSquareTool>(pane.view, services, false);
    EXPECT_EQ(services.cursor, -1);  // the tool's own cross-hair instead
    EXPECT_EQ(services.crosshair_draws, 1);
    Move(*tool, 12, 150);
    EXPECT_FALSE(tool->StatusText1.empty());
    EXPECT_EQ(Click(*tool, 12, 150), TLineTool::kWaitClick2);
    Move(*tool, 19, 170);
    EXPECT_FALSE(tool->StatusText2.empty());
    EXPECT_EQ(Click(*tool, 19, 160), TLineTool::kFinished);
    EXPECT_EQ(services.undo_snapshots, 1);
    EXPECT_TRUE(XorBalanced());
    ASSERT_EQ(Lines().Count(), 1);
    TPTSqrLineSet* sq = Square(0);
    ASSERT_NE(sq, nullptr);
    ASSERT_EQ(sq->Count(), 2);
    const TLine& h = *sq->GetLine(0);
    EXPECT_FLOAT_EQ(h.Point1.Price, 155);
    EXPECT_FLOAT_EQ(h.Point2.Price, 155);
    EXPECT_EQ(h.Point1.Date, Date(12));
    EXPECT_EQ(h.Point2.Date, Date(19));
    // Bars 12 to 19 span nine calendar days over a weekend: the half is
    // 4.5 days on, not the date of bar 15 or 16.
    const TLine& v = *sq->GetLine(1);
    EXPECT_DOUBLE_EQ(v.Point1.Date, Date(12) + (Date(19) - Date(12)) / 2);
    EXPECT_DOUBLE_EQ(v.Point1.Date, v.Point2.Date);
    EXPECT_FLOAT_EQ(v.Point1.Price, 150);
    EXPECT_FLOAT_EQ(v.Point2.Price, 160);
    tool.reset();
    EXPECT_EQ(services.crosshair_hides, 1);
}

TEST_F(SquareToolTest, RepeatSkipsSquaresNoBarTouches) {
    Desk("Repeat=1\n");
    TPTSquareTool tool(pane.view, services, false);
    Click(tool, 12, 120);
    EXPECT_EQ(services.busy_times, 0);
    Click(tool, 14, 125);
    EXPECT_EQ(services.undo_snapshots, 1);
    // The hourglass while the squares were built, and the cursor back after.
    EXPECT_EQ(services.busy_times, 1);
    EXPECT_EQ(services.busy, 0);
    ASSERT_GT(Lines().Count(), 1);
    // The clicked square (bars 12..14, 120..125) lies above those bars and
    // is not drawn; the one below it in the same column is.
    bool first_square = false;
    for (int i = 0; i < Lines().Count(); ++i) {
        const TPTSqrLineSet* sq = Square(i);
        ASSERT_NE(sq, nullptr);
        EXPECT_TRUE(pane.chart->PriceBandTouched(sq->Point1.Date, sq->Point1.Price, sq->Point2.Date,
                                                 sq->Point2.Price))
            << i;
        // The bars rise one a day: nothing late on the chart reaches down to 110..115.
        EXPECT_FALSE(Bar(sq->Point1.Date) >= 26 && sq->Point1.Price <= 115) << i;
        EXPECT_FALSE(Bar(sq->Point1.Date) == 12 && sq->Point1.Price == 125) << i;
        if (Bar(sq->Point1.Date) == 12 && sq->Point1.Price == 115 && sq->Point2.Price == 110) first_square = true;
    }
    EXPECT_TRUE(first_square);
}

TEST_F(SquareToolTest, SquareOfNoHeightIsDrawnOnceEvenWithRepeat) {
    Desk("Repeat=1\n");
    TPTSquareTool tool(pane.view, services, false);
    Click(tool, 12, 120);
    EXPECT_EQ(Click(tool, 16, 120), TLineTool::kFinished);
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(services.undo_snapshots, 1);
}

TEST_F(SquareToolTest, DrawBoxMakesAnEmptyRedBox) {
    Desk("");
    InstallLineTools();
    auto tool = CreateLineTool(TLineToolKind::kDrawBox, pane.view, services);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->CursorId, 36);
    Click(*tool, 12, 150);
    Click(*tool, 16, 140);
    TPTSqrLineSet* sq = Square(0);
    ASSERT_NE(sq, nullptr);
    EXPECT_TRUE(sq->IsEmpty());
    EXPECT_EQ(sq->Color, 0x0000FF);
    EXPECT_FLOAT_EQ(sq->Point1.Price, 140);  // the lower price first
    EXPECT_FLOAT_EQ(sq->Point2.Price, 150);
}

TEST_F(SquareToolTest, RightClickBeforeTheSecondCornerLeavesNothing) {
    Desk("");
    InstallLineTools();
    services.SetupForNewTool(CreateLineTool(TLineToolKind::kPTSquare, pane.view, services));
    Click(*services.CurrentTool(), 12, 150);
    Move(*services.CurrentTool(), 18, 170);
    services.CancelCurrentTool();
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_EQ(services.undo_snapshots, 0);
    EXPECT_EQ(services.crosshair_hides, 1);
    EXPECT_NE(CreateFlyoutTool(10, pane.view, services), nullptr);
}

}  // namespace
