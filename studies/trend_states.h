// trend_states.h — per-bar trend states from the ADX and DI lines or from
// the dynamic trend filter, kept one byte a bar in a TTrendArray: 2 up,
// 1 no trend, 0 down. Bars before the array's first valid index have none.
// A routine for a single bar rebuilds its indicators from bar 1; callers
// that test many bars build one trend array and read it bar by bar.
#pragma once
#include <cstdint>

class TChart;
class TTrendArray;

constexpr uint8_t kTrendDown = 0;
constexpr uint8_t kTrendNone = 1;
constexpr uint8_t kTrendUp = 2;

// Over bars 1 .. count: no trend where the ADX (DI period and smoothing both
// `length`) is at or below `reference`, else up or down as +DI is above or
// below -DI. False when the ADX fails, else the DI's result.
bool ADXTrendArray(const TChart& chart, TTrendArray& trend, int32_t count, float reference, int32_t length);
// The state at the bar from an array over bars 1 .. bar; no trend when it
// cannot be built or the bar is before its first valid index.
uint8_t ADXTrendAt(const TChart& chart, int32_t bar, int32_t length, float reference);

// The sign of the dynamic trend filter's trend output (period `length`,
// `minimum` confirmations, factor `scaler`; the trend-state variant when the
// flag is set) as states over bars 1 .. count.
bool DTFTrendArray(const TChart& chart, TTrendArray& trend, int32_t count, int32_t variant_flag, float scaler,
                   int32_t minimum, int32_t length);
bool DTFTrendArray(const TChart& chart, TTrendArray& trend, int32_t count, float scaler, int32_t minimum,
                   int32_t length);
// The state at the bar and its run length; no trend (and run = bar) when
// the array cannot be built or the bar is before its first valid index.
uint8_t DTFTrendRun(const TChart& chart, int32_t bar, int32_t length, int32_t& run, int32_t variant_flag,
                    float scaler, int32_t minimum);
uint8_t DTFTrendAt(const TChart& chart, int32_t bar, int32_t length, float scaler, int32_t minimum);

// The state at the bar, and how many bars back it has held: the walk stops
// at a bar of another state, which is counted, or at the first valid index.
int32_t TrendRunLength(const TTrendArray& trend, int32_t bar, uint8_t& state);
