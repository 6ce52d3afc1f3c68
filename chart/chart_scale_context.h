// chart_scale_context.h — a free-standing scale with the conversions of a
// pane, for drawing a chart overlay in its own price range inside the chart
// pane: the overlay's high sits at the top margin and its low at the bottom
// margin, while the x axis is the chart pane's.
#pragma once

class TChartScaleContext {
public:
    virtual ~TChartScaleContext() = default;

    // width/height: the draw width and the draw height less both margins;
    // left/top: the draw left and the draw top plus the top margin.
    void Init(int width, int height, int left, int top, double x_span, float price_span, double x_origin,
              float top_price, bool log_scale, float log_top, float log_span);

    // 0 for an x value below 0.1.
    virtual double XToPixelF(double x) const;
    // 0 when the conversion fails (a zero span, a price at or below 0 in log scale).
    virtual int PriceToPixel(double price) const;
    // Throws EOutOfRange when the x pixel lies more than 32000 pixels away.
    void PointToPixel(double x, double price, int& px, int& py) const;
    // The price one pixel covers; in log scale that of the pixel at the
    // scale's middle.
    float PricePerPixel() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    bool IsLogScale() const { return log_; }

private:
    int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    double x_span_ = 0;
    float price_span_ = 0;
    double x_origin_ = 0;
    float top_price_ = 0;
    bool log_ = false;
    float log_top_ = 0, log_span_ = 0;
};
