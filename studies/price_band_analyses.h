// price_band_analyses.h — the analyses drawn over the prices in the chart
// pane itself: up to four moving-average lines ("ma"), two sets of Keltner
// true-range bands ("trma"), two sets of dynamic moving-average bands
// ("dma"), two sets of moving-average percent bands ("maPercent") and up to
// eight sets of Bollinger bands ("bollinger").
//
// Each analysis keeps a fixed array of set records (numbered from 1) and the
// series of each set. Its element carries every set's fields with the set's
// number appended to the name ("drawBand1" .. "drawBand8"); a missing field
// reads as the set's default, which for the Keltner, dynamic and percent
// bands are the defaults and fixed colours their dialogs start from (a
// missing draw flag reads as off). Their value lines stack from the Y they
// are given, so the chart pane's analyses show one under the other.
#pragma once
#include "studies/analysis_settings_io.h"
#include "studies/ti_analysis.h"
#include "studies/time_study_indicator.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The attribute name of a field of set n: the name followed by n.
std::string SetFieldName(const char* name, int n);

// ---- set records ----

struct TMALineSet {
    bool built = false;  // computed; not stored
    bool drawLine = true;
    int32_t length = 1, offset = 1, priceType = 0, maType = 0;
    int32_t color = 16711935, style = 0;
    static TMALineSet Default(int /*n*/) { return {}; }
    template <class V>
    void Visit(V& v, int n) {
        v.Bool(SetFieldName("drawLine", n).c_str(), drawLine);
        v.Int(SetFieldName("length", n).c_str(), length);
        v.Int(SetFieldName("offset", n).c_str(), offset);
        v.Int(SetFieldName("priceType", n).c_str(), priceType);
        v.Int(SetFieldName("maType", n).c_str(), maType);
        v.Int(SetFieldName("color", n).c_str(), color);
        v.Int(SetFieldName("style", n).c_str(), style);
    }
    bool On() const { return drawLine; }
};

struct TTrueRangeBandSet {
    bool drawBand = false, drawMiddle = false;
    int32_t atr = 20, length = 20;
    float upperFacter = 2.5f, lowerFacter = 2.5f;
    int32_t maType = 1;
    int32_t bandColor = 0x808000, bandStyle = 0, middleColor = 0x808000, middleStyle = 2;
    // Set 2 of the dialog: 1.5 ATRs in green.
    static TTrueRangeBandSet Default(int n);
    template <class V>
    void Visit(V& v, int n) {
        v.Bool(SetFieldName("drawBand", n).c_str(), drawBand);
        v.Bool(SetFieldName("drawMiddle", n).c_str(), drawMiddle);
        v.Int(SetFieldName("atr", n).c_str(), atr);
        v.Int(SetFieldName("length", n).c_str(), length);
        v.Float(SetFieldName("upperFacter", n).c_str(), upperFacter);
        v.Float(SetFieldName("lowerFacter", n).c_str(), lowerFacter);
        v.Int(SetFieldName("maType", n).c_str(), maType);
        v.Int(SetFieldName("bandColor", n).c_str(), bandColor);
        v.Int(SetFieldName("bandStyle", n).c_str(), bandStyle);
        v.Int(SetFieldName("middleColor", n).c_str(), middleColor);
        v.Int(SetFieldName("middleStyle", n).c_str(), middleStyle);
    }
    bool On() const { return drawBand || drawMiddle; }
};

struct TDyMABandSet {
    bool drawBand = false, drawMiddle = false;
    int32_t length = 13;
    float scaler = 0.2f, upperFacter = 1, lowerFacter = 1;
    int32_t bandColor = 0xFF0000, bandStyle = 0, middleColor = 0xFF0000, middleStyle = 2;
    // Set 2 of the dialog: length 8 in red.
    static TDyMABandSet Default(int n);
    template <class V>
    void Visit(V& v, int n) {
        v.Bool(SetFieldName("drawBand", n).c_str(), drawBand);
        v.Bool(SetFieldName("drawMiddle", n).c_str(), drawMiddle);
        v.Int(SetFieldName("length", n).c_str(), length);
        v.Float(SetFieldName("scaler", n).c_str(), scaler);
        v.Float(SetFieldName("upperFacter", n).c_str(), upperFacter);
        v.Float(SetFieldName("lowerFacter", n).c_str(), lowerFacter);
        v.Int(SetFieldName("bandColor", n).c_str(), bandColor);
        v.Int(SetFieldName("bandStyle", n).c_str(), bandStyle);
        v.Int(SetFieldName("middleColor", n).c_str(), middleColor);
        v.Int(SetFieldName("middleStyle", n).c_str(), middleStyle);
    }
    bool On() const { return drawBand || drawMiddle; }
};

struct TMAPercentBandSet {
    bool drawBand = false, drawMiddle = false;
    int32_t length = 21, offset = 0;
    float upperFacter = 1, lowerFacter = 1;
    int32_t priceType = 3, maType = 0, bandType = 0;  // price code 3, 6 or 7; band type 0 percent, 1 points
    int32_t bandColor = 0xFF0000, bandStyle = 0, middleColor = 0xFF0000, middleStyle = 2;
    // Set 2 of the dialog: length 13 in red.
    static TMAPercentBandSet Default(int n);
    template <class V>
    void Visit(V& v, int n) {
        v.Bool(SetFieldName("drawBand", n).c_str(), drawBand);
        v.Bool(SetFieldName("drawMiddle", n).c_str(), drawMiddle);
        v.Int(SetFieldName("length", n).c_str(), length);
        v.Int(SetFieldName("offset", n).c_str(), offset);
        v.Float(SetFieldName("upperFacter", n).c_str(), upperFacter);
        v.Float(SetFieldName("lowerFacter", n).c_str(), lowerFacter);
        v.Int(SetFieldName("priceType", n).c_str(), priceType);
        v.Int(SetFieldName("maType", n).c_str(), maType);
        v.Int(SetFieldName("bandType", n).c_str(), bandType);
        v.Int(SetFieldName("bandColor", n).c_str(), bandColor);
        v.Int(SetFieldName("bandStyle", n).c_str(), bandStyle);
        v.Int(SetFieldName("middleColor", n).c_str(), middleColor);
        v.Int(SetFieldName("middleStyle", n).c_str(), middleStyle);
    }
    bool On() const { return drawBand || drawMiddle; }
    // The factors handed to the series: as they are for points, else the
    // percentages as multipliers (5 becomes 1.05 above and 0.95 below).
    float UpperArgument() const { return bandType == 1 ? upperFacter : 1 + upperFacter / 100; }
    float LowerArgument() const { return bandType == 1 ? lowerFacter : 1 - lowerFacter / 100; }
};

struct TBollingerBandSet {
    bool built = false;  // computed; not stored
    bool drawBand = false, drawMiddle = false;
    int32_t length = 3;
    float std = 2;
    int32_t priceType = 0, maType = 0;
    int32_t bandColor = 8421376, bandStyle = 1, middleColor = 8421376, middleStyle = 1;
    static TBollingerBandSet Default(int /*n*/) { return {}; }
    template <class V>
    void Visit(V& v, int n) {
        v.Bool(SetFieldName("drawBand", n).c_str(), drawBand);
        v.Bool(SetFieldName("drawMiddle", n).c_str(), drawMiddle);
        v.Int(SetFieldName("length", n).c_str(), length);
        v.Float(SetFieldName("std", n).c_str(), std);
        v.Int(SetFieldName("priceType", n).c_str(), priceType);
        v.Int(SetFieldName("maType", n).c_str(), maType);
        v.Int(SetFieldName("bandColor", n).c_str(), bandColor);
        v.Int(SetFieldName("bandStyle", n).c_str(), bandStyle);
        v.Int(SetFieldName("middleColor", n).c_str(), middleColor);
        v.Int(SetFieldName("middleStyle", n).c_str(), middleStyle);
    }
    bool On() const { return drawBand || drawMiddle; }
};

// ---- the shared shape ----

// The series of one set: the middle line (the average of a moving-average
// line) and the two bands.
struct TBandSeries {
    std::unique_ptr<TPriceArray> middle, upper, lower;
    void Reset() {
        middle.reset();
        upper.reset();
        lower.reset();
    }
    // All three exist.
    bool Exist() const { return middle && upper && lower; }
    void Create(int count);
};

template <class TSet, int N>
class TPriceBandAnalysis : public TTIMainWindowAnalysis {
public:
    using Set = TSet;
    using Sets = std::array<TSet, N>;
    static constexpr int kSetCount = N;

    // The whole array of set records is copied; the pop-up captions are
    // cleared. The concrete constructor ends with Refresh.
    TPriceBandAnalysis(TChartView* view, const Sets& sets) : TTIMainWindowAnalysis(view), sets_(sets) {
        properties_caption_.clear();
        details_caption_.clear();
    }

    const Sets& GetSets() const { return sets_; }
    const TBandSeries& SeriesOf(int set_index) const { return series_[static_cast<size_t>(set_index)]; }

    // Every set at its defaults, then what the element holds.
    static Sets ReadSets(const pugi::xml_node& element) {
        Sets sets;
        TSettingsReader reader(element);
        for (int i = 0; i < N; ++i) {
            sets[static_cast<size_t>(i)] = TSet::Default(i + 1);
            sets[static_cast<size_t>(i)].Visit(reader, i + 1);
        }
        return sets;
    }
    void WriteElementAttributes(pugi::xml_node element) override {
        TTIMainWindowAnalysis::WriteElementAttributes(element);
        TSettingsWriter writer(element);
        Sets copy = sets_;
        for (int i = 0; i < N; ++i) copy[static_cast<size_t>(i)].Visit(writer, i + 1);
    }
    void ReadElementAttributes(const pugi::xml_node& element) override {
        TTIMainWindowAnalysis::ReadElementAttributes(element);
        sets_ = ReadSets(element);
    }
    bool HasVisibleLines() const override {
        for (const TSet& s : sets_)
            if (s.On()) return true;
        return false;
    }
    // The value lines at a bar (none when the analysis shows nothing there).
    virtual std::vector<TValueLine> ValueLines(int bar) const = 0;
    void DisplayValues(int bar, TAnalysisCanvas& canvas, int& y) override {
        for (const TValueLine& l : ValueLines(bar)) DrawValueBox(l.label, l.text, kBgrBlack, l.color, canvas, y);
    }

protected:
    // The series holds a computed value at the bar, which is not beyond BarCount.
    bool HasValueAt(const TPriceArray* series, int bar) const {
        return series && bar >= 1 && bar >= series->FirstValid() && bar <= series->Count() && bar <= bar_count_;
    }
    bool BandHasValues(const TBandSeries& b, int bar) const {
        return HasValueAt(b.upper.get(), bar) && HasValueAt(b.middle.get(), bar) && HasValueAt(b.lower.get(), bar);
    }
    // Upper, middle and lower at the bar as the flags choose: the middle line
    // alone, the two bands joined by ",", or all three.
    std::string BandText(const TBandSeries& b, int bar, bool draw_band, bool draw_middle) const;
    // The middle line, then the two bands, in the set's pens, shifted by x_offset.
    void PaintBand(TAnalysisCanvas& canvas, const TBandSeries& b, const TSet& s, double x_offset) const;
    // While Valid, every set with a flag, each shifted by offset_of(set).
    template <class FOffset>
    void PaintSets(TAnalysisCanvas& canvas, FOffset offset_of) const;
    // Valid := true, then every set in turn (on or not) computed by
    // compute(set, series) until one fails.
    template <class FCompute>
    void ComputeSetsInTurn(FCompute compute);
    // While Valid, a line labelled `label` for each set (with a flag, when
    // `only_on`) whose three series have values at the bar.
    std::vector<TValueLine> BandValueLines(int bar, const char* label, bool only_on) const;

    Sets sets_;
    std::array<TBandSeries, N> series_;
};

// The analysis of a workspace element: the sets are read first, then it is
// constructed with them; the base's alert attributes come with it.
template <class T>
std::unique_ptr<T> MakePriceBandFromXml(TChartView* view, const pugi::xml_node& element) {
    auto a = std::make_unique<T>(view, T::ReadSets(element));
    a->TQvAnalysis::ReadElementAttributes(element);
    return a;
}

// ---- the five analyses ----

class TTIMovingAverageLineAnalysis : public TPriceBandAnalysis<TMALineSet, 4> {
public:
    static constexpr const char* kTag = "ma";
    TTIMovingAverageLineAnalysis(TChartView* view, const Sets& sets);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::vector<TValueLine> ValueLines(int bar) const override;
};

class TTITrueRangeMovingAverageAnalysis : public TPriceBandAnalysis<TTrueRangeBandSet, 2> {
public:
    static constexpr const char* kTag = "trma";
    TTITrueRangeMovingAverageAnalysis(TChartView* view, const Sets& sets);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::vector<TValueLine> ValueLines(int bar) const override;
};

class TTIDynamicMovingAverageAnalysis : public TPriceBandAnalysis<TDyMABandSet, 2> {
public:
    static constexpr const char* kTag = "dma";
    TTIDynamicMovingAverageAnalysis(TChartView* view, const Sets& sets);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::vector<TValueLine> ValueLines(int bar) const override;
};

class TTIMovingAveragePercentAnalysis : public TPriceBandAnalysis<TMAPercentBandSet, 2> {
public:
    static constexpr const char* kTag = "maPercent";
    TTIMovingAveragePercentAnalysis(TChartView* view, const Sets& sets);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void Paint(TAnalysisCanvas& canvas) override;
    std::vector<TValueLine> ValueLines(int bar) const override;
};

class TTIBollingerAnalysis : public TPriceBandAnalysis<TBollingerBandSet, 8> {
public:
    static constexpr const char* kTag = "bollinger";
    TTIBollingerAnalysis(TChartView* view, const Sets& sets);
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    void Paint(TAnalysisCanvas& canvas) override;
    // Reading the three values of a set that raises logs the bar, the bar
    // count and the series' first computed indexes, and raises again.
    std::vector<TValueLine> ValueLines(int bar) const override;
};

// The price-pane analysis of a workspace element by its tag; none for a
// tag that is not one of the five.
std::unique_ptr<TQvAnalysis> MakePriceBandAnalysis(const std::string& tag, TChartView* view,
                                                   const pugi::xml_node& element);
