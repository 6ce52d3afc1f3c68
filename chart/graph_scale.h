// graph_scale.h — the scale every pane of a chart window converts through:
// the price at the top row and the price span (linear or logarithmic), the
// x value at the left edge and the x span, the pane's size and, while a page
// is printed, the rectangle of the page it draws into. The chart pane answers
// the scale getters from its chart view; the axis panes forward them to their
// chart pane, so an axis and the pane beside it share one scale. The price
// grid that the price axis and the chart pane's grid share is computed here.
// Conversions never raise except PointToPixel, whose callers log and skip.
#pragma once
#include "chart/pixel_rect.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

class TChart;

// Rounding to the nearest integer with halves to even, as the stored
// programs round pixels; false for a value that is not finite or too large.
inline bool RoundToInt(double value, int& out) {
    if (!std::isfinite(value) || value > INT_MAX || value < INT_MIN) return false;
    // As std::nearbyint (halves to even in the default mode), without the
    // library call: adding 1.5 * 2^52 leaves no fraction bits, so the sum is
    // rounded in the current mode and taking it away again is exact.
    constexpr double kShift = 6755399441055744.0;
    out = static_cast<int>((value + kShift) - kShift);
    return true;
}

inline int RoundOr0(double value) {
    int r = 0;
    return RoundToInt(value, r) ? r : 0;
}

// A point too far outside the pane to draw.
class EOutOfRange : public std::runtime_error {
public:
    EOutOfRange() : std::runtime_error("Out of range") {}
};
inline constexpr double kMaxPixelMagnitude = 32000.0;


// The grid prices of a pane and the room their labels need.
struct TPriceGrid {
    double bottom = 0;        // price at the bottom edge
    double top = 0;           // price at the top edge
    double first = 0;         // first grid price, at or below the bottom
    double step = 0;
    double label_offset = 0;  // a quarter of a text line, in price units
};

// A scale's numbers taken once, to convert many points with the very
// arithmetic of TGraphScale::XToPixelF and PriceToPixelF (which use the same
// functions) without asking the scale for each number again.
struct TScaleSnapshot {
    double top_price = 0, price_span = 1, log_top = 0, log_span = 1, x_origin = 0, x_span = 1;
    bool log_scale = false;
    int draw_left = 0, draw_top = 0, draw_width = 0, draw_height = 0;

    static double XToPixel(double x, double origin, double span, int draw_left, int draw_width) {
        if (x < 0.1) return 0;
        if (span == 0) return 0;
        const double r = (x - origin) * draw_width / span + draw_left;
        return std::isfinite(r) ? r : 0;
    }
    // `top` and `span` are the log top and log span in log scale.
    static double PriceToPixel(double price, bool log, double top, double span, int draw_top, int draw_height) {
        double a = 0;
        if (log) {
            if (!(price > 0)) return 0;
            a = top - std::log(price);
        } else {
            a = top - price;
        }
        if (span == 0) return 0;
        const double r = draw_top + draw_height * a / span - 1;
        return std::isfinite(r) ? r : 0;
    }
    double XToPixelF(double x) const { return XToPixel(x, x_origin, x_span, draw_left, draw_width); }
    double PriceToPixelF(double price) const {
        return log_scale ? PriceToPixel(price, true, log_top, log_span, draw_top, draw_height)
                         : PriceToPixel(price, false, top_price, price_span, draw_top, draw_height);
    }
};

class TGraphScale {
public:
    virtual ~TGraphScale() = default;

    // ---- the scale; the base values give a neutral scale ----
    virtual float GetTopPrice() const { return 0; }
    virtual float GetPriceSpan() const { return 1; }
    virtual float GetLogTop() const { return 0; }
    virtual float GetLogSpan() const { return 1; }
    virtual float GetXOrigin() const { return 0; }
    virtual float GetXSpan() const { return 1; }
    virtual TChart* GetChart() const { return nullptr; }
    virtual bool IsLogScale() const { return false; }
    virtual void SetLogScale(bool) {}

    // ---- conversions ----
    // 0 for an x value below 0.1, else Round((x - origin) * draw width / span) + draw left.
    virtual int XToPixel(double x) const;
    virtual double XToPixelF(double x) const;
    virtual int PriceToPixel(double price) const;
    // draw top + draw height * (top - p) / span - 1 (ln p in log scale); 0 on failure.
    double PriceToPixelF(double price) const;
    // The price at a pixel row over the control height (also while printing); 0 on failure.
    double YToPrice(int y) const;
    // The numbers XToPixelF and PriceToPixelF work with, taken now.
    TScaleSnapshot Snapshot() const;
    // Throws EOutOfRange when the x pixel lies more than 32000 pixels away.
    void PointToPixel(double x, double price, int& px, int& py) const;

    // The grid on this scale; false when the span is 0 or anything fails.
    // `text_height` is the height of "0" in the pane's font on the target
    // drawn on, set against the draw height.
    bool GetPriceGrid(int text_height, TPriceGrid& grid) const;

    // ---- size ----
    void SetControlSize(int width, int height) {
        control_width_ = width;
        control_height_ = height;
    }
    int ControlWidth() const { return control_width_; }
    int ControlHeight() const { return control_height_; }
    void SetPrintRect(int left, int top, int right, int bottom) { print_rect_ = {left, top, right, bottom}; }
    const TPixelRect& PrintRect() const { return print_rect_; }
    // Set while this pane draws into a printer page; the draw size is then the print rectangle.
    void SetPrinting(bool on) { printing_ = on; }
    bool Printing() const { return printing_; }
    int GetDrawWidth() const { return printing_ ? print_rect_.Width() : control_width_; }
    int GetDrawHeight() const { return printing_ ? print_rect_.Height() : control_height_; }
    int GetDrawLeft() const { return printing_ ? print_rect_.left : 0; }
    int GetDrawTop() const { return printing_ ? print_rect_.top : 0; }

private:
    int control_width_ = 0;
    int control_height_ = 0;
    TPixelRect print_rect_;
    bool printing_ = false;
};

// The prices at which grid lines and labels go: first, first + step, ...
// while at most top - label offset, leaving out those below bottom + label offset.
std::vector<double> GridPrices(const TPriceGrid& grid);
// A grid price's label in the chart's price format, written from the double
// itself: a high price with four decimals ("99700.0100") has no room left in
// a single-precision number for its last digits.
std::string GridPriceText(const TChart& chart, double price);

// The grid arithmetic on its own: the step and first grid price of a span, with
// fraction price types rounding the step to a power-of-two fraction.
bool ComputePriceGrid(double top_price, double price_span, int text_height, int control_height, int price_type,
                      TPriceGrid& grid);
