// oscillator_analyses.cpp — see oscillator_analyses.h.
#include "studies/oscillator_analyses.h"

#include "core/chart.h"
#include "core/log.h"
#include "studies/analysis_format.h"
#include "studies/incremental_series.h"
#include "studies/indicator_series.h"

#include <exception>

namespace oscillator_analyses {

// The bars of a level line: the first series that exists.
const TPriceArray* FirstOf(const TPriceArray* a, const TPriceArray* b) { return a ? a : b; }

}  // namespace oscillator_analyses

// ---- slow stochastic ----

TTiSTOCHAnalysis::TTiSTOCHAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TStochSettings& s)
    : TTimeStudyIndicator(view, pane, s, "Stoch Properties...") {
    // Runs in the body because a virtual call made from the base constructor would not yet reach
    // this class's overrides.
    Refresh();
}

// Both series are made afresh at bar_count_ on each run, so nothing computed earlier carries over.
// This differs from the RSI and QV oscillator, which extend arrays they keep.
void TTiSTOCHAnalysis::Recompute() {
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    const TStochSettings& s = settings_;
    // The && keeps a null chart from being dereferenced; in that case the result is simply marked
    // not valid.
    SetValid(chart && ComputeStochasticSeries(*chart, *series1_, *series2_, bar_count_, s.length, s.k, s.d));
}

// The range does not depend on the visible bars, so the two bar arguments stay unnamed. It is 0 to
// 100 for a valid result and collapses to 0 to 0 otherwise.
void TTiSTOCHAnalysis::GetIndicatorValueRange(int, int, float& min, float& max) {
    min = 0;
    max = valid_ ? 100 : 0;
}

// The series are dereferenced without a null test, which relies on Recompute having allocated both
// before it marks the result valid. The levels go down first so that the %K and %D lines lie over
// them.
void TTiSTOCHAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLevel(canvas, *series1_, settings_.lowerBand, kBgrSilver, kAnalysisPenSolid, 1);
    DrawLevel(canvas, *series1_, settings_.upperBand, kBgrSilver, kAnalysisPenSolid, 1);
    DrawLine(canvas, *series1_, kBgrNavy, kAnalysisPenSolid, 1);
    DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

// The upper band is printed before the lower one, and %% yields a literal percent sign. Length 14,
// k 3, d 3 and bands 80 and 20 give "Stoch 14,3,3 (80%-20%)".
std::string TTiSTOCHAnalysis::Title() const {
    const TStochSettings& s = settings_;
    return FormatTitle("Stoch %d,%d,%d (%d%%-%d%%)", s.length, s.k, s.d, s.upperBand, s.lowerBand);
}

// The colours must stay the same as in Paint, since they tie each value to its line.
std::vector<TValueLine> TTiSTOCHAnalysis::ValueLines(int bar) {
    return {{"%K", ValueText(series1_.get(), bar, 2), kBgrNavy}, {"%D", ValueText(series2_.get(), bar, 2), kBgrGreen}};
}

// ---- QV stochastic ----

TQVStochastic::TQVStochastic(TChartView* view, TTimeStudyPaneLink* pane, const TQVStochasticSettings& s)
    : TTimeStudyIndicator(view, pane, s, "QV Stochastic Properties...") {
    // By this point the base part and series3_ and series4_ are all constructed, so the refresh
    // may assign to them.
    Refresh();
}

// Computes up to two independent sets, A into series1_ and series2_, B into series3_ and series4_.
// A set whose two lines are both off is not touched, so its pointers keep what they held before.
void TQVStochastic::Recompute() {
    TChart* chart = GetChart();
    const TQVStochasticSettings& s = settings_;
    // Valid keeps its earlier value when set A is off.
    if (s.drawKA || s.drawDA) {
        // Both series are needed even when just one of the two lines is shown, because a single
        // call fills the pair.
        series1_ = NewSeries(bar_count_);
        series2_ = NewSeries(bar_count_);
        valid_ = chart && ComputeQVStochasticSeries(*chart, *series1_, *series2_, bar_count_, s.lengthA, s.smoothA1,
                                                    s.smoothA2, s.movingAverageA);
    }
    // Set B depends on valid_ still being true, so a failed set A also stops set B from being
    // computed.
    if (valid_ && (s.drawKB || s.drawDB)) {
        series3_ = NewSeries(bar_count_);
        series4_ = NewSeries(bar_count_);
        valid_ = chart && ComputeQVStochasticSeries(*chart, *series3_, *series4_, bar_count_, s.lengthB, s.smoothB1,
                                                    s.smoothB2, s.movingAverageB);
    }
    if (!valid_) ReportConstructionFailure();
}

// As with the slow stochastic, the scale is fixed and does not follow the bars on screen, so
// scrolling does not change it.
void TQVStochastic::GetIndicatorValueRange(int, int, float& min, float& max) {
    min = 0;
    max = valid_ ? 100 : 0;
}

void TQVStochastic::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    const TQVStochasticSettings& s = settings_;
    // The levels need some series to take their bars from. Set A's %D is preferred, set B's %D
    // stands in when set A has none, and with neither present no levels are drawn.
    if (const TPriceArray* levels = oscillator_analyses::FirstOf(series2_.get(), series4_.get())) {
        DrawLevel(canvas, *levels, s.lowerBand, kBgrSilver, kAnalysisPenSolid, 1);
        DrawLevel(canvas, *levels, s.upperBand, kBgrSilver, kAnalysisPenSolid, 1);
    }
    DrawTitle(canvas, Title());
    // Flag and pointer are both tested: a series can outlive its flag because Recompute leaves a
    // switched-off set alone, and a pointer can still be null for a set that was never computed.
    if (s.drawKA && series1_) DrawLine(canvas, *series1_, kBgrFuchsia, kAnalysisPenSolid, 1);
    if (s.drawDA && series2_) DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenSolid, 1);
    // Set B uses pen width 2 against 1 for set A, which together with the colours tells the two
    // sets apart.
    if (s.drawKB && series3_) DrawLine(canvas, *series3_, kBgrRed, kAnalysisPenSolid, 2);
    if (s.drawDB && series4_) DrawLine(canvas, *series4_, kBgrBlack, kAnalysisPenSolid, 2);
}

// A set appears in the title when at least one of its lines is on. The bands are common to both
// sets and are printed once, after the first set shown: A of 14,3,3,3 and B of 50,5,5,3 with bands
// 80 and 20 give "QVStoch 14,3,3,3 (80%-20%) 50,5,5,3".
std::string TQVStochastic::Title() const {
    const TQVStochasticSettings& s = settings_;
    const bool a = s.drawKA || s.drawDA, b = s.drawKB || s.drawDB;
    if (a && b)
        return FormatTitle("QVStoch %d,%d,%d,%d (%d%%-%d%%) %d,%d,%d,%d", s.lengthA, s.smoothA1, s.smoothA2,
                           s.movingAverageA, s.upperBand, s.lowerBand, s.lengthB, s.smoothB1, s.smoothB2,
                           s.movingAverageB);
    if (a)
        return FormatTitle("QVStoch %d,%d,%d,%d (%d%%-%d%%)", s.lengthA, s.smoothA1, s.smoothA2, s.movingAverageA,
                           s.upperBand, s.lowerBand);
    if (b)
        return FormatTitle("QVStoch %d,%d,%d,%d (%d%%-%d%%)", s.lengthB, s.smoothB1, s.smoothB2, s.movingAverageB,
                           s.upperBand, s.lowerBand);
    return FormatTitle("QVStoch (%d%%-%d%%)", s.upperBand, s.lowerBand);
}

// Both sets use the labels %K and %D, so with all four lines on the colour is what distinguishes
// them. The colours have to match those in Paint.
std::vector<TValueLine> TQVStochastic::ValueLines(int bar) {
    const TQVStochasticSettings& s = settings_;
    std::vector<TValueLine> lines;
    if (s.drawKA) lines.push_back({"%K", ValueText(series1_.get(), bar, 2), kBgrFuchsia});
    if (s.drawDA) lines.push_back({"%D", ValueText(series2_.get(), bar, 2), kBgrGreen});
    if (s.drawKB) lines.push_back({"%K", ValueText(series3_.get(), bar, 2), kBgrRed});
    if (s.drawDB) lines.push_back({"%D", ValueText(series4_.get(), bar, 2), kBgrBlack});
    return lines;
}

// ---- QV oscillator ----

TTiStochRSIAnalysis::TTiStochRSIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TQVOscillatorSettings& s)
    : TTimeStudyIndicator(view, pane, s, "QV Oscillator Properties...") {
    Refresh();
}

// Validity starts afresh from the chart pointer, then each enabled set can turn it off. With both
// sets off the result is valid but has no new series, and Paint then draws just the title.
void TTiStochRSIAnalysis::Recompute() {
    const TQVOscillatorSettings& s = settings_;
    TChart* chart = GetChart();
    valid_ = chart != nullptr;
    // The arrays are kept and grown between refreshes: the series are
    // extended from where they were computed, as a live chart adds bars.
    if (valid_ && s.SetA()) {
        // Each set has its own try block, so the log names the set that failed. The exception ends
        // here and becomes a result that is not valid.
        try {
            // The owning pointers are passed, not the arrays, because they start out null and must
            // hold arrays before the call below dereferences them.
            EnsurePriceArray(series1_, bar_count_);
            EnsurePriceArray(series2_, bar_count_);
            EnsurePriceArray(series3_, bar_count_);
            valid_ = ExtendQVOscillatorSeries(*chart, *series1_, *series2_, *series3_, s.rsiLength, bar_count_,
                                              s.stochLength, s.ma1Length, s.ma2Length);
        } catch (const std::exception& e) {
            Log().LogDebug(std::string("Exception TTiStochRSIAnalysis.Recompute A: ") + e.what());
            valid_ = false;
        }
    }
    // Skipped when set A failed, since the outcome of both sets shares the one valid_ flag.
    if (valid_ && s.SetB()) {
        try {
            EnsurePriceArray(series4_, bar_count_);
            EnsurePriceArray(series5_, bar_count_);
            EnsurePriceArray(series6_, bar_count_);
            valid_ = ExtendQVOscillatorSeries(*chart, *series4_, *series5_, *series6_, s.rsiLength2, bar_count_,
                                              s.stochLength2, s.ma1Length2, s.ma2Length2);
        } catch (const std::exception& e) {
            Log().LogDebug(std::string("Exception QVOscillator.Recompute B: ") + e.what());
            valid_ = false;
        }
    }
    if (!valid_) ReportConstructionFailure();
}

void TTiStochRSIAnalysis::GetIndicatorValueRange(int, int, float& min, float& max) {
    min = 0;
    max = valid_ ? 100 : 0;
}

// Draws levels, then lines, then the title. An exception is logged and not passed on, and whatever
// was drawn before it stays on the canvas.
void TTiStochRSIAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    const TQVOscillatorSettings& s = settings_;
    try {
        if (s.SetA() || s.SetB()) {
            // series1_ belongs to set A and series4_ to set B, so the levels can be drawn with
            // just one of the sets computed.
            const TPriceArray* levels = oscillator_analyses::FirstOf(series1_.get(), series4_.get());
            // Leaves before the lines and the title, so a set that is on but has no array to take
            // the bars from paints nothing at all.
            if (!levels) return;
            DrawLevel(canvas, *levels, s.lowerBand, kBgrSilver, kAnalysisPenSolid, 1);
            DrawLevel(canvas, *levels, s.upperBand, kBgrSilver, kAnalysisPenSolid, 1);
        }
        // Each row ties a draw flag to its series, colour and width. Set A has width 1 and set B
        // width 2; later rows are drawn over earlier ones. Keep the colours in step with
        // ValueLines.
        const struct {
            bool on;
            const TPriceArray* series;
            int32_t color;
            int width;
        } lines[] = {
            {s.drawStochRSI, series1_.get(), kBgrBlue, 1},    {s.drawMA1StochRSI, series2_.get(), kBgrNavy, 1},
            {s.drawMA2StochRSI, series3_.get(), kBgrFuchsia, 1}, {s.drawStochRSI2, series4_.get(), kBgrLime, 2},
            {s.drawMA1StochRSI2, series5_.get(), kBgrGreen, 2}, {s.drawMA2StochRSI2, series6_.get(), kBgrMaroon, 2},
        };
        for (const auto& l : lines)
            if (l.on && l.series) DrawLine(canvas, *l.series, l.color, kAnalysisPenSolid, l.width);
        DrawTitle(canvas, Title());
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception QVOscillator.PAINT : ") + e.what());
    }
}

// Adds just the exception guard to the base version. As y is passed by reference, it keeps any
// change made before the throw.
void TTiStochRSIAnalysis::DisplayValues(int bar, TAnalysisCanvas& canvas, int& y) {
    try {
        TTimeStudyIndicator::DisplayValues(bar, canvas, y);
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception QVOscillator.DisplayValues: ") + e.what());
    }
}

// The order printed is RSI length, stochastic length, first average, second average, which is not
// the order in which the settings declare them. RSI 14, stochastic 10, averages 3 and 5 with bands
// 80 and 20 give "QVOSC 14,10,3,5 (80%-20%)".
std::string TTiStochRSIAnalysis::Title() const {
    const TQVOscillatorSettings& s = settings_;
    if (s.SetA() && s.SetB())
        return FormatTitle("QVOSC %d,%d,%d,%d (%d%%-%d%%) %d,%d,%d,%d", s.rsiLength, s.stochLength, s.ma1Length,
                           s.ma2Length, s.upperBand, s.lowerBand, s.rsiLength2, s.stochLength2, s.ma1Length2,
                           s.ma2Length2);
    if (s.SetA())
        return FormatTitle("QVOSC %d,%d,%d,%d (%d%%-%d%%)", s.rsiLength, s.stochLength, s.ma1Length, s.ma2Length,
                           s.upperBand, s.lowerBand);
    if (s.SetB())
        return FormatTitle("QVOSC %d,%d,%d,%d (%d%%-%d%%)", s.rsiLength2, s.stochLength2, s.ma1Length2,
                           s.ma2Length2, s.upperBand, s.lowerBand);
    return FormatTitle("QVOSC (%d%%-%d%%)", s.upperBand, s.lowerBand);
}

std::vector<TValueLine> TTiStochRSIAnalysis::ValueLines(int bar) {
    const TQVOscillatorSettings& s = settings_;
    std::vector<TValueLine> lines;
    // Adds a line just when its flag is on, so the list has from zero to six entries. Labels
    // repeat between the sets and the colours separate them.
    auto add = [&](bool on, const char* label, const TPriceArray* series, int32_t color) {
        if (on) lines.push_back({label, ValueText(series, bar, 2), color});
    };
    add(s.drawStochRSI, "QVOSC", series1_.get(), kBgrBlue);
    add(s.drawMA1StochRSI, "MovAvg1", series2_.get(), kBgrNavy);
    add(s.drawMA2StochRSI, "MovAvg2", series3_.get(), kBgrFuchsia);
    add(s.drawStochRSI2, "QVOSC", series4_.get(), kBgrLime);
    add(s.drawMA1StochRSI2, "MovAvg1", series5_.get(), kBgrGreen);
    add(s.drawMA2StochRSI2, "MovAvg2", series6_.get(), kBgrMaroon);
    return lines;
}

// ---- RSI ----

TTiRSIAnalysis::TTiRSIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TRSISettings& s)
    : TTimeStudyIndicator(view, pane, s, "RSI Properties...") {
    Refresh();
}

// Extends the kept arrays up to bar_count_ instead of building new ones. The order matters: the
// EMA takes the RSI series as its input, so that series has to be brought up to date first.
void TTiRSIAnalysis::Recompute() {
    const TRSISettings& s = settings_;
    TChart* chart = GetChart();
    if (!chart) return SetValid(false);
    // Done whatever drawRSI says, because the EMA needs these values even when the RSI line itself
    // is hidden.
    EnsurePriceArray(series1_, bar_count_);
    bool ok = ExtendRSISeries(*chart, *series1_, bar_count_, s.length);
    if (s.drawEMA) {
        EnsurePriceArray(series2_, bar_count_);
        ok = ExtendEMASeries(*series1_, *series2_, s.length + 1, bar_count_, s.emaLength);
    }
    SetValid(ok);
}

// Fits the scale to the shown lines between the two bars and then widens it to hold both bands.
// For an RSI from 35 to 62 and bands 70 and 30, the series gives 34 to 63, the lower band moves
// min to 29 and the upper band moves max to 71.
void TTiRSIAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    min = max = 0;
    if (!valid_) return;
    const TRSISettings& s = settings_;
    min = kRangeStartMin;
    max = kRangeStartMax;
    // Writes straight to the caller's min and max, leaving one unit of room on each side of the
    // series. A missing series changes nothing.
    auto take = [&](TPriceArray* series) {
        if (!series) return;
        min = std::min(min, series->MinBetween(first, last) - 1);
        max = std::max(max, series->MaxBetween(first, last) + 1);
    };
    if (s.drawRSI) take(series1_.get());
    if (s.drawEMA) take(series2_.get());
    // Each band is tested against both ends, so the result holds whichever band is the larger.
    // Equality counts too, which keeps a band from lying exactly on the edge of the pane.
    if (s.upperBand <= min) min = static_cast<float>(s.upperBand - 1);
    if (s.lowerBand <= min) min = static_cast<float>(s.lowerBand - 1);
    if (s.upperBand >= max) max = static_cast<float>(s.upperBand + 1);
    if (s.lowerBand >= max) max = static_cast<float>(s.lowerBand + 1);
}

void TTiRSIAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    const TRSISettings& s = settings_;
    if (s.drawRSI || s.drawEMA) {
        // The levels take their bars from the RSI when it is drawn and from the EMA otherwise.
        // With both lines off nothing is painted, the title included.
        const TPriceArray* levels = s.drawRSI ? series1_.get() : series2_.get();
        if (levels) {
            DrawLevel(canvas, *levels, s.lowerBand, kBgrSilver, kAnalysisPenSolid, 1);
            DrawLevel(canvas, *levels, s.upperBand, kBgrSilver, kAnalysisPenSolid, 1);
        }
        DrawTitle(canvas, Title());
    }
    if (s.drawRSI && series1_) DrawLine(canvas, *series1_, kBgrFuchsia, kAnalysisPenSolid, 1);
    if (s.drawEMA && series2_) DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenSolid, 1);
}

// The EMA length is printed even when the EMA line is off. Lengths 14 and 9 with bands 70 and 30
// give "RSI 14,9 (70%-30%)".
std::string TTiRSIAnalysis::Title() const {
    const TRSISettings& s = settings_;
    return FormatTitle("RSI %d,%d (%d%%-%d%%)", s.length, s.emaLength, s.upperBand, s.lowerBand);
}

std::vector<TValueLine> TTiRSIAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines;
    if (settings_.drawRSI) lines.push_back({"RSI", ValueText(series1_.get(), bar, 2), kBgrFuchsia});
    if (settings_.drawEMA) lines.push_back({"EMA", ValueText(series2_.get(), bar, 2), kBgrGreen});
    return lines;
}

// ---- CCI ----

TTiCCIAnalysis::TTiCCIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TCCISettings& s)
    : TTimeStudyIndicator(view, pane, s, "CCI Properties...") {
    Refresh();
}

// Called before each recomputation and again after a failed one, so a line that was switched off
// or could not be computed leaves no old series behind.
void TTiCCIAnalysis::FreeSeries() {
    series1_.reset();
    series2_.reset();
    series3_.reset();
    series4_.reset();
}

// Builds from nothing each time, one step per enabled line, and every step runs only if those
// before it succeeded. With all lines off the result is valid and has no series.
void TTiCCIAnalysis::Recompute() {
    const TCCISettings& s = settings_;
    FreeSeries();
    TChart* chart = GetChart();
    valid_ = chart != nullptr;
    // Handles the first CCI on its own. With the EMA on, the next step fills series1_ together
    // with the signal, so doing it here too would be wasted work.
    if (valid_ && s.drawCCI1 && !s.drawEMA) {
        series1_ = NewSeries(bar_count_);
        valid_ = ComputeCCISeries(*chart, *series1_, bar_count_, s.length1);
    }
    // Fills series1_ even when drawCCI1 is off, since the call produces the CCI and its average as
    // a pair.
    if (valid_ && s.drawEMA) {
        series1_ = NewSeries(bar_count_);
        series2_ = NewSeries(bar_count_);
        valid_ = ComputeCCIWithSignalSeries(*chart, *series1_, *series2_, bar_count_, s.length1, s.emaLength);
    }
    if (valid_ && s.drawCCI2) {
        series3_ = NewSeries(bar_count_);
        valid_ = ComputeCCISeries(*chart, *series3_, bar_count_, s.length2);
    }
    if (valid_ && s.drawCCI3) {
        series4_ = NewSeries(bar_count_);
        valid_ = ComputeCCISeries(*chart, *series4_, bar_count_, s.length3);
    }
    // One failed length drops all the series, including those already computed, so no partial set
    // remains.
    if (!valid_) {
        ReportConstructionFailure();
        FreeSeries();
    }
}

// The scale covers the shown lines plus one unit, takes in the levels -100 and 100, and is then
// made symmetric about zero. The levels at 200 and 300 do not widen it.
void TTiCCIAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    min = max = 0;
    if (!valid_) return;
    const TCCISettings& s = settings_;
    min = kRangeStartMin;
    max = kRangeStartMax;
    // The flag matters as well as the pointer: series1_ exists whenever the EMA is on, and a
    // hidden CCI line must not stretch the scale.
    auto take = [&](bool on, TPriceArray* series) {
        if (!on || !series) return;
        min = std::min(min, series->MinBetween(first, last) - 1);
        max = std::max(max, series->MaxBetween(first, last) + 1);
    };
    take(s.drawCCI1, series1_.get());
    take(s.drawEMA, series2_.get());
    take(s.drawCCI2, series3_.get());
    take(s.drawCCI3, series4_.get());
    if (min >= -100) min = -101;
    if (max <= 100) max = 101;
    // Mirrors the larger side onto the smaller one. Lines from -80 to 150 give -81 to 151, then
    // -101 to 151, and finally -151 to 151.
    if (-max < min) min = -max;
    if (-min > max) max = -min;
}

void TTiCCIAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    const TCCISettings& s = settings_;
    const TPriceArray* earliest = nullptr;
    // Picks the series whose first valid bar comes earliest, so the levels are not tied to a
    // longer length that starts later. With first valid bars 13, 21 and 49 the one at 13 is
    // chosen; on a tie the first in the list stays.
    for (const TPriceArray* a : {series1_.get(), series2_.get(), series3_.get(), series4_.get()})
        if (a && (!earliest || a->FirstValid() < earliest->FirstValid())) earliest = a;
    if (earliest) {
        const struct {
            double level;
            int32_t color;
            int width;
        } levels[] = {{-100, s.line100Color, s.line100Width}, {100, s.line100Color, s.line100Width},
                      {-200, s.line200Color, s.line200Width}, {200, s.line200Color, s.line200Width},
                      {-300, s.line300Color, s.line300Width}, {300, s.line300Color, s.line300Width},
                      {0, s.line0Color, s.line0Width}};
        for (const auto& l : levels) DrawLevel(canvas, *earliest, l.level, l.color, kAnalysisPenSolid, l.width);
    }
    DrawTitle(canvas, Title());
    if (s.drawCCI1 && series1_) DrawLine(canvas, *series1_, s.cci1Color, kAnalysisPenSolid, s.cci1Width);
    if (s.drawEMA && series2_) DrawLine(canvas, *series2_, s.emaColor, kAnalysisPenSolid, s.emaWidth);
    if (s.drawCCI2 && series3_) DrawLine(canvas, *series3_, s.cci2Color, kAnalysisPenSolid, s.cci2Width);
    if (s.drawCCI3 && series4_) DrawLine(canvas, *series4_, s.cci3Color, kAnalysisPenSolid, s.cci3Width);
}

// The EMA length stands in brackets directly after the first CCI length. Length 14 with EMA 9 and
// a second length of 50 gives "CCI 14[9],50"; the third length alone, at 100, gives "CCI 100".
std::string TTiCCIAnalysis::Title() const {
    const TCCISettings& s = settings_;
    std::string text;
    if (s.drawCCI1) text += std::to_string(s.length1);
    if (s.drawEMA) text += "[" + std::to_string(s.emaLength) + "]";
    auto more = [&](bool on, int length) {
        if (!on) return;
        // The comma is placed only after existing text, so the title does not begin with one when
        // the first CCI and the EMA are off.
        if (!text.empty()) text += ",";
        text += std::to_string(length);
    };
    more(s.drawCCI2, s.length2);
    more(s.drawCCI3, s.length3);
    return "CCI " + text;
}

std::vector<TValueLine> TTiCCIAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines;
    // A failed Recompute has freed the series, so there is nothing to read values from.
    if (!valid_) return lines;
    const TCCISettings& s = settings_;
    if (s.drawCCI1) lines.push_back({"CCI 1 ", ValueText(series1_.get(), bar, 2), s.cci1Color});
    if (s.drawEMA) lines.push_back({"EMA", ValueText(series2_.get(), bar, 2), s.emaColor});
    if (s.drawCCI2) lines.push_back({"CCI 2 ", ValueText(series3_.get(), bar, 2), s.cci2Color});
    if (s.drawCCI3) lines.push_back({"CCI 3 ", ValueText(series4_.get(), bar, 2), s.cci3Color});
    return lines;
}

// ---- Bollinger position ----

bool ComputeBollingerOutput(const TChart& chart, TPriceArray& series, int count, const TBollingerSettings& s,
                            int output) {
    // The bands and the other output go to temporary series freed here.
    TPriceArray upper(count), middle(count), lower(count), other(count);
    // The references decide which result lands in the caller's series; the other one goes to a
    // temporary. Output 0 keeps percent-b, and any other number keeps the width.
    TPriceArray& percent_b = output == 0 ? series : other;
    TPriceArray& width = output == 0 ? other : series;
    return ComputeBollingerSeries(chart, upper, middle, lower, percent_b, width, count, s.length, s.length,
                                  s.priceType, s.maType, s.std, s.std);
}

TTiBollingerPositionAnalysis::TTiBollingerPositionAnalysis(TChartView* view, TTimeStudyPaneLink* pane,
                                                           const TBollingerSettings& s)
    : TTimeStudyIndicator(view, pane, s, "Bollinger Position Properties...") {
    Refresh();
}

// bar_count_ sizes the new series and is also passed as the count, so the temporaries inside
// ComputeBollingerOutput have the same length as this series.
void TTiBollingerPositionAnalysis::Recompute() {
    series1_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeBollingerOutput(*chart, *series1_, bar_count_, settings_, 0));
}

// The scale follows the series here and is not fixed at 0 to 100, because percent-b goes past
// those limits when the price lies outside the bands.
void TTiBollingerPositionAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
}

void TTiBollingerPositionAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLevel(canvas, *series1_, 0, kBgrGray, kAnalysisPenSolid, 1);
    DrawLevel(canvas, *series1_, 100, kBgrSilver, kAnalysisPenSolid, 1);
    DrawLine(canvas, *series1_, kBgrBlue, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

// The deviation is shown with two decimals: length 20 and std 2 give "BollP 20,2.00".
std::string TTiBollingerPositionAnalysis::Title() const {
    return FormatTitle("BollP %d,%.2f", settings_.length, static_cast<double>(settings_.std));
}

std::vector<TValueLine> TTiBollingerPositionAnalysis::ValueLines(int bar) {
    if (!valid_) return {};
    return {{"BP", ValueText(series1_.get(), bar, 2), kBgrBlue}};
}
