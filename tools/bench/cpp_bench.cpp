// A custom price projection on a chart of 10,000 bars with 400 primary
// swings: for every swing a retracement (4 ratios) and an alternate
// projection (5 ratios) commit their levels the way the price tools report
// them (each level's row of texts appended, then one sort and one binning
// per commit), and the bins are laid out for painting at the end; beside a
// plain loop that computes the same level prices into an array, sorts them
// once and bins them once. Counters: the time of the whole projection in
// microseconds, the plain loop's, their ratio (the aim is within 3x), and
// the rows and bins made. The times are the thread's processor time, so a
// machine busy with other work does not stretch one side more than the other.
#include "tools/cpp_projection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace cpp_bench {

constexpr int kBars = 10000;
constexpr int kSwingBars = 25;  // a pivot every 25 bars: 400 pivots
constexpr double kBinSize = 0.25;
constexpr double kRetRatios[] = {0.382, 0.5, 0.618, 0.786};
constexpr double kAppRatios[] = {0.618, 1.0, 1.272, 1.618, 2.618};

struct TPivotAt {
    double price;
    char type;
    std::string date;   // its long date, as the grid shows it
};

std::vector<TPivotAt> Pivots() {
    std::vector<TPivotAt> pivots;
    double base = 100;
    for (int b = kSwingBars, i = 0; b <= kBars; b += kSwingBars, ++i) {
        // Swings of 4 to 12 points drifting upward, lows and highs in turn.
        base += (i % 7) * 0.3;
        const bool high = i % 2 == 1;
        const double price = high ? base + 4 + (i * 37 % 9) : base - (i * 13 % 5);
        char date[32];
        std::snprintf(date, sizeof date, "Mon %d-Jan-%d", 1 + i % 28, 1990 + b / 260);
        pivots.push_back({price, high ? 'H' : 'L', date});
    }
    return pivots;
}

const std::vector<TPivotAt>& Scene() {
    static const std::vector<TPivotAt> pivots = Pivots();
    return pivots;
}

float Level(bool app, const std::vector<TPivotAt>& p, size_t k, double r) {
    if (!app) return static_cast<float>(p[k].price - r * (p[k].price - p[k - 1].price));
    return static_cast<float>(p[k].price + r * (p[k - 1].price - p[k - 2].price));
}

TProjectionAnchor Anchor(const TPivotAt& p) {
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", p.price);
    return {p.date, price, p.type};
}

// One tool's commit: its rows, then one sort and one binning.
void Commit(TCppProjection& cpp, const std::vector<TPivotAt>& p, size_t k, bool app) {
    const TProjectionAnchor first = Anchor(p[k - (app ? 2 : 1)]), second = Anchor(p[k - (app ? 1 : 0)]),
                            third = Anchor(p[k]);
    for (double r : app ? std::vector<double>(std::begin(kAppRatios), std::end(kAppRatios))
                        : std::vector<double>(std::begin(kRetRatios), std::end(kRetRatios))) {
        const float price = Level(app, p, k, r);
        char price_text[32], ratio[32];
        std::snprintf(price_text, sizeof price_text, "%.2f", static_cast<double>(price));
        std::snprintf(ratio, sizeof ratio, "%6.3f", r);
        cpp.AddRow(MakeProjectionRow(price_text, ratio, app ? " App" : " Ret", first, second, third, price));
    }
    cpp.SortByPrice();
    cpp.BuildBins();
}

int PriceToY(double price) { return static_cast<int>(2000 - 10 * price); }

size_t Projection(const std::vector<TPivotAt>& p) {
    TCppProjection cpp;
    cpp.SetBinSize(kBinSize);
    for (size_t k = 1; k < p.size(); ++k) {
        Commit(cpp, p, k, false);
        if (k >= 2) Commit(cpp, p, k, true);
    }
    return LayoutPriceHistogram(cpp.Bins(), 0, 40, PriceToY).size() + cpp.Bins().size();
}

size_t Plain(const std::vector<TPivotAt>& p) {
    std::vector<double> prices;
    for (size_t k = 1; k < p.size(); ++k) {
        for (double r : kRetRatios) prices.push_back(Level(false, p, k, r));
        if (k >= 2)
            for (double r : kAppRatios) prices.push_back(Level(true, p, k, r));
    }
    std::sort(prices.begin(), prices.end());
    std::vector<TCppBin> bins;
    for (double v : prices) {
        const double low = v - v * kBinSize / 100, high = v + v * kBinSize / 100;
        if (!bins.empty() && low < bins.back().High && bins.back().High <= high) {
            ++bins.back().Count;
            bins.back().High = high;
        } else {
            bins.push_back({low, high, 1});
        }
    }
    int largest = 0;
    for (const TCppBin& b : bins) largest = std::max(largest, b.Count);
    size_t bars = 0;
    for (const TCppBin& b : bins) {
        if (b.Count <= 0) continue;
        const int length = static_cast<int>(std::nearbyint(40.0 * b.Count / largest));
        benchmark::DoNotOptimize(PriceToY(b.High) + PriceToY(b.Low) + length);
        ++bars;
    }
    return bars + bins.size();
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both timed here so the ratio is of the same machine moment.
void BM_CustomPriceProjection(benchmark::State& state) {
    const std::vector<TPivotAt>& p = Scene();
    double cpp_s = 0, plain_s = 0;
    size_t made = 0, plain_made = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        made = Projection(p);
        benchmark::DoNotOptimize(made);
        const double t1 = ThreadSeconds();
        plain_made = Plain(p);
        benchmark::DoNotOptimize(plain_made);
        const double t2 = ThreadSeconds();
        cpp_s += t1 - t0;
        plain_s += t2 - t1;
    }
    if (made != plain_made) state.SkipWithError("the projection's bins differ from the plain loop's");
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["projection_us"] = 1e6 * cpp_s / n;
    state.counters["plain_us"] = 1e6 * plain_s / n;
    state.counters["ratio"] = plain_s > 0 ? cpp_s / plain_s : 0;
    state.counters["rows"] = static_cast<double>((p.size() - 1) * std::size(kRetRatios) + (p.size() - 2) * std::size(kAppRatios));
    state.counters["bins_and_bars"] = static_cast<double>(made);
}

}  // namespace cpp_bench

BENCHMARK(cpp_bench::BM_CustomPriceProjection)->Unit(benchmark::kMillisecond);
