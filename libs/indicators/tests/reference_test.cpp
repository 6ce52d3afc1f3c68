// The running-sum and recursive averages against a plain double-precision
// computation over a long seeded random walk (200,000 prices near 100). The
// library keeps its running values in floats, so the two part by rounding
// only. Every value must stay within a relative 5e-6 of the reference for
// the recursive averages, and within 5e-5 for the simple average, whose
// running sum gathers the rounding of every addition and removal.
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/tests/series.h"

#include <random>

using namespace indicalc_test;

namespace {

constexpr double kRecursive = 5e-6;
constexpr double kRunningSum = 5e-5;

std::vector<float> RandomWalk(std::size_t n) {
    std::mt19937 rng(20260213);
    std::normal_distribution<double> step(0.0, 0.8);
    std::vector<float> prices(n);
    double p = 100.0;
    for (auto& v : prices) {
        p += step(rng);
        if (p < 20.0) p = 40.0 - p;
        v = static_cast<float>(p);
    }
    return prices;
}

std::vector<double> SimpleReference(const std::vector<float>& x, int p) {
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t i = static_cast<std::size_t>(p) - 1; i < x.size(); ++i) {
        double sum = 0.0;
        for (int j = 0; j < p; ++j) sum += x[i - static_cast<std::size_t>(j)];
        y[i] = sum / p;
    }
    return y;
}

std::vector<double> ExponentialReference(const std::vector<float>& x, int p) {
    std::vector<double> y(x.size());
    const double k = 2.0 / (p + 1);
    y[0] = x[0];
    for (std::size_t i = 1; i < x.size(); ++i) y[i] = y[i - 1] * (1 - k) + k * x[i];
    return y;
}

std::vector<double> WilderReference(const std::vector<float>& x, int p) {
    std::vector<double> y(x.size(), 0.0);
    double sum = 0.0;
    for (int i = 0; i < p; ++i) sum += x[static_cast<std::size_t>(i)];
    y[static_cast<std::size_t>(p) - 1] = sum / p;
    for (std::size_t i = static_cast<std::size_t>(p); i < x.size(); ++i) y[i] = (x[i] + y[i - 1] * (p - 1)) / p;
    return y;
}

TEST(AveragesAgainstReference, StayWithinRoundingOfDoublePrecision) {
    std::vector<float> prices = RandomWalk(200000);
    const int n = static_cast<int>(prices.size());
    struct Case {
        const char* what;
        int type, period;
        std::vector<double> reference;
        double tolerance;
    };
    const Case cases[] = {
        {"simple 20", 2, 20, SimpleReference(prices, 20), kRunningSum},
        {"simple 200", 2, 200, SimpleReference(prices, 200), kRunningSum},
        {"exponential 20", 0, 20, ExponentialReference(prices, 20), kRecursive},
        {"exponential 200", 0, 200, ExponentialReference(prices, 200), kRecursive},
        {"Wilder 14", 4, 14, WilderReference(prices, 14), kRecursive},
        {"Wilder 100", 4, 100, WilderReference(prices, 100), kRecursive},
    };
    for (const auto& c : cases) {
        std::vector<float> out(prices.size());
        ASSERT_EQ(MktIndicatorA(prices.data(), out.data(), n, 8, c.type, c.period, 0, 0), MKT_OK) << c.what;
        double worst = 0.0;
        for (std::size_t i = 0; i < prices.size(); ++i) {
            const double e = c.reference[i];
            const double err = std::abs(out[i] - e) / std::max(1.0, std::abs(e));
            worst = std::max(worst, err);
        }
        EXPECT_LT(worst, c.tolerance) << c.what;
        RecordProperty(c.what, std::to_string(worst));
    }
}

}  // namespace
