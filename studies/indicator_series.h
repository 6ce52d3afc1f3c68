// indicator_series.h — indicator series over a chart's bars: each routine
// builds its price arrays from bars 1 .. count, has the indicator library fill
// the output series (1-based, index = bar number), marks the first valid
// index of every output and answers whether the main output holds values.
// A failed library call has been logged by its wrapper; the routine answers
// false and keeps the first valid indexes it had already set. Outputs must
// hold at least `count` elements; below their first valid index they keep
// what they held (0 in a new array).
#pragma once
#include <cstdint>

class TChart;
class TPriceArray;

// The settings' moving-average kind (0 simple, 1 exponential) as the
// library's average type (2, 0); -1, which the library rejects, otherwise.
int32_t LibraryMAType(int32_t ma_kind);

// Price kind of the moving-average oscillator (0 close, 1 (H+L)/2,
// 2 (H+L+C)/3) as a bar price field; -1 otherwise.
int32_t OscillatorPriceField(int32_t price_kind);

// Average true range (simple average over `length` bars); first valid
// index length + 1.
bool ComputeATRSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t length);

bool ComputeBollingerSeries(const TChart& chart, TPriceArray& upper, TPriceArray& middle, TPriceArray& lower,
                            TPriceArray& percent_b, TPriceArray& width, int32_t count, int32_t ma_length,
                            int32_t dev_length, int32_t price_kind, int32_t ma_kind, float up_factor,
                            float down_factor);
bool ComputeADXSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t di_period, int32_t smoothing);
// A trailing stop that never retreats, from the bar nearest `start_date`:
// below the lows (long) or above the highs (short) by `factor` ATRs of the
// bar before. False when the chart starts after that bar.
bool ComputeMonotonicATRSeries(const TChart& chart, TPriceArray& series, int32_t count, double start_date,
                               bool is_long, int32_t period, double factor);
bool ComputeCCISeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period);
bool ComputeCCIWithSignalSeries(const TChart& chart, TPriceArray& cci, TPriceArray& signal, int32_t count,
                                int32_t period, int32_t signal_period);
bool ComputeDISeries(const TChart& chart, TPriceArray& plus, TPriceArray& minus, int32_t count, int32_t period);
bool ComputeDyMABandSeries(const TChart& chart, TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                           int32_t count, int32_t period, float factor, float upper_mult, float lower_mult);
bool ComputeQVStochasticSeries(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count, int32_t look_back,
                               int32_t smooth1, int32_t smooth2, int32_t d_period);
// The dynamic trend filter: the dynamic average and its trend state.
bool ComputeDTFSeries(const TChart& chart, TPriceArray& dyma, TPriceArray& trend, int32_t count, int32_t period,
                      int32_t confirmations, float factor);
bool ComputeDyMASeries(const TChart& chart, TPriceArray& dyma, TPriceArray& trend, int32_t count, int32_t period,
                       int32_t confirmations, float factor, bool use_trend_state);
bool ComputeHVRSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t short_length,
                      int32_t long_length);
// Bit 7 of `ma_kind` is ignored.
bool ComputeKeltnerSeries(const TChart& chart, TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                          int32_t count, int32_t atr_period, int32_t ma_period, int32_t ma_kind, float upper_mult,
                          float lower_mult);
bool ComputeMACDHistogramSeries(const TChart& chart, TPriceArray& histogram, int32_t count, int32_t ma_kind,
                                int32_t price_kind, int32_t fast, int32_t slow, int32_t signal_period);
bool ComputeMASeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period, int32_t price_field,
                     int32_t ma_kind);
bool ComputeMAOfArray(TPriceArray& source, TPriceArray& target, int32_t count, int32_t period, int32_t ma_kind);
bool ComputeDoubleMASeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period1,
                           int32_t period2, int32_t price_field, int32_t ma_kind);
bool ComputeMAOscillatorSeries(const TChart& chart, TPriceArray& line, TPriceArray& signal, int32_t count,
                               int32_t ma_kind, int32_t price_kind, int32_t fast, int32_t slow,
                               int32_t signal_period);
// Mode 1 offsets the bands by the two values; any other mode multiplies.
bool ComputeMAPercentBandSeries(const TChart& chart, TPriceArray& middle, TPriceArray& upper, TPriceArray& lower,
                                int32_t count, int32_t period, int32_t price_field, int32_t ma_kind,
                                float upper_value, float lower_value, int32_t mode);
// `open_interest` receives the bars' open interest.
bool ComputeOpenInterestMASeries(const TChart& chart, TPriceArray& open_interest, TPriceArray& series,
                                 int32_t count, int32_t period);
bool ComputeForceSeries(const TChart& chart, TPriceArray& series, int32_t count);
// The signal averages the ratio when `signal_of_ratio`, else the difference;
// it is computed only `with_signal`.
bool ComputeROCSeries(const TChart& chart, TPriceArray& difference, TPriceArray& ratio, int32_t count,
                      int32_t look_back, bool signal_of_ratio, bool with_signal, TPriceArray& signal,
                      int32_t signal_period);
bool ComputeRSISeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t period);
// Doubly smoothed close - open over doubly smoothed high - low.
bool ComputeECOSeries(const TChart& chart, TPriceArray& line, TPriceArray& signal, int32_t count, int32_t length1,
                      int32_t length2);
bool ComputeRSIMASeries(const TChart& chart, TPriceArray& rsi, TPriceArray& signal, int32_t count, int32_t period,
                        int32_t signal_period);
bool ComputeStochasticSeries(const TChart& chart, TPriceArray& k, TPriceArray& d, int32_t count, int32_t look_back,
                             int32_t k_smoothing, int32_t d_smoothing);
// Stochastic of the RSI, its simple average (MA1, the fast line) and the
// average of that (MA2, the slow line; left alone when ma2_length is 0).
bool ComputeQVOscillatorSeries(const TChart& chart, TPriceArray& stoch, TPriceArray& ma1, TPriceArray& ma2,
                               int32_t count, int32_t rsi_period, int32_t stoch_length, int32_t ma1_length,
                               int32_t ma2_length);
// `volume` receives the bars' volume.
bool ComputeVolumeMASeries(const TChart& chart, TPriceArray& volume, TPriceArray& series, int32_t count,
                           int32_t period);

// Upper = Source x upper_factor and Lower = Source x lower_factor from the
// source's first valid index.
bool MultiplyBands(TPriceArray& source, TPriceArray& upper, TPriceArray& lower, float upper_factor,
                   float lower_factor);
// Upper = Source + upper_offset and Lower = Source - lower_offset.
bool OffsetBands(TPriceArray& source, TPriceArray& upper, TPriceArray& lower, float upper_offset,
                 float lower_offset);
