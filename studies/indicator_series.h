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

// Average true range (simple average over `length` bars); first valid
// index length + 1.
bool ComputeATRSeries(const TChart& chart, TPriceArray& series, int32_t count, int32_t length);
