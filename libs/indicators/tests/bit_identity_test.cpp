// Every export and selector over 200,000 seeded bars, with several parameter
// sets and starts, must give exactly the bits it gave before the library was
// made faster. Each run's outputs and result code are folded into one 64-bit
// digest, and the digests of the whole sweep are compared with the table the
// slower, plainly written code produced. Setting QV_PRINT_INDICATOR_DIGESTS
// prints the sweep's digests in the table's form.
//
// The windowed deviations, the one stage rewritten for lanes, are also
// compared element by element with a copy of their plain loop.
#include "libs/indicators/indicalc4.h"
#include "libs/indicators/m_array.h"
#include "libs/indicators/stages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <random>
#include <algorithm>
#include <vector>

namespace bit_identity_test {

constexpr std::size_t kBars = 200000;

struct BitBars {
    std::vector<float> high, low, close, open, volume;
};

const BitBars& SeededBars() {
    static const BitBars bars = [] {
        BitBars b;
        std::mt19937 rng(20261214);
        std::normal_distribution<double> step(0.0, 0.7);
        std::uniform_real_distribution<double> reach(0.0, 1.4);
        std::uniform_int_distribution<int> lots(0, 5000);
        double p = 100.0;
        for (std::size_t i = 0; i < kBars; ++i) {
            const double before = p;
            p += step(rng);
            if (p < 20.0) p = 40.0 - p;
            // Every so often a flat stretch, so ties and zero ranges occur.
            if (i % 977 < 3) p = before;
            b.open.push_back(static_cast<float>(before));
            b.close.push_back(static_cast<float>(p));
            b.high.push_back(static_cast<float>(std::max(before, p) + (i % 977 < 3 ? 0.0 : reach(rng))));
            b.low.push_back(static_cast<float>(std::min(before, p) - (i % 977 < 3 ? 0.0 : reach(rng))));
            b.volume.push_back(static_cast<float>(lots(rng)));
        }
        return b;
    }();
    return bars;
}

// FNV-1a over 64-bit words (then the bytes left over): fast enough for the
// sanitizer builds, and any changed bit changes the digest.
std::uint64_t Fold(std::uint64_t h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The arrays a call may read or write: copies of the bars (calls may write
// into them) and outputs prefilled with a value no computation produces.
// One set of arrays serves the whole sweep, refilled before each call.
struct BitCall {
    static constexpr int kMaxOutputs = 5;
    explicit BitCall(int outputs) : outputs_(outputs) {
        static std::vector<std::vector<float>> shared(5 + kMaxOutputs, std::vector<float>(kBars));
        arrays_ = &shared;
        const BitBars& b = SeededBars();
        const std::vector<float>* sources[] = {&b.high, &b.low, &b.close, &b.open, &b.volume};
        for (int i = 0; i < 5; ++i) std::copy(sources[i]->begin(), sources[i]->end(), shared[static_cast<std::size_t>(i)].begin());
        for (int i = 5; i < 5 + outputs; ++i) std::fill(shared[static_cast<std::size_t>(i)].begin(), shared[static_cast<std::size_t>(i)].end(), -777.0f);
    }
    float* A(int i) { return (*arrays_)[static_cast<std::size_t>(i)].data(); }
    std::uint64_t Digest(int rc) const {
        std::uint64_t h = 1469598103934665603ull;
        h = Fold(h, &rc, sizeof rc);
        for (int i = 0; i < 5 + outputs_; ++i) {
            const auto& a = (*arrays_)[static_cast<std::size_t>(i)];
            h = Fold(h, a.data(), a.size() * sizeof(float));
        }
        return h;
    }

private:
    int outputs_;
    std::vector<std::vector<float>>* arrays_;
};

struct Params {
    int p1, p2, p3, p4, start;
};

// p1 doubles as the average type where a selector takes one (0 exponential,
// 2 simple, 4 Wilder), so the sets reach each family.
const Params kParamSets[] = {
    {2, 2, 2, 2, 0}, {4, 14, 3, 3, 0}, {14, 3, 9, 5, 7}, {0, 20, 2, 9, 3},
};
constexpr std::size_t kSetCount = sizeof kParamSets / sizeof kParamSets[0];

// One parameter set's sweep, in a fixed order.
std::vector<std::uint64_t> Sweep(const Params& q) {
    std::vector<std::uint64_t> digests;
    const int n = static_cast<int>(kBars);
    {
        for (int s = 0; s <= 17; ++s) {
            BitCall c(1);
            // Historical volatility reads the element before its start, so
            // it is handed the prices from their second element on.
            const int skip = s == 7 ? 1 : 0;
            digests.push_back(c.Digest(MktIndicatorA(c.A(2) + skip, c.A(5), n - skip, s, q.p1, q.p2, q.p3, q.start)));
        }
        for (int s = 0; s <= 4; ++s) {
            BitCall c(2);
            c.A(5)[0] = 0.25f;
            digests.push_back(c.Digest(MktIndicatorB(c.A(2), c.A(6), c.A(5), n, s, q.p1, q.p2, q.p3, q.p4, q.start)));
        }
        for (int s = 0; s <= 9; ++s) {
            BitCall c(1);
            digests.push_back(c.Digest(MktIndicatorC(c.A(0), c.A(1), c.A(2), c.A(5), n, s, q.p1, q.p2, q.p3, q.start)));
        }
        for (int s = 0; s <= 4; ++s) {
            BitCall c(2);
            digests.push_back(
                c.Digest(MktIndicatorD(c.A(0), c.A(1), c.A(2), c.A(5), c.A(6), n, s, q.p1, q.p2, q.p3, q.p4, q.start)));
        }
        for (int s = 0; s <= 3; ++s) {
            BitCall c(3);
            digests.push_back(c.Digest(MktIndicatorE(c.A(0), c.A(1), c.A(2), c.A(5), c.A(6), c.A(7), n, s, q.p1, q.p2,
                                                     q.p3, q.p4, q.start)));
        }
        {
            BitCall c(3);
            const float up = 0.03f, down = 0.02f;
            digests.push_back(c.Digest(
                MktIndicatorG(c.A(0), c.A(1), c.A(2), c.A(5), c.A(6), c.A(7), &up, &down, n, 0, q.p2, 0, q.p1 % 5, q.start)));
        }
        for (int s = 0; s <= 5; ++s) {
            BitCall c(1);
            digests.push_back(c.Digest(MktOperatorA(c.A(2), c.A(3), c.A(5), n, s, q.start)));
        }
        for (int s = 0; s <= 3; ++s) {
            BitCall c(1);
            int32_t index = q.p1 & 1;
            const int rc = MktOperatorB(c.A(2), n, s, q.start * 1000, c.A(5), &index);
            digests.push_back(Fold(c.Digest(rc), &index, sizeof index));
        }
        {
            BitCall c(1);
            digests.push_back(c.Digest(MktHVR(c.A(2), c.A(5), n, q.p3 + 1, q.p2 + 5, q.start)));
        }
        for (int kind = 0; kind <= 2; ++kind) {
            BitCall c(5);
            digests.push_back(c.Digest(MktBollinger(c.A(0), c.A(1), c.A(2), c.A(5), c.A(6), c.A(7), c.A(8), c.A(9), n,
                                                    kind, (q.p1 & 1) ? 0 : 2, q.p2, 2.0f, 1.5f, q.p2 + q.p3, q.start)));
        }
        for (int s = 0; s <= 2; ++s) {
            BitCall c(1);
            digests.push_back(c.Digest(MktFormFill(c.A(0), c.A(1), c.A(2), c.A(5), n, s, q.p2, q.start)));
        }
    }
    return digests;
}

// The sweep's digests as the plainly written library gave them.
const std::uint64_t kExpected[] = {
#include "libs/indicators/tests/bit_identity_digests.inc"
};

constexpr std::size_t kPerSet = sizeof kExpected / sizeof kExpected[0] / kSetCount;

// One case per parameter set, so the sweep spreads over the test shards.
class IndicatorBitIdentitySweep : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IndicatorBitIdentitySweep, EverySelectorGivesTheBitsItGaveBefore) {
    const std::size_t set = GetParam();
    const std::vector<std::uint64_t> digests = Sweep(kParamSets[set]);
    if (std::getenv("QV_PRINT_INDICATOR_DIGESTS")) {
        for (std::size_t i = 0; i < digests.size(); ++i)
            std::printf("0x%016llxull,%s", static_cast<unsigned long long>(digests[i]), i % 4 == 3 ? "\n" : " ");
        std::printf("\n");
    }
    ASSERT_EQ(digests.size(), kPerSet);
    for (std::size_t i = 0; i < digests.size(); ++i)
        EXPECT_EQ(digests[i], kExpected[set * kPerSet + i]) << "parameter set " << set << ", entry " << i;
}

INSTANTIATE_TEST_SUITE_P(ParameterSets, IndicatorBitIdentitySweep, ::testing::Range<std::size_t>(0, kSetCount));

// The plain loop the deviations were written as: the window summed, its
// mean taken, then the squared distances summed, each kept in a float.
double PlainWindowDeviation(const float* a, std::int64_t from, std::int64_t count, bool sample) {
    if (count < 1 || (sample && count < 2)) return 0.0;
    float sum = 0.0f;
    bool flat = true;
    for (std::int64_t j = from; j < from + count; ++j) {
        sum = static_cast<float>(static_cast<double>(sum) + a[j]);
        flat = flat && a[j] == a[from];
    }
    if (flat) return 0.0;  // one price throughout has no spread
    const float mean = static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
    float squares = 0.0f;
    for (std::int64_t j = from; j < from + count; ++j) {
        const double d = static_cast<double>(a[j]) - mean;
        squares = static_cast<float>(static_cast<double>(squares) + d * d);
    }
    return std::sqrt(static_cast<double>(squares) / static_cast<double>(sample ? count - 1 : count));
}

TEST(IndicatorBitIdentity, WindowDeviationsMatchThePlainLoopBitForBit) {
    std::vector<float> x(SeededBars().close.begin(), SeededBars().close.begin() + 20000);
    // Large and tiny magnitudes side by side, where rounding order shows most.
    for (std::size_t i = 0; i < 500; ++i) x[i * 37] *= (i % 2) ? 1e5f : 1e-4f;
    const indicalc::MArray in(x.data(), static_cast<indicalc::Idx>(x.size()));
    for (const bool sample : {false, true}) {
        for (const std::int64_t w : {1, 2, 3, 7, 8, 9, 20, 31, 200}) {
            std::vector<float> out(x.size(), -1.0f);
            indicalc::MArray y(out.data(), static_cast<indicalc::Idx>(out.size()));
            indicalc::WindowDeviations(in, y, w, w - 1, static_cast<indicalc::Idx>(x.size()), sample);
            for (std::size_t i = static_cast<std::size_t>(w - 1); i < x.size(); ++i) {
                const float want = static_cast<float>(PlainWindowDeviation(x.data(), static_cast<std::int64_t>(i) - w + 1, w, sample));
                ASSERT_EQ(std::memcmp(&out[i], &want, sizeof want), 0)
                    << "window " << w << (sample ? " sample" : " population") << ", element " << i;
            }
            for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(w); ++i) ASSERT_EQ(out[i], -1.0f);
        }
    }
}

// The deviation as it was computed before windows of one price were told
// apart: every window, flat or not, through its rounded float mean.
double DeviationThroughTheMean(const float* a, std::int64_t from, std::int64_t count, bool sample) {
    float sum = 0.0f;
    for (std::int64_t j = from; j < from + count; ++j) sum = static_cast<float>(static_cast<double>(sum) + a[j]);
    const float mean = static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
    float squares = 0.0f;
    for (std::int64_t j = from; j < from + count; ++j) {
        const double d = static_cast<double>(a[j]) - mean;
        squares = static_cast<float>(static_cast<double>(squares) + d * d);
    }
    return std::sqrt(static_cast<double>(squares) / static_cast<double>(sample ? count - 1 : count));
}

bool OnePrice(const float* a, std::int64_t from, std::int64_t count) {
    for (std::int64_t j = from; j < from + count; ++j)
        if (!(a[j] == a[from])) return false;
    return true;
}

// Prices built to meet every way a window can end: runs of one price of
// many lengths (at prices whose float sum misses them), runs with one price
// a step of one float away somewhere inside, windows whose first and last
// prices are equal with others between, both zeros, an infinity and a NaN.
std::vector<float> VariedPrices() {
    std::vector<float> x(SeededBars().close.begin(), SeededBars().close.begin() + 24000);
    std::mt19937 rng(4077);
    std::uniform_int_distribution<int> length(1, 260);
    const float prices[] = {10.37f, 0.0003f, 99700.1f, 1.1f, 0.1f, 100.0f};
    std::size_t at = 100;
    for (int run = 0; at + 300 < x.size(); ++run) {
        const int n = length(rng);
        const float price = prices[run % 6];
        for (int j = 0; j < n; ++j) x[at + j] = price;
        switch (run % 4) {
            case 1: x[at + static_cast<std::size_t>(n / 2)] = std::nextafter(price, 2.0f * price); break;
            case 2: x[at + static_cast<std::size_t>(n / 3)] = std::nextafter(price, 0.0f); break;
            case 3: x[at + static_cast<std::size_t>(n / 2)] = price + 1.0f; break;  // the ends stay equal
            default: break;
        }
        at += static_cast<std::size_t>(n + 150 + run % 97);
    }
    // Both zeros in one run, then an infinity and a NaN each inside a run.
    for (std::size_t j = 23000; j < 23100; ++j) x[j] = (j % 2) ? 0.0f : -0.0f;
    for (std::size_t j = 23300; j < 23400; ++j) x[j] = 5.0f;
    x[23350] = std::numeric_limits<float>::infinity();
    for (std::size_t j = 23600; j < 23700; ++j) x[j] = 5.0f;
    x[23650] = std::numeric_limits<float>::quiet_NaN();
    return x;
}

// Every window not of one price keeps exactly the bits it had through its
// mean; a window of one price has deviation 0 exactly.
TEST(IndicatorBitIdentity, DeviationsKeepTheirBitsAndFlatWindowsGiveZero) {
    std::vector<float> x = VariedPrices();
    const indicalc::MArray in(x.data(), static_cast<indicalc::Idx>(x.size()));
    int flat_windows = 0, hairs_removed = 0;
    for (const bool sample : {false, true}) {
        for (const std::int64_t w : {1, 2, 3, 7, 20, 31, 32, 33, 64, 200}) {
            if (sample && w < 2) continue;
            std::vector<float> out(x.size(), -1.0f);
            indicalc::MArray y(out.data(), static_cast<indicalc::Idx>(out.size()));
            indicalc::WindowDeviations(in, y, w, w - 1, static_cast<indicalc::Idx>(x.size()), sample);
            for (std::size_t i = static_cast<std::size_t>(w - 1); i < x.size(); ++i) {
                const std::int64_t from = static_cast<std::int64_t>(i) - w + 1;
                const float before = static_cast<float>(DeviationThroughTheMean(x.data(), from, w, sample));
                const std::string where =
                    "window " + std::to_string(w) + (sample ? " sample" : " population") + ", element " + std::to_string(i);
                if (OnePrice(x.data(), from, w)) {
                    ++flat_windows;
                    hairs_removed += before != 0.0f;
                    const float zero = 0.0f;
                    ASSERT_EQ(std::memcmp(&out[i], &zero, sizeof zero), 0) << where << ": " << out[i];
                } else {
                    ASSERT_EQ(std::memcmp(&out[i], &before, sizeof before), 0)
                        << where << ": " << out[i] << " where it was " << before;
                }
            }
        }
    }
    // The data must hold flat windows, and ones whose mean missed the price.
    EXPECT_GT(flat_windows, 10000);
    EXPECT_GT(hairs_removed, 100);
}

// A window of one price gives 0; the same window with one price a float's
// step away keeps its small true deviation, in the lanes and after them.
TEST(IndicatorBitIdentity, NearlyFlatWindowsKeepTheirSmallDeviation) {
    for (const float price : {10.37f, 99700.1f, 1.1f, 100.0f}) {
        for (const std::size_t n : {20u, 52u, 64u}) {  // the last windows past the lanes, or all in them
            std::vector<float> flat(n, price), nearly(n, price);
            nearly[n - 5] = std::nextafter(price, 2.0f * price);
            std::vector<float> a(n, -1.0f), b(n, -1.0f);
            indicalc::MArray y_flat(a.data(), static_cast<indicalc::Idx>(n)), y_nearly(b.data(), static_cast<indicalc::Idx>(n));
            indicalc::WindowDeviations(indicalc::MArray(flat.data(), static_cast<indicalc::Idx>(n)), y_flat, 20, 19,
                                       static_cast<indicalc::Idx>(n), false);
            indicalc::WindowDeviations(indicalc::MArray(nearly.data(), static_cast<indicalc::Idx>(n)), y_nearly, 20, 19,
                                       static_cast<indicalc::Idx>(n), false);
            for (std::size_t i = 19; i < n; ++i) {
                EXPECT_EQ(a[i], 0.0f) << price << ", " << n << " prices, element " << i;
                const bool holds_step = i >= n - 5 && i - 19 <= n - 5;
                if (!holds_step) continue;
                const double step = static_cast<double>(nearly[n - 5]) - price;
                // One price of twenty a step above: the deviation is the step
                // times sqrt(1/20 * 19/20), give or take the float mean's
                // miss, which the sums' rounding bounds.
                const float sum = 20.0f * price;
                const double miss = static_cast<double>(std::nextafter(sum, 2.0f * sum)) - sum;
                EXPECT_GT(b[i], 0.0f) << price << ", element " << i;
                EXPECT_NEAR(b[i], step * std::sqrt(0.05 * 0.95), miss) << price << ", element " << i;
                EXPECT_EQ(b[i], static_cast<float>(DeviationThroughTheMean(nearly.data(), static_cast<std::int64_t>(i) - 19, 20, false)));
            }
        }
    }
}

}  // namespace bit_identity_test
