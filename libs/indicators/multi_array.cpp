// multi_array.cpp — MktIndicatorB, C, D, E and G: indicators over several
// input series or with several outputs, assembled from the shared stages.
#include "libs/indicators/bar_patterns.h"
#include "libs/indicators/bar_stages.h"
#include "libs/indicators/candle.h"
#include "libs/indicators/export_guard.h"
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/one_input.h"
#include "libs/indicators/stages.h"

#include <algorithm>
#include <cmath>

namespace indicalc {
namespace {

// ---- MktIndicatorB ----

// An exponential average whose smoothing follows how one-sided the moves of
// the last p bars were, scaled by the factor f.
int DynamicAverage(const MArray& a, MArray& b, Idx p, float f, Idx start) {
    // The up sums and down sums need work arrays of their own, because b is the output and stays
    // untouched until both passes have succeeded.
    MArray ups, downs;
    AllocateOrFail(ups, a.Length());
    AllocateOrFail(downs, a.Length());
    int rc = GainLossSum(a, ups, p, start, true);
    if (rc == MKT_OK) rc = GainLossSum(a, downs, p, start, false);
    if (rc != MKT_OK) return rc;
    const Idx end = EndOf({&a, &b});
    // A start at or past the end is a success with nothing written; from here on a[start] is a
    // valid read.
    if (start >= end) return MKT_OK;
    float prev = a[start];
    b.Set(start, prev);
    for (Idx i = start + 1; i < end; ++i) {
        // With u = 3, d = 1 and f = 0.5, the total is 4, q is 0.5 and alpha is 0.25, so an average
        // of 10 meeting a new value of 14 becomes 7.5 + 3.5 = 11. When the moves cancel or the
        // total is 0, q is 0 and the average stays where it was.
        const double u = ups[i], d = downs[i];
        const double total = std::fabs(u + d);
        const float q = total > 0.0 ? static_cast<float>((u - d) / total) : 0.0f;
        const float alpha = static_cast<float>(std::fabs(static_cast<double>(q)) * f);
        prev = static_cast<float>(static_cast<double>(prev) * (1.0 - alpha) + static_cast<double>(a[i]) * alpha);
        b.Set(i, prev);
    }
    return MKT_OK;
}

// All three averages exponential: the same values in one pass, with no work arrays.
int ExponentialConvergenceDivergence(const MArray& a, MArray& line, MArray& signal, Idx fast_p, Idx slow_p,
                                     Idx signal_p, Idx start) {
    // Periods below 1 are refused before anything is stored; a period of -1 would make the divisor
    // p + 1 zero.
    if (fast_p < 1 || slow_p < 1 || signal_p < 1) return MKT_INVALID;
    const Idx end = EndOf({&a, &line, &signal});
    if (start >= end) return MKT_OK;
    // The factor is rounded to float and then widened again, so the keep factors below are built
    // from the rounded value. Taking 1 - k from an unrounded factor would change the last digits
    // of the results. A period of 3 gives 0.5, a period of 7 gives 0.25.
    auto factor = [](Idx p) { return static_cast<double>(static_cast<float>(2.0 / static_cast<double>(p + 1))); };
    const double kf = factor(fast_p), ks = factor(slow_p), kg = factor(signal_p);
    const double keep_f = 1.0 - kf, keep_s = 1.0 - ks, keep_g = 1.0 - kg;
    // Both averages are seeded with the first value, so the line and its signal begin at 0 and
    // there is no run of zeros while a window fills.
    float fast = a[start], slow = a[start];
    float sig = static_cast<float>(static_cast<double>(fast) - slow);
    line.Set(start, sig);
    signal.Set(start, sig);
    for (Idx i = start + 1; i < end; ++i) {
        const double x = a[i];
        // With factors 0.5 and 0.25 and both averages at 10, a value of 14 moves fast to 12 and
        // slow to 11, which puts the line at 1. Each average is rounded to float on every step,
        // and that rounded value feeds the next one.
        fast = static_cast<float>(static_cast<double>(fast) * keep_f + kf * x);
        slow = static_cast<float>(static_cast<double>(slow) * keep_s + ks * x);
        const float l = static_cast<float>(static_cast<double>(fast) - slow);
        line.Set(i, l);
        sig = static_cast<float>(static_cast<double>(sig) * keep_g + kg * l);
        signal.Set(i, sig);
    }
    return MKT_OK;
}

// Difference of a short and a long moving average, with an average of that difference as the
// signal. p2 and p3 may come in either order, since the smaller is taken as the fast period: 26
// and 12 give the same result as 12 and 26. p4 is the signal period.
int ConvergenceDivergence(const MArray& a, MArray& line, MArray& signal, int type, Idx p2, Idx p3,
                          Idx p4, Idx start) {
    if (type == 0) return ExponentialConvergenceDivergence(a, line, signal, std::min(p2, p3), std::max(p2, p3), p4, start);
    MArray fast, slow;
    AllocateOrFail(fast, a.Length());
    AllocateOrFail(slow, a.Length());
    int rc = MovingAverage(a, fast, type, std::min(p2, p3), start);
    if (rc == MKT_OK) rc = MovingAverage(a, slow, type, std::max(p2, p3), start);
    // Both averages must have succeeded before the line is written, so a type or period that
    // MovingAverage rejects here leaves both outputs unchanged.
    if (rc != MKT_OK) return rc;
    DifferenceStage(fast, slow, line, start);
    // The signal is computed from the stored line, so the difference has to be complete first. A
    // failure here comes back with the line already written.
    return MovingAverage(line, signal, type, p4, start);
}

// Writes the strength index over p1 bars, then its exponential average over p2 bars, which reads
// the index just stored. p2 is tested first so that a bad averaging period is refused before the
// index is overwritten.
int StrengthAndAverage(const MArray& a, MArray& index, MArray& average, Idx p1, Idx p2, Idx start) {
    if (p2 < 1) return MKT_INVALID;
    const int rc = RelativeStrength(a, index, p1, start);
    if (rc != MKT_OK) return rc;
    return ExponentialStage(index, average, p2, start);
}

// Volume times the price change from the previous bar: a price going from 10 to 12 on a volume of
// 100 gives 200, and a fall gives a negative value. Fewer than two prices are rejected, as no
// change exists.
int Force(const MArray& price, const MArray& volume, MArray& y, Idx start) {
    if (price.Length() < 2) return MKT_INVALID;
    const Idx end = EndOf({&price, &volume, &y});
    if (start >= end) return MKT_OK;
    // The input holds no value before start, so the first bar has no change to measure and gets 0.
    y.Set(start, 0.0f);
    for (Idx i = start + 1; i < end; ++i)
        y.Set(i, static_cast<float>(static_cast<double>(volume[i]) * (static_cast<double>(price[i]) - price[i - 1])));
    return MKT_OK;
}

// ---- MktIndicatorC ----

int DirectionalAverage(const MktBars& bars, MArray& out, Idx p1, Idx p2, Idx start) {
    // The result is built in three steps: the two directional lines over p1 bars, their relative
    // distance dx, and Wilder smoothing of dx over p2 bars.
    if (p1 < 1 || p2 < 1) return MKT_INVALID;
    const Idx n = bars.Count();
    MArray plus, minus, dx;
    AllocateOrFail(plus, n);
    AllocateOrFail(minus, n);
    AllocateOrFail(dx, n);
    const int rc = DirectionalStage(bars, plus, minus, p1, start);
    if (rc != MKT_OK) return rc;
    for (Idx i = start; i < n && i < start + p1; ++i) dx.Set(i, 0.0f);
    // Lines of 30 and 10 give 100 * 20 / 40 = 50. Equal lines give 0, and one line alone gives
    // 100, whatever its size.
    for (Idx i = start + p1; i < n; ++i) {
        const double pl = plus[i], mi = minus[i];
        // Both lines 0 gives no direction at all: 0 rather than 0 / 0.
        dx.Set(i, pl + mi != 0.0 ? static_cast<float>(100.0 * std::fabs(pl - mi) / (pl + mi)) : 0.0f);
    }
    const Idx end = std::min(n, out.Length());
    // The smoothing below is told to start at start + p1, where dx has its first real value, so
    // the stretch from start up to there is cleared here.
    for (Idx i = start; i < end && i < start + p1; ++i) out.Set(i, 0.0f);
    return WilderStage(dx, out, p2, start + p1);
}

// Averages the true range with the moving average chosen by type. The range goes into a work
// array, so out receives only the averaged values.
int AverageTrueRange(const MktBars& bars, MArray& out, int type, Idx p, Idx start) {
    MArray range;
    AllocateOrFail(range, bars.Count());
    TrueRange(bars, range, start);
    return MovingAverage(range, out, type, p, start);
}

// Moving average of the close (source 0) or of the typical price (source 2); other sources are
// invalid. The close is averaged directly, and only the typical price needs a work array.
int AverageOfSource(const MktBars& bars, MArray& out, int source, int type, Idx p, Idx start) {
    if (source == 0) return MovingAverage(bars.close, out, type, p, start);
    if (source != 2) return MKT_INVALID;
    MArray typical;
    AllocateOrFail(typical, bars.Count());
    TypicalPrice(bars, typical, start);
    return MovingAverage(typical, out, type, p, start);
}

// Buying pressure against the true span over three periods. Each period's
// ratio of averages is weighted by p3 / period and added where the sum so far
// is not 0; the stored value is the weighted sum in percent of the weights.
int BuyingPressureRatio(const MktBars& bars, MArray& out, Idx p1, Idx p2, Idx p3, Idx start) {
    // The periods are used as divisors for the weights, so zero must be refused here.
    if (p1 < 1 || p2 < 1 || p3 < 1) return MKT_INVALID;
    const Idx n = bars.Count();
    MArray pressure, span, avg_pressure, avg_span, result;
    for (MArray* w : {&pressure, &span, &avg_pressure, &avg_span, &result}) AllocateOrFail(*w, n);
    for (Idx i = start; i < n; ++i) {
        // Bar 0 has no predecessor and uses its own close. Otherwise a gap counts as part of the
        // span: a previous close of 10 and a bar with high 12, low 11 and close 11.5 give a floor
        // of 10, a pressure of 1.5 and a span of 2.
        const float previous_close = i > 0 ? bars.close[i - 1] : bars.close[i];
        const float floor = std::min(bars.low[i], previous_close);
        const float ceiling = std::max(bars.high[i], previous_close);
        pressure.Set(i, bars.close[i] - floor);
        span.Set(i, ceiling - floor);
    }
    double weights = 0.0;
    bool first = true;
    for (const Idx k : {p1, p2, p3}) {
        // Shorter periods weigh more: periods 7, 14 and 28 get weights 4, 2 and 1, which add up to
        // 7.
        const double weight = k == p3 ? 1.0 : static_cast<double>(p3) / static_cast<double>(k);
        weights += weight;
        SimpleAverageStage(pressure, avg_pressure, k, start);
        SimpleAverageStage(span, avg_span, k, start);
        for (Idx i = start; i < n; ++i) {
            // The first period is stored for every bar. After that a bar whose sum is 0 is
            // skipped, so it stays 0 through the remaining periods.
            if (!first && result[i] == 0.0f) continue;
            const double s = avg_span[i];
            const double ratio = s != 0.0 ? avg_pressure[i] * weight / s : 0.0;
            result.Set(i, static_cast<float>(result[i] + ratio));
        }
        first = false;
    }
    const Idx end = std::min(n, out.Length());
    // Ratios of 0.5 in all three periods, with weights 4, 2 and 1, sum to 3.5 and give 100 * 3.5 /
    // 7 = 50. The divisor is the full weight sum even for bars that were skipped.
    for (Idx i = start; i < end; ++i) out.Set(i, static_cast<float>(100.0 * result[i] / weights));
    const Idx longest = std::max({p1, p2, p3});
    for (Idx i = start; i < end && i < longest; ++i) out.Set(i, 0.0f);
    return MKT_OK;
}

// ---- MktIndicatorD ----

int BandMultiples(const MArray& a, MArray& b, MArray& c, const MArray& d, const MArray& e, Idx start) {
    // d and e each supply one factor in their first element, which is read only when the arrays
    // are not empty. The factors multiply a directly, with no 1 added: 50 with a factor of 1.02
    // gives 51.
    const Idx end = EndOf({&a, &b, &c});
    const double upper = a.Length() > 0 && d.Length() > 0 ? d[0] : 0.0;
    const double lower = a.Length() > 0 && e.Length() > 0 ? e[0] : 0.0;
    // Unlike most stages, this one also writes below start and clears both outputs from index 0.
    for (Idx i = 0; i < start; ++i) {
        b.Set(i, 0.0f);
        c.Set(i, 0.0f);
    }
    for (Idx i = start; i < end; ++i) {
        b.Set(i, static_cast<float>(a[i] * upper));
        c.Set(i, static_cast<float>(a[i] * lower));
    }
    return MKT_OK;
}

// Marks each bar from start on with 1 or 0 in hits and returns the number of 1s. A return of 0
// therefore means success without a match, and negative values are errors.
int CandlePattern(const MArray& open, const MArray& high, const MArray& low, const MArray& close,
                  MArray& hits, int kind, int x, int y, int z, Idx start) {
    if (kind < 0 || kind >= kCandleKinds) return MKT_INVALID;
    CandleBars candles(open, high, low, close);
    // x, y and z arrive as whole percentages, so 30 becomes 0.3. Classification has to come before
    // Matches and covers the whole set, so bars before start still count towards the average body.
    candles.Classify(static_cast<float>(x * 0.01), static_cast<float>(y * 0.01), static_cast<float>(z * 0.01));
    const Idx end = std::min(candles.Count(), hits.Length());
    int count = 0;
    for (Idx i = start; i < end; ++i) {
        const bool hit = candles.Matches(kind, i);
        hits.Set(i, hit ? 1.0f : 0.0f);
        count += hit ? 1 : 0;
    }
    return count;
}

// The smoothed midpoint's place in the range of the smoothed highs and lows,
// summed over p2 bars, and its exponential signal line.
int MidpointStochastic(const MArray& high, const MArray& low, MArray& line, MArray& signal, Idx p1,
                       Idx p2, Idx p3, Idx start) {
    if (p1 < 1 || p2 < 1 || p3 < 1) return MKT_INVALID;
    const Idx n = EndOf({&high, &low});
    MArray s_high, s_low, mid, range, sum_num, sum_den;
    for (MArray* w : {&s_high, &s_low, &mid, &range, &sum_num, &sum_den}) AllocateOrFail(*w, n);
    // p3 serves twice: it smooths the highs and lows here and is also the period of the signal
    // line at the end.
    SimpleAverageStage(high, s_high, p3, start);
    SimpleAverageStage(low, s_low, p3, start);
    MidPrice(s_high, s_low, mid, start);
    const Idx end = std::min(n, line.Length());
    for (Idx i = start + p1 - 1; i < end; ++i) {
        const Extremes e = ExtremesOf(s_high, s_low, i - p1 + 1, i);
        const double hh = e.highest, ll = e.lowest;
        // line temporarily holds the numerator, the midpoint's height above the lowest low, and
        // range the denominator. With a high of 12, a low of 8 and a midpoint of 11 they are 3 and
        // 4.
        line.Set(i, static_cast<float>(mid[i] - ll));
        range.Set(i, static_cast<float>(hh - ll));
    }
    // The first bar with p2 complete windows behind it. With start 0, p1 = 5 and p2 = 3 this is 6,
    // since ranges exist from bar 4 and bars 4, 5 and 6 are summed.
    const Idx first = start + p1 + p2 - 2;
    for (Idx i = first; i < end; ++i) {
        // The sums go to arrays of their own because later bars still read the raw numerators in
        // line. Each window is added up afresh, so no rounding error carries over from bar to bar.
        float num = 0.0f, den = 0.0f;
        for (Idx j = i - p2 + 1; j <= i; ++j) {
            num = static_cast<float>(static_cast<double>(num) + line[j]);
            den = static_cast<float>(static_cast<double>(den) + range[j]);
        }
        sum_num.Set(i, num);
        sum_den.Set(i, den);
    }
    // Wipes the raw numerators left in line before the first full sum; the signal starts at start
    // and would otherwise average them in.
    for (Idx i = start; i < end && i < first; ++i) line.Set(i, 0.0f);
    for (Idx i = first; i < end; ++i) {
        const double den = sum_den[i];
        line.Set(i, den != 0.0 ? static_cast<float>(100.0 * sum_num[i] / den) : 0.0f);
    }
    return ExponentialStage(line, signal, p3, start);
}

// Chains three steps: the raw stochastic over p1 bars, its exponential average over p2 into fast,
// and the average of fast over p3 into slow. Both averages begin at start + p1 - 1, the first bar
// with a complete window.
int SmoothedStochastic(const MktBars& bars, MArray& slow, MArray& fast, Idx p1, Idx p2, Idx p3, Idx start) {
    if (p1 < 1 || p2 < 1 || p3 < 1) return MKT_INVALID;
    MArray k;
    AllocateOrFail(k, slow.Length());
    StochasticK(bars, k, p1, start);
    const int rc = ExponentialStage(k, fast, p2, start + p1 - 1);
    if (rc != MKT_OK) return rc;
    return ExponentialStage(fast, slow, p3, start + p1 - 1);
}

// ---- MktIndicatorE ----

int DifferenceRatio(MArray* a[6], MArray& work, Idx p1, Idx p2, Idx p3, Idx start) {
    if (p1 < 1 || p2 < 1 || p3 < 1) return MKT_INVALID;
    MArray& line = *a[4];
    MArray& signal = *a[5];
    const struct { MArray* from; MArray* minus; MArray* into; } pairs[] = {
        {a[0], a[3], &line}, {a[1], a[2], &signal}};
    // The signal output is borrowed to hold the denominator. Each difference is smoothed over p1
    // into work and then over p2 back into its place; work is shared, so one pair must be finished
    // before the next begins.
    for (const auto& pair : pairs) {
        DifferenceStage(*pair.from, *pair.minus, *pair.into, start);
        ExponentialStage(*pair.into, work, p1, start);
        ExponentialStage(work, *pair.into, p2, start);
    }
    const Idx end = EndOf({&line, &signal});
    for (Idx i = start; i <= p1 + p2 - 1; ++i) line.Set(i, 0.0f);
    for (Idx i = p1 + p2; i < end; ++i) {
        const double s = signal[i];
        line.Set(i, s != 0.0 ? static_cast<float>(100.0 * line[i] / s) : 0.0f);
    }
    // Overwrites the borrowed denominator with the real signal, which is possible only now that
    // every ratio has been taken.
    return ExponentialStage(line, signal, p3, start);
}

// The ratio of a short to a long log-change volatility, and a flag where a
// bar is inside the previous one or has the narrowest range of p1 bars.
// Returns the number of flagged bars.
int VolatilityRatioFlags(MArray* a[6], Idx p1, Idx p2, Idx p3, Idx start) {
    if (p1 < 1) return MKT_INVALID;
    MArray& ratio = *a[4];
    MArray& flags = *a[5];
    int rc = LogVolatility(*a[0], ratio, p2, start);
    // flags holds the long volatility for the moment and spares a work array. The ratio loop must
    // finish before the flag loop replaces these values.
    if (rc == MKT_OK) rc = LogVolatility(*a[0], flags, p3, start);
    if (rc != MKT_OK) return rc;
    const Idx end = EndOf({a[0], &ratio, &flags});
    for (Idx i = start; i < end; ++i) {
        const double d = flags[i];
        ratio.Set(i, d != 0.0 ? static_cast<float>(ratio[i] / d) : 0.0f);
    }
    const MktBars bars{*a[1], *a[2], *a[3]};
    const Idx bar_end = std::min(bars.Count(), flags.Length());
    int count = 0;
    // Flags are set from bar 0, not from start, which also replaces any volatility left in the
    // array. The narrow-range test waits until p1 bars exist, so with p1 = 7 it first applies at
    // bar 6.
    for (Idx i = 0; i < bar_end; ++i) {
        const bool hit = (i >= p1 - 1 && NarrowRange(bars, i, p1)) || InsideBar(bars, i);
        flags.Set(i, hit ? 1.0f : 0.0f);
        count += hit ? 1 : 0;
    }
    return count;
}

// a0 = stochastic of the series in work; a4 and a5 its two simple averages.
int StochasticWithAverages(MArray* a[6], const MArray& work, Idx p2, Idx p3, Idx p4, Idx start) {
    // Each step reads the output of the one before, from work to a0 to a4 to a5, and a negative
    // code stops the chain. Counts or other results of 0 and above let it go on.
    int rc = StochasticOfSeries(work, *a[0], p2, start);
    if (rc >= 0) rc = SimpleAverageStage(*a[0], *a[4], p3, start);
    if (rc >= 0) rc = SimpleAverageStage(*a[4], *a[5], p4, start);
    return rc;
}

}  // namespace
}  // namespace indicalc

using namespace indicalc;

// The roles of the arrays change with the selector: b is an input for 1 and 4 and an output for 0,
// 2 and 3, while c carries the factor for 0 and is an output otherwise. For selector 2, p1 is the
// average type rather than a period.
extern "C" INDICALC4_API int32_t MktIndicatorB(float* a, float* b, float* c, int32_t n, int32_t selector,
                                               int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t start) {
    if (selector < 0 || selector > 4 || n < 0 || start < 0 || !AllGiven({a, b, c})) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray va(a, n);
        MArray vb(b, n), vc(c, n);
        switch (selector) {
        // c[0] is read only when start lies inside the data, so empty arrays are never touched.
        case 0: return DynamicAverage(va, vb, p1, start < n ? c[0] : 0.0f, start);
        case 1: MidPrice(va, vb, vc, start); return MKT_OK;
        case 2: return ConvergenceDivergence(va, vb, vc, p1, p2, p3, p4, start);
        case 3: return StrengthAndAverage(va, vb, vc, p1, p2, start);
        case 4: return Force(va, vb, vc, start);
        }
        return MKT_INVALID;
    });
}

extern "C" INDICALC4_API int32_t MktIndicatorC(float* high, float* low, float* close, float* out, int32_t n,
                                               int32_t selector, int32_t p1, int32_t p2, int32_t p3,
                                               int32_t start) {
    if (selector < 0 || selector > 9 || n < 0 || start < 0) return MKT_INVALID;
    // Selector 5 succeeds without computing anything. It returns before the array check, so its
    // arrays may be null and out keeps its contents.
    if (selector == 5) return MKT_OK;
    if (!AllGiven({high, low, close, out})) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray h(high, n), l(low, n), c(close, n);
        MArray y(out, n);
        const MktBars bars{h, l, c};
        switch (selector) {
        case 0: return DirectionalAverage(bars, y, p1, p2, start);
        // The meaning of p1 varies: it is the average type here, the price source for selector 6,
        // and a period for most of the others.
        case 1: return AverageTrueRange(bars, y, p1, p2, start);
        case 2: return ChannelIndex(bars, y, p1, start);
        case 3: return DoubleSmoothedStochastic(h, l, c, y, p1, p2, p3, start);
        case 4: TypicalPrice(bars, y, start); return MKT_OK;
        case 6: return AverageOfSource(bars, y, p1, p2, p3, start);
        case 7: return StochasticK(bars, y, p1, start);
        case 8: TrueRange(bars, y, start); return MKT_OK;
        case 9: return BuyingPressureRatio(bars, y, p1, p2, p3, start);
        }
        return MKT_INVALID;
    });
}

extern "C" INDICALC4_API int32_t MktIndicatorD(float* a, float* b, float* c, float* d, float* e, int32_t n,
                                               int32_t selector, int32_t p1, int32_t p2, int32_t p3,
                                               int32_t p4, int32_t start) {
    if (selector < 0 || selector > 4 || n < 0 || start < 0) return MKT_INVALID;
    // Selector 3 works from highs and lows in a and b alone, so c may be null there; the views
    // built on it below are not read.
    if (!AllGiven({a, b, d, e}) || (selector != 3 && !c)) return MKT_INVALID;
    // Every failure inside the selection, a store out of bounds included, is -21.
    try {
        // b and c are wrapped twice over the same memory, read-only as inputs and writable as wb
        // and wc, because selector 0 stores its results in them.
        const MArray va(a, n), vb(b, n), vc(c, n);
        MArray wb(b, n), wc(c, n), vd(d, n), ve(e, n);
        const MktBars bars{va, vb, vc};
        switch (selector) {
        case 0: return BandMultiples(va, wb, wc, vd, ve, start);
        case 1: return CandlePattern(va, vb, vc, vd, ve, p1, p2, p3, p4, start);
        case 2: return DirectionalStage(bars, vd, ve, p1, start);
        case 3: return MidpointStochastic(va, vb, vd, ve, p1, p2, p3, start);
        case 4: return SmoothedStochastic(bars, vd, ve, p1, p2, p3, start);
        }
        return MKT_INVALID;
    } catch (...) {
        // Only thrown failures arrive here. A code that a stage returns, such as MKT_INVALID for a
        // bad period, goes to the caller unchanged.
        return MKT_CAUGHT;
    }
}

extern "C" INDICALC4_API int32_t MktIndicatorE(float* a0, float* a1, float* a2, float* a3, float* a4,
                                               float* a5, int32_t n, int32_t selector, int32_t p1,
                                               int32_t p2, int32_t p3, int32_t p4, int32_t start) {
    if (selector < 0 || selector > 3 || n < 0 || start < 0) return MKT_INVALID;
    // Selector 3 takes its series from a3 and does not use a1 or a2, so those two may be null.
    if (!AllGiven({a0, a3, a4, a5}) || (selector != 3 && !AllGiven({a1, a2}))) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        MArray v0(a0, n), v1(a1, n), v2(a2, n), v3(a3, n), v4(a4, n), v5(a5, n);
        MArray* arrays[6] = {&v0, &v1, &v2, &v3, &v4, &v5};
        MArray work;
        // The work array is allocated for every selector, so a shortage of memory is reported
        // before any output is written.
        AllocateOrFail(work, n);
        switch (selector) {
        case 0: return DifferenceRatio(arrays, work, p1, p2, p3, start);
        case 1: return VolatilityRatioFlags(arrays, p1, p2, p3, start);
        case 2: {
            // The series is completed in work before a0 is written. A negative code ends the call
            // with the outputs untouched.
            const int rc = ChannelIndex(MktBars{v1, v2, v3}, work, p1, start);
            if (rc < 0) return rc;
            return StochasticWithAverages(arrays, work, p2, p3, p4, start);
        }
        case 3: {
            const int rc = RelativeStrength(v3, work, p1, start);
            if (rc < 0) return rc;
            return StochasticWithAverages(arrays, work, p2, p3, p4, start);
        }
        }
        return MKT_INVALID;
    });
}

extern "C" INDICALC4_API int32_t MktIndicatorG(float* a0, float* a1, float* a2, float* a3, float* a4,
                                               float* a5, const float* x, const float* y, int32_t n,
                                               int32_t flag, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    if (flag != 0 || (p2 != 0 && p2 != 2) || n < 0 || p4 < 0) return MKT_INVALID;
    if (!AllGiven({a0, a1, a2, a3, a4, a5, x, y})) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray high(a0, n), low(a1, n), close(a2, n);
        MArray average(a3, n), upper(a4, n), lower(a5, n);
        // Declared outside the branch because source may point to it until the average has been
        // computed.
        MArray typical;
        const MArray* source = &close;
        if (p2 == 2) {
            AllocateOrFail(typical, n);
            TypicalPrice(MktBars{high, low, close}, typical, p4);
            source = &typical;
        }
        const int rc = MovingAverage(*source, average, p3, p1, p4);
        if (rc != MKT_OK) return rc;
        // First index with a full averaging window: p1 = 5 and p4 = 2 give 6. The sum is done in
        // 64 bits so that large parameters can't overflow.
        const Idx first = static_cast<Idx>(p1) + p4 - 1;
        // The two bands are cleared from index 0, below the start as well.
        for (Idx i = 0; i < first; ++i) {
            upper.Set(i, 0.0f);
            lower.Set(i, 0.0f);
        }
        // x and y are fractions, not percentages: an average of 100 with 0.02 and 0.03 gives bands
        // at 102 and 97.
        const double up = 1.0 + static_cast<double>(*x), down = 1.0 - static_cast<double>(*y);
        for (Idx i = first; i < n; ++i) {
            upper.Set(i, static_cast<float>(average[i] * up));
            lower.Set(i, static_cast<float>(average[i] * down));
        }
        return MKT_OK;
    });
}
