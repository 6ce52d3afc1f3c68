// bar_stages.cpp — stages over high, low and close.
#include "libs/indicators/bar_stages.h"
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/stages.h"

#include <algorithm>
#include <cmath>

namespace indicalc {

// Turns high, low and close into per-bar float series, each loop bounded by the length its inputs
// and output share. DirectionalStage sends its up and down moves and the output of TrueRange
// through WilderSum and divides the results, while ChannelIndex builds on TypicalPrice and
// SimpleAverageStage. Running sums are stepped in double but stored as float, so the rounding at
// each step is part of the result.
Idx MktBars::Count() const { return EndOf({&high, &low, &close}); }

void TypicalPrice(const MktBars& bars, MArray& y, Idx start) {
    const Idx end = std::min(bars.Count(), y.Length());
    for (Idx i = std::max<Idx>(start, 0); i < end; ++i)
        y.Set(i, static_cast<float>((static_cast<double>(bars.high[i]) + bars.low[i] + bars.close[i]) / 3.0));
}

void MidPrice(const MArray& a, const MArray& b, MArray& y, Idx start) {
    const Idx end = EndOf({&a, &b, &y});
    for (Idx i = std::max<Idx>(start, 0); i < end; ++i)
        y.Set(i, static_cast<float>((static_cast<double>(a[i]) + b[i]) / 2.0));
}

void TrueRange(const MktBars& bars, MArray& y, Idx start) {
    const Idx end = std::min(bars.Count(), y.Length());
    if (start < 0 || start >= end) return;
    // Bar start uses no previous close even when start is above 0, so a series begun later can
    // differ at this one bar.
    y.Set(start, std::fabs(bars.high[start] - bars.low[start]));
    for (Idx i = start + 1; i < end; ++i) {
        const float h = bars.high[i], l = bars.low[i], c = bars.close[i - 1];
        y.Set(i, std::max({std::fabs(h - l), std::fabs(h - c), std::fabs(l - c)}));
    }
}

namespace {
// The plain sum of the first p values at start + p - 1, then
// S[i] = x[i] + S[i-1] - S[i-1] / p.
void WilderSum(const MArray& x, MArray& s, Idx p, Idx start) {
    const Idx end = EndOf({&x, &s});
    const double dp = static_cast<double>(p);
    float sum = 0.0f;
    // The first p slots are zeroed while the sum builds; the last of them is then overwritten with
    // the seed, or stays zero when the series ends first.
    for (Idx i = start; i < end && i < start + p; ++i) {
        sum = static_cast<float>(static_cast<double>(sum) + x[i]);
        s.Set(i, 0.0f);
    }
    if (start + p - 1 >= end) return;
    float prev = sum;
    s.Set(start + p - 1, prev);
    for (Idx i = start + p; i < end; ++i) {
        // With p = 4, a previous sum of 8 and a new value of 3, the result is 3 + 8 - 2 = 9.
        prev = static_cast<float>(static_cast<double>(x[i]) + prev - static_cast<double>(prev) / dp);
        s.Set(i, prev);
    }
}
}  // namespace

int DirectionalStage(const MktBars& bars, MArray& plus_line, MArray& minus_line, Idx p, Idx start) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx n = bars.Count();
    MArray plus_move, minus_move, range, s_plus, s_minus, s_range;
    for (MArray* w : {&plus_move, &minus_move, &range, &s_plus, &s_minus, &s_range}) AllocateOrFail(*w, n);
    for (Idx i = start + 1; i < n; ++i) {
        const float up = bars.high[i] - bars.high[i - 1];
        const float down = bars.low[i - 1] - bars.low[i];
        // Just the larger move counts, and a tie or two negative moves count for neither side. If
        // the high goes from 10 to 12 and the low from 8 to 7, up is 2 and down is 1, so plus gets
        // 2 and minus gets 0.
        if ((up < 0.0f && down < 0.0f) || up == down) {
            plus_move.Set(i, 0.0f);
            minus_move.Set(i, 0.0f);
        } else if (up > down) {
            plus_move.Set(i, up);
            minus_move.Set(i, 0.0f);
        } else {
            plus_move.Set(i, 0.0f);
            minus_move.Set(i, down);
        }
    }
    TrueRange(bars, range, start);
    // Bar start has no move from an earlier bar, so its range is dropped too and the seed of the
    // range sum holds p - 1 true ranges.
    if (start < n) range.Set(start, 0.0f);
    WilderSum(plus_move, s_plus, p, start);
    WilderSum(minus_move, s_minus, p, start);
    WilderSum(range, s_range, p, start);
    const Idx end = EndOf({&s_range, &plus_line, &minus_line});
    // The seed at start + p - 1 is not turned into a line value; output begins one bar later. A
    // zero range sum puts 1 on both lines instead of dividing.
    for (Idx i = start + p; i < end; ++i) {
        const double r = s_range[i];
        plus_line.Set(i, r != 0.0 ? static_cast<float>(100.0 * s_plus[i] / r) : 1.0f);
        minus_line.Set(i, r != 0.0 ? static_cast<float>(100.0 * s_minus[i] / r) : 1.0f);
    }
    return MKT_OK;
}

int StochasticK(const MktBars& bars, MArray& y, Idx L, Idx start) {
    if (L < 1 || start < 0) return MKT_INVALID;
    const Idx end = std::min(bars.Count(), y.Length());
    // end is within every array: the windows are read and stored unchecked.
    const float* high = bars.high.Data();
    const float* low = bars.low.Data();
    const float* close = bars.close.Data();
    float* out = y.Data();
    for (Idx i = start + L - 1; i < end; ++i) {
        float hh = high[i - L + 1], ll = low[i - L + 1];
        for (Idx j = i - L + 2; j <= i; ++j) {
            hh = std::max(hh, high[j]);
            ll = std::min(ll, low[j]);
        }
        const double dh = hh, dl = ll;
        // A highest high of 12, a lowest low of 8 and a close of 11 give 100 * 3 / 4 = 75. A flat
        // window would divide by zero, so it gets 0.
        out[i] = dh != dl ? static_cast<float>(100.0 * (close[i] - dl) / (dh - dl)) : 0.0f;
    }
    return MKT_OK;
}

int ChannelIndex(const MktBars& bars, MArray& y, Idx p, Idx start) {
    if (p < 3 || start < 0) return MKT_INVALID;
    const Idx n = bars.Count();
    MArray typical, average;
    AllocateOrFail(typical, n);
    AllocateOrFail(average, n);
    TypicalPrice(bars, typical, start);
    const int rc = SimpleAverageStage(typical, average, p, start);
    // A failed average returns before y has been touched.
    if (rc != MKT_OK) return rc;
    for (Idx i = 0; i < p; ++i) y.Set(i, 0.0f);
    const Idx end = std::min(n, y.Length());
    const double dp = static_cast<double>(p);
    for (Idx j = p; j < end; ++j) {
        const double avg = average[j];
        float sum = 0.0f;
        // The mean deviation is taken over the same p bars as the average. For p = 3 and typical
        // prices 10, 11 and 15 the average is 12, the deviation (2 + 1 + 3) / 3 = 2, and the index
        // 3 / (0.015 * 2) = 100.
        for (Idx k = j - p + 1; k <= j; ++k)
            sum = static_cast<float>(static_cast<double>(sum) + std::fabs(typical[k] - avg));
        const float deviation = static_cast<float>(static_cast<double>(sum) / dp);
        y.Set(j, deviation != 0.0f ? static_cast<float>((typical[j] - avg) / (0.015 * deviation)) : 0.0f);
    }
    return MKT_OK;
}

}  // namespace indicalc
