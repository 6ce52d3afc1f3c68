// bar_patterns.h — the two bar tests behind the pattern flags: the inside
// bar and the narrow-range bar.
#pragma once
#include "libs/indicators/bar_stages.h"

namespace indicalc {

// i > 0, the previous high above this high and the previous low below this low.
bool InsideBar(const MktBars& bars, Idx i);
// The range of bar i below the range of each of the L - 2 bars before it.
bool NarrowRange(const MktBars& bars, Idx i, Idx L);

}  // namespace indicalc
