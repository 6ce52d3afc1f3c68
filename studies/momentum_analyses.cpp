// momentum_analyses.cpp — see momentum_analyses.h.
#include "studies/momentum_analyses.h"

#include "core/bar.h"
#include "core/chart.h"
#include "studies/analysis_format.h"
#include "studies/indicator_series.h"

// ---- MACD ----

TTiMACDAnalysis::TTiMACDAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TMACDSettings& s)
    : TTimeStudyIndicator(view, pane, s, "MACD Properties...") {
    // Called from this constructor's body because a virtual call made while the base constructor
    // runs would not reach this class's Recompute. By now the base members, settings_ among them,
    // are complete. The other constructors below end the same way for the same reason.
    Refresh();
}

// Takes a new array on every run, so no value computed for earlier settings or bars can linger in
// it. The test of chart comes first in the && so that a null chart is never dereferenced; a
// missing chart and a failed library call both end in SetValid(false).
void TTiMACDAnalysis::Recompute() {
    const TMACDSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeMACDHistogramSeries(*chart, *series1_, bar_count_, s.maType, s.priceType, s.fast,
                                                 s.slow, s.signal));
}

void TTiMACDAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
}

void TTiMACDAnalysis::Paint(TAnalysisCanvas& canvas) {
    // Without a successful Recompute nothing is drawn, not even the title. The zero level is drawn
    // before the histogram, so the bars are painted over it and not the other way round.
    if (!valid_) return;
    DrawLevel(canvas, *series1_, 0, kBgrSilver, kAnalysisPenSolid, 1);
    DrawHistogram(canvas, *series1_, 1, kBgrBlue, kBgrFuchsia, false, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiMACDAnalysis::Title() const {
    return FormatTitle("MACD %d,%d,%d", settings_.fast, settings_.slow, settings_.signal);
}

std::vector<TValueLine> TTiMACDAnalysis::ValueLines(int bar) {
    if (!HasValueAt(series1_.get(), bar)) return {{"MACD", "    ", kBgrBlue}};
    const float v = series1_->GetValue(bar);
    // The colour follows the sign, and zero counts as positive: 0.35 and 0 give blue, -0.35 gives
    // fuchsia.
    return {{"MACD", FormatFixed(v, 7, 2), v >= 0 ? kBgrBlue : kBgrFuchsia}};
}

// ---- moving-average oscillator ----

TTiMAOSCAnalysis::TTiMAOSCAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TMAOSCSettings& s)
    : TTimeStudyIndicator(view, pane, s, "MAOSC Properties...") {
    Refresh();
}

// Two modes share the same two arrays. With maLines set, series1_ holds the fast average and
// series2_ the slow one; otherwise they hold the oscillator and its signal line. The range,
// painting and value methods branch on the same flag, and a change to one of them must keep that
// agreement or numbers of one mode would be shown as those of the other.
void TTiMAOSCAnalysis::Recompute() {
    const TMAOSCSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    if (!chart) return SetValid(false);
    if (s.maLines) {
        // Price type 1 averages the midpoint, 2 the typical price, and every other value falls
        // back to the close. Only the maLines mode needs this mapping: the oscillator routine
        // below takes priceType as it stands.
        const int32_t field = s.priceType == 1 ? kFieldMidpoint : s.priceType == 2 ? kFieldTypical : kFieldClose;
        bool ok = ComputeMASeries(*chart, *series1_, bar_count_, s.fast, field, s.maType);
        // The slow average is tried only when the fast one succeeded, and its result replaces ok,
        // so the pair counts as valid only if both calls succeed. The signal length plays no part
        // in this mode.
        if (ok) ok = ComputeMASeries(*chart, *series2_, bar_count_, s.slow, field, s.maType);
        return SetValid(ok);
    }
    SetValid(ComputeMAOscillatorSeries(*chart, *series1_, *series2_, bar_count_, s.maType, s.priceType, s.fast,
                                       s.slow, s.signal));
}

void TTiMAOSCAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
    // Extends the range already taken from the fast average, so it has to come after SeriesRange;
    // without it a slow average lying outside the fast one would not be counted in the scale.
    if (valid_ && settings_.maLines) Widen(series2_.get(), first, last, min, max);
}

void TTiMAOSCAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    if (settings_.maLines) {
        DrawLine(canvas, *series1_, kBgrMaroon, kAnalysisPenSolid, 1);
        DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenSolid, 1);
    } else {
        DrawLevel(canvas, *series1_, 0, kBgrSilver, kAnalysisPenSolid, 1);
        DrawHistogram(canvas, *series1_, 1, kBgrGreen, kBgrRed, true, kAnalysisPenSolid, 1);
        // The signal line goes on last so that the histogram does not cover it.
        if (settings_.drawSignal) DrawLine(canvas, *series2_, kBgrMaroon, kAnalysisPenSolid, 1);
    }
    DrawTitle(canvas, Title());
}

std::string TTiMAOSCAnalysis::Title() const {
    return FormatTitle("MAOSC %d,%d,%d", settings_.fast, settings_.slow, settings_.signal);
}

std::vector<TValueLine> TTiMAOSCAnalysis::ValueLines(int bar) {
    // An invalid study gives no lines at all, unlike a valid one asked for a bar without a value,
    // which gives blank texts. The early return also keeps series1_ from being dereferenced below
    // before it is known to be filled.
    if (!valid_) return {};
    const TMAOSCSettings& s = settings_;
    // Tests the bar against the first valid index, the chart's bar count and the array's own size,
    // so the GetValue calls on series1_ below stay within its computed part. With a first valid
    // index of 34 and 200 bars, bars 34 to 200 pass and bar 33 gives blanks.
    const bool in_range = bar >= series1_->FirstValid() && bar <= bar_count_ && bar <= series1_->Count();
    if (s.maLines) {
        if (!in_range) return {{"Fast", "    ", kBgrMaroon}, {"Slow", "    ", kBgrGreen}};
        return {{"Fast", PriceText(series1_->GetValue(bar)), kBgrMaroon},
                {"Slow", PriceText(series2_->GetValue(bar)), kBgrGreen}};
    }
    std::vector<TValueLine> lines;
    if (!in_range) {
        lines.push_back({"MAOSC", "    ", kBgrGreen});
        if (s.drawSignal) lines.push_back({"Signal", "    ", kBgrMaroon});
        return lines;
    }
    const float v = series1_->GetValue(bar);
    // The first computed bar is compared with 0.
    const float before = bar > series1_->FirstValid() ? series1_->GetValue(bar - 1) : 0.0f;
    // Here the colour shows the change from the bar before, not the sign: 1.200 after 1.250 is red
    // though positive, and an unchanged value is green. On the first computed bar -0.100 is red,
    // since it is compared with 0.
    lines.push_back({"MAOSC", FormatFixed(v, 7, 3), v >= before ? kBgrGreen : kBgrRed});
    if (s.drawSignal) lines.push_back({"Signal", FormatFixed(series2_->GetValue(bar), 7, 3), kBgrMaroon});
    return lines;
}

// ---- rate of change ----

namespace momentum_analyses {
// Works on its own copy and runs before the base receives the settings, so the caller's struct is
// untouched and the computation, range, painting and value lines all find the same drawMA. With
// MAlength 0 and drawMA true, the study is built with drawMA false.
TROCSettings WithoutEmptyAverage(TROCSettings s) {
    if (s.MAlength == 0) s.drawMA = false;
    return s;
}
}  // namespace momentum_analyses

TTiRocAnalysis::TTiRocAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TROCSettings& s)
    : TTimeStudyIndicator(view, pane, momentum_analyses::WithoutEmptyAverage(s), "ROC Properties...") {
    Refresh();
}

// One library call fills all three arrays: series1_ and series2_ are the two forms of the curve
// that Curve() chooses between, and series3_ is the average. All three are allocated whatever the
// switches say, because the call takes each of them by reference.
void TTiRocAnalysis::Recompute() {
    const TROCSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    series3_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeROCSeries(*chart, *series1_, *series2_, bar_count_, s.length, s.drawPriceRatio, s.drawMA,
                                       *series3_, s.MAlength));
}

void TTiRocAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(Curve(), first, last, min, max);
    // The average is counted only while it is shown; a hidden one would otherwise stretch the
    // scale for a line nobody sees.
    if (valid_ && settings_.drawMA) Widen(series3_.get(), first, last, min, max);
}

void TTiRocAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    const TROCSettings& s = settings_;
    if (s.drawCurve) {
        // The level is the neutral value of the form on show, 100 for the price ratio and 0 for
        // the plain rate, so it must switch together with Curve().
        DrawLevel(canvas, *Curve(), s.drawPriceRatio ? 100 : 0, kBgrSilver, kAnalysisPenSolid, 1);
        DrawLine(canvas, *Curve(), kBgrFuchsia, kAnalysisPenSolid, 1);
    }
    if (s.drawMA) DrawLine(canvas, *series3_, kBgrBlue, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiRocAnalysis::Title() const { return "ROC " + std::to_string(settings_.length); }

// One line for each curve that is switched on, so with both switches off the list is empty.
// Curve() keeps the number shown here the same as the one painted.
std::vector<TValueLine> TTiRocAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines;
    if (settings_.drawCurve) lines.push_back({"ROC", ValueText(Curve(), bar, 2), kBgrFuchsia});
    if (settings_.drawMA) lines.push_back({"MA", ValueText(series3_.get(), bar, 2), kBgrBlue});
    return lines;
}

// ---- dynamic trend filter ----

TTiDTFAnalysis::TTiDTFAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TDTFSettings& s)
    : TTimeStudyIndicator(view, pane, s, "DTF Properties...") {
    Refresh();
}

// The call needs both outputs, but painting and the value text read only series2_, the up or down
// state. series1_ is still allocated because it is passed by reference.
void TTiDTFAnalysis::Recompute() {
    const TDTFSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeDTFSeries(*chart, *series1_, *series2_, bar_count_, s.length, s.min, s.scaler));
}

// The scale is fixed at -1 to 1 and ignores the visible bars, so it stays put while the chart
// scrolls. An invalid study answers the empty range 0 to 0.
void TTiDTFAnalysis::GetIndicatorValueRange(int, int, float& min, float& max) {
    min = valid_ ? -1 : 0;
    max = valid_ ? 1 : 0;
}

void TTiDTFAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawHistogram(canvas, *series2_, 0.5, kBgrGreen, kBgrRed, false, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiDTFAnalysis::Title() const {
    // The default settings give "DTF 10,1,1.00".
    return FormatTitle("DTF %d,%d,%.2f", settings_.length, settings_.min, static_cast<double>(settings_.scaler));
}

std::vector<TValueLine> TTiDTFAnalysis::ValueLines(int bar) {
    if (!HasValueAt(series2_.get(), bar)) return {{"DTF", "    ", kBgrRed}};
    // An exact comparison: only a stored 1 reads as up, and every other value at a valid bar, 0
    // included, reads as down.
    if (series2_->GetValue(bar) == 1) return {{"DTF", "up", kBgrGreen}};
    return {{"DTF", "dn", kBgrRed}};
}

// ---- ADX ----

TTIADXAnalysis::TTIADXAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TADXSettings& s)
    : TTimeStudyIndicator(view, pane, s, "ADX Properties...") {
    Refresh();
}

void TTIADXAnalysis::Recompute() {
    const TADXSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    // A length beyond the chart is simply not computable: no message.
    if (!chart || bar_count_ < s.length) {
        // Sets valid_ directly and leaves without calling SetValid. With length 14, a chart of 13
        // bars stops here while one of 14 goes on to the library.
        valid_ = false;
        return;
    }
    // The one length setting serves for both length arguments of the routine.
    const bool ok = ComputeADXSeries(*chart, *series1_, bar_count_, s.length, s.length);
    // A successful call is not enough: if the first valid index lies past the last bar, no bar has
    // a value to show, so the study is invalid all the same.
    SetValid(ok && series1_->FirstValid() <= bar_count_);
}

void TTIADXAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
    if (!valid_) return;
    const float reference = static_cast<float>(settings_.reference);
    // Stretches the range just enough to keep the reference level in view, with 1 to spare so that
    // it does not lie on the edge. For values from 18 to 42, a reference of 10 lowers min to 9,
    // one of 50 raises max to 51, and one of 25 changes nothing.
    if (reference < min) min = reference - 1;
    if (reference > max) max = reference + 1;
}

void TTIADXAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLevel(canvas, *series1_, settings_.reference, kBgrSilver, kAnalysisPenSolid, 1);
    DrawLine(canvas, *series1_, kBgrFuchsia, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTIADXAnalysis::Title() const {
    return "ADX " + std::to_string(settings_.length) + "," + std::to_string(settings_.reference);
}

std::vector<TValueLine> TTIADXAnalysis::ValueLines(int bar) {
    return {{"adx", ValueText(series1_.get(), bar, 2), kBgrFuchsia}};
}

// ---- directional indicator ----

TTIDIAnalysis::TTIDIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TDISettings& s)
    : TTimeStudyIndicator(view, pane, s, "DI Properties...") {
    Refresh();
}

void TTIDIAnalysis::Recompute() {
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeDISeries(*chart, *series1_, *series2_, bar_count_, settings_.length));
}

void TTIDIAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
    // Both lines share one scale, so the second one extends the range taken from the first.
    if (valid_) Widen(series2_.get(), first, last, min, max);
}

void TTIDIAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLine(canvas, *series1_, kBgrBlue, kAnalysisPenSolid, 1);
    // The dotted pen tells the second line from the first by more than its colour.
    DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenDot, 1);
    DrawTitle(canvas, Title());
}

std::string TTIDIAnalysis::Title() const { return "DI " + std::to_string(settings_.length); }

std::vector<TValueLine> TTIDIAnalysis::ValueLines(int bar) {
    return {{"+DI", ValueText(series1_.get(), bar, 2), kBgrBlue}, {" -DI", ValueText(series2_.get(), bar, 2), kBgrGreen}};
}

// ---- ergodic candlestick oscillator ----

TTiECOAnalysis::TTiECOAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TECOSettings& s)
    : TTimeStudyIndicator(view, pane, s, "ECO Properties...") {
    Refresh();
}

void TTiECOAnalysis::Recompute() {
    const TECOSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    // The signal output is passed on every run, whether or not drawSignalLine shows it; only two
    // of the four lengths in the settings reach the routine.
    SetValid(chart && ComputeECOSeries(*chart, *series1_, *series2_, bar_count_, s.candleStickEMA1Length,
                                       s.candleStickEMA2Length));
}

void TTiECOAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
    if (!valid_) return;
    // Leaves 1 unit free on either side, so values from -20 to 35 give a scale from -21 to 36. An
    // invalid study returns before this and keeps the range SeriesRange answered.
    min -= 1;
    max += 1;
}

// Draws no title, and the class does not override Title() either.
void TTiECOAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLine(canvas, *series1_, kBgrFuchsia, kAnalysisPenSolid, 1);
    if (settings_.drawSignalLine) DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenSolid, 1);
}

std::vector<TValueLine> TTiECOAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines{{"ECO", ValueText(series1_.get(), bar, 2), kBgrFuchsia}};
    if (settings_.drawSignalLine) lines.push_back({"EMA", ValueText(series2_.get(), bar, 2), kBgrGreen});
    return lines;
}

// ---- force index ----

TTIForceIndexAnalysis::TTIForceIndexAnalysis(TChartView* view, TTimeStudyPaneLink* pane,
                                             const TForceIndexSettings& s)
    : TTimeStudyIndicator(view, pane, s, "Elder Force Index Properties...") {
    Refresh();
}

// Runs in two steps that cannot be swapped: the average is taken over the force values in
// series1_, so those must exist first.
void TTIForceIndexAnalysis::Recompute() {
    const TForceIndexSettings& s = settings_;
    series1_ = NewSeries(bar_count_);
    // Drops the average of an earlier run, which would otherwise survive when DrawMA is off or the
    // force call fails.
    series2_.reset();
    TChart* chart = GetChart();
    bool ok = chart && ComputeForceSeries(*chart, *series1_, bar_count_);
    if (ok && s.DrawMA) {
        series2_ = NewSeries(bar_count_);
        // From here ok speaks for the average too: if it fails, the whole study becomes invalid
        // and the force line is not painted either.
        ok = ComputeMAOfArray(*series1_, *series2_, bar_count_, s.length, s.maType);
        if (!ok) series2_.reset();
    }
    SetValid(ok);
}

void TTIForceIndexAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
}

void TTIForceIndexAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLevel(canvas, *series1_, 0, kBgrSilver, kAnalysisPenSolid, 1);
    DrawLine(canvas, *series1_, kBgrBlue, kAnalysisPenSolid, 1);
    // series2_ exists only after a Recompute with DrawMA on, hence the pointer test beside the
    // flag.
    if (settings_.DrawMA && series2_) DrawLine(canvas, *series2_, kBgrRed, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTIForceIndexAnalysis::Title() const {
    // The length belongs to the average alone, so it appears only while the average is shown: "EFI
    // 13" with it, "EFI" without.
    return settings_.DrawMA ? FormatTitle("EFI %d", settings_.length) : std::string("EFI");
}

std::vector<TValueLine> TTIForceIndexAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines{{"EFI", ThousandsText(series1_.get(), bar, 10, 2), kBgrBlue}};
    // Outside the average's values its line is left out, not blank.
    if (settings_.DrawMA && HasValueAt(series2_.get(), bar))
        lines.push_back({"Mov Av", ThousandsText(series2_.get(), bar, 10, 2), kBgrRed});
    return lines;
}
