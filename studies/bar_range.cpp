// bar_range.cpp — bar patterns, extremes, look-back tests and ranges.
#include "studies/bar_range.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/price_array.h"

#include <exception>
#include <string>

namespace {

// The extreme of `value` over the window; `beyond(a, b)`: a is strictly
// beyond b.
template <typename Value, typename Beyond>
float Extreme(int32_t first, int32_t n, int32_t& index, Value value, Beyond beyond) {
    index = first;
    float best = value(first);
    for (int32_t i = first + 1; i < first + n; ++i) {
        const float v = value(i);
        // With a strict comparison, a tie keeps the earlier bar: highs 5, 7, 7 from bar 10 give 7
        // at bar 11.
        if (beyond(v, best)) {
            best = v;
            index = i;
        }
    }
    return best;
}

bool Above(float a, float b) { return a > b; }
bool Below(float a, float b) { return a < b; }

// Looks back from bar - 1 over n - 1 bars for the nearest one that `fails`.
template <typename Fails>
bool NoneFails(int32_t bar, int32_t n, int32_t& index, Fails fails) {
    // For bar 10 and n 4 this visits bars 9, 8 and 7; with n of 1 or less nothing is visited and
    // the test passes.
    for (int32_t j = bar - 1; j > bar - n; --j) {
        if (fails(j)) {
            index = j;
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsInsideBar(const TChart& chart, int32_t bar) {
    return chart.GetHigh(bar) <= chart.GetHigh(bar - 1) && chart.GetLow(bar) >= chart.GetLow(bar - 1);
}

bool IsOutsideBar(const TChart& chart, int32_t bar) {
    return chart.GetHigh(bar) >= chart.GetHigh(bar - 1) && chart.GetLow(bar) <= chart.GetLow(bar - 1);
}

bool IsNarrowRange(const TChart& chart, int32_t bar, int32_t n) {
    // With n below bar, the oldest bar compared, bar - n + 1, is at least 2.
    if (n >= bar) return false;
    const float r = chart.GetRange(bar);
    // Written as a negation so that a NaN range is rejected too.
    if (!(r > 0.0f)) return false;
    for (int32_t j = bar - 1; j > bar - n; --j)
        if (!(r < chart.GetRange(j))) return false;
    return true;
}

bool IsWideRange(const TChart& chart, int32_t bar, int32_t n) {
    if (n >= bar) return false;
    const float r = chart.GetRange(bar);
    if (!(r > 0.0f)) return false;
    for (int32_t j = bar - 1; j > bar - n; --j)
        if (!(r >= chart.GetRange(j))) return false;
    return true;
}

// Goes straight to Extreme, so unlike the price extremes it doesn't raise TIndexLT1 for a first
// bar below 1.
float MaxRange(const TChart& chart, int32_t first, int32_t n, int32_t& index) {
    return Extreme(first, n, index, [&](int32_t i) { return chart.GetRange(i); }, Above);
}

namespace {
// A price extreme over the window; raises TIndexLT1 for a first bar below 1.
float PriceExtreme(const TChart& chart, int32_t first, int32_t n, int32_t& index, const char* routine,
                   float (TChart::*price)(int) const, bool (*beyond)(float, float)) {
    // Checked before any bar is read, so index is still untouched when this throws.
    if (first < 1) throw TIndexLT1(std::string("Index > 1 called from ") + routine);
    return Extreme(first, n, index, [&](int32_t i) { return (chart.*price)(i); }, beyond);
}
}  // namespace

float MaxPrice(const TChart& chart, int32_t first, int32_t n, int32_t& index) {
    return PriceExtreme(chart, first, n, index, "MaxPrice", &TChart::GetHigh, Above);
}

float MinPrice(const TChart& chart, int32_t first, int32_t n, int32_t& index) {
    return PriceExtreme(chart, first, n, index, "MinPrice", &TChart::GetLow, Below);
}

float MaxClose(const TChart& chart, int32_t first, int32_t n, int32_t& index) {
    return PriceExtreme(chart, first, n, index, "MaxClose", &TChart::GetClose, Above);
}

float MinClose(const TChart& chart, int32_t first, int32_t n, int32_t& index) {
    return PriceExtreme(chart, first, n, index, "MinClose", &TChart::GetClose, Below);
}

bool IsHighestHigh(const TChart& chart, int32_t bar, int32_t n, int32_t& index) {
    const float high = chart.GetHigh(bar);
    // The predicate states what breaks the test, so an equal earlier high is enough to make the
    // result false.
    return NoneFails(bar, n, index, [&](int32_t j) { return chart.GetHigh(j) >= high; });
}

bool IsLowestLow(const TChart& chart, int32_t bar, int32_t n, int32_t& index) {
    const float low = chart.GetLow(bar);
    return NoneFails(bar, n, index, [&](int32_t j) { return chart.GetLow(j) <= low; });
}

bool IsHVRBelow(const TChart& chart, int32_t bar, int32_t short_length, int32_t long_length, float percent) {
    if (long_length >= bar) return false;
    // Only the closes up to bar are loaded, so later bars can't affect the result.
    TPriceArray closes(bar);
    closes.LoadFromChart(chart, 1, kFieldClose);
    return IsHVRBelow(closes, bar, short_length, long_length, percent);
}

bool IsHVRBelow(TPriceArray& closes, int32_t bar, int32_t short_length, int32_t long_length, float percent) {
    if (long_length >= bar) return false;
    const float long_hv = HistoricalVolatility(closes, bar, long_length);
    const float short_hv = HistoricalVolatility(closes, bar, short_length);
    // With percent 50, a long volatility of 30 and a short one of 12, 15 > 12 passes; two zero
    // volatilities fail because the comparison is strict.
    return percent / 100.0f * long_hv > short_hv;
}

float RangePosition(float low, float range, float price) {
    return range == 0.0f ? price - low : (price - low) / range;
}

bool IsInTopPercent(float percent, float low, float range, float price) {
    // A zero range must be ruled out first, since RangePosition then returns a price difference
    // and not a fraction. For percent 25, low 10 and range 4, a price of 13.5 sits at 0.875, above
    // the 0.75 limit, and passes.
    return range != 0.0f && RangePosition(low, range, price) >= (100.0f - percent) * 0.01f;
}

bool IsInBottomPercent(float percent, float low, float range, float price) {
    // With the same low and range, a price of 10.5 sits at 0.125 and passes for percent 25.
    return range != 0.0f && RangePosition(low, range, price) <= percent * 0.01f;
}

bool MovingAveragesAt(const TChart& chart, int32_t bar, uint8_t selector, int32_t short_length, int32_t long_length,
                      float& short_value, float& long_value) {
    const float close = chart.GetClose(bar);
    // Set before anything can fail, so each early exit leaves the close in whichever value was not
    // computed.
    short_value = long_value = close;
    if (bar < 1) return false;
    TPriceArray closes(bar), average(bar);
    closes.LoadFromChart(chart, 1, kFieldClose);
    // Writes value only on success; both lengths share the closes and reuse the same output array,
    // which works because the value at bar is copied out before the next call.
    const auto at_bar = [&](int32_t length, float& value) {
        // The library answers success with no average for a period longer
        // than the bars; that average was not computed either.
        if (length > bar) return false;
        if (!CallIndicatorA(closes.ValuePtr(1), average.ValuePtr(1), bar, selector, length, 0, 0, 1)) return false;
        value = average.GetValue(bar);
        return true;
    };
    // The && skips the long average when the short one fails, which leaves long_value at the
    // close.
    return at_bar(short_length, short_value) && at_bar(long_length, long_value);
}

TCloseAverage::TCloseAverage(const TChart& chart, int32_t count, uint8_t selector, int32_t length)
    : count_(count), length_(length) {
    // Leaving here keeps computed_ false, so At then answers false for every bar.
    if (count < 1 || length > count) return;
    TPriceArray closes(count), average(count);
    closes.LoadFromChart(chart, 1, kFieldClose);
    if (!CallIndicatorA(closes.ValuePtr(1), average.ValuePtr(1), count, selector, length, 0, 0, 1)) return;
    values_.assign(average.ValuePtr(1), average.ValuePtr(1) + count);
    // The copied averages start at element 0, so one filler in front moves them up and
    // values_[bar] belongs to that bar.
    values_.insert(values_.begin(), 0.0f);
    computed_ = true;
}

bool TCloseAverage::At(int32_t bar, float& value) const {
    // The length test refuses bars before the first full period: with length 20, bar 19 gives
    // false and bar 20 is the first to give a value. This matches the length check in the
    // MovingAveragesAt that computes its own averages.
    if (!computed_ || bar < 1 || bar > count_ || length_ > bar) return false;
    value = values_[static_cast<std::size_t>(bar)];
    return true;
}

bool MovingAveragesAt(const TChart& chart, int32_t bar, const TCloseAverage& short_average,
                      const TCloseAverage& long_average, float& short_value, float& long_value) {
    // At leaves its output alone on failure, so these closes remain as the fallback, as in the
    // other overload.
    short_value = long_value = chart.GetClose(bar);
    if (bar < 1) return false;
    return short_average.At(bar, short_value) && long_average.At(bar, long_value);
}
