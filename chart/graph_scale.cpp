// graph_scale.cpp — pixel conversions and the price grid of a pane.
#include "chart/graph_scale.h"

#include "core/chart.h"
#include "common/utf8_text.h"
#include "core/price_format.h"

#include <climits>
#include <cmath>

TScaleSnapshot TGraphScale::Snapshot() const {
    TScaleSnapshot s;
    s.top_price = GetTopPrice();
    s.price_span = GetPriceSpan();
    s.log_top = GetLogTop();
    s.log_span = GetLogSpan();
    s.x_origin = GetXOrigin();
    s.x_span = GetXSpan();
    s.log_scale = IsLogScale();
    s.draw_left = GetDrawLeft();
    s.draw_top = GetDrawTop();
    s.draw_width = GetDrawWidth();
    s.draw_height = GetDrawHeight();
    return s;
}

double TGraphScale::XToPixelF(double x) const {
    if (x < 0.1) return 0;
    return TScaleSnapshot::XToPixel(x, GetXOrigin(), GetXSpan(), GetDrawLeft(), GetDrawWidth());
}

int TGraphScale::XToPixel(double x) const {
    if (x < 0.1) return 0;
    const double span = GetXSpan();
    if (span == 0) return 0;
    return RoundOr0((x - GetXOrigin()) * GetDrawWidth() / span) + GetDrawLeft();
}

double TGraphScale::PriceToPixelF(double price) const {
    if (IsLogScale()) return TScaleSnapshot::PriceToPixel(price, true, GetLogTop(), GetLogSpan(), GetDrawTop(), GetDrawHeight());
    return TScaleSnapshot::PriceToPixel(price, false, GetTopPrice(), GetPriceSpan(), GetDrawTop(), GetDrawHeight());
}

int TGraphScale::PriceToPixel(double price) const { return RoundOr0(PriceToPixelF(price)); }

double TGraphScale::YToPrice(int y) const {
    const int h = ControlHeight();
    if (h == 0) return 0;
    double r = 0;
    if (IsLogScale())
        r = std::exp(GetLogTop() - (y + 1.0) * GetLogSpan() / h);
    else
        r = GetTopPrice() - (y + 1.0) * GetPriceSpan() / h;
    return std::isfinite(r) ? r : 0;
}

void TGraphScale::PointToPixel(double x, double price, int& px, int& py) const {
    const double fx = XToPixelF(x);
    if (std::fabs(fx) > kMaxPixelMagnitude) throw EOutOfRange();
    px = RoundOr0(fx);
    py = PriceToPixel(price);
}

bool TGraphScale::GetPriceGrid(int text_height, TPriceGrid& grid) const {
    const TChart* chart = GetChart();
    // The text height is measured on the target, so the rows it is set against
    // are the target's too: the print rectangle's on a printed page.
    return ComputePriceGrid(GetTopPrice(), GetPriceSpan(), text_height, GetDrawHeight(),
                            chart ? chart->GetPriceType() : 2, grid);
}

// All in double: at 99700 a single-precision price moves in steps of
// 1/128, so grid prices a ten-thousandth apart would come out as .0078,
// .0156, ... and their labels say so.
bool ComputePriceGrid(double top_price, double price_span, int text_height, int control_height, int price_type,
                      TPriceGrid& grid) {
    if (price_span == 0 || !std::isfinite(price_span) || !std::isfinite(top_price) || control_height == 0)
        return false;
    TPriceGrid g;
    g.top = top_price;
    g.bottom = top_price - price_span;
    const double unit = std::pow(10.0, std::trunc(std::log10(std::fabs(price_span))));
    if (!(unit > 0) || !std::isfinite(unit)) return false;
    int divisor = 50;
    if (price_span > 5.5 * unit)
        divisor = 1;
    else if (price_span > 2.5 * unit)
        divisor = 2;
    else if (price_span > 1.5 * unit)
        divisor = 5;
    else if (price_span > 0.5 * unit)
        divisor = 10;
    else if (price_span > 0.25 * unit)
        divisor = 20;
    g.first = std::trunc(g.bottom / unit) * unit;
    if (g.bottom < 0) g.first -= unit;
    g.step = unit / divisor;
    g.label_offset = price_span * (text_height * 0.25 / control_height);

    if (price_type <= 0 || price_type == kPrice32ndsHalf) {
        const int denominator = PriceTypeDenominator(price_type);
        const double smallest = denominator > 0 ? 1.0 / denominator : 1.0;
        double step_unit = 1;
        while (g.step < step_unit && step_unit > smallest) step_unit /= 2;
        const double rounded = std::nearbyint(g.step / step_unit) * step_unit;
        g.step = rounded == 0 ? step_unit : rounded;
    }
    // Never finer than the price texts: neighbouring grid prices written
    // alike ("0.0003" three times over) would label one price at several rows.
    const double shown = PriceTypeStep(price_type);
    if (g.step < shown) {
        g.step = shown;
        g.first = std::floor(g.bottom / shown) * shown;
    }
    // Labels a quarter line apart at least: a short pane takes every second
    // or fifth grid price (every second for fractions), never overlapping ones.
    const double least = std::fabs(price_span) * text_height * 1.25 / control_height;
    if (g.step > 0 && g.step < least && std::isfinite(least)) {
        const bool fractional = price_type <= 0 || price_type == kPrice32ndsHalf;
        constexpr double kNice[3] = {2, 5, 10};
        double step = g.step;
        for (int k = 0; step < least && k < 60; ++k)
            step = fractional ? g.step * std::ldexp(1.0, k + 1) : g.step * kNice[k % 3] * std::pow(10.0, k / 3);
        g.step = step;
        g.first = std::floor(g.bottom / step) * step;
    }
    if (!(g.step > 0) || !std::isfinite(g.first) || !std::isfinite(g.label_offset)) return false;
    grid = g;
    return true;
}

std::vector<double> GridPrices(const TPriceGrid& grid) {
    std::vector<double> out;
    if (!(grid.step > 0)) return out;
    const double limit = grid.top - grid.label_offset;
    const double floor = grid.bottom + grid.label_offset;
    // A pane never shows more than a few hundred grid lines; the cap keeps a
    // garbled scale from looping for long.
    for (int i = 0; i < 10000; ++i) {
        const double g = grid.first + i * grid.step;
        if (g > limit) break;
        if (g >= floor) out.push_back(g);
    }
    return out;
}

std::string GridPriceText(const TChart& chart, double price) {
    return Utf8Prefix(FormatPrice(chart.GetPriceType(), false, false, price), 20);
}
