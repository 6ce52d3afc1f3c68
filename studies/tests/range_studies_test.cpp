// The range-contraction rules over crafted bars: a hit, a boundary tie and
// a near miss for each, and a chart whose volatility dries up for the
// volatility-ratio rules.
#include "studies/range_studies.h"

#include "core/chart.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace range_studies_test {

struct TRangeOhlc {
    float o, h, l, c;
};

std::unique_ptr<TChart> RangeChart(const std::vector<TRangeOhlc>& rows) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2023, 2, 1), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        bars[i].Open = rows[i].o;
        bars[i].High = rows[i].h;
        bars[i].Low = rows[i].l;
        bars[i].Close = rows[i].c;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

// 30 bars whose closes swing by 4 % a bar, then 12 that move 0.2 %; every
// bar spans 1 % around its close. The last bar (42) is replaced by `last`
// when given a range.
std::vector<TRangeOhlc> QuietingRows() {
    std::vector<TRangeOhlc> rows;
    float c = 100;
    for (int i = 1; i <= 42; ++i) {
        const float step = i <= 30 ? 0.04f : 0.002f;
        c *= i % 2 ? 1.0f + step : 1.0f - step;
        rows.push_back({c, c * 1.01f, c * 0.99f, c});
    }
    return rows;
}

TEST(RangeRules, InsideNarrowRange) {
    const std::vector<TRangeOhlc> lead = {{10, 12, 8, 10}, {10, 12, 8, 10}, {10, 11, 9, 10}};
    struct Case {
        const char* name;
        TRangeOhlc bar;
        bool hit;
    };
    const Case cases[] = {
        {"inside and narrowest", {10, 10.5f, 9.5f, 10}, true},
        {"inside with the range of the bar before", {10, 11, 9, 10}, false},
        {"narrow but poking above the bar before", {10, 11.1f, 9.5f, 10}, false},
        {"zero range", {10, 10, 10, 10}, false},
    };
    for (const Case& c : cases) {
        std::vector<TRangeOhlc> rows = lead;
        rows.push_back(c.bar);
        auto chart = RangeChart(rows);
        EXPECT_EQ(range_rules::IsInsideNarrowRange(*chart, 4, 3), c.hit) << c.name;
    }
    auto chart = RangeChart({{10, 10.5f, 9.5f, 10}});
    EXPECT_FALSE(range_rules::IsInsideNarrowRange(*chart, 1, 1)) << "bar 1 has no bar before";
}

TEST(RangeRules, VolatilityRatio) {
    auto chart = RangeChart(QuietingRows());
    EXPECT_TRUE(range_rules::IsVolatilitySqueeze(*chart, 42, 6, 10, 20, 50));
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 30, 6, 10, 20, 50)) << "still swinging";
    // Equal lengths give equal volatilities: strictly below fails at 100 %.
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 42, 20, 20, 20, 100));
    EXPECT_TRUE(range_rules::IsVolatilitySqueeze(*chart, 42, 20, 20, 20, 101));
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 20, 6, 10, 20, 50)) << "long length at the bar index";
    EXPECT_FALSE(range_rules::IsVolatilitySqueeze(*chart, 20, 6, 10, 100, 50));
}

TEST(RangeRules, VolatilityWithInsideNarrowOrWideBars) {
    std::vector<TRangeOhlc> rows = QuietingRows();
    const TRangeOhlc before = rows[40];
    const float c = rows[41].c;
    struct Case {
        const char* name;
        TRangeOhlc bar;
        int32_t ibnr_bar;  // the bar whose prices HVR/IBNR shows; 0 none
        bool wide;
    };
    const Case cases[] = {
        {"inside bar", {c, before.h, before.l * 1.001f, c}, 41, false},
        {"narrow range above the bar before", {c, before.h * 1.01f, before.h * 1.005f, c}, 42, false},
        {"wide range", {c, c * 1.05f, c * 0.95f, c}, 0, true},
        {"zero range", {c, before.h * 1.01f, before.h * 1.01f, c}, 0, false},
    };
    for (const Case& x : cases) {
        rows[41] = x.bar;
        auto chart = RangeChart(rows);
        EXPECT_EQ(range_rules::VolatilityInsideOrNarrowBar(*chart, 42, 4, 6, 20, 50), x.ibnr_bar) << x.name;
        EXPECT_EQ(range_rules::IsVolatilityWideRange(*chart, 42, 10, 6, 20, 50), x.wide) << x.name;
        EXPECT_EQ(range_rules::VolatilityInsideOrNarrowBar(*chart, 42, 4, 6, 42, 50), 0)
            << x.name << ": long length at the bar index";
    }
}

}  // namespace range_studies_test
