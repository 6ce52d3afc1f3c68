// time_study_indicator.h — the shape every time-study indicator shares: its
// settings (a struct that lists its attributes in written order, starting at
// the read defaults), the XML writer and reader made from that list, the
// value lines of a bar as a model (label, text, colour) that the thin
// DisplayValues draws, and the value-range helpers of its series.
#pragma once
#include "core/price_array.h"
#include "studies/analysis_settings_io.h"
#include "studies/ti_analysis.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// One value line: the label, the value as text and the value's colour.
struct TValueLine {
    std::string label;
    std::string text;
    int32_t color = 0;
    bool operator==(const TValueLine&) const = default;
};

// The range the value-range rules start from, so any value takes it in.
inline constexpr float kRangeStartMin = 2147483648.0f;
inline constexpr float kRangeStartMax = -2147483648.0f;

template <class TSettings>
class TTimeStudyIndicator : public TTITimeStudyAnalysis {
public:
    using Settings = TSettings;

    TTimeStudyIndicator(TChartView* view, TTimeStudyPaneLink* pane, const TSettings& settings, const char* caption)
        : TTITimeStudyAnalysis(view, pane), settings_(settings) {
        properties_caption_ = caption;
        details_caption_.clear();
    }

    const TSettings& GetSettings() const { return settings_; }

    void WriteElementAttributes(pugi::xml_node element) override {
        TTITimeStudyAnalysis::WriteElementAttributes(element);
        TSettingsWriter writer(element);
        TSettings copy = settings_;
        copy.Visit(writer);
    }
    void ReadElementAttributes(const pugi::xml_node& element) override {
        TTITimeStudyAnalysis::ReadElementAttributes(element);
        settings_ = ReadSettings<TSettings>(element);
    }

    // The value lines at a bar; none when the analysis shows nothing there.
    virtual std::vector<TValueLine> ValueLines(int /*bar*/) { return {}; }
    // The title the analysis draws; empty when it draws none.
    virtual std::string Title() const { return {}; }

    void DisplayValues(int bar, TAnalysisCanvas& canvas, int& y) override {
        const std::vector<TValueLine> lines = ValueLines(bar);
        if (lines.empty()) return;
        StartValueLines(canvas, y);
        for (const TValueLine& l : lines) DrawValueBox(l.label, l.text, kBgrBlack, l.color, canvas, y);
    }

protected:
    // Ends a Recompute: Valid := ok, and the failure goes to the debug log.
    void SetValid(bool ok) {
        valid_ = ok;
        if (!ok) ReportConstructionFailure();
    }
    // Takes the lowest and highest of a series between two bars into min and max.
    static void Widen(TPriceArray* series, int first, int last, float& min, float& max) {
        if (!series) return;
        min = std::min(min, series->MinBetween(first, last));
        max = std::max(max, series->MaxBetween(first, last));
    }
    // The lowest and highest of a series between two bars (0 and 0 while not Valid).
    void SeriesRange(TPriceArray* series, int first, int last, float& min, float& max) const {
        min = max = 0;
        if (!valid_ || !series) return;
        min = series->MinBetween(first, last);
        max = series->MaxBetween(first, last);
    }

    TSettings settings_;
};

// The analysis of a workspace element: the settings are read first, then it
// is constructed with them; the base's alert attributes come with it.
template <class T>
std::unique_ptr<T> MakeIndicatorFromXml(TChartView* view, const pugi::xml_node& element, TTimeStudyPaneLink* pane) {
    auto a = std::make_unique<T>(view, pane, ReadSettings<typename T::Settings>(element));
    a->TQvAnalysis::ReadElementAttributes(element);
    return a;
}
