// trend_states.cpp — trend states from the ADX/DI pair and the dynamic
// trend filter.
#include "studies/trend_states.h"

#include "core/chart.h"
#include "core/price_array.h"
#include "studies/indicator_series.h"

#include <algorithm>
#include <exception>

// Turns indicator series into one-byte trend states. The array builders return false before they
// touch the caller's array when count is below 1, the array is shorter than count or an indicator
// fails; otherwise they write the states first and the first valid index last. The single-bar
// routines size an array to the bar, run a builder and read only the last entry, so their cost
// grows with the bar number.
bool ADXTrendArray(const TChart& chart, TTrendArray& trend, int32_t count, float reference, int32_t length) {
    if (count < 1 || trend.Count() < count) return false;
    TPriceArray adx(count), plus(count), minus(count);
    if (!ComputeADXSeries(chart, adx, count, length, length)) return false;
    if (!ComputeDISeries(chart, plus, minus, count, length)) return false;
    // A state needs both indicators, so the later start counts: an ADX valid from 27 and DI lines
    // valid from 14 give 27.
    const int32_t from = std::max(adx.FirstValid(), plus.FirstValid());
    for (int32_t i = from; i <= count; ++i) {
        const float p = plus.GetValue(i), m = minus.GetValue(i);
        uint8_t state = kTrendNone;
        // With a reference of 30, an ADX of 31, +DI 25 and -DI 18 give up; an ADX of exactly 30,
        // or two equal DI values, leaves no trend.
        if (adx.GetValue(i) > reference) state = p > m ? kTrendUp : p < m ? kTrendDown : kTrendNone;
        trend.SetState(i, state);
    }
    trend.SetFirstValid(from);
    return true;
}

uint8_t ADXTrendAt(const TChart& chart, int32_t bar, int32_t length, float reference) {
    if (bar < 1) return kTrendNone;
    TTrendArray trend(bar);
    // The first valid index is compared only after a successful build, because the builder is what
    // sets it.
    if (!ADXTrendArray(chart, trend, bar, reference, length) || bar < trend.FirstValid()) return kTrendNone;
    return trend.GetState(bar);
}

bool DTFTrendArray(const TChart& chart, TTrendArray& trend, int32_t count, int32_t variant_flag, float scaler,
                   int32_t minimum, int32_t length) {
    if (count < 1 || trend.Count() < count) return false;
    TPriceArray dyma(count), output(count);
    if (!ComputeDyMASeries(chart, dyma, output, count, length, minimum, scaler, variant_flag != 0)) return false;
    for (int32_t i = output.FirstValid(); i <= count; ++i) {
        const float v = output.GetValue(i);
        trend.SetState(i, v > 0.0f ? kTrendUp : v < 0.0f ? kTrendDown : kTrendNone);
    }
    trend.SetFirstValid(output.FirstValid());
    return true;
}

bool DTFTrendArray(const TChart& chart, TTrendArray& trend, int32_t count, float scaler, int32_t minimum,
                   int32_t length) {
    return DTFTrendArray(chart, trend, count, 1, scaler, minimum, length);
}

uint8_t DTFTrendRun(const TChart& chart, int32_t bar, int32_t length, int32_t& run, int32_t variant_flag,
                    float scaler, int32_t minimum) {
    run = bar;
    if (bar < 1) return kTrendNone;
    TTrendArray trend(bar);
    if (!DTFTrendArray(chart, trend, bar, variant_flag, scaler, minimum, length) || bar < trend.FirstValid())
        return kTrendNone;
    uint8_t state = kTrendNone;
    run = TrendRunLength(trend, bar, state);
    return state;
}

uint8_t DTFTrendAt(const TChart& chart, int32_t bar, int32_t length, float scaler, int32_t minimum) {
    int32_t run = 0;
    return DTFTrendRun(chart, bar, length, run, 1, scaler, minimum);
}

int32_t TrendRunLength(const TTrendArray& trend, int32_t bar, uint8_t& state) {
    state = trend.GetState(bar);
    int32_t j = bar;
    while (j > trend.FirstValid() && trend.GetState(j) == state) --j;
    // With states 0, 2, 2, 2 at bars 7 to 10, a call for bar 10 stops at 7 and returns 4. If 8 is
    // the first valid index, the walk stops there and the result is 3.
    return bar - j + 1;
}
