// trend_filtered_studies.h — setups accepted only in the direction of a
// trend state (2 up, 1 none, 0 down): the Gann pullback (GP, and GP
// confirmed by the stochastic RSI), the outside day and the inside
// narrow-range bar with trend continuation (OSD/TC, IBNR/TC), two inside
// bars in an ADX trend (BOOM) and volatility contraction in an ADX trend
// (HVR/TBO).
//
// A one-bar test rebuilds the trend from bar 1, so every scan but IBNR/TC's
// builds one trend array over bars 1 to the scan's last bar and reads it at
// each bar's own index, starting at the later of the first bar and the
// array's first valid index: a scan that starts above bar 1 marks the same
// bars in its range as a scan of the whole chart.
#pragma once
#include <cstdint>
#include <vector>

class TChart;
class TTrendArray;

namespace trend_study {

// Where a study takes its trend from.
struct TTrendRule {
    int32_t kind = 0;            // 0 ADX and DI, 1 dynamic trend filter, else none
    int32_t adx_length = 14;
    int32_t adx_ref = 30;
    int32_t dtf_length = 21;
    int32_t dtf_minimum = 2;
    float dtf_scaler = 0.2f;

    bool Known() const { return kind == 0 || kind == 1; }
    // The length of the chosen indicator; 0 for an unknown kind.
    int32_t Length() const;
    // States over bars 1 .. count; false for an unknown kind or a failed
    // indicator.
    bool BuildArray(const TChart& chart, TTrendArray& trend, int32_t count) const;
    // The state at one bar, rebuilt from bar 1 (no trend when it fails).
    uint8_t StateAt(const TChart& chart, int32_t bar) const;
};

// Three lower lows (bullish: a pullback in an up trend) or three higher
// highs (bearish) over bars bar - 3 .. bar, one bar of the four tolerated
// when it stays within the bar before it; clears the flag of a side that
// fails and leaves a cleared flag alone.
void PullbackPattern(const TChart& chart, int32_t bar, bool& bullish, bool& bearish);

// High strictly above and low strictly below the bar before's.
bool IsStrictOutsideBar(const TChart& chart, int32_t bar);

// The pullback at one bar, kept only while the trend at bar - 2, bar - 1 and
// bar is up (bullish) or down (bearish); with a trend length of 4 or less,
// or not below the bar index, the pattern alone decides. An unknown trend
// kind clears both.
void GannPullbackAt(const TChart& chart, int32_t bar, const TTrendRule& rule, bool& bullish, bool& bearish);

// The bars of first .. last where the pullback runs with the trend, from one
// trend array over bars 1 .. last.
std::vector<int32_t> GannPullbackBars(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last);

// The stochastic RSI lines GP/StochRSI reads.
struct TStochRsiRule {
    int32_t rsi_length = 8;
    int32_t stoch_length = 5;
    int32_t ma1_length = 3;
    int32_t ma2_length = 2;
    int32_t upper = 80;
    int32_t lower = 20;
    int32_t choice = 0;          // 0 the stochastic RSI, 1 its average, 2 the second average
};

// The chosen line over bars 1 .. count; none when it cannot be computed.
class TStochRsiLine {
public:
    TStochRsiLine(const TChart& chart, const TStochRsiRule& rule, int32_t count);
    bool Valid() const { return valid_; }
    // False for a bar before the line's first valid index.
    bool ValueAt(int32_t bar, float& value) const;
private:
    std::vector<float> values_;
    int32_t first_valid_ = 1;
    bool valid_ = false;
};

// One bar of a scan, its trend state deciding the hit's kind.
struct TTrendBar {
    int32_t bar;
    uint8_t state;
};

// Strict outside bars in a dynamic-filter trend over first .. last.
std::vector<TTrendBar> OutsideDayBars(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last);
// A bar and the bar before both inside bars, in an ADX trend with the rule
// (else with state "none"), over first .. last from bar 2.
std::vector<TTrendBar> BoomerBars(const TChart& chart, const TTrendRule& rule, bool use_trend_rule, int32_t first,
                                  int32_t last);
// Bars in an ADX trend whose short volatility is below `percent` of the
// long one, over first .. last.
std::vector<TTrendBar> ContractionBars(const TChart& chart, const TTrendRule& rule, int32_t short_length,
                                       int32_t long_length, float percent, int32_t first, int32_t last);

}  // namespace trend_study
