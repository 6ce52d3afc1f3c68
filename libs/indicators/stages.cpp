// stages.cpp — the computing stages shared by every export.
// Expressions are evaluated in double and rounded to float where they are
// stored or kept in a float running value; the rounding points matter, since
// callers compare results to the float.
#include "libs/indicators/stages.h"
#include "libs/indicators/indicalc4.h"

#include <algorithm>
#include <cmath>

namespace indicalc {

Idx EndOf(std::initializer_list<const MArray*> views) {
    Idx end = -1;
    for (const MArray* v : views)
        if (end < 0 || v->Length() < end) end = v->Length();
    return end < 0 ? 0 : end;
}

int ExponentialStage(const MArray& x, MArray& y, Idx p, Idx seed) {
    if (p < 1 || seed < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    if (seed >= end) return MKT_OK;
    const float k = static_cast<float>(2.0 / static_cast<double>(p + 1));
    const double keep = 1.0 - static_cast<double>(k);
    float prev = x[seed];
    y.Set(seed, prev);
    for (Idx i = seed + 1; i < end; ++i) {
        prev = static_cast<float>(static_cast<double>(prev) * keep +
                                  static_cast<double>(k) * static_cast<double>(x[i]));
        y.Set(i, prev);
    }
    return MKT_OK;
}

int SimpleAverageStage(const MArray& x, MArray& y, Idx p, Idx start) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    const double dp = static_cast<double>(p);
    float sum = 0.0f;
    // A single float addition or subtraction rounds exactly as the same
    // operation in double rounded to float, so the running sum uses them.
    for (Idx i = start; i < end && i < start + p; ++i) {
        sum += x[i];
        y.Set(i, 0.0f);
    }
    if (start + p - 1 >= end) return MKT_OK;
    y.Set(start + p - 1, static_cast<float>(sum / dp));
    // end is within both arrays: the loop reads and stores unchecked.
    const float* in = x.Data();
    float* out = y.Data();
    for (Idx i = start + p; i < end; ++i) {
        // The addition is rounded to a float before the leaving value is taken off.
        const float added = sum + in[i];
        sum = added - in[i - p];
        out[i] = static_cast<float>(sum / dp);
    }
    return MKT_OK;
}

int WilderStage(const MArray& x, MArray& y, Idx p, Idx start) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    const double dp = static_cast<double>(p);
    float sum = 0.0f;
    Idx i = start;
    for (; i < end && i < start + p; ++i) {
        sum = static_cast<float>(static_cast<double>(sum) + x[i]);
        y.Set(i, 0.0f);
    }
    if (i == start) return MKT_OK;
    float prev = static_cast<float>(sum / dp);
    y.Set(i - 1, prev);
    for (; i < end; ++i) {
        prev = static_cast<float>((static_cast<double>(x[i]) + static_cast<double>(prev) * (dp - 1.0)) / dp);
        y.Set(i, prev);
    }
    return MKT_OK;
}

int WeightedStage(const MArray& x, MArray& y, Idx p, Idx start) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    const Idx divisor = p * (p + 1) / 2;
    for (Idx i = start; i < end && i < start + p; ++i) y.Set(i, 0.0f);
    for (Idx i = start + p - 1; i < end; ++i) {
        float sum = 0.0f;
        for (Idx j = 1; j <= p; ++j)
            sum = static_cast<float>(static_cast<double>(sum) +
                                     static_cast<double>(x[i + j - p]) * static_cast<double>(j));
        y.Set(i, static_cast<float>(static_cast<double>(sum) / static_cast<double>(divisor)));
    }
    return MKT_OK;
}

int RegressionForecastStage(const MArray& x, MArray& y, Idx p, Idx start) {
    // A window of one point has no line through it.
    if (p < 2 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    for (Idx i = start; i < end && i < start + p - 1; ++i) y.Set(i, 0.0f);
    if (start + p - 1 >= end) return MKT_OK;
    const double n = static_cast<double>(p);
    double st = 0.0, stt = 0.0;
    for (Idx t = 1; t <= p; ++t) {
        st += static_cast<double>(t);
        stt += static_cast<double>(t) * static_cast<double>(t);
    }
    const double denominator = n * stt - st * st;
    for (Idx i = start + p - 1; i < end; ++i) {
        double sx = 0.0, stx = 0.0;
        for (Idx t = 1; t <= p; ++t) {
            const double v = x[i - p + t];
            sx += v;
            stx += static_cast<double>(t) * v;
        }
        const double slope = (n * stx - st * sx) / denominator;
        const double intercept = sx / n - (st / n) * slope;
        y.Set(i, static_cast<float>(intercept + slope * (n + 1.0)));
    }
    return MKT_OK;
}

int MovingAverage(const MArray& x, MArray& y, int type, Idx p, Idx start) {
    switch (type) {
    case 0: return ExponentialStage(x, y, p, start);
    case 1: return RegressionForecastStage(x, y, p, start);
    case 2: return SimpleAverageStage(x, y, p, start);
    case 3: return WeightedStage(x, y, p, start);
    case 4: return WilderStage(x, y, p, start);
    default: return MKT_INVALID;
    }
}

void DifferenceStage(const MArray& a, const MArray& b, MArray& y, Idx from) {
    const Idx end = EndOf({&a, &b, &y});
    for (Idx i = std::max<Idx>(from, 0); i < end; ++i)
        y.Set(i, static_cast<float>(static_cast<double>(a[i]) - b[i]));
}

namespace {
// The gain (or the loss as a magnitude) of the move into index i.
inline float MoveAt(const MArray& x, Idx i, bool gains) {
    const float move = x[i] - x[i - 1];
    if (gains) return move > 0.0f ? move : 0.0f;
    return move < 0.0f ? -move : 0.0f;
}
}  // namespace

int GainLossAverage(const MArray& x, MArray& y, Idx p, Idx start, bool gains) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    if (start >= end) return MKT_OK;
    const double dp = static_cast<double>(p);
    y.Set(start, 0.0f);
    float sum = 0.0f;
    Idx added = 0;
    Idx i = start + 1;
    for (; i < end && i <= start + p; ++i, ++added) {
        sum = static_cast<float>(static_cast<double>(sum) + MoveAt(x, i, gains));
        y.Set(i, 0.0f);
    }
    if (added == 0) return MKT_OK;
    float prev = static_cast<float>(static_cast<double>(sum) / static_cast<double>(added));
    y.Set(i - 1, prev);
    for (; i < end; ++i) {
        prev = static_cast<float>((static_cast<double>(prev) * (dp - 1.0) + MoveAt(x, i, gains)) / dp);
        y.Set(i, prev);
    }
    return MKT_OK;
}

int GainLossSum(const MArray& x, MArray& y, Idx p, Idx start, bool gains) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    if (start >= end) return MKT_OK;
    // The moves of the window; never more of them than the data holds.
    MArray ring;
    AllocateOrFail(ring, std::min(p, end));
    y.Set(start, 0.0f);
    float sum = 0.0f;
    Idx slot = 0;
    Idx i = start + 1;
    for (; i < end && i <= start + p; ++i, ++slot) {
        const float move = MoveAt(x, i, gains);
        ring.Set(slot, move);
        sum = static_cast<float>(static_cast<double>(sum) + move);
        y.Set(i, 0.0f);
    }
    if (slot == 0) return MKT_OK;
    float prev = sum;
    y.Set(i - 1, prev);
    if (slot == p) slot = 0;
    for (; i < end; ++i) {
        const float move = MoveAt(x, i, gains);
        const float leaving = ring[slot];
        ring.Set(slot, move);
        if (++slot == p) slot = 0;
        prev = static_cast<float>(static_cast<double>(prev) + move - leaving);
        y.Set(i, prev);
    }
    return MKT_OK;
}

void RelativeStrengthStage(const MArray& gain, const MArray& loss, MArray& y, Idx p) {
    const Idx end = EndOf({&gain, &loss, &y});
    for (Idx i = std::max<Idx>(p, 0); i < end; ++i) {
        const double g = gain[i], l = loss[i];
        y.Set(i, l != 0.0 ? static_cast<float>(100.0 - 100.0 / (g / l + 1.0)) : 100.0f);
    }
}

int StochasticCore(const MArray& high, const MArray& low, const MArray& value, MArray& raw,
                   MArray& range, Idx L, Idx start) {
    if (L < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&high, &low, &value, &raw, &range});
    for (Idx i = start + L - 1; i < end; ++i) {
        const Extremes e = ExtremesOf(high, low, i - L + 1, i);
        const double hh = e.highest, ll = e.lowest;
        raw.Set(i, static_cast<float>(static_cast<double>(value[i]) - ll));
        range.Set(i, static_cast<float>(hh - ll));
    }
    return MKT_OK;
}

void RatioInPercent(const MArray& num, const MArray& den, MArray& y, Idx f, Idx start) {
    const Idx end = EndOf({&num, &den, &y});
    for (Idx i = std::max<Idx>(start, 0); i < end && i < f; ++i) y.Set(i, 0.0f);
    for (Idx i = std::max<Idx>(f, 0); i < end; ++i) {
        const double d = den[i];
        y.Set(i, d != 0.0 ? static_cast<float>(100.0 * num[i] / d) : 0.0f);
    }
}

double WindowDeviation(const MArray& a, Idx from, Idx count, bool sample) {
    if (count < 1 || (sample && count < 2)) return 0.0;
    float sum = 0.0f;
    bool flat = true;
    for (Idx j = from; j < from + count; ++j) {
        sum = static_cast<float>(static_cast<double>(sum) + a[j]);
        flat = flat && a[j] == a[from];
    }
    // Equal prices have no spread; the float mean of their sum may miss
    // them by a rounding and would give a hair-thin band.
    if (flat) return 0.0;
    const float mean = static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
    float squares = 0.0f;
    for (Idx j = from; j < from + count; ++j) {
        const double d = static_cast<double>(a[j]) - mean;
        squares = static_cast<float>(static_cast<double>(squares) + d * d);
    }
    return std::sqrt(static_cast<double>(squares) / static_cast<double>(sample ? count - 1 : count));
}

namespace {

// Eight neighbouring windows side by side, one per lane. Each lane sums its
// own window in the order the single-window loop does, and rounds where it
// rounds, so every lane gives exactly that loop's bits; only the lanes run
// together, which lets the compiler keep them in vector registers.
constexpr Idx kDeviationLanes = 32;

// Where the processor has them, wider registers take four doubles at once;
// the loader picks the version at start. Fused multiply-adds stay off
// (-ffp-contract=off), so both versions round alike.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define QV_DEVIATION_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_DEVIATION_CLONES
#endif

// Whether the window holds one price throughout. Equality fails on a NaN,
// so a window with one is never flat, as its NaN sum says.
bool OnePriceThroughout(const float* w, Idx count) {
    for (Idx j = 1; j < count; ++j)
        if (!(w[j] == w[0])) return false;
    return w[0] == w[0];
}

QV_DEVIATION_CLONES
void DeviationLanes(const float* window_start, Idx count, double divisor, float* out) {
    constexpr int L = static_cast<int>(kDeviationLanes);
    float sum[L] = {};
    // Nothing but the sums in this loop: anything more keeps the compiler
    // from running the lanes in vector registers.
    for (Idx j = 0; j < count; ++j) {
        const float* w = window_start + j;
        // A float addition rounds exactly as the same addition in double
        // rounded to a float.
        for (int k = 0; k < L; ++k) sum[k] += w[k];
    }
    float mean[L];
    for (int k = 0; k < L; ++k) mean[k] = static_cast<float>(static_cast<double>(sum[k]) / static_cast<double>(count));
    float squares[L] = {};
    for (Idx j = 0; j < count; ++j) {
        const float* w = window_start + j;
        for (int k = 0; k < L; ++k) {
            const double d = static_cast<double>(w[k]) - static_cast<double>(mean[k]);
            squares[k] = static_cast<float>(static_cast<double>(squares[k]) + d * d);
        }
    }
    for (int k = 0; k < L; ++k) out[k] = static_cast<float>(std::sqrt(static_cast<double>(squares[k]) / divisor));
    // A window of one price has no spread, though its rounded float mean may
    // miss the price by a hair. Only a window whose first and last prices
    // are equal can be one: the lanes are asked that all at once, and only
    // such a window is walked again.
    const float* last = window_start + (count - 1);
    int ends_equal = 0;
    for (int k = 0; k < L; ++k) ends_equal |= window_start[k] == last[k];
    if (ends_equal == 0) return;
    for (int k = 0; k < L; ++k)
        if (window_start[k] == last[k] && OnePriceThroughout(window_start + k, count)) out[k] = 0.0f;
}

}  // namespace

void WindowDeviations(const MArray& a, MArray& y, Idx count, Idx first, Idx end, bool sample) {
    end = std::min(end, EndOf({&a, &y}));
    first = std::max(first, count - 1);
    if (count < 1 || (sample && count < 2)) {
        for (Idx i = std::max<Idx>(first, 0); i < end; ++i) y.Set(i, 0.0f);
        return;
    }
    const double divisor = static_cast<double>(sample ? count - 1 : count);
    // The range is checked once above; the lanes store straight into y.
    Idx i = first;
    for (; i + kDeviationLanes <= end; i += kDeviationLanes)
        DeviationLanes(a.Data() + (i - count + 1), count, divisor, y.Data() + i);
    for (; i < end; ++i) y.Set(i, static_cast<float>(WindowDeviation(a, i - count + 1, count, sample)));
}

double LogChange(const MArray& x, Idx i) {
    const double before = x[i - 1];
    if (before == 0.0) return 1.0;
    return std::log(static_cast<double>(x[i]) / before);
}

}  // namespace indicalc
