// one_input.h — the one-input indicators that other indicators build on.
#pragma once
#include "libs/indicators/m_array.h"

namespace indicalc {

// Square root of the mean absolute log change over the last w values (w >= 2).
int LogVolatility(const MArray& x, MArray& y, Idx w, Idx start);
// Strength index of period p; its first value lands at index p itself.
int RelativeStrength(const MArray& x, MArray& y, Idx p, Idx start);
// Where x stands in its range over the last L values, in percent.
int StochasticOfSeries(const MArray& x, MArray& y, Idx L, Idx start);
// The stochastic core over high, low and value, its raw value and range each
// smoothed exponentially twice (periods a, then b), as a ratio in percent.
int DoubleSmoothedStochastic(const MArray& high, const MArray& low, const MArray& value, MArray& y,
                             Idx L, Idx a, Idx b, Idx start);

}  // namespace indicalc
