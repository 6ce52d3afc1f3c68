// volatility_analyses.cpp — see volatility_analyses.h.
#include "studies/volatility_analyses.h"

#include "core/chart.h"
#include "studies/analysis_format.h"
#include "studies/indicator_series.h"

#include <algorithm>

// ---- average true range ----

TTIATRAnalysis::TTIATRAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TATRSettings& s)
    : TTimeStudyIndicator(view, pane, s, "ATR Properties...") {
    Refresh();
}

void TTIATRAnalysis::Recompute() {
    series1_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    // A length beyond the chart is simply not computable: no message.
    if (!chart || bar_count_ < settings_.length) {
        valid_ = false;
        return;
    }
    const bool ok = ComputeATRSeries(*chart, *series1_, bar_count_, settings_.length);
    SetValid(ok && series1_->FirstValid() <= bar_count_);
}

void TTIATRAnalysis::TakeLevels() {
    const TATRSettings& s = settings_;
    const int last = series1_->Count();
    // A length beyond the computed values averages the values there are.
    const int first = std::max(last - s.MAlength + 1, series1_->FirstValid());
    double sum = 0;
    for (int i = first; i <= last; ++i) sum += series1_->GetValue(i);
    average_ = last >= first ? sum / (last - first + 1) : 0;
    upper_level_ = average_ + average_ * s.upperBand / 100.0;
    lower_level_ = average_ - average_ * s.lowerBand / 100.0;
}

void TTIATRAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
    if (!valid_ || !settings_.drawMA) return;
    min = std::min(min, static_cast<float>(lower_level_));
    max = std::max(max, static_cast<float>(upper_level_));
}

void TTIATRAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLine(canvas, *series1_, kBgrFuchsia, kAnalysisPenSolid, 1);
    if (settings_.drawMA && settings_.MAlength > 0) {
        TakeLevels();
        DrawLevel(canvas, *series1_, average_, kBgrBlue, kAnalysisPenSolid, 1);
        DrawLevel(canvas, *series1_, upper_level_, kBgrGreen, kAnalysisPenSolid, 1);
        DrawLevel(canvas, *series1_, lower_level_, kBgrRed, kAnalysisPenSolid, 1);
    }
    DrawTitle(canvas, Title());
}

std::string TTIATRAnalysis::Title() const {
    const TATRSettings& s = settings_;
    std::string title = "ATR " + std::to_string(s.length);
    if (s.drawMA)
        title += ", " + std::to_string(s.MAlength) + ", " + std::to_string(s.upperBand) + "% " + ", " +
                 std::to_string(s.lowerBand) + "% ";
    return title;
}

std::vector<TValueLine> TTIATRAnalysis::ValueLines(int bar) {
    const bool in_range = HasValueAt(series1_.get(), bar);
    std::vector<TValueLine> lines{{"ATR", ValueText(series1_.get(), bar, 4), kBgrFuchsia}};
    if (settings_.drawMA)
        lines.push_back({"MA",
                         in_range ? FormatTitle("%.4f %.4f  %.4f", upper_level_, average_, lower_level_) : "    ",
                         kBgrFuchsia});
    return lines;
}

// ---- historical volatility ratio ----

TTiHVRAnalysis::TTiHVRAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const THVRSettings& s)
    : TTimeStudyIndicator(view, pane, s, "HVR Properties...") {
    Refresh();
}

void TTiHVRAnalysis::Recompute() {
    const THVRSettings& s = settings_;
    series1_.reset();
    series2_.reset();
    TChart* chart = GetChart();
    valid_ = chart != nullptr;
    if (valid_ && s.drawShort1) {
        series1_ = NewSeries(bar_count_);
        valid_ = ComputeHVRSeries(*chart, *series1_, bar_count_, s.short1, s.long_);
    }
    if (valid_ && s.drawShort2) {
        series2_ = NewSeries(bar_count_);
        valid_ = ComputeHVRSeries(*chart, *series2_, bar_count_, s.short2, s.long_);
    }
    if (!valid_) ReportConstructionFailure();
}

void TTiHVRAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    min = max = 0;
    if (!valid_) return;
    min = kRangeStartMin;
    max = kRangeStartMax;
    if (settings_.drawShort1) Widen(series1_.get(), first, last, min, max);
    if (settings_.drawShort2) Widen(series2_.get(), first, last, min, max);
    const float ratio = static_cast<float>(settings_.ratio);
    if (max < ratio) max = ratio;
    if (min > ratio) min = ratio;
}

void TTiHVRAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    const TPriceArray* levels = series1_ ? series1_.get() : series2_.get();
    if (!levels) return;
    DrawLevel(canvas, *levels, settings_.ratio, kBgrFuchsia, kAnalysisPenSolid, 1);
    if (settings_.drawShort1 && series1_) DrawLine(canvas, *series1_, kBgrBlue, kAnalysisPenSolid, 1);
    if (settings_.drawShort2 && series2_) DrawLine(canvas, *series2_, kBgrGreen, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiHVRAnalysis::Title() const {
    const THVRSettings& s = settings_;
    return FormatTitle("Hist Vol %d%%, %d %d %d", s.ratio, s.short1, s.short2, s.long_);
}

std::vector<TValueLine> TTiHVRAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines;
    if (settings_.drawShort1) lines.push_back({"HVR1", ValueText(series1_.get(), bar, 0), kBgrBlue});
    if (settings_.drawShort2) lines.push_back({"HVR2", ValueText(series2_.get(), bar, 0), kBgrGreen});
    return lines;
}

// ---- Bollinger width ----

TTiBollingerWidthAnalysis::TTiBollingerWidthAnalysis(TChartView* view, TTimeStudyPaneLink* pane,
                                                     const TBollingerSettings& s)
    : TTimeStudyIndicator(view, pane, s, "Bollinger Width Properties...") {
    Refresh();
}

void TTiBollingerWidthAnalysis::Recompute() {
    series1_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeBollingerOutput(*chart, *series1_, bar_count_, settings_, 1));
}

void TTiBollingerWidthAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
}

void TTiBollingerWidthAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawLine(canvas, *series1_, kBgrRed, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiBollingerWidthAnalysis::Title() const { return FormatTitle("BollW %d", settings_.length); }

std::vector<TValueLine> TTiBollingerWidthAnalysis::ValueLines(int bar) {
    return {{"BW", ValueText(series1_.get(), bar, 2), kBgrRed}};
}

// ---- volume ----

TTiVOLAnalysis::TTiVOLAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TVolSettings& s)
    : TTimeStudyIndicator(view, pane, s, "Vol Properties...") {
    Refresh();
}

void TTiVOLAnalysis::Recompute() {
    series1_ = NewSeries(bar_count_);
    series2_ = NewSeries(bar_count_);
    TChart* chart = GetChart();
    SetValid(chart && ComputeVolumeMASeries(*chart, *series1_, *series2_, bar_count_, settings_.length));
}

void TTiVOLAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last, min, max);
    if (valid_ && settings_.drawLine) Widen(series2_.get(), first, last, min, max);
}

void TTiVOLAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawHistogram(canvas, *series1_, 1, kBgrRed, kBgrRed, false, kAnalysisPenSolid, 1);
    if (settings_.drawLine) DrawLine(canvas, *series2_, kBgrBlue, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiVOLAnalysis::Title() const { return "Vol " + std::to_string(settings_.length); }

std::vector<TValueLine> TTiVOLAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines{
        {"Vol", ThousandsText(series1_.get(), bar, 15, 0), kBgrRed}};
    if (settings_.drawLine)
        lines.push_back(
            {"Mov. Av", ThousandsText(series2_.get(), bar, 15, 0), kBgrBlue});
    return lines;
}

// ---- open interest ----

TTiOpIntAnalysis::TTiOpIntAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TOpIntSettings& s)
    : TTimeStudyIndicator(view, pane, s, "Open Interest Properties...") {
    Refresh();
}

void TTiOpIntAnalysis::Recompute() {
    const int count = std::max(bar_count_ - 1, 0);
    series1_ = NewSeries(count);
    series2_ = NewSeries(count);
    TChart* chart = GetChart();
    SetValid(chart && ComputeOpenInterestMASeries(*chart, *series1_, *series2_, count, settings_.length));
}

void TTiOpIntAnalysis::GetIndicatorValueRange(int first, int last, float& min, float& max) {
    SeriesRange(series1_.get(), first, last - 1, min, max);
    if (valid_ && settings_.drawLine) Widen(series2_.get(), first, last - 1, min, max);
}

void TTiOpIntAnalysis::Paint(TAnalysisCanvas& canvas) {
    if (!valid_) return;
    DrawHistogram(canvas, *series1_, 1, kBgrBlue, kBgrBlue, false, kAnalysisPenSolid, 1);
    if (settings_.drawLine) DrawLine(canvas, *series2_, kBgrRed, kAnalysisPenSolid, 1);
    DrawTitle(canvas, Title());
}

std::string TTiOpIntAnalysis::Title() const { return "OI " + std::to_string(settings_.length); }

std::vector<TValueLine> TTiOpIntAnalysis::ValueLines(int bar) {
    std::vector<TValueLine> lines{
        {"OI", ThousandsText(series1_.get(), bar, 7, 2), kBgrBlue}};
    if (settings_.drawLine)
        lines.push_back({"Mov. Av", ThousandsText(series2_.get(), bar, 7, 2), kBgrRed});
    return lines;
}
