// incremental_series.h — series computed without the library and extended
// bar by bar, as a live chart follows its last bar. Each routine keeps how
// far it has computed in its target's work index and first steps that back
// by one, so the last computed value is always recomputed (the live bar has
// changed). Arrays hold singles; the relative-strength averages are doubles.
#pragma once
#include "core/price_array.h"

#include <cstdint>
#include <memory>

class TChart;

// The relative-strength state kept with the RSI array: the average up-close
// and down-close, and a copy of each from before the last step so that a
// step taken back can be undone. A saved up-average below 0: nothing saved.
class TRSIState : public TRSIComputationData {
public:
    double AverageUp = 0, AverageDown = 0;
    double SavedUp = -1, SavedDown = 0;
};

// What the incremental QV oscillator keeps with its stochastic array: the
// relative-strength series it is computed from.
class TQVOscillatorData : public TRSIComputationData {
public:
    std::unique_ptr<TPriceArray> RSI;
};

// Takes the computed-up-to counter back by one when it is above 0.
void StepBackComputed(TQVArray& series);

// 100 - 100 / (up / down + 1), or 100 when the down average is 0.
double RSIFromAverages(double average_down, double average_up);

// Exponential average of `source` seeded at first_index; first valid index
// first_index + period.
bool ExtendEMASeries(const TPriceArray& source, TPriceArray& target, int32_t first_index, int32_t last_index,
                     int32_t period);
// Stochastic of `source` over `look_back` elements (0 to 100) from
// first_index + look_back, which becomes the first valid index.
bool ExtendStochasticSeries(const TPriceArray& source, TPriceArray& target, int32_t first_index, int32_t last_index,
                            int32_t look_back);
// Average of one price field of the chart's bars: kind 1 exponential, any
// other simple; first valid index `period`.
bool ExtendBarAverageSeries(const TChart& chart, TPriceArray& target, int32_t last_index, int32_t period,
                            int32_t price_field, int32_t kind);
// Simple average of `source` from its first valid index f; first valid
// index period + f. False while the source is too short or the target
// cannot take last_index.
bool ExtendSimpleAverageSeries(const TPriceArray& source, TPriceArray& target, int32_t last_index, int32_t period);
// Relative strength of the closes with Wilder's averages, first value at
// period + 1 from the up- and down-closes of bars 2 .. period + 1.
bool ExtendRSISeries(const TChart& chart, TPriceArray& target, int32_t last_index, int32_t period);
// The QV oscillator: stochastic of the RSI (kept with `stoch`), its simple
// average (ma1) and the average of that (ma2, left alone when ma2_length is
// 0). The three arrays must take last_index elements.
bool ExtendQVOscillatorSeries(const TChart& chart, TPriceArray& stoch, TPriceArray& ma1, TPriceArray& ma2,
                              int32_t rsi_period, int32_t last_index, int32_t stoch_length, int32_t ma1_length,
                              int32_t ma2_length);
