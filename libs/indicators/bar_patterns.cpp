// bar_patterns.cpp — inside and narrow-range bars.
#include "libs/indicators/bar_patterns.h"

#include <algorithm>

namespace indicalc {

// Checks bar i against earlier bars with strict comparisons, so a tie fails; the narrow-range
// window is cut at bar 0 and passes when empty.
bool InsideBar(const MktBars& bars, Idx i) {
    return i > 0 && bars.high[i - 1] > bars.high[i] && bars.low[i - 1] < bars.low[i];
}

bool NarrowRange(const MktBars& bars, Idx i, Idx L) {
    const float range = bars.high[i] - bars.low[i];
    for (Idx j = std::max<Idx>(i - L + 2, 0); j < i; ++j)
        if (!(range < bars.high[j] - bars.low[j])) return false;
    return true;
}

}  // namespace indicalc
