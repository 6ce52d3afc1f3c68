// time_line.h — the vertical line at a date ("time"), between its two
// prices, with two label lines at its second point. The bar label of the
// text objects builds on it.
#pragma once
#include "chart/trend.h"

class TTime : public TTrend {
public:
    // Blue, solid, width 1, extension 1; the first point snapped to its bar
    // when bar snapping is on, the second point the first.
    TTime(TChartView& view, const TChartPoint& point);
    static std::unique_ptr<TTime> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "time";

    void Draw(TDrawSurface& surface) override;
    bool AllowsFutureDates() const override;
    const char* ElementName() const override;
    bool CanCopy() const override;
    // Nothing when outside the chart; else the line, then the labels.
    void Paint(TDrawSurface& surface) override;
    void DrawLabel(TDrawSurface& surface) override;
    TLine* HitTest(int x, int y, int& best) override;
    int PixelDistance(const TChartPoint& point) const override;
    void SetTimePoint(const TChartPoint& point) override;
    bool CanMakeAlert() const override;
    int AlertKind() const override;
    std::string AlertCondition() const override;
    std::string AlertCaption() const override;
    std::string AlertFormula() const override;
    std::string HintText() const override;
    // The carried value as "value" after the base attributes (read default 1).
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;

    // The two label lines by label type ("   " for none).
    void LabelLines(std::string& line1, std::string& line2) const;

protected:
    explicit TTime(TChartView& view) : TTrend(view) {}
};
