// stages.h — the computing stages every indicator is assembled from:
// averages of five kinds, exponential smoothing, gain and loss averages and
// sums, the strength ratio, window extremes, the stochastic core, ratios in
// percent, window deviations and log changes.
//
// A stage writes y from its first index to the end of the shortest array it
// touches and never below its first index. It returns 0, or -1 for a
// parameter it rejects (a period below 1, an unknown average type); work
// arrays it cannot get and stores past the end are raised (m_array.h).
#pragma once
#include "libs/indicators/m_array.h"

#include <algorithm>
#include <initializer_list>

namespace indicalc {

// The shortest length among the views.
Idx EndOf(std::initializer_list<const MArray*> views);

// y[seed] = x[seed]; y[i] = y[i-1] * (1 - k) + k * x[i], k = 2 / (p + 1) as a float.
int ExponentialStage(const MArray& x, MArray& y, Idx p, Idx seed);
// Running-sum average; zeros until the first window is complete.
int SimpleAverageStage(const MArray& x, MArray& y, Idx p, Idx start);
// Wilder smoothing; its first value lands at the last index of the first window reached.
int WilderStage(const MArray& x, MArray& y, Idx p, Idx start);
// Linearly weighted average, newest weight p.
int WeightedStage(const MArray& x, MArray& y, Idx p, Idx start);
// Least-squares line over the window, projected one step past it.
int RegressionForecastStage(const MArray& x, MArray& y, Idx p, Idx start);
// Average of type t: 0 exponential, 1 regression forecast, 2 simple, 3 weighted, 4 Wilder.
int MovingAverage(const MArray& x, MArray& y, int type, Idx p, Idx start);
// y[i] = a[i] - b[i] from `from` to the end.
void DifferenceStage(const MArray& a, const MArray& b, MArray& y, Idx from);

// Wilder averages of the gains (or losses) of x; first value at start + p.
int GainLossAverage(const MArray& x, MArray& y, Idx p, Idx start, bool gains);
// Sums of the gains (or losses) of the last p moves; first value at start + p.
int GainLossSum(const MArray& x, MArray& y, Idx p, Idx start, bool gains);
// 100 - 100 / (G / L + 1), or 100 where L is 0, from index p itself.
void RelativeStrengthStage(const MArray& gain, const MArray& loss, MArray& y, Idx p);

// The highest of high[from .. to] and the lowest of low[from .. to], the
// range clamped to the arrays; scanned together in one pass.
struct Extremes {
    float highest;
    float lowest;
};
inline Extremes ExtremesOf(const MArray& high, const MArray& low, Idx from, Idx to) {
    from = std::max<Idx>(from, 0);
    to = std::min<Idx>(to, std::min(high.Length(), low.Length()) - 1);
    if (from > to) return {0.0f, 0.0f};
    float hh = high[from], ll = low[from];
    for (Idx i = from + 1; i <= to; ++i) {
        hh = std::max(hh, high[i]);
        ll = std::min(ll, low[i]);
    }
    return {hh, ll};
}
// raw[i] = value[i] - lowest low, range[i] = highest high - lowest low, from start + L - 1.
int StochasticCore(const MArray& high, const MArray& low, const MArray& value, MArray& raw,
                   MArray& range, Idx L, Idx start);
// Zeros from start up to f, then 100 * num / den (0 where den is 0).
void RatioInPercent(const MArray& num, const MArray& den, MArray& y, Idx f, Idx start);

// Deviation of a[from .. from + count - 1] around its mean, population or
// sample; a sample of fewer than two values has deviation 0.
double WindowDeviation(const MArray& a, Idx from, Idx count, bool sample);
// y[i] = WindowDeviation(a, i - count + 1, count, sample) rounded to a float,
// for first <= i < end (clamped to the arrays; first >= count - 1).
void WindowDeviations(const MArray& a, MArray& y, Idx count, Idx first, Idx end, bool sample);
// ln(x[i] / x[i-1]), or 1 where x[i-1] is 0; rounded where it is stored.
double LogChange(const MArray& x, Idx i);

}  // namespace indicalc
