// qv_oscillator_state.h — the QV oscillator's state at the last bar, as the
// alerts and scans read it: "Bear", "BearOS", "Bull", "BullOB", the empty
// text, or "NA" when it cannot be had. None of these routines raises.
#pragma once
#include <cstdint>
#include <string>

class TChart;
class TPriceArray;

// The state of a fast line value f against a slow line value s.
std::string QVOscillatorStateOf(float fast, float slow, int32_t upper_level, int32_t lower_level);
std::string QVOscillatorExtremeStateOf(float fast, float slow, int32_t upper_level, int32_t lower_level);

// The oscillator over bars 1 .. count, then the state of bar `count`.
void GetQVOscillatorState(const TChart& chart, int32_t count, int32_t rsi_period, int32_t stoch_length,
                          int32_t ma1_length, int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                          std::string& state);
// The same from series extended bar by bar up to `count` (grown to `count`
// when shorter); "NA" without computing while count is below the four
// lengths together.
void GetQVOscillatorStateFromSeries(const TChart& chart, TPriceArray& stoch, TPriceArray& ma1, TPriceArray& ma2,
                                    int32_t count, int32_t rsi_period, int32_t stoch_length, int32_t ma1_length,
                                    int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                                    std::string& state);
void GetQVOscillatorExtremeState(const TChart& chart, int32_t count, int32_t rsi_period, int32_t stoch_length,
                                 int32_t ma1_length, int32_t ma2_length, int32_t upper_level, int32_t lower_level,
                                 std::string& state);

// True when every bar from from_index to count keeps the reversal: for
// "Bullish Reversal" the fast line stays at or above the slow one and not
// both above the bullish level; for any other kind the fast line stays at
// or below the slow one and not both below the bearish level.
bool CheckQVOscillatorReversal(const TChart& chart, int32_t from_index, int32_t count, int32_t rsi_period,
                               int32_t stoch_length, int32_t ma1_length, int32_t ma2_length, int32_t bullish_level,
                               int32_t bearish_level, const std::string& kind);
