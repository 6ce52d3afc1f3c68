// The retracement angles tool on a fake pane: the manual fan through the
// retracement points, the tool drawing fan after fan, and the automatic fan
// from three primary pivots with its two messages (no swings; a pivot too
// near the end of the swings).
#include "tools/angle_tools.h"

#include "chart/tests/fake_swings.h"
#include "core/scripted_prompt.h"
#include "tools/tests/shape_tool_fixture.h"

#include <gtest/gtest.h>

namespace {

class RetAnglesTest : public ShapeToolTest {
protected:
    void Desk(const std::string& extra) {
        WriteDesk("[RetAngleRatios]\n" + extra + "R1=1,0.5\nR2=1,1\nR3=1,0\n" +
                  "R4=0,0\nR5=0,0\nR6=0,0\nR7=0,0\nR8=0,0\nR9=0,0\nR10=0,0\nR11=0,0\nR12=0,0\n");
    }
    TLineSet* Fan(int i) { return dynamic_cast<TLineSet*>(Lines().GetLine(i)); }
};

TEST_F(RetAnglesTest, ManualFanPassesThroughTheRetracementsAndDrawsAgain) {
    Desk("");
    TRetAnglesTool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 43);
    EXPECT_EQ(Click(tool, 12, 150), TLineTool::kWaitClick2);
    Move(tool, 13, 155);
    EXPECT_EQ(Click(tool, 14, 160), TLineTool::kWaitClick3);
    Move(tool, 20, 190);
    tool.RedrawRubberBand();
    tool.RedrawRubberBand();
    EXPECT_EQ(Click(tool, 24, 210), TLineTool::kWaitClick1);
    EXPECT_EQ(services.undo_snapshots, 1);
    EXPECT_TRUE(XorBalanced());
    TLineSet* fan = Fan(0);
    ASSERT_NE(fan, nullptr);
    ASSERT_EQ(fan->Count(), 3);
    struct Want { int bar; float price; };
    const Want want[] = {{19, 185}, {24, 210}, {14, 160}};  // rows 0.5, 1 and 0
    for (int i = 0; i < 3; ++i) {
        const TLine& l = *fan->GetLine(i);
        EXPECT_EQ(Bar(l.Point1.Date), 12) << i;
        EXPECT_FLOAT_EQ(l.Point1.Price, 150) << i;
        EXPECT_EQ(Bar(l.Point2.Date), want[i].bar) << i;
        EXPECT_FLOAT_EQ(l.Point2.Price, want[i].price) << i;
        EXPECT_EQ(l.Extension, 1) << i;
    }
    // A second fan from the same tool.
    Click(tool, 15, 150);
    Click(tool, 16, 160);
    Click(tool, 18, 170);
    EXPECT_EQ(Lines().Count(), 2);
    EXPECT_EQ(services.undo_snapshots, 2);
}

TEST_F(RetAnglesTest, AutomaticFanNeedsSwingsAndPivotsAfterTheChosenOne) {
    Desk("Automatic=1\n");
    TScriptedPrompt prompt;
    {
        TRetAnglesTool tool(pane.view, services);
        EXPECT_EQ(Click(tool, 14, 150), TLineTool::kWaitClick1);
        EXPECT_EQ(prompt.messages, std::vector<std::string>{"Load a Swing File and try again."});
    }
    TFakeSwings swings({12, 16, 20, 24, 28});  // high, low, high, low, high
    swings.AttachChart(pane.chart.get());
    pane.swings = &swings;
    prompt.messages.clear();
    TRetAnglesTool tool(pane.view, services);
    // The last two pivots (and the one before them) are too near the end.
    for (int bar : {20, 24, 28}) EXPECT_EQ(Click(tool, bar, 150), TLineTool::kWaitClick1) << bar;
    EXPECT_EQ(prompt.messages.size(), 3u);
    EXPECT_EQ(prompt.messages[0], "Chosen pivot is too close to end of Swing File.");
    EXPECT_EQ(Lines().Count(), 0);
    // From the low at bar 16: through the high at 20 and the low at 24.
    EXPECT_EQ(Click(tool, 17, 150), TLineTool::kWaitClick1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(services.undo_snapshots, 1);
    TLineSet* fan = Fan(0);
    ASSERT_NE(fan, nullptr);
    ASSERT_EQ(fan->Count(), 3);
    const TLine& half = *fan->GetLine(0);
    EXPECT_EQ(Bar(half.Point1.Date), 16);
    EXPECT_FLOAT_EQ(half.Point1.Price, pane.chart->GetBar(16).Low);
    EXPECT_EQ(Bar(half.Point2.Date), 22);
    EXPECT_FLOAT_EQ(half.Point2.Price, (pane.chart->GetBar(20).High + pane.chart->GetBar(24).Low) / 2);
    pane.swings = nullptr;
}

}  // namespace
