// momentum_analyses.h — the time-study measures of momentum and trend that
// have no fixed bounds: MACD ("macd"), the moving-average oscillator
// ("maosc", also made by its option panel), the rate of change ("roc"), the
// dynamic trend filter ("dtf"), ADX ("adx"), the directional indicator
// ("di"), the ergodic candlestick oscillator ("eco") and the force index
// ("FrcIndx").
#pragma once
#include "studies/time_study_indicator.h"

// Settings structs in this header share one pattern: plain fields with defaults, and a Visit that
// hands each field to a visitor under a text key.
struct TMACDSettings {
    int32_t fast = 1, slow = 1, signal = 1, priceType = 1, maType = 1;
    // Fields are passed by name, so what happens to them is up to the visitor. A field added to
    // the struct stays unknown to visitors until it is listed here too, and a changed key no
    // longer matches data kept under the old one.
    template <class V>
    void Visit(V& v) {
        v.Int("fast", fast);
        v.Int("slow", slow);
        v.Int("signal", signal);
        v.Int("priceType", priceType);
        v.Int("maType", maType);
    }
};

// The histogram is the only series of this study; the settings reach it through Recompute, and the
// other overrides only read the result.
class TTiMACDAnalysis : public TTimeStudyIndicator<TMACDSettings> {
public:
    static constexpr const char* kTag = "macd";
    TTiMACDAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TMACDSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TMAOSCSettings {
    // Counts only in the oscillator mode; with maLines set, the painting and the value lines
    // ignore it.
    bool drawSignal = true;
    int32_t fast = 1, slow = 1, signal = 1, priceType = 1, maType = 1;
    // Switches the study from the oscillator to the two moving averages themselves, drawn as
    // lines. The signal length is then unused in the computation but still appears in the title.
    bool maLines = false;
    template <class V>
    void Visit(V& v) {
        v.Bool("drawSignal", drawSignal);
        v.Int("fast", fast);
        v.Int("slow", slow);
        v.Int("signal", signal);
        v.Int("priceType", priceType);
        v.Int("maType", maType);
        v.Bool("maLines", maLines);
    }
};

// The meaning of both series depends on settings_.maLines, so an override that reads them has to
// test that flag first.
class TTiMAOSCAnalysis : public TTimeStudyIndicator<TMAOSCSettings> {
public:
    static constexpr const char* kTag = "maosc";
    TTiMAOSCAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TMAOSCSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TROCSettings {
    // drawPriceRatio picks which form of the curve is used, drawCurve whether that curve is
    // painted and listed; the average has its own switch below.
    bool drawCurve = true, drawPriceRatio = true;
    int32_t length = 1;
    bool drawMA = true;
    // A length of 0 turns drawMA off when the study is constructed.
    int32_t MAlength = 1;
    template <class V>
    void Visit(V& v) {
        v.Bool("drawCurve", drawCurve);
        v.Bool("drawPriceRatio", drawPriceRatio);
        v.Int("length", length);
        v.Bool("drawMA", drawMA);
        v.Int("MAlength", MAlength);
    }
};

class TTiRocAnalysis : public TTimeStudyIndicator<TROCSettings> {
public:
    static constexpr const char* kTag = "roc";
    // An average of length 0 is never drawn.
    TTiRocAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TROCSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;

private:
    // The single place that chooses between the two forms, used for the range, painting and value
    // text so that they agree. The pointer is not owning, and Recompute replaces the arrays behind
    // it, so it must not be kept across a recomputation.
    TPriceArray* Curve() const { return settings_.drawPriceRatio ? series2_.get() : series1_.get(); }
    // The moving average. It sits here as a third array because the curve's two forms already take
    // up series1_ and series2_.
    std::unique_ptr<TPriceArray> series3_;
};

struct TDTFSettings {
    int32_t length = 10, min = 1;
    // Shown with two decimals in the title, so 1 reads as 1.00 there.
    float scaler = 1;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Int("min", min);
        v.Float("scaler", scaler);
    }
};

// Shows a state rather than a measure: each bar with a value is either up or down, which is why
// the value text is a word and the scale is fixed.
class TTiDTFAnalysis : public TTimeStudyIndicator<TDTFSettings> {
public:
    static constexpr const char* kTag = "dtf";
    TTiDTFAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TDTFSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TADXSettings {
    // reference is a level on the ADX scale, not a number of bars. It is drawn as a horizontal
    // line and does not enter the computation.
    int32_t length = 10, reference = 10;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Int("reference", reference);
    }
};

// Unlike the other studies here, it checks the bar count against its length before calling the
// library, and its range always makes room for the reference level while it is valid.
class TTIADXAnalysis : public TTimeStudyIndicator<TADXSettings> {
public:
    static constexpr const char* kTag = "adx";
    TTIADXAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TADXSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TDISettings {
    int32_t length = 10;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
    }
};

// Two series from one length: +DI in series1_ and -DI in series2_, painted and scaled together.
class TTIDIAnalysis : public TTimeStudyIndicator<TDISettings> {
public:
    static constexpr const char* kTag = "di";
    TTIDIAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TDISettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TECOSettings {
    // Recompute passes only the two candlestick lengths on, so changing either of the other two
    // leaves the picture as it is.
    int32_t candleStickEMA1Length = 1, candleStickEMA2Length = 1, oscillatorEMA1Length = 1, signalLineEMA1Length = 1;
    // Hides or shows the signal line and its value; the line is computed either way.
    bool drawSignalLine = true;
    template <class V>
    void Visit(V& v) {
        v.Int("candleStickEMA1Length", candleStickEMA1Length);
        v.Int("candleStickEMA2Length", candleStickEMA2Length);
        v.Int("oscillatorEMA1Length", oscillatorEMA1Length);
        v.Int("signalLineEMA1Length", signalLineEMA1Length);
        v.Bool("drawSignalLine", drawSignalLine);
    }
};

// The oscillator and signal lengths are kept and saved; the series do not use them.
class TTiECOAnalysis : public TTimeStudyIndicator<TECOSettings> {
public:
    static constexpr const char* kTag = "eco";
    TTiECOAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TECOSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TForceIndexSettings {
    // Both fields concern the average only; the force values are computed without them.
    int32_t length = 1, maType = 1;
    // When off, no second array is made at all, so code that reads series2_ must be ready for a
    // null pointer.
    bool DrawMA = true;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Int("maType", maType);
        v.Bool("DrawMA", DrawMA);
    }
};

class TTIForceIndexAnalysis : public TTimeStudyIndicator<TForceIndexSettings> {
public:
    // Mixed case, unlike the other tags in this header, and to be kept exactly so wherever the tag
    // is compared.
    static constexpr const char* kTag = "FrcIndx";
    TTIForceIndexAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TForceIndexSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};
