// The end-of-wave tools on a fake pane with five primary pivots: the two
// messages and each tool's lowest accepted pivot, the committed wave-2 set
// (prices, labels, colours, the levels the last bar already reached), and
// the pivots' closes as prices.
#include "tools/wave_tools.h"

#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/tests/fake_swings.h"
#include "core/scripted_prompt.h"
#include "tools/line_tool_factory.h"
#include "tools/tests/price_tool_fixture.h"
#include "tools/tests/shape_tool_fixture.h"

#include <gtest/gtest.h>

namespace {

// The tests compare both messages character for character, so the \n\r order and the space before
// the break in the second one matter.
const char* const kNoSwings = "A swing file must be loaded to use\n\rEnd Of Wave price projections.";
const char* const kTooClose = "Chosen pivot is too close \n\rto the beginning of Swing File.";

// Pivots at bars 12 (high 130), 16 (low 100), 20 (high 150), 24 (low 110)
// and 28 (high 170); every other bar lies between 119 and 121.
class WaveToolTest : public ShapeToolTest {
protected:
    // The chart has to exist before the swings attach to it. The visible range of bars 11 to 40
    // takes in all five pivots and bar 30, where the tests make their second click.
    WaveToolTest() : swings({12, 16, 20, 24, 28}) {
        pane.chart = TChart::CreateFromBars('D', 2, Bars());
        pane.view.SetRange(11, 40);
        swings.AttachChart(pane.chart.get());
        pane.swings = &swings;
    }
    // The swings are a member of this class and are destroyed before the inherited pane, so the
    // pane must let go of them first.
    ~WaveToolTest() override { pane.swings = nullptr; }

    static std::vector<TBar> Bars() {
        auto bars = fixtures::Weekdays(fixtures::Day(2024, 1, 1), 40);
        for (TBar& b : bars) b = fixtures::Bar(b.Date, 120, 121, 119, 120.5f);
        const std::pair<int, float> highs[] = {{12, 130}, {20, 150}, {28, 170}};
        const std::pair<int, float> lows[] = {{16, 100}, {24, 110}};
        // Bars count from 1, hence the index bar - 1. High pivots close at 126 and low pivots at
        // 104 whatever their extreme is, so a level built on closes comes out at a different price
        // from one built on highs and lows.
        for (auto [bar, price] : highs) bars[bar - 1] = fixtures::Bar(bars[bar - 1].Date, 125, price, 124, 126);
        for (auto [bar, price] : lows) bars[bar - 1] = fixtures::Bar(bars[bar - 1].Date, 105, 106, price, 104);
        return bars;
    }

    // The caller's text covers R1 to R3. R4 to R16 are added switched off with ratio 0, so only
    // the caller's rows can give levels from this section.
    void Desk(const std::string& section, const std::string& rows) {
        std::string text = "[" + section + "]\n" + rows;
        for (int i = 4; i <= 16; ++i) text += "R" + std::to_string(i) + "=0,0\n";
        WriteDesk(text);
    }
    // Null when line i is not a line set, so callers check the count first.
    TLineSet* Set(int i) { return dynamic_cast<TLineSet*>(Lines().GetLine(i)); }

    TFakeSwings swings;
    TScriptedPrompt prompt;
};

TEST_F(WaveToolTest, EachToolNeedsSwingsAndEnoughPivotsBeforeTheChosenOne) {
    TWaveToolOptions options;
    {
        // Without swings the click is refused with a single message and the tool keeps waiting for
        // its first click. The swings are put back at the end of the block because the loop below
        // needs them.
        pane.swings = nullptr;
        auto tool = CreateWaveTool(2, pane.view, services, options);
        EXPECT_EQ(Click(*tool, 20, 150), TLineTool::kWaitClick1);
        EXPECT_EQ(prompt.messages, std::vector<std::string>{kNoSwings});
        pane.swings = &swings;
    }
    struct Case { int wave; int cursor; int lowest; };
    // Each tool needs enough earlier pivots for its spans: wave 2 measures one leg and takes pivot
    // 2 at the earliest, while wave 5 reaches back to pivot 1 from pivot 5. Wave number 6 is
    // accepted from pivot 3 already, so the limit does not simply grow with the number.
    const Case cases[] = {{2, 14, 2}, {3, 15, 3}, {4, 16, 4}, {5, 17, 5}, {6, 18, 3}, {7, 50, 5}};
    const int pivot_bars[] = {12, 16, 20, 24, 28};
    for (const Case& c : cases) {
        for (int n = 1; n <= 5; ++n) {
            prompt.messages.clear();
            // A new tool for each pivot, because an accepted click moves the tool on to waiting
            // for its second one.
            auto tool = CreateWaveTool(c.wave, pane.view, services, options);
            EXPECT_EQ(services.cursor, c.cursor) << c.wave;
            // A click a bar beside the pivot still picks it.
            const int state = Click(*tool, pivot_bars[n - 1] + 1, 120);
            if (n < c.lowest) {
                EXPECT_EQ(state, TLineTool::kWaitClick1) << "wave " << c.wave << " pivot " << n;
                EXPECT_EQ(prompt.messages, std::vector<std::string>{kTooClose}) << c.wave << " " << n;
            } else {
                EXPECT_EQ(state, TLineTool::kWaitClick2) << "wave " << c.wave << " pivot " << n;
                EXPECT_TRUE(prompt.messages.empty()) << c.wave << " " << n;
                EXPECT_NE(tool->TempSet, nullptr) << c.wave;
            }
        }
    }
    // The first click only builds the tool's temporary set. Tools dropped at that stage must leave
    // nothing in the pane.
    EXPECT_EQ(Lines().Count(), 0);
}

TEST_F(WaveToolTest, WaveTwoCommitsRoundedLevelsAndDropsReachedOnes) {
    // From the low at 100 (pivot 2) to the high at 150 (pivot 3).
    Desk("FibWave2RetW1", "R1=1,0.618\nR2=1,0.5\nR3=0,0.786\n");
    struct Case { bool hide; bool labels; std::vector<float> prices; };
    // 150 - 0.618 x 50 = 119.10 and 150 - 0.5 x 50 = 125; the third row is switched off. Levels
    // below a high pivot count as reached when they lie above the last bar's high, so with hiding
    // on 125 goes and 119.10 stays.
    const Case cases[] = {{false, true, {119.10f, 125}}, {true, false, {119.10f}}};  // the last high is 121
    for (const Case& c : cases) {
        // Both cases share one pane, so the set committed by the case before has to go for the
        // count of 1 below to hold.
        Lines().Clear();
        TWaveToolOptions options;
        options.RetColor = 0x112233;
        options.HideReached = c.hide;
        options.LabelsOn = c.labels;
        auto tool = CreateWaveTool(2, pane.view, services, options);
        // Taken before the first click, so the check for one more covers the whole gesture: a
        // single undo step for both clicks, however many levels are committed.
        const int snapshots = services.undo_snapshots;
        ASSERT_EQ(Click(*tool, 19, 140), TLineTool::kWaitClick2);
        // Repaints between the clicks must not upset the pairing of XOR draws and erases that is
        // checked after the commit.
        tool->RedrawRubberBand();
        tool->RedrawRubberBand();
        EXPECT_EQ(Click(*tool, 30, 140), TLineTool::kFinished);
        EXPECT_EQ(services.undo_snapshots, snapshots + 1);
        EXPECT_TRUE(XorBalanced());
        ASSERT_EQ(Lines().Count(), 1);
        auto* set = dynamic_cast<TPriceLineSet*>(Lines().GetLine(0));
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->Count(), static_cast<int>(c.prices.size())) << c.hide;
        for (int i = 0; i < set->Count(); ++i) {
            const auto& level = dynamic_cast<const TPrice&>(*set->GetLine(i));
            EXPECT_NEAR(level.Point1.Price, c.prices[static_cast<size_t>(i)], 1e-4) << i;
            // The levels start at the bar of the chosen pivot, 20, not at the clicked bars 19 or
            // 30.
            EXPECT_EQ(Bar(level.Point1.Date), 20) << i;
            EXPECT_EQ(level.Color, 0x112233);
            EXPECT_EQ(level.LabelType, c.labels ? 21 : 0);
            EXPECT_EQ(level.EndOfWave, 2);
            EXPECT_FALSE(level.UseClose);
        }
    }
}

// The levels round to the chart's own price step: whole numbers only where
// the code shows whole numbers, four decimals on every code of 8 or more.
TEST_F(WaveToolTest, LevelsRoundToTheStepOfTheChartsCode) {
    Desk("FibWave2RetW1", "R1=1,0.618\nR2=0,0.5\nR3=0,0.786\n");
    const auto bars = Bars();
    struct Case { int32_t code; float price; };
    // The level is 119.1 before rounding in every case. Code 0 gives 119, code -3 gives 119.125,
    // which is 953 eighths (119.1 x 8 = 952.8), and code 100 gives 100.
    const Case cases[] = {{0, 119}, {2, 119.10f}, {8, 119.1f}, {45, 119.1f}, {-3, 119.125f}, {100, 100}};
    for (const Case& c : cases) {
        Lines().Clear();
        // The code belongs to the chart, so each case builds a new chart from the same bars. The
        // swings were attached to the one being replaced and must be attached again before a tool
        // uses them.
        pane.chart = TChart::CreateFromBars('D', c.code, bars);
        swings.AttachChart(pane.chart.get());
        TWaveToolOptions options;
        auto tool = CreateWaveTool(2, pane.view, services, options);
        ASSERT_EQ(Click(*tool, 19, 140), TLineTool::kWaitClick2) << c.code;
        ASSERT_EQ(Click(*tool, 30, 140), TLineTool::kFinished) << c.code;
        auto* set = dynamic_cast<TPriceLineSet*>(Lines().GetLine(0));
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->Count(), 1) << c.code;
        EXPECT_NEAR(set->GetLine(0)->Point1.Price, c.price, 1e-4) << "code " << c.code;
    }
}

TEST_F(WaveToolTest, ClosesTakeEveryPivotsCloseAndLowPivotsKeepLevelsAboveTheLastLow) {
    // Wave 3 from the low at bar 24 (close 104): App W1 adds wave 1's length
    // (close 126 at bar 20 less close 104 at bar 16) to it.
    Desk("FibWave3AppW1", "R1=1,1\nR2=1,0.5\nR3=0,0\n");
    // The section written by Desk is read back and written again together with the second one, so
    // that the desk holds both.
    WriteDesk(ReadDesk() + "[FibWave3RetW2]\nR1=0,1\n");
    TWaveToolOptions options;
    options.UseCloses = true;
    options.AppColor = 0x445566;
    auto tool = CreateWaveTool(3, pane.view, services, options);
    ASSERT_EQ(Click(*tool, 24, 120), TLineTool::kWaitClick2);
    Click(*tool, 30, 120);
    ASSERT_EQ(Lines().Count(), 1);
    TLineSet& set = *Set(0);
    ASSERT_EQ(set.Count(), 1);  // 104 + 11 = 115 lies below the last low (119)
    const auto& level = dynamic_cast<const TPrice&>(*set.GetLine(0));
    // 104 + 1 x (126 - 104) = 126. Highs and lows would have given 110 + (150 - 100) = 160, so
    // this price shows that all three pivots were taken at their closes.
    EXPECT_NEAR(level.Point1.Price, 126, 1e-4);
    EXPECT_TRUE(level.UseClose);
    EXPECT_EQ(level.Color, 0x445566);
    EXPECT_EQ(level.LabelType, 17);
    EXPECT_EQ(level.EndOfWave, 3);
}

TEST_F(WaveToolTest, ToolsMadeByKindTakeTheFibPriceSettingsUnlessTheWindowGivesItsOwn) {
    // The tool makers have to be registered before CreateLineTool can build a tool from its kind.
    InstallLineTools();
    WriteDesk("[FibPrice]\nRetColor=255\nAppColor=65280\nLabelsOn=0\nShowAllProjections=1\n");
    auto tool = CreateLineTool(TLineToolKind::kFibWaveGartley, pane.view, services);
    auto* gartley = dynamic_cast<TFibWaveGartleyTool*>(tool.get());
    ASSERT_NE(gartley, nullptr);
    EXPECT_EQ(gartley->RetColor, 255);
    EXPECT_EQ(gartley->AppColor, 65280);
    EXPECT_FALSE(gartley->LabelsOn);
    // ShowAllProjections has the opposite sense to HideReached, so the 1 in the section arrives
    // here as false.
    EXPECT_FALSE(gartley->HideReached);
    TWaveToolOptions own;
    own.UseCloses = true;
    // The options are captured by value, so the source does not depend on the local variable.
    SetWaveToolOptionsSource([own] { return own; });
    // This assignment frees the Gartley tool; the gartley pointer must not be used from here on.
    tool = CreateLineTool(TLineToolKind::kFibWave4, pane.view, services);
    auto* w4 = dynamic_cast<TFibWave4Tool*>(tool.get());
    // The source outlasts the tool, so it is reset before the assertion below, which could end the
    // test early and leave it set for later tests.
    SetWaveToolOptionsSource(nullptr);
    ASSERT_NE(w4, nullptr);
    EXPECT_TRUE(w4->UseCloses);
}

TEST_F(WaveToolTest, ReportModeOffersTheLevelsWithTheirPivotsAndTakesNoUndoCopy) {
    // Wave 4 from the low at bar 24 (pivot 4): Ret W3 retraces 150 -> 110.
    Desk("FibWave4RetW3", "R1=1,0.5\nR2=0,0\nR3=0,0\n");
    struct Case { int answer; bool labels; size_t rows; size_t sets; };
    // A yes hands the set to the grid in both cases, but rows are written only when labels are on.
    // A no hands over neither.
    const Case cases[] = {{kMrYes, true, 1, 1}, {kMrYes, false, 0, 1}, {kMrNo, true, 0, 0}};
    for (const Case& c : cases) {
        // A fresh grid for each case, so the row, set and sort counts start from nothing.
        TRecordingGrid grid;
        TWaveToolOptions options;
        options.ReportMode = true;
        options.LabelsOn = c.labels;
        options.HideReached = false;
        options.Grid = &grid;
        prompt.questions.clear();
        // The answer is queued before the clicks, because the question is asked while the second
        // click is handled.
        prompt.Answer(c.answer);
        auto tool = CreateWaveTool(4, pane.view, services, options);
        ASSERT_EQ(Click(*tool, 24, 120), TLineTool::kWaitClick2);
        EXPECT_EQ(Click(*tool, 30, 120), TLineTool::kFinished);
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, "Do you want to add this to the report?");
        EXPECT_EQ(grid.rows.size(), c.rows) << c.answer << c.labels;
        EXPECT_EQ(grid.sets.size(), c.sets) << c.answer << c.labels;
        // Whatever the answer, the tool gives up its set and the pane gains no line, which is why
        // there is nothing to take an undo copy of.
        EXPECT_EQ(tool->TempSet, nullptr);
        EXPECT_EQ(Lines().Count(), 0);
        EXPECT_EQ(services.undo_snapshots, 0);
        EXPECT_TRUE(XorBalanced());
        // The cells below belong to the first row, which exists only in the case with labels and a
        // yes.
        if (c.rows == 0) continue;
        const auto& cells = grid.rows[0].Cells;
        // 110 + 0.5 x (150 - 110) = 130.
        EXPECT_EQ(cells[0], "130.00");
        EXPECT_EQ(cells[1], " 0.500");
        EXPECT_EQ(cells[2], " Ret");
        // Third anchor first (pivot 4, the low), then pivot 3 (the high), then pivot 4 again.
        EXPECT_EQ(cells[3], pane.chart->FormatBarLongDate(24));
        EXPECT_EQ(cells[5], "L");
        EXPECT_EQ(cells[6], pane.chart->FormatBarLongDate(20));
        EXPECT_EQ(cells[7], "150.00");
        EXPECT_EQ(cells[8], "H");
        // Every pivot takes three cells (date, price, H or L), so cell 9 is the third pivot's
        // date. It equals cell 3 because the base, pivot 4, is also an end of the span.
        EXPECT_EQ(cells[9], cells[3]);
        EXPECT_EQ(grid.sorts, 1);
        EXPECT_EQ(grid.bins, 1);
    }
}

}  // namespace
