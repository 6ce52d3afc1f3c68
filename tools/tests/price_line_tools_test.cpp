// The plain, bar-price, count and percent price tools on the fake pane.
#include "tools/price_line_tool.h"
#include "tools/primary_pivots.h"
#include "tools/tests/price_tool_fixture.h"
#include "core/date_locale.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Maker = std::function<std::unique_ptr<TLineTool>(TChartView&, ILineToolServices&)>;
// Turns a tool type into a value that the case table can hold. Each call of the returned maker
// builds a new tool on the given view and services and hands it over as a TLineTool.
template <class T>
Maker Make() {
    return [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> { return std::make_unique<T>(v, s); };
}

}  // namespace

TEST_F(PriceToolTest, BarPriceLevelsKeepDrawingAndSkipClicksAfterTheLastBar) {
    // Bar 10: open and close 148, high 150, low 146; the mouse at 147.
    struct Case { const char* name; Maker make; float price; uint8_t label; int cursor; };
    const Case cases[] = {
        {"price", Make<TPriceLineTool>(), 147, kLabelPrice, 21},
        {"high", Make<THighLineTool>(), 150, kLabelHighDate, 22},
        {"low", Make<TLowLineTool>(), 146, kLabelLowDate, 23},
        {"close", Make<TCloseLineTool>(), 148, kLabelCloseDate, 24},
        {"open", Make<TOpenLineTool>(), 148, kLabelOpenDate, 25},
    };
    // Every case runs the same mouse path. Bar 10 offers 150, 146 and 148, so the expected price
    // shows which of the bar's prices the tool took; only the plain tool keeps the mouse's 147.
    for (const Case& c : cases) {
        Lines().Clear();
        // Reset with the lines, so that the two snapshots counted below belong to this case's two
        // levels.
        services.undo_snapshots = 0;
        auto tool = c.make(pane.view, services);
        EXPECT_EQ(services.cursor, c.cursor) << c.name;
        // Three days past bar 30, the last one. Click1 is called directly, so its return value
        // shows that the tool still waits for a first click, and Line staying null shows that
        // nothing was begun.
        TChartPoint late;
        late.Date = Date(30) + 3;
        late.Price = 120;
        EXPECT_EQ(tool->Click1(late), TLineTool::kWaitClick1) << c.name;
        EXPECT_EQ(tool->Line, nullptr) << c.name;
        // Before the first click the price axis marks where the level would go.
        services.price_markers.clear();
        Move(*tool, 10, 147);
        ASSERT_EQ(services.price_markers.size(), 1u) << c.name;
        EXPECT_NEAR(services.price_markers[0], c.price, 0.01) << c.name;
        // The second round uses the same tool without resetting it. Press acts on tool.State, so
        // it can return kWaitClick2 again only if the closing click really put the tool back to
        // kWaitClick1.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Press(*tool, 10, 147), TLineTool::kWaitClick2) << c.name;
            Move(*tool, 20, 120);  // the level stays where the first click put it
            EXPECT_EQ(Click(*tool, 20, 120), TLineTool::kWaitClick1) << c.name;
        }
        // One object per round. This is an ASSERT because Items()[1] is read next.
        ASSERT_EQ(Lines().Count(), 2) << c.name;
        EXPECT_EQ(services.undo_snapshots, 2) << c.name;
        // The second round's level is the one examined, so a tool that took the bar's price only
        // the first time would fail here.
        const auto* level = dynamic_cast<const TPrice*>(Lines().Items()[1].get());
        ASSERT_NE(level, nullptr) << c.name;
        EXPECT_FLOAT_EQ(level->GetPrice1(), c.price) << c.name;
        EXPECT_EQ(level->LabelType, c.label) << c.name;
        // The level starts at bar 10, the bar of the first click, although the closing click was
        // on bar 20.
        EXPECT_DOUBLE_EQ(level->GetDate1(), Date(10)) << c.name;
        EXPECT_TRUE(XorBalanced()) << c.name;
    }
}

TEST_F(PriceToolTest, PriceCountsStepFromTheAnchorUpToTheLimit) {
    // Prices 100..150: the limit lies a quarter of the range beyond, 162.5 or 87.5.
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // R1.. as written
        const char* switches;
        double second_click;
        std::vector<float> levels;  // after the anchor level
    };
    // With the anchor at 120, counts 5 and 20 give 125 and 140, while 50 would give 170, past
    // 162.5, and the row "0,3" is switched off. Downwards, 5 gives 115 and 40 would give 80, below
    // 87.5. In tics, 250 times 0.01 is 2.5, so 122.5. Repeated from zero, the tens stop at 160
    // because 170 is over the limit; they rise even though the second click lies below the anchor.
    const Case cases[] = {
        {"from zero with repeat, clicked below", {"1,10"}, "RepeatEnabled=True\nStart at zero=1\n", 100,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}},
        {"one level per count without repeat", {"1,5", "1,20", "1,50", "0,3"}, "", 140, {125, 140}},
        {"downwards", {"1,5", "1,40"}, "", 90, {115}},
        {"tics of 0.01", {"1,250"}, "Units=Tics\n", 150, {122.5f}},
    };
    for (const Case& c : cases) {
        std::string section = "[PriceCounts]\n";
        // All 36 keys are written, the unused ones as "0,0", so the levels come from the case's
        // own rows.
        for (size_t n = 1; n <= 36; ++n)
            section += "R" + std::to_string(n) + "=" + (n <= c.rows.size() ? c.rows[n - 1] : "0,0") + "\n";
        // Written before the tool is built, so the tool finds this case's rows whenever it reads
        // its settings.
        WriteDesk(section + c.switches);
        Lines().Clear();
        TPriceCountsTool tool(pane.view, services);
        ASSERT_EQ(Press(tool, 12, 120), TLineTool::kWaitClick2) << c.name;
        ASSERT_EQ(Click(tool, 14, c.second_click), TLineTool::kFinished) << c.name;
        // SetAt gives null both when nothing was committed and when the object is not a line set.
        TLineSet* set = SetAt(0);
        ASSERT_NE(set, nullptr) << c.name;
        // The extra one is the anchor level at index 0. The loop below reads Items()[i + 1] and
        // relies on this count.
        ASSERT_EQ(set->Count(), static_cast<int>(c.levels.size()) + 1) << c.name;
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_NEAR(set->Items()[i + 1]->GetPrice1(), c.levels[i], 1e-3) << c.name << " level " << i;
        EXPECT_TRUE(XorBalanced()) << c.name;
    }
}

// From 120, the ratios 10 and 25 give 132 and 150 above, or 108 and 90 below. R4 is switched off,
// and R3's -5 must give no level in either direction. RatioPrices leaves out levels whose value is
// 0, so R2 adds nothing to the count.
TEST_F(PriceToolTest, PercentLevelsAboveOrBelowTheBase) {
    WriteDesk("[PricePctRatios]\nR1=1,10\nR2=1,0\nR3=1,-5\nR4=0,20\nR5=1,25\n"
              "R6=0,0\nR7=0,0\nR8=0,0\nR9=0,0\nR10=0,0\nR11=0,0\nR12=0,0\n");
    struct Case { double second_click; std::vector<float> levels; };
    // Bar 12 closes at 120; a click exactly at the base puts the levels below.
    const Case cases[] = {{130, {132, 150}}, {120, {108, 90}}, {90, {108, 90}}};
    for (const Case& c : cases) {
        Lines().Clear();
        TPricePctTool tool(pane.view, services);
        ASSERT_EQ(Press(tool, 12, 120), TLineTool::kWaitClick2);
        // Press passes the exact price instead of going through pixels, which matters for the case
        // that clicks precisely on the base of 120.
        ASSERT_EQ(Press(tool, 14, static_cast<float>(c.second_click)), TLineTool::kFinished);
        TLineSet* set = SetAt(0);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(RatioPrices(*set).size(), c.levels.size()) << c.second_click;
        // The size check above does not stop the test, so the loop is bounded by both lists.
        for (size_t i = 0; i < c.levels.size() && i < RatioPrices(*set).size(); ++i)
            EXPECT_NEAR(RatioPrices(*set)[i], c.levels[i], 1e-3) << c.second_click;
        EXPECT_TRUE(XorBalanced());
    }
}

TEST_F(PriceToolTest, ReportRowsFromPivotAnchors) {
    UseSwings();
    TPriceLineTool tool(pane.view, services);
    // The tool is never clicked and its Anchors stay unset; the dates in the row have to come from
    // the level's pivot numbers.
    tool.PivotAnchors = true;
    tool.TempSet = std::make_unique<TPriceLineSet>(pane.view);
    TChartPoint p;
    p.Date = Date(15);
    // The price is handed to the level directly, and cells 0 and 12 must both repeat it, one in
    // the chart's format and one as plain text.
    p.Price = 133.5f;
    auto ret = NewPriceLevel(pane.view, p, 0.5f, 0, 1, kLabelRet);
    // Pivot numbers count from 1 through the swings on bars 2, 5, 10, 15 and 20, so number 2 is
    // bar 5.
    ret->Pivot1 = 2;  // bar 5, low 100
    ret->Pivot2 = 3;  // bar 10, high 150
    ret->Pivot3 = 4;  // bar 15, low 110
    tool.TempSet->Add(std::move(ret));
    tool.TempSet->Add(NewPriceLevel(pane.view, p, 0.5f, 0, 1, kLabelNone));  // unlabelled: no row
    TPrimaryPivots pivots(&swings);
    TRecordingGrid grid;
    tool.AddToReport(grid, &pivots);
    ASSERT_EQ(grid.rows.size(), 1u);
    const auto& cells = grid.rows[0].Cells;
    const TChart& chart = *pane.chart;
    EXPECT_EQ(cells[0], chart.FormatPrice(false, false, 133.5f));
    EXPECT_EQ(cells[1], " 0.500");
    EXPECT_EQ(cells[2], " Ret");
    // The anchors do not appear in pivot order: cells 3 to 5 describe Pivot3, cells 6 to 8 Pivot1
    // and cells 9 to 11 Pivot2.
    EXPECT_EQ(cells[3], chart.FormatBarLongDate(15));
    EXPECT_EQ(cells[4], chart.FormatPrice(false, false, 110));
    EXPECT_EQ(cells[5], "L");
    EXPECT_EQ(cells[6], chart.FormatBarLongDate(5));
    EXPECT_EQ(cells[8], "L");
    EXPECT_EQ(cells[9], chart.FormatBarLongDate(10));
    EXPECT_EQ(cells[10], chart.FormatPrice(false, false, 150));
    EXPECT_EQ(cells[11], "H");
    EXPECT_EQ(cells[12], "133.5");
    EXPECT_EQ(grid.sorts, 1);
    EXPECT_EQ(grid.bins, 1);
}

// An intraday chart under the user's German names: the anchors' dates in the
// report keep their minutes, though "22-Sept.-26 Di. 14:40" is one character
// longer than a date text holds.
TEST_F(PriceToolTest, ReportDatesOfAnIntradayChartKeepTheirMinutesUnderLongNames) {
    std::vector<TBar> bars;
    for (int i = 1; i <= pane.chart->LastBarIndex(); ++i) {
        TBar b = pane.chart->GetBar(i);
        // Bars five minutes apart from 13:30, with their prices kept so the swings stay on the
        // same bars. Bar 15 is 14 steps on, 70 minutes, which makes 14:40.
        b.Date = fixtures::At(2026, 9, 22, 13, 30) + (i - 1) * 5.0 / 1440.0;
        bars.push_back(b);
    }
    pane.chart = TChart::CreateFromBars('I', 2, bars);
    // Has to follow the change of chart, because UseSwings gives the swings a raw pointer to the
    // chart the pane holds at that moment.
    UseSwings();
    TDateLocale de;
    // Months count from 0, so index 8 is September; the day names start with Sunday.
    de.ShortMonthNames[8] = "Sept.";
    de.ShortDayNames = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    SetDateLocale(de);
    TPriceLineTool tool(pane.view, services);
    // The anchors as clicked, for the report without pivot anchors.
    const int clicked[3] = {5, 10, 15};
    // The same bars as the three pivots below, so both passes of the loop must produce identical
    // dates.
    for (int i = 0; i < 3; ++i) tool.Anchors[static_cast<size_t>(i)].Point.Date = Date(clicked[i]);
    for (bool pivot_anchors : {true, false}) {
        tool.PivotAnchors = pivot_anchors;
        tool.TempSet = std::make_unique<TPriceLineSet>(pane.view);
        TChartPoint p;
        p.Date = Date(15);
        p.Price = 133.5f;
        auto ret = NewPriceLevel(pane.view, p, 0.5f, 0, 1, kLabelRet);
        ret->Pivot1 = 2;  // bar 5, 13:50
        ret->Pivot2 = 3;  // bar 10, 14:15
        ret->Pivot3 = 4;  // bar 15, 14:40
        tool.TempSet->Add(std::move(ret));
        TPrimaryPivots pivots(&swings);
        TRecordingGrid grid;
        tool.AddToReport(grid, &pivots);
        ASSERT_EQ(grid.rows.size(), 1u);
        const auto& cells = grid.rows[0].Cells;
        // The full text would have 21 characters. Dropping the dot after "Sept" brings it to 20,
        // and the weekday and minutes stay whole.
        EXPECT_EQ(cells[3], "22-Sept-26 Di. 14:40") << pivot_anchors;
        EXPECT_EQ(cells[6], "22-Sept-26 Di. 13:50") << pivot_anchors;
        EXPECT_EQ(cells[9], "22-Sept-26 Di. 14:15") << pivot_anchors;
    }
    // The names were set outside the fixture, so they are put back here; otherwise later tests in
    // the same process would format dates in German.
    SetDateLocale(TDateLocale{});
}
