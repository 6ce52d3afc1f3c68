// The Fibonacci price tools on the fake pane: their levels, the five-pixel
// rubber band, reached levels, reference lines, automatic pivots and report mode.
#include "tools/fib_price_tools.h"
#include "tools/tests/price_tool_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using FibMaker = std::function<std::unique_ptr<TFibPriceTool>(TChartView&, ILineToolServices&, IProjectionGrid*)>;

// Wraps each tool class in one common signature, so that a single table can hold them all. A class
// with a sixth constructor argument gets auto_mode; for the others the flag is dropped without
// notice, so Fib<T>(true) means something only for the first sort. Report mode is switched on
// exactly when a grid is passed.
template <class T>
FibMaker Fib(bool auto_mode = false) {
    // Captured by value, because the returned maker is called long after this function's parameter
    // is gone.
    return [auto_mode](TChartView& v, ILineToolServices& s, IProjectionGrid* g) -> std::unique_ptr<TFibPriceTool> {
        if constexpr (std::is_constructible_v<T, TChartView&, ILineToolServices&, IProjectionGrid*, int32_t, bool,
                                              bool>)
            return std::make_unique<T>(v, s, g, 0xFF, g != nullptr, auto_mode);
        else
            return std::make_unique<T>(v, s, g, 0xFF, g != nullptr);
    };
}

// The price only has to be near the wanted end of the bar: clicks at 101 and 149 give levels
// measured from 100 and 150.
struct ClickAt { int bar; double price; };

}  // namespace

class FibPriceToolTest : public PriceToolTest {
protected:
    // Moves to and clicks each point in turn; the state after the last click.
    int Draw(TLineTool& tool, const std::vector<ClickAt>& clicks) {
        // Starts from the tool's own state, so an empty click list returns that state unchanged.
        int state = tool.State;
        for (size_t i = 0; i < clicks.size(); ++i) {
            // Each click after the first is preceded by a move, as with a real mouse, so the
            // temporary levels follow the pointer before they are committed.
            if (i > 0) Move(tool, clicks[i].bar, clicks[i].price);
            state = Click(tool, clicks[i].bar, clicks[i].price);
        }
        return state;
    }
};

// Each case draws one projection by mouse and checks the committed set. Retracing 100 to 150 down
// by 0.382 gives 150 - 0.382 x 50 = 130.9. The alternate takes the first swing from the third
// point, 140 - 50 = 90, and the expansion goes on past the second, 100 - 0.618 x 50 = 69.1.
TEST_F(FibPriceToolTest, LevelsFromTheirAnchors) {
    struct Case {
        const char* name;
        FibMaker make;
        const char* list;
        std::vector<float> ratios;
        std::vector<std::string> switches;
        std::vector<ClickAt> clicks;
        std::vector<float> levels;  // committed ratio levels
        // What is left of the set's count once the ratio levels are taken off: one for each
        // clicked point, or 0 when the reference lines are switched off.
        int anchors;                // anchor levels kept
        uint8_t label;              // of the ratio levels
    };
    const std::vector<float> fib = {0.382f, 0.5f, 0.618f};
    // In percent the rise from 100 to 150 is 50 percent, and 50 percent of 150 is 75, so the 0.382
    // level is 150 - 28.65 = 121.35. With ShowAllProjections=0 a down level stays only below the
    // last bar and an up level only above it: 130.9 goes because the low is 127, and 125.28 goes
    // because the high is 128.
    const Case cases[] = {
        {"retracement down", Fib<TFibRetDnTool>(), "FibPriceRetRatios", fib, {}, {{5, 101}, {10, 149}},
         {130.9f, 125, 119.1f}, 2, kLabelRet},
        {"retracement down in percent", Fib<TFibRetDnTool>(), "FibPriceRetRatios", fib, {"Option=Percent"},
         {{5, 101}, {10, 149}}, {121.35f, 112.5f, 103.65f}, 2, kLabelRet},
        {"retracement down on closes", Fib<TFibRetDnTool>(), "FibPriceRetRatios", {0.5f}, {"Prices=Close"},
         {{5, 101}, {10, 149}}, {125}, 2, kLabelRet},
        {"retracement up", Fib<TFibRetUpTool>(), "FibPriceRetRatios", fib, {}, {{10, 149}, {15, 111}},
         {125.28f, 130, 134.72f}, 2, kLabelRet},
        {"alternate down", Fib<TFibAppDnTool>(), "FibPriceAppRatios", {1}, {}, {{2, 149}, {5, 101}, {20, 139}},
         {90}, 3, kLabelApp},
        {"alternate up", Fib<TFibAppUpTool>(), "FibPriceAppRatios", {1}, {}, {{5, 101}, {10, 149}, {15, 111}},
         {160}, 3, kLabelApp},
        {"expansion down to a low", Fib<TFibExpDnTool>(), "FibPriceExpRatios", {0.618f}, {},
         {{10, 149}, {5, 101}}, {69.1f}, 2, kLabelHLexp},
        {"expansion up to a high", Fib<TFibExpUpTool>(), "FibPriceExpRatios", {0.618f}, {},
         {{5, 101}, {10, 149}}, {180.9f}, 2, kLabelLHexp},
        {"expansion from a high to a high", Fib<TFibExpDnTool>(), "FibPriceExpRatios", {0.618f}, {},
         {{10, 149}, {20, 139.5}}, {133.82f}, 2, kLabelHHexp},
        {"labels off", Fib<TFibRetDnTool>(), "FibPriceRetRatios", {0.5f}, {"ShowLabels=0"},
         {{5, 101}, {10, 149}}, {125}, 2, kLabelNone},
        // The last bar's high is 128 and its low 127.
        {"reached levels of a down form", Fib<TFibRetDnTool>(), "FibPriceRetRatios", fib,
         {"ShowAllProjections=0"}, {{5, 101}, {10, 149}}, {125, 119.1f}, 2, kLabelRet},
        {"reached levels of an up form", Fib<TFibRetUpTool>(), "FibPriceRetRatios", fib,
         {"ShowAllProjections=0"}, {{10, 149}, {15, 111}}, {130, 134.72f}, 2, kLabelRet},
        {"no reference lines", Fib<TFibRetDnTool>(), "FibPriceRetRatios", fib, {"ShowReferenceLines=0"},
         {{5, 101}, {10, 149}}, {130.9f, 125, 119.1f}, 0, kLabelRet},
        {"alternate without reference lines", Fib<TFibAppDnTool>(), "FibPriceAppRatios", {1},
         {"ShowReferenceLines=0"}, {{2, 149}, {5, 101}, {20, 139}}, {90}, 0, kLabelApp},
    };
    for (const Case& c : cases) {
        // Written before the tool is made, so that the tool works with this case's ratios and
        // switches.
        WriteDesk(RatioSection(c.list, c.ratios, c.switches));
        Lines().Clear();
        pane.figures.clear();
        services.undo_snapshots = 0;
        // No grid, so the set is committed to the pane with an undo copy instead of being offered
        // to a report.
        auto tool = c.make(pane.view, services, nullptr);
        EXPECT_EQ(Draw(*tool, c.clicks), TLineTool::kWaitClick1) << c.name;
        TLineSet* set = SetAt(0);
        ASSERT_NE(set, nullptr) << c.name;
        EXPECT_TRUE(set->IsFibPriceSet()) << c.name;
        const std::vector<float> prices = RatioPrices(*set);
        // Fatal on a mismatch, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(prices.size(), c.levels.size()) << c.name;
        for (size_t i = 0; i < prices.size(); ++i) EXPECT_NEAR(prices[i], c.levels[i], 2e-3) << c.name << " " << i;
        EXPECT_EQ(set->Count() - static_cast<int>(prices.size()), c.anchors) << c.name;
        // The ratio levels follow the anchor levels in the set, so the last item is a ratio level
        // whether or not reference lines are kept.
        const auto* last = dynamic_cast<const TPrice*>(set->Items().back().get());
        EXPECT_EQ(last->LabelType, c.label) << c.name;
        // The levels start at the bar of the last click even when it is the earlier one: the
        // expansion clicked at bar 10 and then bar 5 starts at bar 5.
        EXPECT_DOUBLE_EQ(last->GetDate1(), Date(c.clicks.back().bar)) << c.name;
        EXPECT_EQ(services.undo_snapshots, 1) << c.name;
        EXPECT_TRUE(XorBalanced()) << c.name;
    }
}

TEST_F(FibPriceToolTest, LevelsShowFromFivePixelsAwayAndClicksAfterTheLastBarAreIgnored) {
    WriteDesk(RatioSection("FibPriceRetRatios", {0.5f}));
    TFibRetDnTool tool(pane.view, services, nullptr, 0xFF, false, false);
    TChartPoint late = At(30, 120);
    // Three days past bar 30, the last bar of the chart. The point goes straight to Click1 and
    // Click2 below, because the mouse helpers take a bar number and no bar has this date.
    late.Date += 3;
    EXPECT_EQ(tool.Click1(late), TLineTool::kWaitClick1);
    // An ignored first click must not start a temporary set either.
    EXPECT_EQ(tool.TempSet, nullptr);
    ASSERT_EQ(Press(tool, 5, 100), TLineTool::kWaitClick2);
    // The price whose row lies n pixels above the anchor's.
    auto above = [&](int n) {
        // Climbs in steps of 0.01 until the row is n pixels above that of 100. Going by rows
        // rather than prices keeps the test exact whatever the fixture's scale; n = 0 returns 100
        // at once.
        float p = 100;
        while (Y(p) > Y(100) - n) p += 0.01f;
        return At(12, p);
    };
    // The order matters: after 5 pixels show the levels, going back to 4 has to hide them again,
    // so the limit works in both directions.
    const struct { int pixels; bool shown; } rows[] = {{0, false}, {4, false}, {5, true}, {4, false}, {30, true}};
    for (const auto& r : rows) {
        tool.Move2(above(r.pixels));
        EXPECT_EQ(tool.Shown, r.shown) << r.pixels << " pixels";
    }
    EXPECT_EQ(Press(tool, 30, 120), TLineTool::kWaitClick1);  // the last bar itself is accepted
    late = At(30, 120);
    late.Date += 3;
    EXPECT_EQ(Press(tool, 5, 100), TLineTool::kWaitClick2);
    // Well over the five-pixel limit, so the levels are showing and the click that follows can be
    // refused only for its date.
    tool.Move2(above(30));
    EXPECT_EQ(tool.Click2(late), TLineTool::kWaitClick2);  // ignored: the state stays
    // The one set is from the drawing finished on the last bar; the refused click added nothing.
    EXPECT_EQ(Lines().Count(), 1);
}

// A single click is enough here: the tool looks for its anchors among the pane's swings. Each case
// gives the state afterwards and either the levels or the message shown instead. Without swings
// the two retracements differ: the down form reports a pivot too close to the end and waits for
// another click, while the up form asks for swings and finishes.
TEST_F(FibPriceToolTest, AutomaticPivots) {
    struct Case {
        const char* name;
        FibMaker make;
        const char* list;
        bool swings;
        int bar;
        int state;
        std::string message;
        std::vector<float> levels;
    };
    const Case cases[] = {
        {"retracement from the pivots after the click", Fib<TFibRetDnTool>(true), "AUTOFibPriceRetRatios", true, 6,
         TLineTool::kWaitClick1, "", {130.9f, 125, 119.1f}},
        {"retracement reaching the last pivot", Fib<TFibRetDnTool>(true), "AUTOFibPriceRetRatios", true, 19,
         TLineTool::kWaitClick1, kPivotTooCloseToEnd, {}},
        {"down retracement without swings", Fib<TFibRetDnTool>(true), "AUTOFibPriceRetRatios", false, 6,
         TLineTool::kWaitClick1, kPivotTooCloseToEnd, {}},
        {"up retracement without swings", Fib<TFibRetUpTool>(true), "AUTOFibPriceRetRatios", false, 6,
         TLineTool::kFinished, kPrimarySwingsRequired, {}},
        {"alternate from three pivots", Fib<TFibAppDnTool>(true), "AUTOFibPriceAppRatios", true, 3,
         TLineTool::kWaitClick1, "", {100}},
        {"alternate reaching the last pivot", Fib<TFibAppDnTool>(true), "AUTOFibPriceAppRatios", true, 12,
         TLineTool::kWaitClick1, kPivotTooCloseToEnd, {}},
    };
    for (const Case& c : cases) {
        // The first letter of the case name picks the ratios: names starting with 'a' get the
        // single ratio 1, the rest the three retracement ratios. Renaming a case can therefore
        // change what it tests.
        WriteDesk(RatioSection(c.list, c.name[0] == 'a' ? std::vector<float>{1} : std::vector<float>{0.382f, 0.5f,
                                                                                                     0.618f}));
        // Cleared first, because the pane is shared by all the cases and would otherwise keep the
        // swings of the case before.
        pane.swings = nullptr;
        if (c.swings) UseSwings();
        Lines().Clear();
        prompt.messages.clear();
        auto tool = c.make(pane.view, services, nullptr);
        EXPECT_EQ(Press(*tool, c.bar, 120), c.state) << c.name;
        if (c.message.empty())
            EXPECT_TRUE(prompt.messages.empty()) << c.name;
        else
            EXPECT_EQ(prompt.messages, std::vector<std::string>{c.message}) << c.name;
        TLineSet* set = SetAt(0);
        // A set must exist exactly when levels are expected, so a refused click that still left a
        // set would fail here.
        ASSERT_EQ(set != nullptr, !c.levels.empty()) << c.name;
        if (set) {
            const std::vector<float> prices = RatioPrices(*set);
            ASSERT_EQ(prices.size(), c.levels.size()) << c.name;
            for (size_t i = 0; i < prices.size(); ++i) EXPECT_NEAR(prices[i], c.levels[i], 2e-3) << c.name;
        }
        EXPECT_TRUE(XorBalanced()) << c.name;
    }
}

// With a grid the finished projection is offered to the report by a question instead of going to
// the pane. Yes hands over the set and adds a row per labelled ratio level; No leaves the grid
// empty. Either way the pane's set and the undo count stay untouched.
TEST_F(FibPriceToolTest, ReportModeOffersTheLevelsToTheGrid) {
    const TChart& chart = *pane.chart;
    // Builds the three cells of one anchor, formatted by the same chart the tool uses, so the test
    // does not depend on the date or price layout.
    auto anchor = [&](int bar, float price, const char* type) {
        return std::vector<std::string>{chart.FormatLongDate(Date(bar)), chart.FormatPrice(false, false, price), type};
    };
    struct Case {
        const char* name;
        FibMaker make;
        const char* list;
        std::vector<std::string> switches;
        std::vector<ClickAt> clicks;
        int answer;
        size_t rows;
        const char* kind;
        std::vector<std::vector<std::string>> anchors;  // cells 3-5, 6-8, 9-11
        int set_size;                                   // of the set the grid keeps, -1 none
    };
    // The anchor cells start with the last click, followed by the first and second. With two
    // clicks the last one therefore appears twice: bars 5 and 10 give 10, 5, 10, while the
    // alternate's 5, 10, 15 give 15, 5, 10. Set sizes are the three ratio levels plus the anchors,
    // so 5, 6 or 3. With labels off no row is written, but the set is still handed over.
    const Case cases[] = {
        {"retracement, Yes", Fib<TFibRetDnTool>(), "FibPriceRetRatios", {}, {{5, 101}, {10, 149}}, kMrYes, 3,
         " Ret", {anchor(10, 150, "H"), anchor(5, 100, "L"), anchor(10, 150, "H")}, 5},
        {"alternate, Yes", Fib<TFibAppUpTool>(), "FibPriceAppRatios", {}, {{5, 101}, {10, 149}, {15, 111}}, kMrYes,
         3, " App", {anchor(15, 110, "L"), anchor(5, 100, "L"), anchor(10, 150, "H")}, 6},
        {"expansion keeps its report label", Fib<TFibExpDnTool>(), "FibPriceExpRatios", {}, {{10, 149}, {5, 101}},
         kMrYes, 3, " Exp", {anchor(5, 100, "L"), anchor(10, 150, "H"), anchor(5, 100, "L")}, 5},
        {"labels off", Fib<TFibRetDnTool>(), "FibPriceRetRatios", {"ShowLabels=0"}, {{5, 101}, {10, 149}}, kMrYes,
         0, "", {}, 5},
        {"no reference lines, Yes", Fib<TFibRetDnTool>(), "FibPriceRetRatios", {"ShowReferenceLines=0"},
         {{5, 101}, {10, 149}}, kMrYes, 3, " Ret", {}, 3},
        {"no reference lines, No", Fib<TFibRetDnTool>(), "FibPriceRetRatios", {"ShowReferenceLines=0"},
         {{5, 101}, {10, 149}}, kMrNo, 0, "", {}, -1},
    };
    for (const Case& c : cases) {
        WriteDesk(RatioSection(c.list, {0.382f, 0.5f, 0.618f}, c.switches));
        Lines().Clear();
        services.undo_snapshots = 0;
        prompt.questions.clear();
        TRecordingGrid grid;
        // Queued before drawing, because the question comes up during the last click.
        prompt.Answer(c.answer);
        auto tool = c.make(pane.view, services, &grid);
        EXPECT_EQ(Draw(*tool, c.clicks), TLineTool::kWaitClick1) << c.name;
        ASSERT_EQ(prompt.questions.size(), 1u) << c.name;
        EXPECT_EQ(prompt.questions[0].text, kAddToReportQuestion) << c.name;
        EXPECT_EQ(prompt.questions[0].buttons, kAddToReportButtons) << c.name;  // Return keeps the projection
        EXPECT_EQ(Lines().Count(), 0) << c.name;
        EXPECT_EQ(services.undo_snapshots, 0) << c.name;
        ASSERT_EQ(grid.rows.size(), c.rows) << c.name;
        for (const TProjectionRow& row : grid.rows) {
            EXPECT_EQ(row.Cells[2], c.kind) << c.name;
            EXPECT_EQ(row.Cells[0], chart.FormatPrice(false, false, static_cast<float>(row.RawPrice))) << c.name;
            // Anchor a fills cells 3 + 3a to 5 + 3a, so the third cell of the second anchor is 3 +
            // 3 + 2 = 8. Cases without expected anchors skip this check.
            for (size_t a = 0; a < c.anchors.size(); ++a)
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_EQ(row.Cells[3 + 3 * a + k], c.anchors[a][k]) << c.name << " anchor cell " << 3 + 3 * a + k;
        }
        // Cases without rows have no first row to index.
        if (c.rows) {
            EXPECT_EQ(grid.rows[0].Cells[1], " 0.382") << c.name;
        }
        ASSERT_EQ(grid.sets.size(), c.set_size < 0 ? 0u : 1u) << c.name;
        if (c.set_size >= 0) {
            EXPECT_EQ(grid.sets[0]->Count(), c.set_size) << c.name;
        }
        // Holds for No as well: a rejected projection must take its temporary figures off the
        // pane.
        EXPECT_TRUE(XorBalanced()) << c.name;
    }
}
