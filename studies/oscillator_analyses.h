// oscillator_analyses.h — the time-study oscillators read against level
// lines within known bounds: the slow stochastic ("stoch"), the QV
// stochastic with two sets ("qvstoch"), the QV oscillator with two
// stochastic-RSI sets and their averages ("qvOscillator"; an element saved as
// "storchRsi" reads as this), the RSI with its average ("rsi"), the CCI with
// up to three lengths ("cci") and the Bollinger position ("bollP").
#pragma once
#include "studies/time_study_indicator.h"

// Each oscillator here is a settings struct paired with a class that derives from
// TTimeStudyIndicator over that struct. The struct's Visit passes every field by reference with a
// name, so a single listing can serve visitors that read the fields and visitors that fill them.
// The class turns settings and chart into price series in Recompute, and its range, painting,
// title and value methods then work from those series and the shared valid_ flag. The first two
// series come from the base; a class that needs more declares its own. A new setting needs both a
// member and a line in Visit.
struct TStochSettings {
    int32_t length = 1, k = 1, d = 1, upperBand = 1, lowerBand = 1;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Int("k", k);
        v.Int("d", d);
        v.Int("upperBand", upperBand);
        v.Int("lowerBand", lowerBand);
    }
};

// Uses just the two base series, series1_ for %K and series2_ for %D, and so declares no members
// of its own.
class TTiSTOCHAnalysis : public TTimeStudyIndicator<TStochSettings> {
public:
    static constexpr const char* kTag = "stoch";
    TTiSTOCHAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TStochSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

// Holds two parameter sets, A and B, with separate lengths and draw flags but one common pair of
// bands. A set is computed when at least one of its two flags is on, and by default all four lines
// are on.
struct TQVStochasticSettings {
    int32_t lengthA = 1, smoothA1 = 1, smoothA2 = 1, movingAverageA = 1;
    bool drawKA = true, drawDA = true;
    int32_t lengthB = 1, smoothB1 = 1, smoothB2 = 1, movingAverageB = 1;
    bool drawKB = true, drawDB = true;
    int32_t upperBand = 1, lowerBand = 1;
    template <class V>
    void Visit(V& v) {
        v.Int("lengthA", lengthA);
        v.Int("smoothA1", smoothA1);
        v.Int("smoothA2", smoothA2);
        v.Int("movingAverageA", movingAverageA);
        v.Bool("drawKA", drawKA);
        v.Bool("drawDA", drawDA);
        v.Int("lengthB", lengthB);
        v.Int("smoothB1", smoothB1);
        v.Int("smoothB2", smoothB2);
        v.Int("movingAverageB", movingAverageB);
        v.Bool("drawKB", drawKB);
        v.Bool("drawDB", drawDB);
        v.Int("upperBand", upperBand);
        v.Int("lowerBand", lowerBand);
    }
};

// Set A lives in the two base series and set B in the two declared here. Both sets share one
// valid_ flag, so a failure in either hides the whole study.
class TQVStochastic : public TTimeStudyIndicator<TQVStochasticSettings> {
public:
    static constexpr const char* kTag = "qvstoch";
    TQVStochastic(TChartView* view, TTimeStudyPaneLink* pane, const TQVStochasticSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;

private:
    // The %K and %D of set B, in that order. They stay null until set B is first computed, so
    // Paint tests them before use.
    std::unique_ptr<TPriceArray> series3_, series4_;
};

// Members ending in 2 belong to set B and the others to set A, while the bands serve both. A
// settings object that no visitor has filled has bands at 80 and 20.
struct TQVOscillatorSettings {
    int32_t rsiLength = 1, ma1Length = 1, ma2Length = 1, stochLength = 1;
    bool drawStochRSI = true, drawMA1StochRSI = true, drawMA2StochRSI = true;
    int32_t rsiLength2 = 1, ma1Length2 = 1, ma2Length2 = 1, stochLength2 = 1;
    bool drawStochRSI2 = true, drawMA1StochRSI2 = true, drawMA2StochRSI2 = true;
    int32_t upperBand = 80, lowerBand = 20;
    template <class V>
    void Visit(V& v) {
        v.Int("rsiLength", rsiLength);
        v.Int("ma1Length", ma1Length);
        v.Int("ma2Length", ma2Length);
        v.Int("stochLength", stochLength);
        v.Bool("drawStochRSI", drawStochRSI);
        v.Bool("drawMA1StochRSI", drawMA1StochRSI);
        v.Bool("drawMA2StochRSI", drawMA2StochRSI);
        v.Int("rsiLength2", rsiLength2);
        v.Int("ma1Length2", ma1Length2);
        v.Int("ma2Length2", ma2Length2);
        v.Int("stochLength2", stochLength2);
        v.Bool("drawStochRSI2", drawStochRSI2);
        v.Bool("drawMA1StochRSI2", drawMA1StochRSI2);
        v.Bool("drawMA2StochRSI2", drawMA2StochRSI2);
        v.Int("upperBand", upperBand);
        v.Int("lowerBand", lowerBand);
    }
    // True when any line of the set is shown. Recompute, Paint and Title all rely on this test,
    // because the three series of a set are computed together and one visible line is enough to
    // need them all.
    bool SetA() const { return drawStochRSI || drawMA1StochRSI || drawMA2StochRSI; }
    bool SetB() const { return drawStochRSI2 || drawMA1StochRSI2 || drawMA2StochRSI2; }
};

// Keeps its arrays between refreshes and extends them as bars are added. Set A takes the two base
// series plus series3_, set B takes series4_ to series6_.
class TTiStochRSIAnalysis : public TTimeStudyIndicator<TQVOscillatorSettings> {
public:
    static constexpr const char* kTag = "qvOscillator";
    // The name an older workspace saved it under.
    static constexpr const char* kOldTag = "storchRsi";
    TTiStochRSIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TQVOscillatorSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    // Overridden so that an exception while showing the values is logged here and does not reach
    // the caller.
    void DisplayValues(int bar, TAnalysisCanvas& canvas, int& y) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;

private:
    // series3_ is the second average of set A; the other three are the oscillator, first average
    // and second average of set B. The order has to match the calls in Recompute and the table in
    // Paint.
    std::unique_ptr<TPriceArray> series3_, series4_, series5_, series6_;
};

// The draw flags affect more than painting: the EMA is computed just when drawEMA is on, whereas
// the RSI is computed regardless, as the input of the EMA.
struct TRSISettings {
    int32_t length = 1, emaLength = 1, upperBand = 1, lowerBand = 1;
    bool drawRSI = true, drawEMA = true;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Int("emaLength", emaLength);
        v.Int("upperBand", upperBand);
        v.Int("lowerBand", lowerBand);
        v.Bool("drawRSI", drawRSI);
        v.Bool("drawEMA", drawEMA);
    }
};

// series1_ holds the RSI and series2_ its average. Unlike the stochastics, its value range follows
// the visible bars and is widened to include the bands.
class TTiRSIAnalysis : public TTimeStudyIndicator<TRSISettings> {
public:
    static constexpr const char* kTag = "rsi";
    TTiRSIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TRSISettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

// Colours and widths are settings here, where the other oscillators in this header use fixed ones.
// Each of the three CCI lengths has its own flag, colour and width, and the EMA belongs to the
// first length.
struct TCCISettings {
    int32_t length1 = 1;
    bool drawCCI1 = true;
    int32_t cci1Color = 0, cci1Width = 1, emaLength = 1;
    bool drawEMA = true;
    int32_t emaColor = 32768, emaWidth = 1, length2 = 1;
    bool drawCCI2 = true;
    int32_t cci2Color = 255, cci2Width = 1, length3 = 1;
    bool drawCCI3 = true;
    int32_t cci3Color = 16776960, cci3Width = 1;
    // One colour and width serve both signs of a level, so line100Color applies to -100 and 100
    // alike; the zero line has its own pair.
    int32_t line0Color = 0, line0Width = 1, line100Color = 16711680, line100Width = 1;
    int32_t line200Color = 65280, line200Width = 1, line300Color = 12632256, line300Width = 1;
    template <class V>
    void Visit(V& v) {
        v.Int("length1", length1);
        v.Bool("drawCCI1", drawCCI1);
        v.Int("cci1Color", cci1Color);
        v.Int("cci1Width", cci1Width);
        v.Int("emaLength", emaLength);
        v.Bool("drawEMA", drawEMA);
        v.Int("emaColor", emaColor);
        v.Int("emaWidth", emaWidth);
        v.Int("length2", length2);
        v.Bool("drawCCI2", drawCCI2);
        v.Int("cci2Color", cci2Color);
        v.Int("cci2Width", cci2Width);
        v.Int("length3", length3);
        v.Bool("drawCCI3", drawCCI3);
        v.Int("cci3Color", cci3Color);
        v.Int("cci3Width", cci3Width);
        v.Int("line0Color", line0Color);
        v.Int("line0Width", line0Width);
        v.Int("line100Color", line100Color);
        v.Int("line100Width", line100Width);
        v.Int("line200Color", line200Color);
        v.Int("line200Width", line200Width);
        v.Int("line300Color", line300Color);
        v.Int("line300Width", line300Width);
    }
};

// series1_ is the first CCI, series2_ its EMA, series3_ and series4_ the second and third CCI. All
// four are rebuilt on each Recompute and released together if any of them fails.
class TTiCCIAnalysis : public TTimeStudyIndicator<TCCISettings> {
public:
    static constexpr const char* kTag = "cci";
    TTiCCIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TCCISettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;

private:
    void FreeSeries();
    // Null whenever the matching line is off or the last computation failed, so every use has to
    // test them.
    std::unique_ptr<TPriceArray> series3_, series4_;
};

// There is one length and one deviation, which ComputeBollingerOutput passes on for both arguments
// of each pair.
struct TBollingerSettings {
    int32_t length = 1;
    float std = 1.1f;
    int32_t priceType = 1, maType = 1;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Float("std", std);
        v.Int("priceType", priceType);
        v.Int("maType", maType);
    }
};

// The Bollinger series of the settings; `output` 0 keeps the position
// (percent-b), 1 the width.
bool ComputeBollingerOutput(const TChart& chart, TPriceArray& series, int count, const TBollingerSettings& s,
                            int output);

// Needs a single series, the percent-b that ComputeBollingerOutput returns for output 0. The bands
// themselves are temporary and are not kept for painting.
class TTiBollingerPositionAnalysis : public TTimeStudyIndicator<TBollingerSettings> {
public:
    static constexpr const char* kTag = "bollP";
    TTiBollingerPositionAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TBollingerSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};
