// chart_scale_context.cpp — the overlay scale's conversions.
#include "chart/chart_scale_context.h"

#include "chart/graph_scale.h"

#include <cmath>

void TChartScaleContext::Init(int width, int height, int left, int top, double x_span, float price_span,
                              double x_origin, float top_price, bool log_scale, float log_top, float log_span) {
    width_ = width;
    height_ = height;
    left_ = left;
    top_ = top;
    x_span_ = x_span;
    price_span_ = price_span;
    x_origin_ = x_origin;
    top_price_ = top_price;
    log_ = log_scale;
    log_top_ = log_top;
    log_span_ = log_span;
}

double TChartScaleContext::XToPixelF(double x) const {
    if (x < 0.1 || x_span_ == 0) return 0;
    const double r = (x - x_origin_) * width_ / x_span_ + left_;
    return std::isfinite(r) ? r : 0;
}

int TChartScaleContext::PriceToPixel(double price) const {
    double r = 0;
    if (log_) {
        if (!(price > 0) || log_span_ == 0) return 0;
        r = height_ * (log_top_ - std::log(price)) / log_span_ + top_ - 1;
    } else {
        if (price_span_ == 0) return 0;
        r = height_ * (top_price_ - price) / price_span_ + top_ - 1;
    }
    return RoundOr0(r);
}

void TChartScaleContext::PointToPixel(double x, double price, int& px, int& py) const {
    const double fx = XToPixelF(x);
    if (std::fabs(fx) > kMaxPixelMagnitude) throw EOutOfRange();
    px = RoundOr0(fx);
    py = PriceToPixel(price);
}

float TChartScaleContext::PricePerPixel() const {
    if (height_ == 0) return 0;
    if (!log_) return price_span_ / height_;
    // A pixel of a log scale covers more price at its top than at its foot:
    // the price of the pixel at its middle, so a step moves the overlay's
    // middle by a pixel as the linear scale moves all of it.
    const double middle = std::exp(static_cast<double>(log_top_) - log_span_ / 2.0);
    const double r = middle * std::expm1(static_cast<double>(log_span_) / height_);
    return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}
