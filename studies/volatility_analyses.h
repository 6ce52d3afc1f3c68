// volatility_analyses.h — the time-study measures of price movement and
// trading activity: the average true range with level lines around its
// recent average ("atr"), the historical volatility ratio ("hvr"), the
// Bollinger band width ("bollW"), the volume ("vol") and the open interest
// ("opInt").
#pragma once
#include "studies/oscillator_analyses.h"
#include "studies/time_study_indicator.h"

struct TATRSettings {
    int32_t length = 10;
    bool drawMA = true;
    int32_t MAlength = 5, upperBand = 10, lowerBand = 10;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Bool("drawMA", drawMA);
        v.Int("MAlength", MAlength);
        v.Int("upperBand", upperBand);
        v.Int("lowerBand", lowerBand);
    }
};

// The average and its levels are taken at each Paint and kept until the
// next one, so the scale takes in the levels of the paint before.
class TTIATRAnalysis : public TTimeStudyIndicator<TATRSettings> {
public:
    static constexpr const char* kTag = "atr";
    TTIATRAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TATRSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;

    double Average() const { return average_; }
    double UpperLevel() const { return upper_level_; }
    double LowerLevel() const { return lower_level_; }
    // Average := the mean of the last MAlength values (of those there are),
    // and the levels upperBand and lowerBand percent beyond it.
    void TakeLevels();

private:
    double average_ = 0, upper_level_ = 0, lower_level_ = 0;
};

struct THVRSettings {
    int32_t short1 = 1, short2 = 1, long_ = 1, ratio = 1;
    bool drawShort1 = true, drawShort2 = true;
    template <class V>
    void Visit(V& v) {
        v.Int("short1", short1);
        v.Int("short2", short2);
        v.Int("long", long_);
        v.Int("ratio", ratio);
        v.Bool("drawShort1", drawShort1);
        v.Bool("drawShort2", drawShort2);
    }
};

class TTiHVRAnalysis : public TTimeStudyIndicator<THVRSettings> {
public:
    static constexpr const char* kTag = "hvr";
    TTiHVRAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const THVRSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

class TTiBollingerWidthAnalysis : public TTimeStudyIndicator<TBollingerSettings> {
public:
    static constexpr const char* kTag = "bollW";
    TTiBollingerWidthAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TBollingerSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TVolSettings {
    int32_t length = 1;
    bool drawLine = true;
    template <class V>
    void Visit(V& v) {
        v.Int("length", length);
        v.Bool("drawLine", drawLine);
    }
};

class TTiVOLAnalysis : public TTimeStudyIndicator<TVolSettings> {
public:
    static constexpr const char* kTag = "vol";
    TTiVOLAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TVolSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};

struct TOpIntSettings {
    bool drawLine = true;
    int32_t length = 1;
    template <class V>
    void Visit(V& v) {
        v.Bool("drawLine", drawLine);
        v.Int("length", length);
    }
};

// The open interest of the last bar is never shown: the series stop a bar earlier.
class TTiOpIntAnalysis : public TTimeStudyIndicator<TOpIntSettings> {
public:
    static constexpr const char* kTag = "opInt";
    TTiOpIntAnalysis(TChartView* view, TTimeStudyPaneLink* pane, const TOpIntSettings& s);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void GetIndicatorValueRange(int first, int last, float& min, float& max) override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::string Title() const override;
    std::vector<TValueLine> ValueLines(int bar) override;
};
