// Tests of the two swing detectors: hand-made bar series with the pivots
// worked out by hand, and long random series checked against a direct
// reading of the rules that re-reads the bars between the open pivot and
// every tested bar.
#include "core/chart.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "swings/swings.h"
#include "swings/swings_tool.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace swing_fixtures;

namespace {

// The swing size is in percent, 5 for 5 %, while the tool's own SwingFraction is a fraction.
TSwingParams Percent(float pct, int min_bars, bool closes = false) {
    TSwingParams p;
    p.SwingPct = pct;
    p.MinBars = min_bars;
    p.UseCloses = closes;
    return p;
}

// A reversal needs a move of more than factor times the ATR; no percent is set.
TSwingParams ATR(int length, double factor, int min_bars) {
    TSwingParams p;
    p.ATRSwings = true;
    p.ATRLength = length;
    p.ATRFactor = factor;
    p.MinBars = min_bars;
    return p;
}

// The expected pivots are written as Describe gives them: bar number from 1, then H or L, in order
// of date.
struct PercentCase {
    const char* what;
    std::vector<HLC> bars;
    TSwingParams params;
    const char* pivots;
};

}  // namespace

TEST(PercentSwings, FindsThePivotsOfHandMadeSeries) {
    // From the low of 100 to the high of 105 is exactly 5 %. A move must exceed the limit, so 5
    // finds no reversal and 4.9 finds one. Bar 3 repeats the high with a lower close, so the high
    // stays at bar 2.
    const std::vector<HLC> step = {{101, 100, 100.5f}, {105, 102, 104}, {105, 102, 103}};
    // One series, two answers at 10 %. On highs and lows, bar 2 undercuts 90 with 89 and the fall
    // from 121 to 99 is 18 %, giving 2L 3H 4L. On closes, 95 stays the low and the fall from 110
    // to 100 is only 9.1 %, so no low follows bar 3.
    const std::vector<HLC> closes = {{100, 90, 95}, {120, 89, 96}, {121, 100, 110}, {115, 99, 100}};
    // The first pivot is a low only if the upward reversal comes on an earlier bar than the
    // downward one. A walk that finds none gives the last bar, so in the three-bar case both give
    // 3 and a high is first; with a fourth bar it is 3 against 4, and a low is first.
    const PercentCase cases[] = {
        {"a step of exactly the percent is no reversal", step, Percent(5, 1), "2H"},
        {"a step above the percent reverses", step, Percent(4.9f, 1), "1L 2H"},
        {"equal high, close not lower: the pivot moves", {{100, 99, 99.5f}, {102, 100, 101}, {102, 100, 101}},
         Percent(50, 1), "3H"},
        {"equal high, lower close: the pivot stays", {{100, 99, 99.5f}, {102, 100, 101}, {102, 100, 100.5f}},
         Percent(50, 1), "2H"},
        {"close basis, equal close and high not lower: moves", {{100, 99, 99.5f}, {102, 100, 101}, {102, 100, 101}},
         Percent(50, 1, true), "3H"},
        {"close basis, equal close, lower high: stays", {{100, 99, 99.5f}, {102, 100, 101}, {101.5f, 100, 101}},
         Percent(50, 1, true), "2H"},
        {"equal low, close not higher: the pivot moves", {{100, 98, 99}, {90, 80, 85}, {88, 80, 85}, {100, 95, 99}},
         Percent(10, 1), "1H 3L 4H"},
        {"equal low, higher close: the pivot stays", {{100, 98, 99}, {90, 80, 85}, {88, 80, 86}, {100, 95, 99}},
         Percent(10, 1), "1H 2L 4H"},
        {"a low at price 0 never reverses", {{10, 5, 8}, {5, 0, 1}, {50, 20, 40}}, Percent(10, 1), "1H 2L"},
        {"no reversal: one high at the highest high", {{100, 99, 99.5f}, {104, 100, 103}, {103, 101, 102}},
         Percent(50, 1), "2H"},
        {"both first reversals on the last bar: a high first", {{100, 99, 99.5f}, {101, 99.5f, 100}, {115, 100, 114}},
         Percent(10, 1), "3H"},
        {"the up reversal first: a low first",
         {{100, 99, 99.5f}, {101, 99.5f, 100}, {115, 100, 114}, {114, 113, 113.5f}}, Percent(10, 1), "1L 3H"},
        {"MinBars 1 takes every swing", {{100, 99, 99.5f}, {90, 50, 60}, {101, 99.5f, 100}, {130, 100, 125}},
         Percent(10, 1), "1H 2L 4H"},
        {"MinBars 3 waits three bars", {{100, 99, 99.5f}, {90, 50, 60}, {101, 99.5f, 100}, {130, 100, 125}},
         Percent(10, 3), "4H"},
        {"highs and lows", closes, Percent(10, 1), "2L 3H 4L"},
        {"the close basis", closes, Percent(10, 1, true), "1L 3H"},
    };
    for (const PercentCase& c : cases) {
        auto chart = ChartOf(c.bars);
        TSwingsTool tool(*chart);
        EXPECT_EQ(Describe(tool.BuildPivots(c.params)), c.pivots) << c.what;
    }
}

TEST(PercentSwings, PivotPricesFollowTheBasis) {
    auto chart = ChartOf({{100, 90, 95}, {120, 89, 96}, {121, 100, 110}, {115, 99, 100}});
    TSwingsTool tool(*chart);
    const TPivotList on_closes = tool.BuildPivots(Percent(10, 1, true));
    ASSERT_EQ(on_closes.Count(), 2);
    EXPECT_EQ(on_closes.GetPivot(1).Price(), 95);
    EXPECT_EQ(on_closes.GetPivot(1).PriceBasis(), 'C');
    EXPECT_EQ(on_closes.GetPivot(2).Price(), 110);
    // The same tool runs again with other parameters, so nothing of the first build may carry
    // over.
    const TPivotList on_extremes = tool.BuildPivots(Percent(10, 1));
    EXPECT_EQ(on_extremes.GetPivot(1).Price(), 89);
    EXPECT_EQ(on_extremes.GetPivot(2).Price(), 121);
    EXPECT_EQ(on_extremes.GetPivot(2).PriceBasis(), 'H');
}

TEST(PercentSwings, BarsBeforeMinBarsAreNotExaminedByTheFirstWalk) {
    // Bar 2 would move the opening low (and delay the reversal to bar 5) if
    // the first walk examined it; from bar 1 the reversal comes at bar 4.
    auto chart = ChartOf({{101, 100, 100.5f}, {20, 10, 15}, {105, 100.5f, 104}, {112, 105, 111}, {111, 105, 110}});
    TSwingsTool tool(*chart);
    tool.MinBars = 3;
    // FirstReversalUp is called directly here, so the test sets the fields it works from. Bar 3 is
    // only 5 % above 100; bar 4, at 112, is 12 % above and three bars away.
    tool.SwingFraction = 0.1f;
    EXPECT_EQ(tool.FirstReversalUp(), 4);
}

// ---- ATR ----

TEST(ATRSwings, FewBarsGiveTheTwoEndpoints) {
    // Only the first and last close decide: 10 to 14 gives a low then a high, and 10 to 10 a high
    // then a low. The moves between, such as 12 to 8, leave no pivot.
    struct Case {
        std::vector<float> closes;
        const char* pivots;
    } cases[] = {
        {{10, 11, 12, 13, 14}, "1L 5H"},
        {{14, 13, 12, 11, 10}, "1H 5L"},
        {{10, 12, 8, 11, 10}, "1H 5L"},  // equal closes: the high first
    };
    for (const Case& c : cases) {
        std::vector<HLC> bars;
        for (float x : c.closes) bars.push_back({x + 1, x - 1, x});
        auto chart = ChartOf(bars);
        // An ATR this small would let nearly every move reverse, so two pivots can only come from
        // the rule for short charts.
        TATRSwingsTool tool(*chart, Series({0.01f}));
        // 5 bars: fewer than ATRLength + 10 for any length above -6.
        EXPECT_EQ(Describe(tool.BuildPivots(ATR(3, 1, 1))), c.pivots);
    }
}

namespace {

// Bars swinging by 10 every bar: every bar reverses once the ATR exists.
std::vector<HLC> Zigzag(int count) {
    std::vector<HLC> bars;
    for (int i = 0; i < count; ++i) {
        // Odd bars run from 95 to 105 and even bars from 85 to 95, so each high is 20 above the
        // next bar's low.
        const float base = i % 2 ? 90.0f : 100.0f;
        bars.push_back({base + 5, base - 5, base});
    }
    return bars;
}

}  // namespace

TEST(ATRSwings, NothingIsConfirmedBeforeTheFirstATRValue) {
    auto chart = ChartOf(Zigzag(20));
    // Twenty bars are enough for length 5, which needs 15, so the detector really walks the bars
    // here.
    TATRSwingsTool tool(*chart, Series({0.01f}));
    const TPivotList pivots = tool.BuildPivots(ATR(5, 1, 1));
    ASSERT_GE(pivots.Count(), 3);
    // The first pivot is the open one until the first reversal at bar 6.
    EXPECT_EQ(pivots.GetPivot(2).GetBarNumber(), 6);
    // Until bar 6 the open pivot may still move to an equal or better bar, so only its upper limit
    // is checked.
    EXPECT_LE(pivots.GetPivot(1).GetBarNumber(), 5);
}

TEST(ATRSwings, ImmediateReversalPassesThePreviousOppositePivot) {
    // The ATR is small only at bar 3; bars 5 and 6 reverse because they pass
    // the previous low and high, whatever the ATR.
    std::vector<HLC> bars = {{10, 9, 9.5f}, {9, 5, 6}, {12, 8, 11}, {11, 7, 8}, {10, 4, 5}, {13, 6, 12}};
    // Length 1 needs at least 11 bars; the six above alone would give just the two endpoints. The
    // added bars neither exceed the high of 13 nor fall below the low of 4, so they add no pivot.
    for (int i = 0; i < 6; ++i) bars.push_back({12.5f, 11, 12});
    auto chart = ChartOf(bars);
    TATRSwingsTool tool(*chart, Series({1000, 1000, 0.1f, 1000}));
    // Bar 3 reverses by the small ATR, 12 against 5. Bar 5's low of 4 then passes the earlier low
    // of 5, and bar 6's high of 13 the earlier high of 12.
    EXPECT_EQ(Describe(tool.BuildPivots(ATR(1, 1, 1))), "2L 3H 5L 6H");
}

TEST(ATRSwings, ASeriesThatCannotBeBuiltFallsBackOrRefusesToExtend) {
    auto chart = ChartOf(Zigzag(30));
    // Thirty bars would be enough for length 5, so the fallback to the endpoints comes from the
    // failing series alone. Bar 1 closes at 100 and bar 30 at 90, hence the high first.
    TATRSwingsTool tool(*chart, Series({1}, /*fail=*/true));
    EXPECT_EQ(Describe(tool.BuildPivots(ATR(5, 1, 1))), "1H 30L");

    TSwingsRec rec = TSwingsRec::Create(1, 'D', ATR(5, 1, 1));
    TSwings set(*chart, rec, PivotsAt(*chart, {1, 2}, true));
    TScriptedPrompt prompt;
    // Building can fall back to endpoints, but an existing set must not be overwritten with them:
    // it keeps its pivots and the user is told.
    tool.ExtendSwings(set);
    EXPECT_EQ(set.PivotCount(), 2);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "ATR Length not valid.");
}

TEST(ATRSwings, TheLibrarySeriesServesTheDetector) {
    auto chart = ChartOf(Zigzag(40));
    auto series = LibraryATRSeries(*chart, 40, 14);
    ASSERT_NE(series, nullptr);
    // A true range needs the close before it, so 14 ranges take 15 bars.
    EXPECT_EQ(series->FirstValid(), 15);
    TATRSwingsTool tool(*chart);
    // The true range is 15 on every bar after the first, so half of it is 7.5 against swings of
    // 20. More than two pivots shows that the result is not the endpoint fallback.
    EXPECT_GT(tool.BuildPivots(ATR(14, 0.5, 1)).Count(), 2);
}

// ---- extending a set ----

TEST(SwingsUpdate, GrowsWithTheUpdateParametersAndKeepsModified) {
    auto chart = ChartOf({{100, 99, 99.5f}, {90, 80, 85}, {95, 85, 90}, {100, 95, 99}, {99, 89, 90}});
    TSwingParams params = Percent(10, 1);
    params.UpdatePct = 50;  // the update percent forbids every later reversal
    params.UpdateMinBars = 1;
    TSwingsRec rec = TSwingsRec::Create(1, 'D', params);
    // Updating must leave the flag as it was, whether the set was saved or not.
    for (bool modified : {false, true}) {
        TSwings set(*chart, rec, PivotsAt(*chart, {1, 2}, true));
        if (modified) set.SetName("x"), set.DeletePivot(3);  // no pivot 3: unchanged
        if (modified) set.MakeUnsaved();
        set.Update();
        EXPECT_EQ(Describe(set.Pivots()), "1H 2L") << "the open low stays, no new pivot at 50%";
        EXPECT_EQ(set.Modified(), modified);
    }
    // With the build percent the same bars reverse at bar 4.
    rec.UpdatePct = 10;
    // The rise from 80 to 100 is 25 %, under the 50 of before and over 10, and the fall from 100
    // to 89 is 11 %. Both now become pivots, yet the set still does not count as modified.
    TSwings set(*chart, rec, PivotsAt(*chart, {1, 2}, true));
    set.Update();
    EXPECT_EQ(Describe(set.Pivots()), "1H 2L 4H 5L");
    EXPECT_FALSE(set.Modified());
}

TEST(SwingsUpdate, AnEmptySetLogsError59) {
    auto chart = ChartOf({{100, 99, 99.5f}, {90, 80, 85}});
    TRecordingLog log;
    // The message is logged at debug level, so debug mode is switched on for the call. It goes off
    // again before the assertions, since a failing ASSERT leaves the test at once and the log is
    // shared with other tests.
    Log().SetDebugMode(true);
    TSwings set(*chart, TSwingsRec::Create(1, 'D', Percent(10, 1)), TPivotList());
    set.Update();
    Log().SetDebugMode(false);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogDebug);
    EXPECT_EQ(log.lines[0].second, "Error # 59 in pivot list");
}

// ---- against the rules read directly ----

namespace {

// The rules as written: every reversal test re-reads the bars between the
// open pivot and the tested bar.
class TDirectRules {
public:
    // Takes over the ATR series, which may be null for percent swings because it is read only in
    // ATR mode. The chart is held by reference and must outlive this object. ATR swings ignore
    // UseCloses.
    TDirectRules(const TChart& chart, const TSwingParams& p, std::unique_ptr<TPriceArray> atr)
        : chart_(chart), atr_(std::move(atr)), min_bars_(p.MinBars),
          fraction_(static_cast<float>(static_cast<double>(p.SwingPct) / 100.0)),
          closes_(p.ATRSwings ? false : p.UseCloses), factor_(p.ATRFactor), is_atr_(p.ATRSwings) {}

    // The tested bar must be at least as extreme as each bar since the pivot. After a low, with
    // highs of 108 and then 106, the second bar is refused; another 108 would pass, since only a
    // strictly higher bar between them blocks it.
    bool BetweenOk(const TBar& b, const TPivot& p) const {
        for (int i = p.GetBarNumber() + 1; i < b.Number; ++i) {
            const TBar& x = chart_.GetBar(i);
            if (p.IsLow() && (p.UsesClose() ? x.Close > b.Close : x.High > b.High)) return false;
            if (p.IsHigh() && (p.UsesClose() ? x.Close < b.Close : x.Low < b.Low)) return false;
        }
        return true;
    }
    bool Reverses(const TBar& b, const TPivot& p) const {
        // The zero test has to come before the percent rule, which divides by the pivot's price.
        if (b.Number - p.GetBarNumber() < min_bars_ || p.Price() == 0) return false;
        const float x = p.IsLow() ? (p.UsesClose() ? b.Close : b.High) : (p.UsesClose() ? b.Close : b.Low);
        if (is_atr_) {
            const float m = static_cast<float>(p.IsLow() ? static_cast<double>(x) - p.Price()
                                                         : static_cast<double>(p.Price()) - x);
            // Bars before the first valid ATR value can never confirm a reversal by size.
            if (b.Number < atr_->FirstValid()) return false;
            const double a = atr_->GetValue(b.Number);
            if (!(factor_ * (p.IsLow() ? a : std::fabs(a)) < m)) return false;
        } else {
            // The quotient is narrowed to float like the limit it is compared with. A move of 5 on
            // 100 then equals a limit of 5 % exactly and is not above it.
            const double d = p.IsLow() ? static_cast<double>(x) - p.Price() : static_cast<double>(p.Price()) - x;
            if (!(static_cast<float>(d / p.Price()) > fraction_)) return false;
        }
        return BetweenOk(b, p);
    }
    // Follows one open pivot from bar 1 and returns the bar of its first reversal, or the last bar
    // if there is none. Bars before MinBars are not looked at, and a bar that moves the pivot is
    // not tested for a reversal.
    int First(bool up) const {
        TPivot p = up ? TPivot::CreateLow(chart_.GetBar(1), closes_) : TPivot::CreateHigh(chart_.GetBar(1), closes_);
        for (int i = min_bars_; i <= chart_.LastBarIndex(); ++i) {
            const TBar& b = chart_.GetBar(i);
            if (up ? p.IsBrokenBelow(b) : p.IsBrokenAbove(b)) p.MoveToBar(b);
            else if (Reverses(b, p)) return i;
        }
        return chart_.LastBarIndex();
    }
    std::string Build() const {
        TPivot p = First(true) < First(false) ? TPivot::CreateLow(chart_.GetBar(1), closes_)
                                              : TPivot::CreateHigh(chart_.GetBar(1), closes_);
        TPivotList list;
        // The side without an earlier pivot starts at a value no price reaches, so no bar can pass
        // it before a real pivot has been stored there.
        double prev_high = p.IsHigh() ? p.Price() : 2147483647.0, prev_low = p.IsHigh() ? -2147483647.0 : p.Price();
        // Starts at bar 2 whatever MinBars is, unlike First, so early bars may still move the
        // opening pivot.
        for (int i = 2; i <= chart_.LastBarIndex(); ++i) {
            const TBar& b = chart_.GetBar(i);
            const bool far = b.Number - p.GetBarNumber() >= min_bars_;
            // Only in ATR mode: the bar passes the previous opposite pivot, that pivot lies beyond
            // the open one, and MinBars have gone by. The size of the ATR plays no part.
            const bool immediate = is_atr_ && (p.IsLow() ? b.High > prev_high && prev_high > p.Price() && far
                                                         : b.Low < prev_low && prev_low < p.Price() && far);
            // An immediate reversal goes before an extension. A wide bar that both undercuts the
            // open low and passes the previous high closes the low where it was.
            if (!immediate && (p.IsLow() ? p.IsBrokenBelow(b) : p.IsBrokenAbove(b))) {
                p.MoveToBar(b);
            } else if (immediate || Reverses(b, p)) {
                (p.IsLow() ? prev_low : prev_high) = p.Price();
                list.Add(p);
                p = p.IsLow() ? TPivot::CreateHigh(b, closes_) : TPivot::CreateLow(b, closes_);
            }
        }
        // The last pivot is still open and has no reversal behind it, but it belongs to the
        // result, so the list is never empty.
        list.Add(p);
        return Describe(list);
    }

private:
    const TChart& chart_;
    std::unique_ptr<TPriceArray> atr_;
    int min_bars_;
    float fraction_;
    bool closes_;
    double factor_;
    bool is_atr_;
};

std::unique_ptr<TChart> RandomChart(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> move(-8, 8), wick(0, 4);
    std::vector<HLC> bars;
    int price = 400;  // quarter steps: ties between bars are common
    for (int i = 0; i < count; ++i) {
        // The floor of 8 quarters keeps closes at 2 or more. Wicks are at most 1, so no low gets
        // to 0, where reversals stop.
        price = std::max(8, price + move(rng));
        const float c = static_cast<float>(price) / 4;
        // Values in a braced list are evaluated from left to right, so the high's wick is always
        // drawn before the low's and a seed gives the same bars on each run. Quarters are exact in
        // float, which makes equal prices truly equal.
        bars.push_back({c + static_cast<float>(wick(rng)) / 4, std::max(0.25f, c - static_cast<float>(wick(rng)) / 4), c});
    }
    return ChartOf(bars);
}

// A simple average of true ranges as the injected series.
std::unique_ptr<TPriceArray> AverageRange(const TChart& chart, int count, int length) {
    auto s = std::make_unique<TPriceArray>(count);
    // The first value needs a close before its earliest range: for length 14, bar 15 averages the
    // ranges of bars 2 to 15.
    for (int i = length + 1; i <= count; ++i) {
        double sum = 0;
        for (int k = i - length + 1; k <= i; ++k) {
            const TBar& b = chart.GetBar(k);
            const float prev = chart.GetBar(k - 1).Close;
            sum += std::max({b.High - b.Low, std::fabs(b.High - prev), std::fabs(b.Low - prev)});
        }
        s->SetValue(i, static_cast<float>(sum / length));
    }
    s->SetFirstValid(length + 1);
    return s;
}

}  // namespace

TEST(SwingDetectors, MatchTheRulesReadDirectlyOnRandomBars) {
    for (unsigned seed : {1u, 2u, 3u}) {
        auto chart = RandomChart(seed, 3000);
        for (int min_bars : {1, 3, 6})
            for (float pct : {1.0f, 2.5f, 6.0f})
                for (bool closes : {false, true}) {
                    const TSwingParams p = Percent(pct, min_bars, closes);
                    TSwingsTool tool(*chart);
                    const TPivotList found = tool.BuildPivots(p);
                    // Guards against two nearly empty lists agreeing and proving nothing.
                    EXPECT_GT(found.Count(), 10) << "the series swings";
                    EXPECT_EQ(Describe(found), TDirectRules(*chart, p, nullptr).Build())
                        << "seed " << seed << " MinBars " << min_bars << " pct " << pct << " closes " << closes;
                }
        for (int min_bars : {1, 4})
            for (double factor : {1.0, 2.5}) {
                const TSwingParams p = ATR(14, factor, min_bars);
                // The tool gets the function and the direct rules a series made by that same
                // function, so a difference can come only from the swing rules and not from the
                // ATR.
                TATRSwingsTool tool(*chart, AverageRange);
                EXPECT_EQ(Describe(tool.BuildPivots(p)), TDirectRules(*chart, p, AverageRange(*chart, 3000, 14)).Build())
                    << "seed " << seed << " MinBars " << min_bars << " factor " << factor;
            }
    }
}
