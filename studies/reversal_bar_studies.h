// reversal_bar_studies.h — the reversal-bar studies: a bar that makes a new
// extreme and then turns (wide range reversal, a gap that reverses, open
// and close at the far end of a new extreme, a new extreme failing against
// an older one, and a bar opening at one end and closing at the other).
// Each finds a bullish or a bearish bar, never both: the bearish test runs
// only when the bullish one fails. All arithmetic is in singles.
#pragma once
#include <cstdint>

class TChart;

namespace reversal_rules {

enum class TTurn : uint8_t { kNone, kBullish, kBearish };

// A new low (high) of `length` bars, ties allowed, with a range strictly
// wider than each of the length - 1 bars before and a close within
// `percent` % of the range from the far end.
TTurn WideRangeReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent);
// A gap open beyond the bar before that closes back into the top (bottom)
// `percent` % of the range, the bar alone holding the extreme of the window.
TTurn GapReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent);
// Open and close both in the top (bottom) `percent` % of a bar that makes a
// strict new low (high) of `length` bars.
TTurn FarEndReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent);

// A new low (high) of `length` bars closing at or beyond the earlier
// extreme, which lies at least `min_bars` bars back.
struct TFailedExtreme {
    TTurn turn = TTurn::kNone;
    int32_t earlier_bar = 0;
    float earlier_price = 0;
};
TFailedExtreme FailedExtreme(const TChart& chart, int32_t bar, int32_t length, int32_t min_bars);

// Opens in the top zone and closes in the bottom zone (bullish), or the
// other way round (bearish); with a length of 2 or more the bar must also
// be a wide-range bar.
TTurn OpenCloseReversal(const TChart& chart, int32_t bar, int32_t length, int32_t top_percent,
                        int32_t bottom_percent);

}  // namespace reversal_rules
