// operators.cpp — the element-wise operators, the scans that give one value,
// the least-squares line, the volatility ratio, the bands around an average
// and the bar-pattern flags.
#include "libs/indicators/bar_patterns.h"
#include "libs/indicators/bar_stages.h"
#include "libs/indicators/export_guard.h"
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/stages.h"

#include <algorithm>
#include <cmath>

namespace indicalc {
namespace {

// Offers independent exported calculations on the caller's float arrays: arithmetic on two series,
// single values from a scan, a fitted line, volatility ratios, bands and bar flags. An entry point
// checks its arguments, computes largely in double and rounds to float when it stores, returning a
// status while results go out through pointers. All but MktRegression, which reads the raw pointer
// directly, do their work on MArray objects inside Guarded. ElementWise serves the two-series
// arithmetic and ChangeDeviation the volatility ratio, while the spreads come from the shared
// deviation stages. Nothing is kept between calls.
template <class F>
void ElementWise(const MArray& a, const MArray& b, MArray& out, Idx start, F op) {
    const Idx end = EndOf({&a, &b, &out});
    for (Idx i = start; i < end; ++i) out.Set(i, static_cast<float>(op(static_cast<double>(a[i]), static_cast<double>(b[i]))));
}

// Fills `changes` with the log changes of the count values ending at i and
// gives their sample deviation.
double ChangeDeviation(const MArray& in, MArray& changes, Idx i, Idx count) {
    // The first change reads in[i - count], one place before the window, so i must be at least
    // count. The scratch array belongs to the caller and is overwritten on each call, which spares
    // an allocation per index.
    for (Idx k = 0; k < count; ++k) changes.Set(k, static_cast<float>(LogChange(in, i - count + 1 + k)));
    return WindowDeviation(changes, 0, count, true);
}

}  // namespace
}  // namespace indicalc

using namespace indicalc;

extern "C" INDICALC4_API int32_t MktOperatorA(float* a, float* b, float* out, int32_t n, int32_t selector,
                                              int32_t start) {
    if (selector < 0 || selector > 5 || n < 0 || start < 0) return MKT_INVALID;
    // Selector 2 copies a into b and never writes out, so only there may out be null.
    if (!AllGiven({a, b}) || (selector != 2 && !out)) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray va(a, n), vb(b, n);
        MArray wb(b, n), y(out, n);
        switch (selector) {
        case 0: ElementWise(va, vb, y, start, [](double p, double q) { return p + q; }); break;
        case 1: {
            // Tested before b[0] is read, because with n = 0 there is no first element. Selector 1
            // uses that one element as the factor for the whole series.
            if (start >= n) break;
            const double factor = b[0];
            for (Idx i = start; i < n; ++i) y.Set(i, static_cast<float>(va[i] * factor));
            break;
        }
        case 2:
            for (Idx i = start; i < n; ++i) wb.Set(i, va[i]);
            break;
        case 3:
        case 5: ElementWise(va, vb, y, start, [](double p, double q) { return p - q; }); break;
        // A zero divisor gives 0 rather than an infinity or a NaN.
        case 4: ElementWise(va, vb, y, start, [](double p, double q) { return q != 0.0 ? p / q : 0.0; }); break;
        }
        return MKT_OK;
    });
}

extern "C" INDICALC4_API int32_t MktOperatorB(float* a, int32_t n, int32_t selector, int32_t from, float* value,
                                              int32_t* index) {
    // index has three roles: selectors 0 and 1 store a position in it, selector 3 reads it as a
    // flag, and selector 2 ignores it, so only there may it be null.
    if (selector < 0 || selector > 3 || !a || !value || (selector != 2 && !index)) return MKT_INVALID;
    // At least one value must remain from `from` on. The long long constant keeps the addition
    // from overflowing when from is the largest int32_t.
    if (from < 0 || n < from + 1LL) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray va(a, n);
        switch (selector) {
        case 0:
        case 1: {
            // The comparisons below are strict, so the earliest of equal extremes wins: 4, 7, 7
            // gives index 1 for the highest. The position counts from the beginning of a, not from
            // `from`.
            Idx at = from;
            for (Idx i = from + 1; i < n; ++i)
                if (selector == 0 ? va[i] > va[at] : va[i] < va[at]) at = i;
            *value = va[at];
            *index = static_cast<int32_t>(at);
            break;
        }
        case 2: {
            float sum = 0.0f;
            // The running sum is rounded to float after each addition, so the order of the values
            // can affect the last digits.
            for (Idx i = from; i < n; ++i) sum = static_cast<float>(static_cast<double>(sum) + va[i]);
            *value = sum;
            break;
        }
        case 3:
            *value = static_cast<float>(WindowDeviation(va, from, n - from, *index != 0));
            break;
        }
        return MKT_OK;
    });
}

// Fits a line to len values at positions t = 1 .. len, so the intercept belongs to t = 0, one
// place before the window. The values 1, 3, 5 give slope 2 and intercept -1. The array length is
// not passed in, so the caller must provide from + len values.
extern "C" INDICALC4_API int32_t MktRegression(float* in, int32_t len, int32_t from, float* slope, float* intercept,
                                               float* std_error) {
    if (!in || !slope || !intercept || !std_error || from < 0) return MKT_INVALID;
    double st = 0.0, sx = 0.0, stx = 0.0, stt = 0.0, sxx = 0.0;
    for (Idx t = 1; t <= len; ++t) {
        const double x = in[from + t - 1];
        const double dt = static_cast<double>(t);
        st += dt;
        sx += x;
        stx += dt * x;
        stt += dt * dt;
        sxx += x * x;
    }
    const double n = static_cast<double>(len);
    const double denominator = n * stt - st * st;
    // Two points are the least that fix a line. The test comes before the divisions and before any
    // output is written, so a refused call leaves the three results as they were.
    if (len < 2 || denominator == 0.0) return MKT_INVALID;
    const double b = (n * stx - st * sx) / denominator;
    const double a = sx / n - (st / n) * b;
    double error = 0.0;
    // Two parameters are fitted, which leaves n - 2 degrees of freedom; two points lie exactly on
    // their line, so their error stays 0.
    if (len > 2) {
        // On a perfect fit rounding can leave the residual a hair below 0.
        const double residual = std::max(0.0, sxx - b * stx - a * sx);
        error = std::sqrt(residual / (n - 2.0));
    }
    *slope = static_cast<float>(b);
    *intercept = static_cast<float>(a);
    *std_error = static_cast<float>(error);
    return MKT_OK;
}

extern "C" INDICALC4_API int32_t MktHVR(float* in, float* out, int32_t n, int32_t short_len, int32_t long_len,
                                        int32_t /*start*/) {
    if (!AllGiven({in, out}) || n < 0 || short_len < 1 || long_len < 1) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray x(in, n);
        MArray y(out, n);
        // A window of k changes needs k + 1 values, so the longer length is the first index that
        // has enough for both. Earlier elements of out are left untouched.
        const Idx first = std::max(short_len, long_len);
        if (first >= n) return MKT_OK;
        MArray short_changes, long_changes;
        AllocateOrFail(short_changes, short_len);
        AllocateOrFail(long_changes, long_len);
        for (Idx i = first; i < n; ++i) {
            const double vs = ChangeDeviation(x, short_changes, i, short_len);
            const double vl = ChangeDeviation(x, long_changes, i, long_len);
            // Without any long-term spread there is nothing to divide by, and the ratio is set to
            // 100, the same as for two equal volatilities.
            y.Set(i, vl != 0.0 ? static_cast<float>(100.0 * vs / vl) : 100.0f);
        }
        return MKT_OK;
    });
}

// p1 picks the source price, p2 the kind of middle average (0 exponential, 2 simple) and p3 its
// period. p6 is the deviation window, p4 and p5 are the multiples for the upper and lower band,
// and p7 is the first index used.
extern "C" INDICALC4_API int32_t MktBollinger(float* a0, float* a1, float* a2, float* a3, float* a4, float* a5,
                                              float* a6, float* a7, int32_t n, int32_t p1, int32_t p2, int32_t p3,
                                              float p4, float p5, int32_t p6, int32_t p7) {
    if (p3 < 1 || p6 < 1 || p1 < 0 || p1 > 2 || n < 0 || p7 < 0) return MKT_INVALID;
    if (!AllGiven({a0, a1, a2, a3, a4, a5, a6, a7})) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray high(a0, n), low(a1, n), close(a2, n);
        MArray upper(a3, n), middle(a4, n), lower(a5, n), percent_b(a6, n), width_out(a7, n);
        const Idx s = p7;
        MArray source, deviation;
        AllocateOrFail(source, n);
        AllocateOrFail(deviation, n);
        // These zeros must come before the averages: the exponential one writes from s on, and its
        // early values are meant to replace them in middle.
        for (Idx i = s; i < std::min<Idx>(p6 + s, n); ++i)
            for (MArray* v : {&deviation, &upper, &middle, &lower}) v->Set(i, 0.0f);
        constexpr float kHalf = 1.0f / 2.0f;
        // The factor is a float, so its rounding enters the price even though the product is taken
        // in double; dividing by 3.0 could change the stored result.
        constexpr float kThird = 1.0f / 3.0f;
        for (Idx i = s; i < n; ++i) {
            double v = close[i];
            if (p1 == 1) v = (static_cast<double>(high[i]) + low[i]) * kHalf;
            if (p1 == 2) v = (static_cast<double>(high[i]) + low[i] + close[i]) * kThird;
            source.Set(i, static_cast<float>(v));
        }
        if (p2 == 2) SimpleAverageStage(source, middle, p3, s);
        if (p2 == 0) ExponentialStage(source, middle, p3, s);
        // The spread is measured around the source's own mean over p6 values, not around middle,
        // which may have another period or kind.
        WindowDeviations(source, deviation, p6, s + p6 - 1, n, false);
        for (Idx i = p6 + s - 1; i < n; ++i) {
            const float mid = middle[i];
            // For p1 = 1 the bands start from the bar's high and low instead of the middle. With
            // high 12, low 8, middle 10, deviation 1.5 and both multiples 2, they are 15 and 5; a
            // close of 9 then gives percent_b 40 and width_out 100.
            const double upper_base = p1 == 1 ? high[i] : mid;
            const double lower_base = p1 == 1 ? low[i] : mid;
            upper.Set(i, static_cast<float>(upper_base + static_cast<double>(p4) * deviation[i]));
            lower.Set(i, static_cast<float>(lower_base - static_cast<double>(p5) * deviation[i]));
            // The bands are read back after rounding to float, so the width and percent_b agree
            // with the values the caller receives.
            const float width = static_cast<float>(static_cast<double>(upper[i]) - lower[i]);
            percent_b.Set(i, width != 0.0f ? static_cast<float>(100.0 * (static_cast<double>(close[i]) - lower[i]) / width)
                                           : 0.0f);
            width_out.Set(i, mid != 0.0f ? static_cast<float>(100.0 * width / mid) : 0.0f);
        }
        return MKT_OK;
    });
}

extern "C" INDICALC4_API int32_t MktFormFill(float* high, float* low, float* close, float* out, int32_t n,
                                             int32_t selector, int32_t p1, int32_t p2) {
    if (selector < 0 || selector > 2 || n < 0 || p2 < 0 || !AllGiven({high, low, out})) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        // close is optional; when it is null its array gets length 0.
        const MArray h(high, n), l(low, n), c(close, close ? n : 0);
        MArray y(out, n);
        const MktBars bars{h, l, c};
        MArray narrow;
        AllocateOrFail(narrow, n);
        // The first index with p1 bars behind it, counted from p2: p1 = 4 and p2 = 2 give 5. The
        // && below tests it first, so NarrowRange is not called any earlier.
        const Idx first_narrow = static_cast<Idx>(p1) + p2 - 1;
        // Selector 1 writes its flags straight to the output; selector 2 keeps them apart, since y
        // already holds the inside-bar flags it must be combined with.
        MArray& narrow_into = selector == 1 ? y : narrow;
        for (Idx i = p2; i < n; ++i) {
            if (selector != 1) y.Set(i, InsideBar(bars, i) ? 1.0f : 0.0f);
            if (selector != 0) narrow_into.Set(i, i >= first_narrow && NarrowRange(bars, i, p1) ? 1.0f : 0.0f);
        }
        if (selector == 2)
            for (Idx i = 0; i < n; ++i) y.Set(i, narrow[i] != 0.0f && y[i] != 0.0f ? 1.0f : 0.0f);
        return MKT_OK;
    });
}
