// random_walk_chart.h — a long chart of daily bars for the tests and
// benchmarks of the trade-setup studies: a reproducible random walk that
// gives every study something to find, and swings of two degrees over it
// answered as the swings manager answers them.
#pragma once
#include "core/bar.h"
#include "core/chart.h"
#include "core/swing_source.h"
#include "core/tests/chart_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace random_walk_chart {

// A reproducible random walk in cents: daily moves of about 2 % that lean
// back towards 50, opens near the close before, now and then a long upper or
// lower shadow, and prices on whole cents so that equal highs, lows and
// ranges occur as they do in real data.
inline std::vector<TBar> RandomWalkBars(int count) {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto uniform = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    };
    const auto cents = [](double price) { return static_cast<float>(std::round(price * 100.0) / 100.0); };
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(1990, 1, 2), count);
    double close = 50.0, base = 50.0;
    for (int i = 0; i < count; ++i) {
        double open = close * (1.0 + (uniform() - 0.5) * 0.012);
        const double move = (uniform() - 0.5) * 0.06 + (uniform() - 0.5) * 0.06 - 0.02 * std::log(close / 50.0);
        const double before = close;
        close = close * (1.0 + move);
        // Now and then a fall, a small body gapping below it and a rise: the
        // three bars of a morning star, which a walk seldom makes.
        if (i % 700 == 600) base = before;
        if (i % 700 == 600) open = base, close = base * 0.92;
        if (i % 700 == 601) open = base * 0.905, close = base * 0.89;
        if (i % 700 == 602) open = base * 0.91, close = base * 0.975;
        const double body_high = std::max(open, close), body_low = std::min(open, close);
        const double shadow = uniform();
        const double up = shadow < 0.08 ? 0.03 + 0.04 * uniform() : 0.012 * uniform();
        const double down = shadow > 0.92 ? 0.03 + 0.04 * uniform() : 0.012 * uniform();
        TBar& b = bars[static_cast<size_t>(i)];
        b.Open = cents(open);
        b.Close = cents(close);
        b.High = std::max({b.Open, b.Close, cents(body_high * (1.0 + up))});
        b.Low = std::min({b.Open, b.Close, cents(body_low * (1.0 - down))});
        b.Volume = static_cast<float>(1000 + static_cast<int>(uniform() * 9000));
    }
    return bars;
}

// Swings of two degrees from the closes: a turn of 4 % (degree 1) or 9 %
// (degree 2) from the running extreme makes a pivot; answers as the swings
// manager does (the pivot at or before a bar, and the one after it).
class TZigZagSwings : public TSwingSource {
public:
    explicit TZigZagSwings(const std::vector<TBar>& bars) {
        for (const auto& [degree, turn] : {std::pair{1, 0.04}, std::pair{2, 0.09}}) {
            std::vector<std::pair<int, bool>>& p = pivots_[degree];
            int extreme_bar = 1;
            bool rising = true;
            for (int i = 2; i <= static_cast<int>(bars.size()); ++i) {
                const float c = bars[static_cast<size_t>(i - 1)].Close;
                const float e = bars[static_cast<size_t>(extreme_bar - 1)].Close;
                if (rising ? c >= e : c <= e) {
                    extreme_bar = i;
                } else if (rising ? c < e * (1 - turn) : c > e * (1 + turn)) {
                    p.emplace_back(extreme_bar, !rising);
                    rising = !rising;
                    extreme_bar = i;
                }
            }
        }
    }
    bool GetSwingAtBar(int degree, int bar, int& next_pivot_bar, int& pivot_bar) override {
        const std::vector<std::pair<int, bool>>& p = pivots_[degree == 2 ? 2 : 1];
        if (p.size() < 2) {
            pivot_bar = -1;
            return false;
        }
        // The last pivot at or before the bar.
        const auto after = std::upper_bound(p.begin(), p.end(), bar,
                                            [](int b, const std::pair<int, bool>& pivot) { return b < pivot.first; });
        const size_t i = after == p.begin() ? 0 : static_cast<size_t>(after - p.begin()) - 1;
        pivot_bar = p[i].first;
        next_pivot_bar = i + 1 < p.size() ? p[i + 1].first : -1;
        return p[i].second;
    }

private:
    std::vector<std::pair<int, bool>> pivots_[3];
};

// The walk's bars in a chart with its swings attached.
struct TWalkChart {
    explicit TWalkChart(int count)
        : bars(RandomWalkBars(count)), chart(TChart::CreateFromBars('D', 2, bars)), swings(bars) {
        chart->AttachSwings(&swings);
    }
    std::vector<TBar> bars;
    std::unique_ptr<TChart> chart;
    TZigZagSwings swings;
};

}  // namespace random_walk_chart
