// range_studies.cpp — see range_studies.h.
#include "studies/range_studies.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/price_array.h"
#include "studies/bar_range.h"

namespace range_rules {

bool IsInsideNarrowRange(const TChart& chart, int32_t bar, int32_t length) {
    return bar >= 2 && IsInsideBar(chart, bar) && IsNarrowRange(chart, bar, length);
}

bool IsVolatilitySqueeze(const TChart& chart, int32_t bar, int32_t short1, int32_t short2, int32_t long_length,
                         int32_t percent) {
    if (!(long_length < bar)) return false;
    TPriceArray closes(bar);
    closes.LoadFromChart(chart, 1, kFieldClose);
    const float threshold =
        HistoricalVolatility(closes, bar, long_length) * static_cast<float>(percent) * 0.01f;
    for (const int32_t length : {short1, short2})
        if (!(HistoricalVolatility(closes, bar, length) < threshold)) return false;
    return true;
}

int32_t VolatilityInsideOrNarrowBar(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                                    int32_t long_length, int32_t percent) {
    if (bar < 2) return 0;
    const bool inside = IsInsideBar(chart, bar);
    if (!inside && !IsNarrowRange(chart, bar, length)) return 0;
    if (!IsHVRBelow(chart, bar, short_length, long_length, static_cast<float>(percent))) return 0;
    return inside ? bar - 1 : bar;
}

bool IsVolatilityWideRange(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                           int32_t long_length, int32_t percent) {
    return IsWideRange(chart, bar, length) &&
           IsHVRBelow(chart, bar, short_length, long_length, static_cast<float>(percent));
}

}  // namespace range_rules
