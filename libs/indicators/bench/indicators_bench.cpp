// indicators_bench.cpp — the library's common indicators over 1,000,000
// floats, each beside a plain loop that computes the same values in one
// pass with no work arrays. Before timing, each pair is run once and the
// results compared, so the plain loop is known to do the same work. The aim
// is the library within 1.2 times its plain loop.
//
// The windowed deviations also get the fastest plain method a user could
// pick instead ("/fastest"): running sums of the values and their squares in
// double. It does not give the library's bits (those need each window summed
// in order), so it is timed beside them, not compared; the aim there is 1.5.
#include "libs/indicators/indicalc4.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Times exported indicator calls against hand-written loops fed with the same generated bars. Data
// builds those bars once, kPairs joins each library call to its plain loop and sometimes to a
// faster method, and kRegistered walks that table during static initialization to register the
// timings. Run checks a pair through SameResults before it enters the timed loop. Because that
// check is exact, the order of operations and the casts to float in the plain loops matter as much
// as their formulas.
constexpr int kCount = 1000000;

// One vector per series, because the exports take high, low and close as separate pointers.
struct Bars {
    std::vector<float> high, low, close;
};

const Bars& Data() {
    // Built on the first call and shared from then on. Run reaches this through SameResults before
    // timing starts, so generating the bars is not part of a measurement. The fixed seed gives the
    // same series on each run of a build.
    static const Bars bars = [] {
        Bars b;
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0.0, 0.6);
        std::uniform_real_distribution<double> reach(0.0, 1.5);
        double p = 100.0;
        for (int i = 0; i < kCount; ++i) {
            // The walk is held at 20 or above: from 20.3 a step of -0.8 gives 20, not 19.5. With a
            // reach below 1.5 the lows stay positive, so the ratios that divide by a price level
            // have a nonzero divisor.
            p = std::max(20.0, p + step(rng));
            b.close.push_back(static_cast<float>(p));
            // The reach is not negative, so the close lies between low and high. Each bar draws
            // from the generator in a fixed order, and reordering these lines would change the
            // series.
            b.high.push_back(static_cast<float>(p + reach(rng)));
            b.low.push_back(static_cast<float>(p - reach(rng)));
        }
        return b;
    }();
    return bars;
}

using Out = std::vector<float>;

// Periods reach the plain loops as run-time values, as they reach the
// library: a period the compiler could see would let it unroll the windows.
int Runtime(int period) {
    benchmark::DoNotOptimize(period);
    return period;
}

// ---- plain loops ----

void PlainSimple(const float* x, float* y, int n, int p) {
    float sum = 0.0f;
    for (int i = 0; i < p && i < n; ++i) {
        sum += x[i];
        y[i] = 0.0f;
    }
    // A series shorter than the period keeps just the zeros written above; otherwise the last of
    // them is replaced by the first average.
    if (p - 1 >= n) return;
    y[p - 1] = sum / static_cast<float>(p);
    for (int i = p; i < n; ++i) {
        // The new value is added before the old one is dropped, and the float result depends on
        // that order. For p = 3 and values 1, 2, 3, 4 the sum goes from 6 to (6 + 4) - 1 = 9, and
        // the average from 2 to 3.
        sum = (sum + x[i]) - x[i - p];
        y[i] = sum / static_cast<float>(p);
    }
}

void PlainExponential(const float* x, float* y, int n, int p) {
    const float k = static_cast<float>(2.0 / (p + 1));
    // The complement is taken from k after its rounding to float, so the two weights belong to the
    // same rounded factor. For p = 3 the factor is 0.5, and a step from 10 to a price of 14 gives
    // 12.
    const double keep = 1.0 - k;
    // The first price is the seed, so there is no warm-up stretch, and n must be at least 1.
    float prev = x[0];
    y[0] = prev;
    for (int i = 1; i < n; ++i) {
        prev = static_cast<float>(prev * keep + static_cast<double>(k) * x[i]);
        y[i] = prev;
    }
}

void PlainWilder(const float* x, float* y, int n, int p) {
    float sum = 0.0f;
    // The seed loop reads p values without looking at n, so the series must hold at least p.
    for (int i = 0; i < p; ++i) {
        sum += x[i];
        y[i] = 0.0f;
    }
    float prev = static_cast<float>(static_cast<double>(sum) / p);
    y[p - 1] = prev;
    for (int i = p; i < n; ++i) {
        // With p = 14, a previous average of 10 and a new value of 24, the result is (24 + 10 *
        // 13) / 14 = 11.
        prev = static_cast<float>((x[i] + static_cast<double>(prev) * (p - 1)) / p);
        y[i] = prev;
    }
}

void PlainRsi(const float* x, float* y, int n, int p) {
    float gain_sum = 0.0f, loss_sum = 0.0f, gain = 0.0f, loss = 0.0f;
    for (int i = 1; i < n; ++i) {
        const float move = x[i] - x[i - 1];
        const float g = move > 0.0f ? move : 0.0f, l = move < 0.0f ? -move : 0.0f;
        // The first p - 1 moves are just summed and the move at i == p completes the seed, so
        // output starts at index p. Earlier elements are not written and keep what the caller put
        // there; SameResults prefills both sides alike for this reason.
        if (i < p) {
            gain_sum += g;
            loss_sum += l;
            continue;
        }
        if (i == p) {
            gain = (gain_sum + g) / static_cast<float>(p);
            loss = (loss_sum + l) / static_cast<float>(p);
        } else {
            gain = static_cast<float>((static_cast<double>(gain) * (p - 1) + g) / p);
            loss = static_cast<float>((static_cast<double>(loss) * (p - 1) + l) / p);
        }
        // A gain of 2 against a loss of 1 gives 100 - 100 / 3, about 66.67. With no loss the ratio
        // has no divisor, and the result is set to 100.
        y[i] = loss != 0.0f ? static_cast<float>(100.0 - 100.0 / (static_cast<double>(gain) / loss + 1.0)) : 100.0f;
    }
}

void PlainAtr(const Bars& b, float* y, int n, int p) {
    float sum = 0.0f, prev = 0.0f;
    for (int i = 0; i < n; ++i) {
        float range = std::fabs(b.high[i] - b.low[i]);
        // Bar 0 has no previous close, so its range is high minus low alone.
        if (i > 0)
            range = std::max({range, std::fabs(b.high[i] - b.close[i - 1]), std::fabs(b.low[i] - b.close[i - 1])});
        if (i < p) {
            sum += range;
            y[i] = 0.0f;
            // The seed replaces the zero just written at p - 1 and starts the recursion that the
            // later bars continue.
            if (i == p - 1) y[i] = prev = sum / static_cast<float>(p);
        } else {
            y[i] = prev = static_cast<float>((range + static_cast<double>(prev) * (p - 1)) / p);
        }
    }
}

void PlainStochastic(const Bars& b, float* y, int n, int L) {
    for (int i = L - 1; i < n; ++i) {
        float hh = b.high[i - L + 1], ll = b.low[i - L + 1];
        for (int j = i - L + 2; j <= i; ++j) {
            hh = std::max(hh, b.high[j]);
            ll = std::min(ll, b.low[j]);
        }
        // The lowest low is widened before the subtraction, so the differences are taken in double
        // and rounded once at the end. Elements before L - 1 are left unwritten.
        y[i] = hh != ll ? static_cast<float>(100.0 * (b.close[i] - static_cast<double>(ll)) / (static_cast<double>(hh) - ll))
                        : 0.0f;
    }
}

void PlainMacd(const float* x, float* line, float* signal, int n, int fast, int slow, int sig) {
    const float kf = static_cast<float>(2.0 / (fast + 1)), ks = static_cast<float>(2.0 / (slow + 1)),
                kg = static_cast<float>(2.0 / (sig + 1));
    // Both averages start from the first price, so the line and its signal begin at exactly 0.
    float f = x[0], s = x[0];
    line[0] = 0.0f;
    float g = signal[0] = 0.0f;
    for (int i = 1; i < n; ++i) {
        f = static_cast<float>(f * (1.0 - kf) + static_cast<double>(kf) * x[i]);
        s = static_cast<float>(s * (1.0 - ks) + static_cast<double>(ks) * x[i]);
        // The difference is rounded to float before it feeds the signal, so the signal follows the
        // stored line. With periods 12 and 26, a first rise of 1 moves the averages by 2/13 and
        // 2/27, which puts the line near 0.08.
        const float l = f - s;
        line[i] = l;
        g = static_cast<float>(g * (1.0 - kg) + static_cast<double>(kg) * l);
        signal[i] = g;
    }
}

void PlainBollinger(const Bars& b, Out* o, int n, int p, float up, float down) {
    float* upper = o[0].data();
    float* mid = o[1].data();
    float* lower = o[2].data();
    float* pb = o[3].data();
    float* width_out = o[4].data();
    const float* x = b.close.data();
    // The middle line comes from a running sum, while the deviation below sums each window afresh
    // for its own mean. The two means can differ in their last bits, so one cannot stand in for
    // the other.
    PlainSimple(x, mid, n, p);
    for (int i = 0; i < p - 1; ++i) upper[i] = lower[i] = 0.0f;
    for (int i = p - 1; i < n; ++i) {
        float sum = 0.0f;
        for (int j = i - p + 1; j <= i; ++j) sum += x[j];
        const float mean = sum / static_cast<float>(p);
        float squares = 0.0f;
        for (int j = i - p + 1; j <= i; ++j) {
            const double d = static_cast<double>(x[j]) - mean;
            squares = static_cast<float>(squares + d * d);
        }
        // The root is rounded to float and then widened again; keeping it in double could change
        // the last bit of the bands.
        const double dev = static_cast<float>(std::sqrt(static_cast<double>(squares) / p));
        upper[i] = static_cast<float>(mid[i] + up * dev);
        lower[i] = static_cast<float>(mid[i] - down * dev);
        const float width = upper[i] - lower[i];
        // With bands at 110 and 90, a middle of 100 and a close of 105, the position is 100 * 15 /
        // 20 = 75 and the width is 20. Bands that coincide give a position of 0.
        pb[i] = width != 0.0f ? static_cast<float>(100.0 * (static_cast<double>(x[i]) - lower[i]) / width) : 0.0f;
        width_out[i] = mid[i] != 0.0f ? static_cast<float>(100.0 * width / mid[i]) : 0.0f;
    }
}

// The population deviation of each window, summed in order as the library does.
void PlainDeviation(const float* x, float* y, int n, int p) {
    for (int i = 0; i < p - 1 && i < n; ++i) y[i] = 0.0f;
    for (int i = p - 1; i < n; ++i) {
        float sum = 0.0f;
        for (int j = i - p + 1; j <= i; ++j) sum += x[j];
        const float mean = sum / static_cast<float>(p);
        float squares = 0.0f;
        for (int j = i - p + 1; j <= i; ++j) {
            const double d = static_cast<double>(x[j]) - mean;
            // The sum of squares is rounded to float after each addition, so a window has to be
            // walked from oldest to newest. The window 2, 4, 4, 4, 5, 5, 7, 9 has mean 5 and
            // squares adding up to 32, hence a deviation of 2.
            squares = static_cast<float>(squares + d * d);
        }
        y[i] = static_cast<float>(std::sqrt(static_cast<double>(squares) / p));
    }
}

// The library's lane loop as it was before a window of one price was given
// exactly 0: windows side by side, each summed in order, with nothing else in
// the summing loop, so the compiler keeps the lanes in vector registers. On
// data without flat windows it gives the library's bits, so the library's
// deviations are timed against it: telling flat windows must cost next to
// nothing.
constexpr int kLanes = 32;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
// GCC builds an AVX2 version and a baseline version of the function and picks one for the
// processor at run time; under the other conditions a single version is built.
#define QV_BENCH_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_BENCH_CLONES
#endif

// Fills out[0 .. kLanes - 1] with the deviations of windows starting at window_start, window_start
// + 1 and so on. It reads count + kLanes - 1 floats, which the caller must have available.
QV_BENCH_CLONES
void LanesBeforeFlatCheck(const float* window_start, int count, double divisor, float* out) {
    float sum[kLanes] = {};
    for (int j = 0; j < count; ++j) {
        const float* w = window_start + j;
        // Lane k adds element j of its own window, so each window is still summed in order. The
        // lanes do not depend on one another, which lets them share a vector register without
        // reordering any float sum.
        for (int k = 0; k < kLanes; ++k) sum[k] += w[k];
    }
    float mean[kLanes];
    // Dividing in double and rounding to float gives the same mean as the float division in the
    // scalar loops.
    for (int k = 0; k < kLanes; ++k) mean[k] = static_cast<float>(static_cast<double>(sum[k]) / static_cast<double>(count));
    float squares[kLanes] = {};
    for (int j = 0; j < count; ++j) {
        const float* w = window_start + j;
        for (int k = 0; k < kLanes; ++k) {
            const double d = static_cast<double>(w[k]) - static_cast<double>(mean[k]);
            squares[k] = static_cast<float>(static_cast<double>(squares[k]) + d * d);
        }
    }
    for (int k = 0; k < kLanes; ++k) out[k] = static_cast<float>(std::sqrt(static_cast<double>(squares[k]) / divisor));
}

void DeviationBeforeFlatCheck(const float* x, float* y, int n, int p) {
    for (int i = 0; i < p - 1 && i < n; ++i) y[i] = 0.0f;
    int i = p - 1;
    // The last window of a block ends at i + kLanes - 1, so the condition keeps reads and writes
    // inside n. With n = 1,000,000 and p = 20 there are 999,981 windows: 31,249 full blocks, and
    // 13 windows left for the scalar loop.
    for (; i + kLanes <= n; i += kLanes) LanesBeforeFlatCheck(x + (i - p + 1), p, static_cast<double>(p), y + i);
    for (; i < n; ++i) {
        float sum = 0.0f;
        for (int j = i - p + 1; j <= i; ++j) sum += x[j];
        const float mean = sum / static_cast<float>(p);
        float squares = 0.0f;
        for (int j = i - p + 1; j <= i; ++j) {
            const double d = static_cast<double>(x[j]) - mean;
            squares = static_cast<float>(squares + d * d);
        }
        y[i] = static_cast<float>(std::sqrt(static_cast<double>(squares) / p));
    }
}

// ---- the fastest plain methods: running sums in double ----

void FastestDeviation(const float* x, float* y, int n, int p) {
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = x[i];
        sum += v;
        squares += v * v;
        // The value that left the window is removed after the new one is added, which leaves
        // exactly p values in both sums. The work per element is therefore the same for a window
        // of 20 as for one of 200.
        if (i >= p) {
            const double gone = x[i - p];
            sum -= gone;
            squares -= gone * gone;
        }
        if (i < p - 1) {
            y[i] = 0.0f;
            continue;
        }
        const double mean = sum / p;
        // Rounding can push the difference slightly below zero when a window is nearly flat, and
        // the root would then be NaN, hence the floor at 0. For the window 1, 3 it is 10 / 2 - 4 =
        // 1.
        y[i] = static_cast<float>(std::sqrt(std::max(0.0, squares / p - mean * mean)));
    }
}

void FastestBollinger(const Bars& b, Out* o, int n, int p, float up, float down) {
    float* upper = o[0].data();
    float* mid = o[1].data();
    float* lower = o[2].data();
    float* pb = o[3].data();
    float* width_out = o[4].data();
    const float* x = b.close.data();
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = x[i];
        sum += v;
        squares += v * v;
        if (i >= p) {
            const double gone = x[i - p];
            sum -= gone;
            squares -= gone * gone;
        }
        if (i < p - 1) {
            // The position and width outputs are not written during the warm-up, as in
            // PlainBollinger.
            upper[i] = mid[i] = lower[i] = 0.0f;
            continue;
        }
        const double mean = sum / p;
        const double dev = std::sqrt(std::max(0.0, squares / p - mean * mean));
        mid[i] = static_cast<float>(mean);
        upper[i] = static_cast<float>(mean + up * dev);
        lower[i] = static_cast<float>(mean - down * dev);
        // The width comes from the bands after their rounding to float, so it matches the stored
        // bands and is exactly 0 when they coincide.
        const double width = upper[i] - lower[i];
        pb[i] = width != 0.0 ? static_cast<float>(100.0 * (x[i] - lower[i]) / width) : 0.0f;
        width_out[i] = mean != 0.0 ? static_cast<float>(100.0 * width / mean) : 0.0f;
    }
}

// ---- the pairs ----

struct Pair {
    const char* name;
    // Both Run and SameResults allocate exactly this many arrays, so no function of the pair may
    // index beyond it.
    int outputs;
    // The lambdas in the table capture nothing, which is what allows them to convert to plain
    // function pointers.
    void (*library)(Out*);
    void (*plain)(Out*);
    // Left null where there is no faster method, and then no third timing is registered.
    void (*fastest)(Out*) = nullptr;
};

// The cast gives the library calls a non-const pointer, but the bars are const and shared by all
// pairs, so nothing may write through it.
float* In() { return const_cast<float*>(Data().close.data()); }
float* High() { return const_cast<float*>(Data().high.data()); }
float* Low() { return const_cast<float*>(Data().low.data()); }

// The registered lambdas hold references to these entries, so the table needs static storage, and
// it is defined before kRegistered, which walks it.
const Pair kPairs[] = {
    {"Simple20", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 13, 20, 0, 0, 0); },
     [](Out* o) { PlainSimple(In(), o[0].data(), kCount, Runtime(20)); }},
    {"Exponential20", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 6, 20, 0, 0, 0); },
     [](Out* o) { PlainExponential(In(), o[0].data(), kCount, Runtime(20)); }},
    {"Wilder14", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 8, 4, 14, 0, 0); },
     [](Out* o) { PlainWilder(In(), o[0].data(), kCount, Runtime(14)); }},
    {"Rsi14", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 12, 14, 0, 0, 0); },
     [](Out* o) { PlainRsi(In(), o[0].data(), kCount, Runtime(14)); }},
    {"Atr14", 1, [](Out* o) { MktIndicatorC(High(), Low(), In(), o[0].data(), kCount, 1, 4, 14, 0, 0); },
     [](Out* o) { PlainAtr(Data(), o[0].data(), kCount, Runtime(14)); }},
    {"Stochastic14", 1, [](Out* o) { MktIndicatorC(High(), Low(), In(), o[0].data(), kCount, 7, 14, 0, 0, 0); },
     [](Out* o) { PlainStochastic(Data(), o[0].data(), kCount, Runtime(14)); }},
    {"Macd12_26_9", 2,
     [](Out* o) { MktIndicatorB(In(), o[0].data(), o[1].data(), kCount, 2, 0, 12, 26, 9, 0); },
     [](Out* o) { PlainMacd(In(), o[0].data(), o[1].data(), kCount, Runtime(12), Runtime(26), Runtime(9)); }},
    {"Bollinger20", 5,
     [](Out* o) {
         MktBollinger(High(), Low(), In(), o[0].data(), o[1].data(), o[2].data(), o[3].data(), o[4].data(), kCount, 0,
                      2, 20, 2.0f, 2.0f, 20, 0);
     },
     [](Out* o) { PlainBollinger(Data(), o, kCount, Runtime(20), 2.0f, 2.0f); },
     [](Out* o) { FastestBollinger(Data(), o, kCount, Runtime(20), 2.0f, 2.0f); }},
    // The deviation over windows of 20, 50 and 200: the time grows with the
    // window, since each window is summed in order.
    {"Deviation20", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 14, 20, 0, 0, 0); },
     [](Out* o) { PlainDeviation(In(), o[0].data(), kCount, Runtime(20)); },
     [](Out* o) { FastestDeviation(In(), o[0].data(), kCount, Runtime(20)); }},
    // The deviation of 20 beside the lane loop it was before flat windows
    // were told apart: the aim is 1.05.
    {"StdDev20", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 14, 20, 0, 0, 0); },
     [](Out* o) { DeviationBeforeFlatCheck(In(), o[0].data(), kCount, Runtime(20)); }},
    {"Deviation50", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 14, 50, 0, 0, 0); },
     [](Out* o) { PlainDeviation(In(), o[0].data(), kCount, Runtime(50)); },
     [](Out* o) { FastestDeviation(In(), o[0].data(), kCount, Runtime(50)); }},
    {"Deviation200", 1, [](Out* o) { MktIndicatorA(In(), o[0].data(), kCount, 14, 200, 0, 0, 0); },
     [](Out* o) { PlainDeviation(In(), o[0].data(), kCount, Runtime(200)); },
     [](Out* o) { FastestDeviation(In(), o[0].data(), kCount, Runtime(200)); }},
};

// Runs both sides once on outputs prefilled alike and compares every element.
bool SameResults(const Pair& pair) {
    // The prefill of -1 exposes a difference in warm-up handling: a zero written on one side does
    // not equal an element left alone on the other.
    std::vector<Out> a(static_cast<std::size_t>(pair.outputs), Out(kCount, -1.0f));
    std::vector<Out> b = a;
    pair.library(a.data());
    pair.plain(b.data());
    // The comparison is exact, without tolerance, and a NaN on either side makes it fail.
    return a == b;
}

void Run(benchmark::State& state, const Pair& pair, void (*which)(Out*)) {
    // The check sits outside the timed loop and compares library with plain even when the fastest
    // method is being timed.
    if (!SameResults(pair)) {
        state.SkipWithError("the plain loop and the library disagree");
        return;
    }
    // Filling the arrays here touches their memory before the clock starts, so first-use page
    // faults are not charged to the indicator.
    std::vector<Out> outputs(static_cast<std::size_t>(pair.outputs), Out(kCount, 0.0f));
    for (auto _ : state) {
        which(outputs.data());
        // Making the output pointer visible and then clobbering memory keeps the compiler from
        // discarding the stores as unused.
        benchmark::DoNotOptimize(outputs.front().data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The initializer runs for its side effect: the benchmarks are registered before main starts, and
// the value itself carries no information.
const bool kRegistered = [] {
    for (const Pair& pair : kPairs) {
        benchmark::RegisterBenchmark((std::string(pair.name) + "/library").c_str(),
                                     [&pair](benchmark::State& s) { Run(s, pair, pair.library); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(pair.name) + "/plain").c_str(),
                                     [&pair](benchmark::State& s) { Run(s, pair, pair.plain); })
            ->Unit(benchmark::kMillisecond);
        if (pair.fastest)
            benchmark::RegisterBenchmark((std::string(pair.name) + "/fastest").c_str(),
                                         [&pair](benchmark::State& s) { Run(s, pair, pair.fastest); })
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
