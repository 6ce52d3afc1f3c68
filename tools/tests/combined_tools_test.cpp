// The combined time-and-price tools on a fake pane: the worked two-anchor
// example in calendar days and its reversed clicks, the levels the last bar
// already reached, the three-anchor tool recomputing on every move after its
// second click, and the anchor levels with reference lines off.
#include "tools/combined_tools.h"

#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/time_line.h"
#include "tools/tests/shape_tool_fixture.h"

#include <gtest/gtest.h>

namespace {

// Weekday bars from 1 February 2024 lying between 120 and 130, with a low
// of 100 on 1 March and a high of 150 on 11 March; the last bar is 27 March.
class CombinedToolTest : public ShapeToolTest {
protected:
    CombinedToolTest() {
        auto bars = fixtures::Weekdays(fixtures::Day(2024, 2, 1), 40);
        for (TBar& b : bars) {
            b = fixtures::Bar(b.Date, 125, 130, 120, 126);
            if (b.Date == fixtures::Day(2024, 3, 1)) b.Low = 100;
            if (b.Date == fixtures::Day(2024, 3, 11)) b.High = 150;
        }
        pane.chart = TChart::CreateFromBars('D', 2, bars);
        pane.view.SetRange(1, 40);
        pane.view.TopPrice = 200;
        pane.view.PriceSpan = 150;
    }
    // The desk with the time rows and the price rows (each "enabled,ratio").
    void Desk(const char* time_section, const std::string& time_rows, const char* price_section,
              const std::string& price_rows, const std::string& price_keys) {
        std::string text = std::string("[") + time_section + "]\nShowLabels=True\n" + time_rows;
        for (int i = 3; i <= 18; ++i) text += "R" + std::to_string(i) + "=0,0\n";
        text += std::string("[") + price_section + "]\n" + price_keys + price_rows;
        for (int i = 3; i <= 16; ++i) text += "R" + std::to_string(i) + "=0,0\n";
        WriteDesk(text);
    }
    int XAt(double date) const { return pane.view.DateToX(date); }
    int ClickAt(TLineTool& tool, double date, double price) { return tool.MouseDown(XAt(date), Y(price), false); }
    void MoveAt(TLineTool& tool, double date, double price) { tool.MouseMove(XAt(date), Y(price), false); }
    TLineSet& Part(int set, int part) {
        return *dynamic_cast<TLineSet*>(dynamic_cast<TLineSet&>(*Lines().GetLine(set)).GetLine(part));
    }
    static double Day(int m, int d) { return fixtures::Day(2024, m, d); }
};

TEST_F(CombinedToolTest, TwoAnchorsDownProjectTimeAndRetracementWhicheverAnchorComesFirst) {
    pane.state.SetCountMode(TQvState::kCalendarDays);
    Desk("CombinedFibTime2Ratios", "R1=1,1.618\nR2=0,0\n", "CombinedFibPriceRetRatios", "R1=1,0.618\nR2=0,0\n",
         "ShowAllProjections=1\nShowReferenceLines=0\n");
    // Low first then high, and the high's bar first then the low's.
    const std::pair<double, double> orders[] = {{Day(3, 1), Day(3, 11)}, {Day(3, 11), Day(3, 1)}};
    for (size_t n = 0; n < 2; ++n) {
        const auto [first, second] = orders[n];
        TFibTwoTimeAndPriceTool tool(pane.view, services, 1);
        EXPECT_EQ(services.cursor, 21);
        ASSERT_EQ(ClickAt(tool, first, 125), TLineTool::kWaitClick2);
        MoveAt(tool, first, 125);  // on the first anchor: only its level shows
        EXPECT_FALSE(tool.Shown);
        MoveAt(tool, second, 140);
        EXPECT_TRUE(tool.Shown);
        tool.RedrawRubberBand();
        tool.RedrawRubberBand();
        ASSERT_EQ(ClickAt(tool, second, 140), TLineTool::kFinished);
        EXPECT_TRUE(XorBalanced());
        ASSERT_EQ(Lines().Count(), static_cast<int>(n) + 1);
        TLineSet& time = Part(static_cast<int>(n), 0);
        TLineSet& price = Part(static_cast<int>(n), 1);
        EXPECT_TRUE(dynamic_cast<TTimeLineSet*>(&time));
        EXPECT_TRUE(dynamic_cast<TFibRetLineSet*>(&price));
        ASSERT_EQ(time.Count(), 3);
        EXPECT_DOUBLE_EQ(time.GetLine(0)->GetDate1(), std::min(first, second)) << "the earlier anchor first";
        EXPECT_DOUBLE_EQ(time.GetLine(2)->GetDate1(), Day(3, 27)) << n;
        ASSERT_EQ(price.Count(), 3) << "the two-anchor tool keeps its anchor levels";
        const TLine& level = *price.GetLine(2);
        if (n == 0) {
            EXPECT_NEAR(level.Point1.Price, 119.1, 1e-4);
            EXPECT_DOUBLE_EQ(level.GetDate1(), Day(3, 11));
        }
    }
}

TEST_F(CombinedToolTest, ReachedLevelsGoByDirection) {
    // Down from the low at 100 to the high at 150: 0.618 gives 119.1, 0.1
    // gives 145, above the last high (130). Up from the high at 150 to a low
    // of 120: 138.54 and 123, above the last high but not below its low.
    Desk("CombinedFibTime2Ratios", "R1=1,1\nR2=0,0\n", "CombinedFibPriceRetRatios", "R1=1,0.618\nR2=1,0.1\n",
         "ShowAllProjections=0\n");
    struct Case { int direction; double first, second; std::vector<float> kept; };
    const Case cases[] = {{1, Day(3, 1), Day(3, 11), {119.1f}}, {0, Day(3, 11), Day(3, 13), {138.54f, 123}}};
    for (const Case& c : cases) {
        Lines().Clear();
        TFibTwoTimeAndPriceTool tool(pane.view, services, c.direction);
        ClickAt(tool, c.first, 125);
        MoveAt(tool, c.second, 125);
        ASSERT_EQ(ClickAt(tool, c.second, 125), TLineTool::kFinished);
        TLineSet& price = Part(0, 1);
        ASSERT_EQ(price.Count(), 2 + static_cast<int>(c.kept.size())) << c.direction;
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_NEAR(price.GetLine(2 + static_cast<int>(i))->Point1.Price, c.kept[i], 1e-3) << c.direction;
    }
}

TEST_F(CombinedToolTest, ThreeAnchorsRecomputeOnEveryMoveAndDropAnchorLevelsWithoutReferenceLines) {
    Desk("CombinedFibTime3Ratios", "R1=1,1\nR2=0,0\n", "CombinedFibPriceAppRatios", "R1=1,1\nR2=0,0\n",
         "ShowAllProjections=1\nShowReferenceLines=0\n");
    TFibThreeTimeAndPriceTool tool(pane.view, services, 0);  // up: A low, B high, C low
    EXPECT_EQ(services.cursor, 11);
    ASSERT_EQ(ClickAt(tool, Day(3, 1), 125), TLineTool::kWaitClick2);
    MoveAt(tool, Day(3, 11), 140);
    ASSERT_EQ(ClickAt(tool, Day(3, 11), 140), TLineTool::kWaitClick3);
    // On the second anchor itself the projection still follows the mouse.
    MoveAt(tool, Day(3, 11), 140);
    EXPECT_TRUE(tool.Shown);
    EXPECT_NEAR(tool.PriceSet->GetLine(3)->Point1.Price, 120 + 50, 1e-4);
    MoveAt(tool, Day(3, 14), 125);
    EXPECT_NEAR(tool.PriceSet->GetLine(3)->Point1.Price, 120 + 50, 1e-4);
    EXPECT_DOUBLE_EQ(tool.PriceSet->GetLine(3)->GetDate1(), Day(3, 14));
    tool.RedrawRubberBand();
    tool.RedrawRubberBand();
    EXPECT_EQ(ClickAt(tool, Day(3, 14), 125), TLineTool::kWaitClick1);
    EXPECT_TRUE(XorBalanced());
    ASSERT_EQ(Lines().Count(), 1);
    TLineSet& time = Part(0, 0);
    ASSERT_EQ(time.Count(), 4);
    EXPECT_EQ(time.GetLine(3)->GetDate1(), pane.chart->GetBar(Bar(Day(3, 14)) + 6).Date) << "6 bars after C";
    TLineSet& price = Part(0, 1);
    ASSERT_EQ(price.Count(), 1) << "only the ratio level without reference lines";
    EXPECT_NEAR(price.GetLine(0)->Point1.Price, 170, 1e-4);
    EXPECT_EQ(services.undo_snapshots, 1);
}

}  // namespace
