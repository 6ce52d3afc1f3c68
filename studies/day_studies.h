// day_studies.h — the reversal-day studies: one-, two- and three-bar
// reversal patterns that count only at the turns of the chart's automatic
// swings of one degree. The pivots come from TChart::GetSwingAround, so a
// chart without swings has no day hits.
#pragma once
#include <cstdint>

class TChart;

namespace day_rules {

// The kinds in the order of their help contexts (4221 + kind).
enum TDayKind : uint8_t { kRD, kKRD, kOSRD, kOSKRD, kSBRD, kSD, kRCD, kDayKindCount };

// The share of a bar's range that makes its top and bottom parts (SD, SBRD).
constexpr float kDayFraction = 0.33333334f;

bool IsBullishDay(uint8_t kind, const TChart& chart, int32_t bar);
bool IsBearishDay(uint8_t kind, const TChart& chart, int32_t bar);

// First testable bar and how near the bar the swing's extreme must lie.
int32_t DayFirstBar(uint8_t kind);
int32_t DayWindow(uint8_t kind);

// Where a bar lies in the swings of a degree: the pivot dated before it
// and the turn code (2 a rising swing, 0 a falling one; RCD the reverse).
struct TDaySwing {
    int32_t pivot = -1;
    int32_t next = -1;
    uint8_t turn = 1;
};
// False when the bar lies outside the degree's swings.
bool DaySwingContext(uint8_t kind, const TChart& chart, int32_t degree, int32_t bar, TDaySwing& swing);

// Keeps bullish only in a falling swing whose lowest low since the pivot
// lies within the window before the bar, bearish likewise; true when one
// remains.
bool DayExtremeTest(const TChart& chart, int32_t bar, const TDaySwing& swing, int32_t window, bool& bullish,
                    bool& bearish);

// The one-bar test of a kind without a store: pattern, swing context and the
// extreme (or, for RCD, confirmation) test. `bullish` tells the hit's side.
bool IsDayAt(uint8_t kind, const TChart& chart, int32_t degree, int32_t bar, bool& bullish, bool& bearish);

}  // namespace day_rules
