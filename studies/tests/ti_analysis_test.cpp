// The indicator bases: the bars drawn of a series, "Shortcut Computations",
// histogram colours, the title and its tab, the pane number and the
// properties command.
#include "studies/ti_analysis.h"

#include "core/global_options.h"
#include "core/price_array.h"
#include "core/tests/recording_log.h"
#include "studies/momentum_analyses.h"
#include "studies/tests/analysis_fixtures.h"

#include <gtest/gtest.h>

namespace ti_analysis_test {

using analysis_fixtures::TAnalysisScene;
using analysis_fixtures::TRecordingCanvas;

// A time-study analysis whose first series the test fills.
class TSeriesAnalysis : public TTITimeStudyAnalysis {
public:
    TSeriesAnalysis(TChartView* view, TTimeStudyPaneLink* pane) : TTITimeStudyAnalysis(view, pane) { Refresh(); }
    std::string GetAnalysisTag() const override { return "probe"; }
    // Each call puts a new array in series1_ and hands back a reference to it, so take the
    // reference again after a second call. The values depend on the bar number alone, which lets a
    // test work out a colour or a range by hand.
    TPriceArray& Make(int count, int first_valid) {
        series1_ = NewSeries(count);
        // Values run from -3 to 3 and repeat every seven bars: bar 5 gives 5 - 3 = 2, bar 7 gives
        // 0 - 3 = -3 and bar 10 gives 0.
        for (int i = 1; i <= count; ++i) series1_->SetValue(i, static_cast<float>(i % 7) - 3);
        // Bars before first_valid are filled as well, so the first-valid mark is what sets them
        // apart, not a missing value.
        series1_->SetFirstValid(first_valid);
        return *series1_;
    }
};

class TiAnalysisTest : public ::testing::Test {
protected:
    // The option is global and would outlive the test that sets it. TearDown also runs after a
    // failed ASSERT, so the next test still starts with it off.
    void TearDown() override { GlobalOptions().ShortcutComputations = false; }
    TAnalysisScene scene{120};
};

TEST_F(TiAnalysisTest, DrawRangeCutsTheWindowToTheSeriesAndTheBars) {
    struct Case {
        const char* what;
        int view_first, view_last, count, first_valid;
        bool shortcut;
        int first, last;
    };
    // The range starts at the later of the window's first bar and the first valid value, and ends
    // at the earlier of the window's end and the series' end. The shortcut drops only bar 120, the
    // chart's last, so a window ending at 80 keeps its end. With nothing to draw, first exceeds
    // last (40 and 20), which callers must take as an empty range.
    const Case cases[] = {
        {"first visible bar before the first value", 1, 120, 120, 15, false, 15, 120},
        {"series shorter than the window", 10, 120, 50, 1, false, 10, 50},
        {"shortcut leaves out the last bar", 30, 120, 120, 1, true, 30, 119},
        {"window inside the series", 40, 80, 120, 1, true, 40, 80},
        {"nothing computed in the window", 1, 20, 120, 40, false, 40, 20},
    };
    for (const Case& c : cases) {
        GlobalOptions().ShortcutComputations = c.shortcut;
        scene.chart_pane.view.SetRange(c.view_first, c.view_last);
        TSeriesAnalysis a(scene.View(), &scene.pane);
        int first = 0, last = 0;
        a.GetDrawRange(a.Make(c.count, c.first_valid), first, last);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

// The option is switched on after the analysis is built, so it has to be read at each call, not
// remembered from construction.
TEST_F(TiAnalysisTest, ShortcutComputationsHidesTheLastBarsValues) {
    TSeriesAnalysis a(scene.View(), &scene.pane);
    EXPECT_TRUE(a.IsBarInRange(120));
    GlobalOptions().ShortcutComputations = true;
    EXPECT_FALSE(a.UseLastBar());
    EXPECT_FALSE(a.IsBarInRange(120));
    EXPECT_TRUE(a.IsBarInRange(119));
}

TEST_F(TiAnalysisTest, HistogramComparedWithPreviousColoursItsFirstBarAgainstZero) {
    scene.chart_pane.view.SetRange(5, 12);
    scene.pane.SetValueScale(-3, 3);
    TSeriesAnalysis a(scene.View(), &scene.pane);
    TPriceArray& s = a.Make(120, 1);
    // Values from bar 5: 2, 3, -3, -2, -1, 0, 1, 2 (bar 4 held 1).
    TRecordingCanvas canvas;
    a.DrawHistogram(canvas, s, 1, kBgrGreen, kBgrRed, true, kAnalysisPenSolid, 1);
    // One segment a bar, 5 to 12. The ASSERT stops the test before the loop below could index past
    // the end.
    ASSERT_EQ(canvas.segments.size(), 8u);
    // With the comparison on, the colour tells the direction, not the sign: bar 7 falls from 3 to
    // -3 and is red, while bar 8 at -2 is green because it rose.
    const int32_t expected[] = {kBgrGreen, kBgrGreen, kBgrRed, kBgrGreen, kBgrGreen, kBgrGreen, kBgrGreen, kBgrGreen};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(canvas.segments[i].color, expected[i]) << "bar " << i + 5;
    canvas.segments.clear();
    // With the comparison off, the sign decides: segment 2 is bar 7 at -3, segment 5 is bar 10 at
    // 0.
    a.DrawHistogram(canvas, s, 1, kBgrBlue, kBgrFuchsia, false, kAnalysisPenSolid, 1);
    EXPECT_EQ(canvas.segments[2].color, kBgrFuchsia);
    EXPECT_EQ(canvas.segments[5].color, kBgrBlue);  // 0 counts as up
    EXPECT_EQ(canvas.pen_color, 0);                 // the pen is restored
}

TEST_F(TiAnalysisTest, LevelLineLiesAtItsValueAcrossTheDrawnBars) {
    scene.pane.SetValueScale(0, 100);
    TSeriesAnalysis a(scene.View(), &scene.pane);
    TRecordingCanvas canvas;
    // The first valid value is at bar 21, so the line starts there and not at the window's left
    // edge.
    a.DrawLevel(canvas, a.Make(120, 21), 50, kBgrSilver, kAnalysisPenSolid, 1);
    ASSERT_EQ(canvas.segments.size(), 1u);
    const auto& seg = canvas.segments[0];
    EXPECT_EQ(seg.y1, seg.y2);
    EXPECT_EQ(seg.y1, scene.pane.PriceToPixel(50));
    EXPECT_EQ(seg.x1, scene.pane.XToPixel(21));
    EXPECT_EQ(seg.x2, scene.pane.XToPixel(120));
}

TEST_F(TiAnalysisTest, TitleNamesTheTabOnlyInAChartWindow) {
    TSeriesAnalysis a(scene.View(), &scene.pane);
    TRecordingCanvas canvas;
    a.DrawTitle(canvas, "RSI 14");
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].x, 6);  // one "W" in from the area's left
    EXPECT_EQ(canvas.texts[0].y, 1);
    EXPECT_EQ(canvas.font_name, "Arial");
    EXPECT_EQ(scene.pane.titles, std::vector<std::string>{"RSI 14"});
    // Outside a chart window the text is still drawn, hence the second entry in texts, but the
    // pane's titles stay at one.
    scene.pane.in_window = false;
    a.DrawTitle(canvas, "RSI 9");
    EXPECT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(scene.pane.titles.size(), 1u);
}

TEST_F(TiAnalysisTest, ElementCarriesThePaneNumberAndPropertiesOpenTheTagsPanel) {
    TSeriesAnalysis a(scene.View(), &scene.pane);
    pugi::xml_document doc;
    EXPECT_STREQ(a.WriteToXml(doc).attribute("windowNumber").value(), "2");
    // The first call fetches the handler and the second runs it; the panel recorded joins the pane
    // number with the tag "probe".
    a.GetPropertiesHandler()();
    EXPECT_EQ(scene.pane.panels, std::vector<std::string>{"2 probe"});
}

TEST_F(TiAnalysisTest, AnAdxLongerThanTheChartIsNotValidAndLogsNothing) {
    TRecordingLog log;
    log.SetDebugMode(true);
    TTIADXAnalysis adx(scene.View(), &scene.pane, {200, 20});
    EXPECT_FALSE(adx.Valid());
    EXPECT_TRUE(log.lines.empty());
    // Starting at 1 shows that the call itself writes the zeros.
    float min = 1, max = 1;
    adx.GetIndicatorValueRange(1, 120, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    TRecordingCanvas canvas;
    adx.Paint(canvas);
    EXPECT_TRUE(canvas.segments.empty());
}

}  // namespace ti_analysis_test
