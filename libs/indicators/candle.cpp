// candle.cpp — candle classification and pattern tests.
#include "libs/indicators/candle.h"
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/stages.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace indicalc {

// Sorts candles into colour, body and shadow classes and tests single bars for hammer and star
// shapes. The constructor takes the length the four series share and allocates value-initialized
// records, one more than needed so that an empty series still gets a block; a failed allocation
// becomes a TStageFailure. Classify has to run before Matches, which reads those classes and, for
// the stars, the prices of the two bars before.
CandleBars::CandleBars(const MArray& open, const MArray& high, const MArray& low, const MArray& close)
    : open_(open), high_(high), low_(low), close_(close), count_(EndOf({&open, &high, &low, &close})) {
    candles_.reset(new (std::nothrow) Candle[static_cast<std::size_t>(count_) + 1]());
    if (!candles_) throw TStageFailure(MKT_NO_MEMORY);
}

namespace {
// Returns 1 for a long shadow, 2 for a middling one and 3 for a short one. With body 2, x = 2 and
// y = 0.5, shadows of 5, 1 and 0.5 give 1, 2 and 3.
std::uint8_t ShadowClass(float shadow, float body, float x, float y) {
    if (static_cast<double>(shadow) > static_cast<double>(body) * x) return 1;
    if (static_cast<double>(shadow) >= static_cast<double>(body) * y) return 2;
    return 3;
}
}  // namespace

void CandleBars::Classify(float x, float y, float z) {
    if (count_ == 0) return;
    // The average body covers the whole series, so adding bars can change the class of earlier
    // ones.
    float bodies = 0.0f;
    for (Idx i = 0; i < count_; ++i)
        bodies = static_cast<float>(static_cast<double>(bodies) + std::fabs(open_[i] - close_[i]));
    const float average_body = static_cast<float>(static_cast<double>(bodies) / static_cast<double>(count_));
    for (Idx i = 0; i < count_; ++i) {
        const float o = open_[i], c = close_[i];
        const float top = std::max(o, c), bottom = std::min(o, c);
        float body = std::fabs(o - c);
        Candle& k = candles_[i];
        k.colour = o > c ? 1 : (o < c ? 2 : 0);
        // Being above average is tested first. With z = 0.01, a bottom of 100 and an average of 2,
        // bodies of 3, 1.5 and 0.5 get 1, 3 and 0.
        if (body > average_body) k.body = 1;
        else if (static_cast<double>(body) > static_cast<double>(bottom) * z) k.body = 3;
        else k.body = 0;
        // Equal open and close leave a body of 0, against which the tiniest shadow would count as
        // long, so a share z of the price replaces it.
        if (k.colour == 0) body = static_cast<float>(static_cast<double>(z) * top);
        k.upper = ShadowClass(high_[i] - top, body, x, y);
        k.lower = ShadowClass(bottom - low_[i], body, x, y);
    }
}

bool CandleBars::Matches(int kind, Idx i) const {
    // The index is not checked here; i must lie within the classified bars.
    const Candle& k = candles_[i];
    switch (kind) {
    case 0: return k.colour == 1 && k.body != 1 && k.upper == 3 && k.lower == 1;   // hammer
    case 1: return k.colour == 2 && k.body != 1 && k.upper == 3 && k.lower == 1;   // hanging man
    case 2: return k.colour == 2 && k.body != 1 && k.upper == 1 && k.lower == 3;   // inverted hammer
    case 3: return k.colour == 2 && k.body == 3 && k.upper == 1 && k.lower == 3;   // shooting star
    case 4: case 5: {
        if (i < 2) return false;
        const Candle& mid = candles_[i - 1];
        const Candle& first = candles_[i - 2];
        const float first_top = std::max(open_[i - 2], close_[i - 2]);
        const float first_bottom = std::min(open_[i - 2], close_[i - 2]);
        const float mid_top = std::max(open_[i - 1], close_[i - 1]);
        const float mid_bottom = std::min(open_[i - 1], close_[i - 1]);
        const double first_middle = (static_cast<double>(open_[i - 2]) + close_[i - 2]) / 2.0;
        if (kind == 4)   // evening star: a small body gapping above a rise, then a fall
            return k.colour == 1 && first.colour == 2 && mid.body == 3 && first.body == 1 &&
                   first_top < mid_bottom && close_[i] < first_middle;
        // morning star: a small body gapping below a fall, then a rise
        return k.colour == 2 && first.colour == 1 && k.body != 0 && mid.body == 3 && first.body == 1 &&
               first_bottom > mid_top && open_[i] > open_[i - 1] && close_[i] > first_middle;
    }
    default: return false;
    }
}

}  // namespace indicalc
