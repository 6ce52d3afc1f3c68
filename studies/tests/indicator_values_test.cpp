// The time-study indicators without a window: value ranges that scale their
// panes, titles, the value texts at a bar, and what Paint draws where the
// colours or the order of paints matter.
#include "core/global_options.h"
#include "core/price_format.h"
#include "core/tests/recording_log.h"
#include "studies/analysis_format.h"
#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/tests/analysis_fixtures.h"
#include "studies/volatility_analyses.h"

#include <gtest/gtest.h>

namespace indicator_values_test {

using analysis_fixtures::TAnalysisScene;
using analysis_fixtures::TFakeStudyPane;
using analysis_fixtures::TRecordingCanvas;

// Fills the first series of an analysis with values from `low` to `high`
// and back, so its range is known.
template <class T>
struct TFilled : T {
    using T::T;
    // Odd bars get `low` and even bars `high`, so any stretch of two or more bars has exactly
    // these two as its extremes.
    void Fill(float low, float high) {
        // The series is a member of a base that depends on T, so the name is found only through
        // this->.
        TPriceArray& s = *this->series1_;
        for (int i = 1; i <= s.Count(); ++i) s.SetValue(i, (i % 2) ? low : high);
        // The computed series starts after a warm-up; marking index 1 as the first makes all
        // filled values count for the range.
        s.SetFirstValid(1);
    }
};

class IndicatorValuesTest : public ::testing::Test {
protected:
    // The options are global and outlive a test, so this one is put back for whichever test runs
    // next.
    void TearDown() override { GlobalOptions().ShortcutComputations = false; }
    // Declared before `view` and `pane`, which are set up from it: members are initialised in the
    // order of declaration.
    TAnalysisScene scene{120};
    TChartView* view = scene.View();
    TFakeStudyPane* pane = &scene.pane;
};

struct Range {
    // Starts at 1 and not at 0, so an analysis that answers 0 to 0 is seen to have written both
    // ends and not just left them alone.
    float min = 1, max = 1;
};
template <class T>
Range RangeOf(T& a, int first = 1, int last = 120) {
    Range r;
    a.GetIndicatorValueRange(first, last, r.min, r.max);
    return r;
}

TEST_F(IndicatorValuesTest, ValueRangesFollowEachIndicatorsRule) {
    TRSISettings rsi{14, 9, 70, 30, true, false};
    TFilled<TTiRSIAnalysis> r(view, pane, rsi);
    r.Fill(40, 60);
    // The values 40 to 60 lie inside the bands at 30 and 70, so the bands set the range, with a
    // margin of 1 on each side.
    EXPECT_EQ(RangeOf(r).min, 29);
    EXPECT_EQ(RangeOf(r).max, 71);
    rsi.upperBand = 30;
    rsi.lowerBand = 95;  // inverted bands are still covered
    TFilled<TTiRSIAnalysis> inverted(view, pane, rsi);
    inverted.Fill(40, 60);
    EXPECT_EQ(RangeOf(inverted).min, 29);
    EXPECT_EQ(RangeOf(inverted).max, 96);

    TCCISettings cci;
    cci.length1 = 14;
    cci.drawEMA = cci.drawCCI2 = cci.drawCCI3 = false;
    TFilled<TTiCCIAnalysis> c(view, pane, cci);
    c.Fill(-350, 150);
    // The CCI range is symmetric around 0: the largest distance, 350 on the lower side, plus 1 is
    // used for both ends.
    EXPECT_EQ(RangeOf(c).min, -351);
    EXPECT_EQ(RangeOf(c).max, 351);
    c.Fill(-50, 50);
    // With values no further out than 50 the range still reaches 100 plus 1 either way.
    EXPECT_EQ(RangeOf(c).min, -101);
    EXPECT_EQ(RangeOf(c).max, 101);

    TFilled<TTIADXAnalysis> adx(view, pane, {14, 90});
    adx.Fill(10, 40);
    // The margin of 1 belongs to the reference level and not to the data: the minimum is the plain
    // 10, the maximum the level of 90 plus 1. With the level at 5 below, the minimum becomes 4.
    EXPECT_EQ(RangeOf(adx).min, 10);
    EXPECT_EQ(RangeOf(adx).max, 91);
    TFilled<TTIADXAnalysis> low_ref(view, pane, {14, 5});
    low_ref.Fill(10, 40);
    EXPECT_EQ(RangeOf(low_ref).min, 4);

    TTiDTFAnalysis dtf(view, pane, {});
    ASSERT_TRUE(dtf.Valid());
    EXPECT_EQ(RangeOf(dtf).min, -1);
    EXPECT_EQ(RangeOf(dtf).max, 1);

    THVRSettings hvr{6, 10, 100, 50, false, false};
    TTiHVRAnalysis h(view, pane, hvr);
    EXPECT_TRUE(h.Valid());
    // With both lines switched off the range shrinks to the level of 50 alone. The analysis is
    // still valid, but Paint must then leave the canvas empty.
    EXPECT_EQ(RangeOf(h).min, 50);
    EXPECT_EQ(RangeOf(h).max, 50);
    TRecordingCanvas canvas;
    h.Paint(canvas);
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_TRUE(canvas.segments.empty());
}

TEST_F(IndicatorValuesTest, AnAnalysisThatIsNotValidAnswersZeroToZeroAndShowsBlanks) {
    // Must exist before the analysis is built, because Valid() is already false right after
    // construction.
    series_fixtures::TFailingLibrary failing;
    TRecordingLog log;
    log.SetDebugMode(true);
    TTiSTOCHAnalysis s(view, pane, {14, 3, 3, 80, 20});
    EXPECT_FALSE(s.Valid());
    EXPECT_EQ(RangeOf(s).min, 0);
    EXPECT_EQ(RangeOf(s).max, 0);
    // Labels and colours stay in place and just the numbers turn into four blanks.
    EXPECT_EQ(s.ValueLines(60), (std::vector<TValueLine>{{"%K", "    ", kBgrNavy}, {"%D", "    ", kBgrGreen}}));
    // Looks through all recorded lines, since the failing library call may leave lines of its own
    // next to this message.
    bool reported = false;
    for (const auto& line : log.lines)
        reported |= line.second == "Did not construct data array. Possible cause: Moving average length too long.";
    EXPECT_TRUE(reported);
}

TEST_F(IndicatorValuesTest, TitlesShowTheSettingsThatAreOn) {
    TCCISettings cci;
    cci.length1 = 14;
    cci.emaLength = 9;
    cci.length2 = 20;
    cci.length3 = 50;
    EXPECT_EQ(TTiCCIAnalysis(view, pane, cci).Title(), "CCI 14[9],20,50");
    // Switching off the first CCI and its average removes both the 14 and the bracketed 9, and the
    // commas go with them.
    cci.drawCCI1 = cci.drawEMA = cci.drawCCI3 = false;
    EXPECT_EQ(TTiCCIAnalysis(view, pane, cci).Title(), "CCI 20");

    TQVOscillatorSettings osc;
    osc.drawStochRSI = osc.drawMA1StochRSI = osc.drawMA2StochRSI = false;
    osc.drawStochRSI2 = osc.drawMA1StochRSI2 = osc.drawMA2StochRSI2 = false;
    TTiStochRSIAnalysis off(view, pane, osc);
    // With no line drawn the lengths disappear, but the two levels stay in the title.
    EXPECT_EQ(off.Title(), "QVOSC (80%-20%)");
    EXPECT_TRUE(off.ValueLines(60).empty());
    osc.rsiLength2 = 21;
    osc.stochLength2 = 12;
    osc.ma1Length2 = 4;
    osc.ma2Length2 = 6;
    // One line of the second set is enough to bring all four of its lengths into the title.
    osc.drawMA1StochRSI2 = true;
    EXPECT_EQ(TTiStochRSIAnalysis(view, pane, osc).Title(), "QVOSC 21,12,4,6 (80%-20%)");

    TQVStochasticSettings qs{14, 3, 2, 5, false, false, 21, 4, 3, 6, false, true, 75, 25};
    EXPECT_EQ(TQVStochastic(view, pane, qs).Title(), "QVStoch 21,4,3,6 (75%-25%)");
    qs.drawKA = true;
    // The levels follow the first set that is shown, so with both sets on they stand between the
    // two groups of lengths.
    EXPECT_EQ(TQVStochastic(view, pane, qs).Title(), "QVStoch 14,3,2,5 (75%-25%) 21,4,3,6");

    // The average's length appears only while the average is drawn; the ATR titles below treat
    // their average and percentages the same way.
    EXPECT_EQ(TTIForceIndexAnalysis(view, pane, {13, 1, false}).Title(), "EFI");
    EXPECT_EQ(TTIForceIndexAnalysis(view, pane, {13, 1, true}).Title(), "EFI 13");
    EXPECT_EQ(TTIATRAnalysis(view, pane, {14, true, 5, 10, 10}).Title(), "ATR 14, 5, 10% , 10% ");
    EXPECT_EQ(TTIATRAnalysis(view, pane, {14, false, 5, 10, 10}).Title(), "ATR 14");
    EXPECT_EQ(TTiBollingerPositionAnalysis(view, pane, {20, 2.0f, 3, 0}).Title(), "BollP 20,2.00");
    EXPECT_EQ(TTiDTFAnalysis(view, pane, {20, 3, 0.75f}).Title(), "DTF 20,3,0.75");
    EXPECT_EQ(TTiHVRAnalysis(view, pane, {6, 10, 100, 50, true, true}).Title(), "Hist Vol 50%, 6 10 100");
    EXPECT_EQ(TTIADXAnalysis(view, pane, {14, 25}).Title(), "ADX 14,25");
}

TEST_F(IndicatorValuesTest, ValueTextsAreBlankOutsideTheComputedBars) {
    TTiRSIAnalysis rsi(view, pane, {14, 9, 70, 30, true, true});
    ASSERT_TRUE(rsi.Valid());
    // Bar 3 is too early for an RSI of 14, and bar 121 further down lies past the end of the
    // chart; both give blanks.
    EXPECT_EQ(rsi.ValueLines(3)[0].text, "    ");
    const std::vector<TValueLine> at = rsi.ValueLines(60);
    EXPECT_EQ(at[0].label, "RSI");
    EXPECT_EQ(at[0].text, FormatFixed(rsi.Series1()->GetValue(60), 7, 2));
    EXPECT_EQ(at[1].label, "EMA");
    EXPECT_EQ(rsi.ValueLines(121)[0].text, "    ");

    TTiOpIntAnalysis oi(view, pane, {true, 5});
    // Open interest shows nothing at the last bar, 120, although the bar before it has a value.
    EXPECT_EQ(oi.ValueLines(120)[0].text, "    ");
    EXPECT_NE(oi.ValueLines(119)[0].text, "    ");

    TTIATRAnalysis atr(view, pane, {14, true, 5, 10, 10});
    TRecordingCanvas canvas;
    // Painting comes first because the average and its two levels are taken during Paint; before
    // that they are 0.
    atr.Paint(canvas);
    const std::vector<TValueLine> lines = atr.ValueLines(60);
    EXPECT_EQ(lines[0].text, FormatFixed(atr.Series1()->GetValue(60), 7, 4));
    EXPECT_EQ(lines[1].label, "MA");
    EXPECT_EQ(lines[1].text, FormatTitle("%.4f %.4f  %.4f", atr.UpperLevel(), atr.Average(), atr.LowerLevel()));
    EXPECT_EQ(atr.ValueLines(2)[1].text, "    ");
}

TEST_F(IndicatorValuesTest, MaOscillatorColoursEachValueAgainstTheBarBefore) {
    TTiMAOSCAnalysis m(view, pane, {true, 5, 34, 5, 0, 1, false});
    ASSERT_TRUE(m.Valid());
    const TPriceArray& s = *m.Series1();
    const int first = s.FirstValid();
    EXPECT_EQ(m.ValueLines(first - 1)[0].text, "    ");
    // The first value has no bar before it, so its colour follows its sign, with 0 counting as
    // green.
    EXPECT_EQ(m.ValueLines(first)[0].color, s.GetValue(first) >= 0 ? kBgrGreen : kBgrRed);
    for (int bar = first + 1; bar <= 120; ++bar) {
        const std::vector<TValueLine> lines = m.ValueLines(bar);
        // A value equal to the one before is green as well: the comparison is >= and not >.
        EXPECT_EQ(lines[0].color, s.GetValue(bar) >= s.GetValue(bar - 1) ? kBgrGreen : kBgrRed) << bar;
        EXPECT_EQ(lines[0].text, FormatFixed(s.GetValue(bar), 7, 3));
        EXPECT_EQ(lines[1].label, "Signal");
    }
}

TEST_F(IndicatorValuesTest, AverageLinesAreShownInTheChartsPriceFormat) {
    // Has to be replaced before the analysis is built, so that its averages come from the chart
    // with price format -3.
    scene.chart_pane.chart = TChart::CreateFromBars('D', -3, series_fixtures::WavyBars(120));
    TTiMAOSCAnalysis m(view, pane, {true, 5, 34, 5, 0, 1, true});
    const std::vector<TValueLine> lines = m.ValueLines(80);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, "Fast");
    EXPECT_EQ(lines[0].text, FormatPrice(-3, false, false, m.Series1()->GetValue(80)));
    // Makes sure the expected text really is in the special notation; two plain decimals that
    // happened to agree would not prove it.
    EXPECT_NE(lines[0].text.find('`'), std::string::npos) << lines[0].text;
    EXPECT_EQ(m.ValueLines(3)[1].text, "    ");
}

TEST_F(IndicatorValuesTest, ThousandsSeparatorsDoNotDependOnTheLocale) {
    EXPECT_EQ(FormatThousands(1234567.891, 10, 2), "1,234,567.89");
    EXPECT_EQ(FormatThousands(-1234.5, 10, 2), "-1,234.50");
    EXPECT_EQ(FormatThousands(987654321012345.0, 15, 0), "987,654,321,012,345");
    // The second argument limits the digits: 8 digits before the point do not fit into 7, so the
    // text changes to scientific form. The 15-digit number above just fits its limit of 15.
    EXPECT_EQ(FormatThousands(12345678.0, 7, 2), "1.234568E+07");
    EXPECT_EQ(FormatFixed(55.555, 7, 2), "55.56");
    // A small negative value that rounds to zero must lose its sign and not read "-0.00".
    EXPECT_EQ(FormatFixed(-0.001, 7, 2), "0.00");
}

TEST_F(IndicatorValuesTest, AtrLevelsAreDrawnFromTheFirstPaintAndScaledFromTheSecond) {
    TTIATRAnalysis atr(view, pane, {14, true, 5, 10, 10});
    const Range before = RangeOf(atr, 20, 120);
    EXPECT_EQ(before.min, 0);  // the levels of no paint yet: 0
    // Paint uses the pane's scale, so the range from before the first paint is handed over first,
    // in the order a real paint would follow.
    pane->SetValueScale(before.min, before.max);
    TRecordingCanvas canvas;
    atr.Paint(canvas);
    // One segment per level colour. The counts also show that the ATR line itself is not drawn in
    // blue, green or red.
    EXPECT_EQ(canvas.InColor(kBgrBlue).size(), 1u);
    EXPECT_EQ(canvas.InColor(kBgrGreen).size(), 1u);
    EXPECT_EQ(canvas.InColor(kBgrRed).size(), 1u);
    const TPriceArray& s = *atr.Series1();
    double sum = 0;
    // The average covers the last 5 values, bars 116 to 120; the levels lie 10 percent either side
    // of it, hence the factor 1.1 below.
    for (int i = 116; i <= 120; ++i) sum += s.GetValue(i);
    EXPECT_NEAR(atr.Average(), sum / 5, 1e-9);
    EXPECT_NEAR(atr.UpperLevel(), atr.Average() * 1.1, 1e-9);
    const Range after = RangeOf(atr, 20, 120);
    // Now that levels exist, the range has to include them: the lower end is the smaller of the
    // lowest value and the lower level. The cast is needed because MinBetween is not a const
    // method.
    EXPECT_NEAR(after.min, std::min<float>(const_cast<TPriceArray&>(s).MinBetween(20, 120), static_cast<float>(atr.LowerLevel())), 1e-6);
    EXPECT_GE(after.max, static_cast<float>(atr.UpperLevel()));

    // An average longer than the values averages the values there are.
    TTIATRAnalysis long_average(view, pane, {14, true, 500, 10, 10});
    // Takes the levels without painting. A length of 500 exceeds the values there are, so the
    // average runs from the first valid index to bar 120; a first index of 15 would make that 106
    // values.
    long_average.TakeLevels();
    double all = 0;
    for (int i = s.FirstValid(); i <= 120; ++i) all += s.GetValue(i);
    EXPECT_NEAR(long_average.Average(), all / (120 - s.FirstValid() + 1), 1e-6);
}

TEST_F(IndicatorValuesTest, VolumeBarsAreAllRedAndOpenInterestStopsBeforeTheLastBar) {
    pane->SetValueScale(0, 2000);
    TTiVOLAnalysis vol(view, pane, {10, false});
    TRecordingCanvas canvas;
    vol.Paint(canvas);
    EXPECT_EQ(canvas.segments.size(), 120u);
    // One segment per bar and all in the same colour, whether the price rose or fell.
    EXPECT_EQ(canvas.InColor(kBgrRed).size(), 120u);
    // The canvas is used again, so the volume segments are removed before the next analysis draws
    // on it.
    canvas.segments.clear();
    TTiOpIntAnalysis oi(view, pane, {false, 5});
    oi.Paint(canvas);
    // One fewer than the bars: the last bar is left out, in line with the blank text at bar 120.
    EXPECT_EQ(canvas.InColor(kBgrBlue).size(), 119u);
}

}  // namespace indicator_values_test
