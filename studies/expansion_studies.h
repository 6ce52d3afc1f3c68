// expansion_studies.h — trend-continuation setups of expansion and momentum:
// EB (the widest bar of a window making a new high or low), EP (the widest
// bar of a window straddling its simple average, or following a bar that
// did, and closing beyond it), SLING (a bar trading back through the bar
// before, which made a new extreme) and 180s (a close at the opposite end of
// the range from the bar before's, with two simple averages).
// Each test sets the flags of the sides it finds and answers whether it
// found one; every comparison is made on singles.
#pragma once
#include <cstdint>

class TChart;

namespace expansion_study {

// No earlier bar of the `range` - 1 before is wider, and no bar of the
// `length` - 1 before reaches the bar's high (bullish) or low (bearish).
bool ExpansionBreakout(const TChart& chart, int32_t bar, int32_t length, int32_t range, bool& bullish,
                       bool& bearish);

// At least as wide as the `range` - 1 bars before; the bar (or else the bar
// before) straddles the `length`-bar simple average of the closes, and the
// close lies above it (bullish) or below it (bearish).
bool ExpansionPivot(const TChart& chart, int32_t bar, int32_t length, int32_t range, bool& bullish, bool& bearish);

// The bar before made the lowest low of `length` bars and the bar's high
// is above its high (bearish), or the highest high and the bar's low is
// below its low (bullish).
bool Slingshot(const TChart& chart, int32_t bar, int32_t length, bool& bullish, bool& bearish);

struct TSnapBackRule {
    int32_t short_length = 10;
    int32_t long_length = 50;
    int32_t percent = 25;        // the end zone of the range
    int32_t extreme_length = 60; // look-back of the new-high/new-low filter
    bool use_filter = false;
};

// The bar closes in the top zone of its range after a bar that closed in
// its bottom zone, above both averages (bullish), or the mirror (bearish);
// the averages are taken at most once for the two sides.
bool SnapBack180(const TChart& chart, int32_t bar, const TSnapBackRule& rule, bool& bullish, bool& bearish);

}  // namespace expansion_study
