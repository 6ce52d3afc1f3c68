// The pitchfork and Babson tools driven with the mouse on a fake pane: the
// median's end and the prongs, AutoSchiff, the cell lines' order, the
// Babson channel's parallels and division lines, one undo step per commit,
// clicks after the last bar ignored, a right click (the tool freed) leaving
// the pane's set unchanged, and no XOR figure left after a commit.
#include "tools/channel_tools.h"

#include "chart/trend.h"
#include "tools/line_tool_factory.h"
#include "tools/tests/shape_tool_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ChannelToolsTest : public ShapeToolTest {
protected:
    void SetUp() override {
        ShapeToolTest::SetUp();
        WriteDesk("");
    }
    // Only the first row, at the ratio given.
    static void OneRow(TRatioList& list, float ratio) {
        for (int i = 0; i < list.Count(); ++i) list.Row(i).Enabled = false;
        list.Row(0).Enabled = true;
        list.Row(0).Ratio = ratio;
        list.Row(0).Color = 0x123456;
        list.Row(0).Width = 2;
    }
};

TEST_F(ChannelToolsTest, PitchforkMedianEndsBetweenTheProngsAndCommitsOnce) {
    TAndrewsTool tool(pane.view, services);
    OneRow(tool.Options, 0.5f);
    tool.Options.UpperLineCount = 1;
    EXPECT_EQ(services.cursor, 4);
    EXPECT_EQ(Click(tool, 12, 150), TLineTool::kWaitClick2);
    Move(tool, 16, 160);
    EXPECT_EQ(Click(tool, 17, 170), TLineTool::kWaitClick3);
    Move(tool, 21, 130);
    Move(tool, 23, 140);
    EXPECT_TRUE(services.lines->Count() == 0);
    EXPECT_EQ(Click(tool, 23, 140), TLineTool::kFinished);

    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(services.snapshot_counts, std::vector<int>{0});
    EXPECT_TRUE(XorBalanced());
    auto* set = dynamic_cast<TLineSet*>(Lines().GetLine(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->RangeMode, 1);
    // Median, two prongs, trigger, the 0.5 line, the upper cell's middle line and its 0.5 line.
    ASSERT_EQ(set->Count(), 7);
    const TLine& median = *set->GetLine(0);
    EXPECT_EQ(Bar(median.Point2.Date), 20);
    EXPECT_NEAR(median.Point2.Price, (170.0f + 140.0f) / 2, 1e-3);
    // The prongs run through P2 and P3 parallel to the median.
    for (int i : {1, 2}) {
        const TLine& prong = *set->GetLine(i);
        EXPECT_EQ(Bar(prong.Point2.Date) - Bar(prong.Point1.Date), 8) << i;
        EXPECT_NEAR(prong.GetPriceDelta(), median.GetPriceDelta(), 1e-3) << i;
    }
    EXPECT_EQ(Bar(set->GetLine(1)->Point1.Date), 17);
    EXPECT_EQ(Bar(set->GetLine(2)->Point1.Date), 23);
    // The trigger joins P3 to P2.
    EXPECT_EQ(Bar(set->GetLine(3)->Point1.Date), 23);
    EXPECT_EQ(Bar(set->GetLine(3)->Point2.Date), 17);
    // The ratio line halfway between the prongs lies on the median, dotted in its row's colour.
    const TLine& ratio = *set->GetLine(4);
    EXPECT_EQ(Bar(ratio.Point1.Date), 20);
    EXPECT_NEAR(ratio.Point1.Price, median.Point2.Price, 1e-3);
    EXPECT_EQ(ratio.PenStyle, 2);
    EXPECT_EQ(ratio.Color, 0x123456);
    EXPECT_EQ(ratio.Width, 2);
    // Beyond P2 (the upper prong): the cell's middle line is a solid copy.
    const TLine& middle = *set->GetLine(5);
    EXPECT_EQ(Bar(middle.Point1.Date), 14);
    EXPECT_NEAR(middle.Point1.Price, 170.0f + (170.0f - 140.0f) / 2, 1e-3);
    EXPECT_EQ(middle.PenStyle, 0);
}

TEST_F(ChannelToolsTest, AutoSchiffStartsTheMedianHalfwayToP2) {
    TAndrewsTool tool(pane.view, services);
    tool.Options.AutoSchiff = true;
    Click(tool, 12, 150);
    Click(tool, 17, 170);
    Click(tool, 23, 140);
    auto* set = dynamic_cast<TLineSet*>(Lines().GetLine(0));
    ASSERT_NE(set, nullptr);
    EXPECT_NEAR(set->GetLine(0)->Point1.Price, 150.0f + (170.0f - 150.0f) / 2, 1e-3);
    EXPECT_TRUE(XorBalanced());
}

TEST_F(ChannelToolsTest, ClicksAfterTheLastBarAreIgnored) {
    TAndrewsTool fork(pane.view, services);
    TBabsonTool babson(pane.view, services);
    TChartPoint late;
    late.Date = Date(100) + 1;
    late.Price = 150;
    EXPECT_EQ(fork.Click1(late), TLineTool::kWaitClick1);
    EXPECT_EQ(babson.Click1(late), TLineTool::kWaitClick1);
    EXPECT_EQ(fork.Line, nullptr);
    EXPECT_EQ(babson.Line, nullptr);
}

TEST_F(ChannelToolsTest, RightClickInAnyStateLeavesTheSetAlone) {
    for (int clicks = 0; clicks <= 2; ++clicks) {
        for (bool andrews : {true, false}) {
            if (andrews)
                services.SetupForNewTool(std::make_unique<TAndrewsTool>(pane.view, services));
            else
                services.SetupForNewTool(std::make_unique<TBabsonTool>(pane.view, services));
            TLineTool& tool = *services.CurrentTool();
            for (int c = 0; c < clicks; ++c) Click(tool, 12 + 5 * c, 150 + 20 * c);
            Move(tool, 25, 145);
            services.CancelCurrentTool();
            EXPECT_EQ(Lines().Count(), 0) << clicks << " clicks, andrews " << andrews;
            EXPECT_EQ(services.undo_snapshots, 0);
        }
    }
}

TEST_F(ChannelToolsTest, BabsonChannelHasParallelsAtOneSpacingAndDivisions) {
    // Two lines 10 apart, one more above and below, a 0.5 row: four
    // parallels 10 apart, lowest first after the model, and three division lines.
    TBabsonTool tool(pane.view, services);
    OneRow(tool.Options, 0.5f);
    tool.Options.UpperLineCount = 1;
    tool.Options.LowerLineCount = 1;
    EXPECT_EQ(services.cursor, 26);
    Click(tool, 12, 150);
    Move(tool, 18, 160);
    EXPECT_EQ(Click(tool, 20, 170), TLineTool::kWaitClick3);
    Move(tool, 14, 170);
    EXPECT_EQ(Click(tool, 12, 160), TLineTool::kFinished);

    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_EQ(services.undo_snapshots, 1);
    EXPECT_TRUE(XorBalanced());
    auto* set = dynamic_cast<TLineSet*>(Lines().GetLine(0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 7);
    const float d = 160.0f - 150.0f;
    const float model = 150.0f;
    const float want[] = {model, model - d, model + d, model + 2 * d,
                          model - d / 2, model + d / 2, model + 3 * d / 2};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Bar(set->GetLine(i)->Point1.Date), 12) << i;
        EXPECT_NEAR(set->GetLine(i)->Point1.Price, want[i], 1e-3) << i;
        EXPECT_NEAR(set->GetLine(i)->GetPriceDelta(), 170.0f - 150.0f, 1e-3) << i;
        EXPECT_EQ(set->GetLine(i)->PenStyle, i >= 4 ? 2 : 0) << i;
    }
}

// A count left in QvDesk.Ini far above what the dialogs allow draws as the
// dialogs' largest count does: the tool's loops are held to that range.
TEST_F(ChannelToolsTest, HugeCountsInTheFileDrawAsTheDialogsLargest) {
    auto lines_drawn = [this](bool andrews, const std::string& count) {
        WriteDesk(std::string(andrews ? "[AndrewsOptions]" : "[BabsonOptions]") + "\nUpperLineCnt=" + count +
                  "\nLowerLineCnt=" + count + "\n");
        Lines().Clear();
        std::unique_ptr<TLineTool> tool;
        if (andrews) tool = std::make_unique<TAndrewsTool>(pane.view, services);
        else tool = std::make_unique<TBabsonTool>(pane.view, services);
        Click(*tool, 12, 150);
        Click(*tool, andrews ? 17 : 20, 170);
        Click(*tool, andrews ? 23 : 12, andrews ? 140 : 160);
        auto* set = Lines().Count() == 1 ? dynamic_cast<TLineSet*>(Lines().GetLine(0)) : nullptr;
        return set ? set->Count() : -1;
    };
    EXPECT_EQ(lines_drawn(true, "200000000"), lines_drawn(true, "9"));
    EXPECT_EQ(lines_drawn(false, "2147483647"), lines_drawn(false, "99"));
    EXPECT_GT(lines_drawn(false, "99"), lines_drawn(false, "1"));
}

TEST_F(ChannelToolsTest, FactoryMakesBothFromTheirFlyoutCodes) {
    InstallLineTools();
    EXPECT_NE(dynamic_cast<TAndrewsTool*>(CreateFlyoutTool(8, pane.view, services).get()), nullptr);
    EXPECT_NE(dynamic_cast<TBabsonTool*>(CreateFlyoutTool(9, pane.view, services).get()), nullptr);
}

}  // namespace
