// trend.h — the straight line between two points ("trend") and the
// regression line that files create ("regression"). The trend is the base
// of the price and time lines; every kind below it clones as a trend.
#pragma once
#include "chart/chart_view.h"
#include "chart/line.h"

#include <cmath>
#include <cstdlib>

class TTrend : public TLine {
public:
    // Red, solid, width 1, extension 1; the first point snapped to its bar
    // when bar snapping is on, the second the unsnapped point.
    TTrend(TChartView& view, const TChartPoint& point);
    // Red, solid, width 1, extension 0, the model's shape at `point`; no snapping.
    static std::unique_ptr<TTrend> CreateLike(const TLine& model, const TChartPoint& point);
    static std::unique_ptr<TTrend> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "trend";

    void Draw(TDrawSurface& surface) override;
    bool AllowsFutureDates() const override;
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;
    void CopyTo(TLine& target) const override;
    const char* ElementName() const override;
    std::unique_ptr<TLine> Clone() const override;
    bool CanCopy() const override;
    TLine* HitTest(int x, int y, int& best) override;
    double PriceDistance(const TChartPoint& point) const override;
    bool CanMakeAlert() const override;
    int AlertKind() const override;
    std::string AlertCondition() const override;
    std::string AlertCaption() const override;
    std::string AlertFormula() const override;
    bool CanThicken() const override;

    // Rounded pixel distance from (x, y) to the straight line through both points.
    int DistanceTo(int x, int y) const;

    // The pixels of both points, integer and fractional.
    struct TPixels {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double fx1 = 0, fy1 = 0, fx2 = 0, fy2 = 0;
    };
    // The distance of DistanceTo from given pixels: vertical when the line is
    // flatter than 45 degrees, else horizontal.
    static int DistanceFrom(const TPixels& p, int x, int y) {
        const double dx = p.fx2 - p.fx1, dy = p.fy2 - p.fy1;
        double d = 0;
        if (dx == 0) {
            d = std::abs(x - p.x1);
        } else if (dy == 0) {
            d = std::abs(y - p.y1);
        } else if (std::fabs(dx) > std::fabs(dy)) {
            const float s = static_cast<float>(dy / dx);
            d = std::fabs(y - (x * s + p.y1 - p.x1 * s));
        } else {
            const float s = static_cast<float>(dx / dy);
            d = std::fabs(x - (s * y + p.x1 - s * p.y1));
        }
        // Rounded with halves to even (the default rounding mode).
        return d < kFarDistance ? static_cast<int>(std::nearbyint(d)) : kFarDistance;
    }
    // What DistanceFrom gives for a distance that cannot be told (no number or huge): never near.
    static constexpr int kFarDistance = 1 << 30;

    float Value = 0;  // a ratio or count that derived lines carry

protected:
    explicit TTrend(TChartView& view);
    // The trend's creation values without the snap.
    void SetTrendDefaults();

    // Kept between uses while the view's mapping and the points stay as they were.
    const TPixels& Pixels() const {
        const TPixelCache& c = cache_;
        if (c.stamp == View().GeometryStamp() && c.date1 == Point1.Date && c.date2 == Point2.Date &&
            c.price1 == Point1.Price && c.price2 == Point2.Price)
            return c.pixels;
        return ComputePixels();
    }
    const TPixels& ComputePixels() const;
    // Two wings from 13 pixels back along the segment to its end (x2, y2).
    static void DrawArrowHead(TDrawSurface& surface, int x1, int y1, int x2, int y2);

private:
    struct TPixelCache {
        uint64_t stamp = 0;  // the view's geometry stamp; 0 never matches
        double date1 = 0, date2 = 0;
        float price1 = 0, price2 = 0;
        TPixels pixels;
    };
    mutable TPixelCache cache_;
};

class TRegression : public TTrend {
public:
    // Silver, solid, extension 1, label type 1; the second point the view's
    // x span after the first.
    TRegression(TChartView& view, const TChartPoint& point);
    static std::unique_ptr<TRegression> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "regression";

    bool AllowsFutureDates() const override;
    const char* ElementName() const override;

protected:
    explicit TRegression(TChartView& view) : TTrend(view) {}
};
