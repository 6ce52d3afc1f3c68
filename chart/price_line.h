// price_line.h — horizontal price levels: the trader's price line ("price")
// from its date to the pane's right edge, with its price label, and the
// levels the chart pane adds by itself from the last day's projection
// ("ldProjPrice") and the previous day ("pdl"), which the user cannot
// recolour, erase or thicken.
#pragma once
#include "chart/trend.h"

class TPrice : public TTrend {
public:
    // Black, solid, width 1, extension 1, label type 1; no snapping.
    TPrice(TChartView& view, const TChartPoint& point);
    static std::unique_ptr<TPrice> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "price";

    void Draw(TDrawSurface& surface) override;
    bool AllowsFutureDates() const override;
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;
    const char* ElementName() const override;
    bool CanCopy() const override;
    // A tick and the label text at the price's row.
    void DrawPriceLabel(TDrawSurface& surface, int left, int top) override;
    bool NeedsPriceLabel() const override;
    TLine* HitTest(int x, int y, int& best) override;
    int PixelDistance(const TChartPoint& point) const override;
    bool CanMakeAlert() const override;
    int AlertKind() const override;
    std::string AlertCondition() const override;
    std::string AlertCaption() const override;
    std::string AlertFormula() const override;
    bool CanRecolor() const override;
    bool CanErase() const override;
    bool CanThicken() const override;
    std::string HintText() const override;

    // The text of the price label by label type (at most 63 characters).
    std::string LabelText() const;
    // The last real bar's price that the alert compares: high for label
    // type 3, low for 4, else close, with its name.
    void AlertPrice(float& value, std::string& name) const;

    bool UsePercent = false;
    bool UseClose = false;
    uint8_t EndOfWave = 0;   // 1..5 waves 1 to 5, 6 wave C, 7 the Gartley wave
    // The ratio, percent or count the label shows. It hides TTrend::Value,
    // which a price line leaves at 0 and CopyTo copies; this one is the label's.
    float Value = 0;
    // Pivot numbers the wave tools set and read; never stored.
    int32_t Pivot1 = 0, Pivot2 = 0, Pivot3 = 0;

protected:
    explicit TPrice(TChartView& view) : TTrend(view) {}
};

class TLastDayProjectionPrice : public TPrice {
public:
    TLastDayProjectionPrice(TChartView& view, const TChartPoint& point) : TPrice(view, point) {}
    static std::unique_ptr<TLastDayProjectionPrice> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "ldProjPrice";
    const char* ElementName() const override;
    bool CanRecolor() const override { return false; }
    bool CanErase() const override { return false; }
    bool CanThicken() const override { return false; }

protected:
    explicit TLastDayProjectionPrice(TChartView& view) : TPrice(view) {}
};

class TPreviousDayLevelsPrice : public TPrice {
public:
    TPreviousDayLevelsPrice(TChartView& view, const TChartPoint& point) : TPrice(view, point) {}
    static std::unique_ptr<TPreviousDayLevelsPrice> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "pdl";
    const char* ElementName() const override;
    bool CanRecolor() const override { return false; }
    bool CanErase() const override { return false; }
    bool CanThicken() const override { return false; }

protected:
    explicit TPreviousDayLevelsPrice(TChartView& view) : TPrice(view) {}
};
