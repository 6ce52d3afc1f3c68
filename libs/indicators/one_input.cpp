// one_input.cpp — MktIndicatorA: one output series from one input series.
#include "libs/indicators/export_guard.h"
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/one_input.h"
#include "libs/indicators/stages.h"

#include <algorithm>
#include <cmath>

namespace indicalc {

// Turns one series into another by a numeric selector: MktIndicatorA checks the shared arguments,
// wraps the caller's arrays and hands x, y and the parameters to one calculation, which checks its
// own periods where it has limits and returns a status. Simple indicators run in one pass here or
// go straight to a stage from stages.h; the oscillator and the stochastics first fill scratch
// arrays and then combine them into y. Positions without a full window generally get 0, but the
// strength index puts 100 there and HistoricalVolatility writes a single value. No state survives
// a call, so a series is computed again in full each time.
int LogVolatility(const MArray& x, MArray& y, Idx w, Idx start) {
    if (w < 2) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    for (Idx i = start; i < end && i < start + w - 1; ++i) y.Set(i, 0.0f);
    const double divisor = static_cast<double>(w - 1);
    for (Idx i = start + w - 1; i < end; ++i) {
        float sum = 0.0f;
        for (Idx j = i - w + 2; j <= i; ++j)
            sum = static_cast<float>(static_cast<double>(sum) + std::fabs(LogChange(x, j)));
        y.Set(i, static_cast<float>(std::sqrt(static_cast<double>(sum) / divisor)));
    }
    return MKT_OK;
}

namespace {

// Smooths raw and range twice (periods a, then b) and stores their ratio in percent.
int DoubleSmoothedRatio(MArray& raw, MArray& range, MArray& y, Idx a, Idx b, Idx f, Idx start) {
    // One scratch array serves both series: the first pass goes from the series into once, the
    // second back over the series itself. After the loop raw and range hold their smoothed forms,
    // so their original contents are gone.
    MArray once;
    AllocateOrFail(once, raw.Length());
    for (MArray* series : {&raw, &range}) {
        int rc = ExponentialStage(*series, once, a, start);
        if (rc == MKT_OK) rc = ExponentialStage(once, *series, b, start);
        if (rc != MKT_OK) return rc;
    }
    RatioInPercent(raw, range, y, f, start);
    return MKT_OK;
}

// The first state comes from the sign of x[start], later ones from the direction of the moves. A
// flip needs k opposing moves in a row, since a move along the state resets the counter. With k =
// 2, the values 5, 4, 3 give 1, 1, -1.
int TrendState(const MArray& x, MArray& y, Idx k, Idx start) {
    const Idx end = EndOf({&x, &y});
    if (start >= end) return MKT_OK;
    int state = x[start] >= 0.0f ? 1 : -1;
    y.Set(start, static_cast<float>(state));
    Idx counter = 0;
    for (Idx i = start + 1; i < end; ++i) {
        const int direction = x[i - 1] > x[i] ? -1 : 1;   // unchanged counts as up
        if (direction == state) {
            counter = 0;
        } else if (++counter >= k) {
            state = direction;
            counter = 0;
        }
        y.Set(i, static_cast<float>(state));
    }
    return MKT_OK;
}

// Reports a direction only once k successive moves agree; an unchanged value is a direction of its
// own, 0, and so breaks a run. With k = 2, the values 1, 2, 3, 2, 1 give 0, 0, 1, 0, -1.
int DirectionRun(const MArray& x, MArray& y, Idx k, Idx start) {
    const Idx end = EndOf({&x, &y});
    if (start >= end) return MKT_OK;
    y.Set(start, 0.0f);
    int previous = 0, held = 0;
    Idx run = 0;
    for (Idx i = start + 1; i < end; ++i) {
        const int direction = x[i] > x[i - 1] ? 1 : (x[i] < x[i - 1] ? -1 : 0);
        if (k <= 1) {
            held = direction;
        } else if (direction != previous) {
            run = 1;
            held = 0;
        } else if (++run >= k) {
            held = direction;
        }
        previous = direction;
        y.Set(i, static_cast<float>(held));
    }
    return MKT_OK;
}

// The sample deviation of the log changes at start .. w-1; reads x[start - 1].
int HistoricalVolatility(const MArray& x, MArray& y, Idx w, Idx start) {
    // The changes are read up to index w - 1, so w may not exceed the length of x.
    if (w < 1 || w > x.Length()) return MKT_INVALID;
    MArray changes;
    AllocateOrFail(changes, w);
    for (Idx i = start; i < w; ++i) changes.Set(i, static_cast<float>(LogChange(x, i)));
    // The result is one number for the whole call, so only y[0] is written. The sample form
    // divides by w - 1; for w = 1 WindowDeviation returns 0 instead of dividing by zero.
    y.Set(0, static_cast<float>(WindowDeviation(changes, 0, w, true)));
    return MKT_OK;
}

// An unknown type or a bad period is refused by MovingAverage before y is touched. Warm-up zeros
// of the slow average are subtracted as they stand: with type 2, fast 3, slow 5 and start 0,
// indices 2 and 3 hold the fast average itself.
int Oscillator(const MArray& x, MArray& y, int type, Idx fast, Idx slow, Idx start) {
    MArray f, s;
    AllocateOrFail(f, x.Length());
    AllocateOrFail(s, x.Length());
    int rc = MovingAverage(x, f, type, fast, start);
    if (rc == MKT_OK) rc = MovingAverage(x, s, type, slow, start);
    if (rc != MKT_OK) return rc;
    DifferenceStage(f, s, y, start);
    return MKT_OK;
}

// Zeros for the first k elements, then a function of x[i] and x[i - k].
template <class F>
int Lagged(const MArray& x, MArray& y, Idx k, Idx start, F value) {
    if (k < 1) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    for (Idx i = start; i < end && i < start + k; ++i) y.Set(i, 0.0f);
    // The ascending order matters: the callback of selector 11 reads y[i - 1], which this loop has
    // just stored.
    for (Idx i = start + k; i < end; ++i) y.Set(i, value(i));
    return MKT_OK;
}

int Deviation(const MArray& x, MArray& y, Idx w, Idx start) {
    if (w < 1) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    for (Idx i = start; i < end && i < start + w - 1; ++i) y.Set(i, 0.0f);
    // The last argument selects the population form, which divides by w rather than w - 1, so a
    // window of one value is allowed.
    WindowDeviations(x, y, w, start + w - 1, end, false);
    return MKT_OK;
}

}  // namespace

// The Wilder averages of the gains and the losses are kept together in one
// pass, and the index is stored as they go. The index begins at p itself:
// where the averages have not begun (below start and through their warm-up)
// they are 0, and the index there is 100.
int RelativeStrength(const MArray& x, MArray& y, Idx p, Idx start) {
    if (p < 1 || start < 0) return MKT_INVALID;
    const Idx end = EndOf({&x, &y});
    // Calls for indices below p are dropped here, so the loops below need not test for them. A
    // zero loss gives 100 without dividing; a gain of 3 against a loss of 1 gives 100 - 100 / 4 =
    // 75.
    auto store = [&y, p](Idx i, double gain, double loss) {
        if (i >= p) y.Set(i, loss != 0.0 ? static_cast<float>(100.0 - 100.0 / (gain / loss + 1.0)) : 100.0f);
    };
    for (Idx i = p; i < std::min<Idx>(start, end); ++i) store(i, 0.0, 0.0);
    if (start >= end) return MKT_OK;
    // With fewer than p moves available, the average lands on the last element and covers the
    // moves there are.
    const Idx last_warm = std::min(end - 1, start + p);   // the first averages land here
    const double dp = static_cast<double>(p);
    float gain_sum = 0.0f, loss_sum = 0.0f;
    for (Idx i = start; i < last_warm; ++i) {
        // The move into start would need x[start - 1], which lies before the data in use, so
        // summing begins one later.
        if (i > start) {
            const float move = x[i] - x[i - 1];
            gain_sum += move > 0.0f ? move : 0.0f;
            loss_sum += move < 0.0f ? -move : 0.0f;
        }
        store(i, 0.0, 0.0);
    }
    // A single usable value has no move; leaving here also keeps added from being 0 in the
    // division below.
    if (last_warm == start) {
        store(start, 0.0, 0.0);
        return MKT_OK;
    }
    const float last_move = x[last_warm] - x[last_warm - 1];
    gain_sum += last_move > 0.0f ? last_move : 0.0f;
    loss_sum += last_move < 0.0f ? -last_move : 0.0f;
    const double added = static_cast<double>(last_warm - start);
    float gain = static_cast<float>(static_cast<double>(gain_sum) / added);
    float loss = static_cast<float>(static_cast<double>(loss_sum) / added);
    store(last_warm, gain, loss);
    // From here each average keeps p - 1 parts of its old value and takes one part of the new
    // move. Both are rounded to float at each step, so a change in the rounding carries on into
    // later values.
    for (Idx i = last_warm + 1; i < end; ++i) {
        const float move = x[i] - x[i - 1];
        gain = static_cast<float>((static_cast<double>(gain) * (dp - 1.0) + (move > 0.0f ? move : 0.0f)) / dp);
        loss = static_cast<float>((static_cast<double>(loss) * (dp - 1.0) + (move < 0.0f ? -move : 0.0f)) / dp);
        store(i, gain, loss);
    }
    return MKT_OK;
}

int StochasticOfSeries(const MArray& x, MArray& y, Idx L, Idx start) {
    if (L < 1) return MKT_INVALID;
    MArray raw, range;
    AllocateOrFail(raw, x.Length());
    AllocateOrFail(range, x.Length());
    // The series stands in for high, low and value alike. With L = 3, the values 2, 6, 5 give a
    // raw value of 3 over a range of 4, so 75; a window of equal values has range 0 and gives 0.
    StochasticCore(x, x, x, raw, range, L, start);
    RatioInPercent(raw, range, y, start + L - 1, start);
    return MKT_OK;
}

int DoubleSmoothedStochastic(const MArray& high, const MArray& low, const MArray& value, MArray& y,
                             Idx L, Idx a, Idx b, Idx start) {
    if (L < 1 || a < 1 || b < 1) return MKT_INVALID;
    MArray raw, range;
    AllocateOrFail(raw, value.Length());
    AllocateOrFail(range, value.Length());
    StochasticCore(high, low, value, raw, range, L, start);
    // Smoothing is seeded at start, but the ratio is shown only from start + L - 1, the first
    // index with a full window; the positions between get 0.
    return DoubleSmoothedRatio(raw, range, y, a, b, start + L - 1, start);
}

}  // namespace indicalc

using namespace indicalc;

extern "C" INDICALC4_API int32_t MktIndicatorA(float* in, float* out, int32_t n, int32_t selector,
                                               int32_t p1, int32_t p2, int32_t p3, int32_t start) {
    // Only what the selectors have in common is checked here; the limits of p1 to p3 differ by
    // selector and are left to the functions called.
    if (selector < 0 || selector > 17 || n < 0 || start < 0 || !AllGiven({in, out})) return MKT_INVALID;
    return Guarded([&]() -> int32_t {
        const MArray x(in, n);
        MArray y(out, n);
        switch (selector) {
        case 0: return LogVolatility(x, y, p1, start);
        case 1: return DoubleSmoothedStochastic(x, x, x, y, p1, p2, p3, start);
        // The last argument picks the side: false takes the losses as magnitudes, true, in cases
        // 16 and 17, the gains.
        case 2: return GainLossAverage(x, y, p1, start, false);
        case 3: return GainLossSum(x, y, p1, start, false);
        case 4: return TrendState(x, y, p1, start);
        case 5: return DirectionRun(x, y, p1, start);
        case 6: return ExponentialStage(x, y, p1, start);
        case 7: return HistoricalVolatility(x, y, p1, start);
        // Here p1 is the type of average and p2 its period; case 9 reads type, fast period and
        // slow period in that order.
        case 8: return MovingAverage(x, y, p1, p2, start);
        case 9: return Oscillator(x, y, p1, p2, p3, start);
        case 10:
            return Lagged(x, y, p1, start, [&](Idx i) {
                return static_cast<float>(static_cast<double>(x[i]) - x[i - p1]);
            });
        // Gives the value as a percentage of the one p1 places back, not the change: 110 after 100
        // gives 110.
        case 11: {
            // A zero base carries the previous output, or 0 at the first index.
            const Idx first = static_cast<Idx>(start) + p1;
            return Lagged(x, y, p1, start, [&](Idx i) {
                const double base = x[i - p1];
                if (base != 0.0) return static_cast<float>(100.0 * x[i] / base);
                return i == first ? 0.0f : y[i - 1];
            });
        }
        case 12: return RelativeStrength(x, y, p1, start);
        case 13: return SimpleAverageStage(x, y, p1, start);
        case 14: return Deviation(x, y, p1, start);
        case 15: return StochasticOfSeries(x, y, p1, start);
        case 16: return GainLossAverage(x, y, p1, start, true);
        case 17: return GainLossSum(x, y, p1, start, true);
        }
        return MKT_INVALID;
    });
}
