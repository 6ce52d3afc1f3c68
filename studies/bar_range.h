// bar_range.h — stateless routines over a chart's bars that the studies and
// the formula language's bar functions share: bar patterns, extremes over a
// window with the bar that holds them, look-back tests, the volatility-ratio
// test and the position of a price in a range. Bars are 1-based; indexes
// before the first bar read the bar the chart gives for them. Prices are
// singles and every comparison is made on singles.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

class TChart;
class TPriceArray;

// Raised by the price extremes when their first bar is below 1.
class TIndexLT1 : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// High at or below and low at or above the previous bar's.
bool IsInsideBar(const TChart& chart, int32_t bar);
// High at or above and low at or below the previous bar's.
bool IsOutsideBar(const TChart& chart, int32_t bar);
// A range above 0 and strictly below each of the n - 1 bars before; false
// unless n is below the bar index.
bool IsNarrowRange(const TChart& chart, int32_t bar, int32_t n);
// A range above 0 and at or above each of the n - 1 bars before (ties pass);
// false unless n is below the bar index.
bool IsWideRange(const TChart& chart, int32_t bar, int32_t n);

// Extremes over the n bars from `first`: the value and the first bar that
// holds it (a later bar only when strictly beyond); n of 1 or less gives the
// first bar itself.
float MaxRange(const TChart& chart, int32_t first, int32_t n, int32_t& index);
float MaxPrice(const TChart& chart, int32_t first, int32_t n, int32_t& index);
float MinPrice(const TChart& chart, int32_t first, int32_t n, int32_t& index);
float MaxClose(const TChart& chart, int32_t first, int32_t n, int32_t& index);
float MinClose(const TChart& chart, int32_t first, int32_t n, int32_t& index);

// True when each of the n - 1 bars before has a high strictly below the
// bar's; else false with the nearest bar whose high is at or above it in
// `index` (left alone on true). n of 1 or less: true.
bool IsHighestHigh(const TChart& chart, int32_t bar, int32_t n, int32_t& index);
// The same with lows strictly above the bar's low.
bool IsLowestLow(const TChart& chart, int32_t bar, int32_t n, int32_t& index);

// percent / 100 x the long-length volatility of the closes at the bar is
// strictly above the short-length one; false when long_length is at or
// above the bar index.
bool IsHVRBelow(const TChart& chart, int32_t bar, int32_t short_length, int32_t long_length, float percent);
// The same over the closes of bars 1 .. at least `bar`, loaded once by a
// caller that tests many bars.
bool IsHVRBelow(TPriceArray& closes, int32_t bar, int32_t short_length, int32_t long_length, float percent);

// (price - low) / range, or price - low when the range is 0.
float RangePosition(float low, float range, float price);
bool IsInTopPercent(float percent, float low, float range, float price);
bool IsInBottomPercent(float percent, float low, float range, float price);

// Two averages of the closes of bars 1 .. bar taken at the bar, through the
// library's one-input `selector` with each length as its period. A failed
// call, or a length longer than the bars, gives the bar's close for its value (and for the long one when the
// short one failed) and false.
bool MovingAveragesAt(const TChart& chart, int32_t bar, uint8_t selector, int32_t short_length, int32_t long_length,
                      float& short_value, float& long_value);

// One average of the closes of bars 1 .. count through the library's
// one-input `selector` with `length` as its period, computed once for a scan
// of many bars. The selector must be a running average (each value from the
// closes up to its bar only), so that the value at a bar is the one the same
// call over bars 1 .. bar gives there.
class TCloseAverage {
public:
    TCloseAverage(const TChart& chart, int32_t count, uint8_t selector, int32_t length);
    // The average at the bar; false, with `value` untouched, where a call over
    // bars 1 .. bar has none (a failed call, or a length above the bar).
    bool At(int32_t bar, float& value) const;

private:
    int32_t count_;
    int32_t length_;
    bool computed_ = false;
    std::vector<float> values_;   // 1-based
};

// MovingAveragesAt from two averages computed for a scan.
bool MovingAveragesAt(const TChart& chart, int32_t bar, const TCloseAverage& short_average,
                      const TCloseAverage& long_average, float& short_value, float& long_value);
