// range_studies.h — the range-contraction studies: quiet bars before a
// breakout (narrow range, inside bar with narrow range, and the historical
// volatility ratio alone, with an inside or narrow-range bar, or with a wide
// range bar). None of them has a direction: a hit sets neither Bullish nor
// Bearish, so its mark sits above the bar's high.
#pragma once
#include <cstdint>

class TChart;

namespace range_rules {

// An inside bar that is also a narrow-range bar of the window; never bar 1.
bool IsInsideNarrowRange(const TChart& chart, int32_t bar, int32_t length);

// Both short volatilities of the closes at the bar strictly below
// `percent` % of the long one; false unless the long length is below the bar.
bool IsVolatilitySqueeze(const TChart& chart, int32_t bar, int32_t short1, int32_t short2, int32_t long_length,
                         int32_t percent);

// The bar whose prices an HVR/IBNR hit shows: the bar before for an inside
// bar (it contains the bar), else the bar itself; 0 when the bar is no hit.
int32_t VolatilityInsideOrNarrowBar(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                                    int32_t long_length, int32_t percent);

// A wide-range bar of the window under a volatility squeeze.
bool IsVolatilityWideRange(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                           int32_t long_length, int32_t percent);

}  // namespace range_rules
