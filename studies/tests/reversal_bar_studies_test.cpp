// The reversal-bar rules over crafted bars: for each a hit, a boundary tie
// and a near miss.
#include "studies/reversal_bar_studies.h"

#include "core/chart.h"
#include "studies/tests/setup_study_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace reversal_bar_studies_test {

using reversal_rules::TTurn;

using TRevOhlc = setup_study_fixtures::TOhlc;
using setup_study_fixtures::OhlcChart;

// Holding the rule as a function of chart and bar, with lengths and percentages already bound,
// lets rules with different parameters share one table.
struct TRevCase {
    const char* name;
    std::vector<TRevOhlc> rows;  // the tested bar is the last
    std::function<TTurn(const TChart&, int32_t)> rule;
    TTurn expected;
};

TEST(ReversalBarRules, CraftedBars) {
    using namespace reversal_rules;
    const auto wrr = [](const TChart& c, int32_t b) { return WideRangeReversal(c, b, 3, 25); };
    const auto gi = [](const TChart& c, int32_t b) { return GapReversal(c, b, 3, 50); };
    const auto liz = [](const TChart& c, int32_t b) { return FarEndReversal(c, b, 3, 25); };
    // 75 and 25 % of a range of 4 from 10 put the zones at 13 and 11 exactly.
    const auto ir = [](int32_t n) {
        // The length is captured by value because the returned lambda outlives this call.
        return [n](const TChart& c, int32_t b) { return OpenCloseReversal(c, b, n, 75, 25); };
    };
    const TRevOhlc base1{10, 11, 9, 10}, base2{10, 11, 9.5f, 10};
    // The WRR hits span 3, so the top quarter starts at 12 - 0.75 = 11.25: that close passes and
    // 11.2 fails. WRR takes a tied low, whereas GI and LIZ need a strictly lower one. Length 3
    // makes WRR ask for a fourth bar, while LIZ already answers at bar 3. GI's middle is (10 +
    // 8.5) / 2 = 9.25, and a close right on it counts. In the 80/20s cases an open at the top with
    // a close at the bottom is the bullish turn.
    const std::vector<TRevCase> cases = {
        // A tied low with the strictly widest range is a new low.
        {"WRR-NL on a tied low", {base1, {10, 11, 9, 10}, {10, 11, 9.5f, 10}, {10, 12, 9, 11.5f}}, wrr,
         TTurn::kBullish},
        {"WRR close exactly a quarter from the high", {base1, {10, 11, 9, 10}, base2, {10, 12, 9, 11.25f}}, wrr,
         TTurn::kBullish},
        {"WRR close just below the top quarter", {base1, {10, 11, 9, 10}, base2, {10, 12, 9, 11.2f}}, wrr,
         TTurn::kNone},
        {"WRR range equal to an earlier one", {base1, {10, 11, 9, 10}, base2, {10, 11, 9, 10.8f}}, wrr, TTurn::kNone},
        {"WRR-NH", {base1, {10, 11, 9, 10}, base2, {11, 12, 8.9f, 9.5f}}, wrr, TTurn::kBearish},
        {"WRR needs the length below the bar", {base1, base2, {10, 12, 8, 11.5f}}, wrr, TTurn::kNone},
        {"GI gap down closing high", {base1, base1, base2, {9, 10, 8.5f, 9.8f}}, gi, TTurn::kBullish},
        {"GI open exactly at the low before", {base1, base1, base2, {9.5f, 10, 8.5f, 9.8f}}, gi, TTurn::kNone},
        {"GI close exactly at mid-range", {base1, base1, base2, {9, 10, 8.5f, 9.25f}}, gi, TTurn::kBullish},
        {"GI low equal to an earlier low", {base1, base1, base2, {9, 10, 9, 9.8f}}, gi, TTurn::kNone},
        {"GI gap up closing low", {base1, base1, base2, {11.5f, 12, 10, 10.5f}}, gi, TTurn::kBearish},
        {"LIZ open and close at the top of a new low", {base1, base2, {10.8f, 11, 8, 10.9f}}, liz, TTurn::kBullish},
        {"LIZ open exactly at the top quarter", {base1, base2, {10.25f, 11, 8, 10.9f}}, liz, TTurn::kBullish},
        {"LIZ low equal to an earlier low", {base1, base2, {10.8f, 11, 9, 10.9f}}, liz, TTurn::kNone},
        {"LIZ zero range", {base1, base2, {8, 8, 8, 8}}, liz, TTurn::kNone},
        {"LIZ bearish at a new high", {base1, base1, base2, {9.1f, 12, 9, 9.2f}}, liz, TTurn::kBearish},
        {"80/20s opens at the top, closes at the bottom", {base1, {13.5f, 14, 10, 10.5f}}, ir(1), TTurn::kBullish},
        {"80/20s exactly on both zone levels", {base1, {13, 14, 10, 11}}, ir(1), TTurn::kBullish},
        {"80/20s open just below the top zone", {base1, {12.9f, 14, 10, 10.5f}}, ir(1), TTurn::kNone},
        {"80/20s bearish", {base1, {10.5f, 14, 10, 13.5f}}, ir(1), TTurn::kBearish},
        // Length 1 ignores the earlier, wider bar; length 2 asks for a wide range.
        {"80/20s length 1 beside a wider bar", {{10, 20, 5, 10}, {13.5f, 14, 10, 10.5f}}, ir(1), TTurn::kBullish},
        {"80/20s length 2 beside a wider bar", {base1, {10, 20, 5, 10}, {13.5f, 14, 10, 10.5f}}, ir(2),
         TTurn::kNone},
    };
    for (const TRevCase& c : cases) {
        auto chart = OhlcChart(c.rows);
        // Bars count from 1, so the number of rows is also the index of the last bar.
        EXPECT_EQ(c.rule(*chart, static_cast<int32_t>(c.rows.size())), c.expected) << c.name;
    }
}

TEST(ReversalBarRules, FailedExtremeFindsTheEarlierExtreme) {
    struct Case {
        const char* name;
        std::vector<float> lows;  // bars 1 .. 5; bar 6 is the tested bar
        TRevOhlc bar;
        TTurn turn;
        // Stays 0 when there is no turn, which cannot be mistaken for a bar because bars count
        // from 1.
        int32_t earlier;
    };
    // In the first case bar 6 falls to 8.5, under the low of 9 at bar 3, and closes at 8.9, back
    // under neither limit: three bars apart is enough and a close up to 9 counts. With the earlier
    // low at bar 4 the gap is two bars and the turn is refused.
    const std::vector<Case> cases = {
        {"earlier low three bars back", {10, 10, 9, 9.5f, 9.6f}, {9, 9.4f, 8.5f, 8.9f}, TTurn::kBullish, 3},
        {"close exactly at the earlier low", {10, 10, 9, 9.5f, 9.6f}, {9, 9.4f, 8.5f, 9}, TTurn::kBullish, 3},
        {"earlier low two bars back", {10, 10, 10, 9, 9.5f}, {9, 9.2f, 8.5f, 8.8f}, TTurn::kNone, 0},
        {"the older of two equal lows", {10, 9, 9, 9.5f, 9.6f}, {9, 9.4f, 8.5f, 8.9f}, TTurn::kBullish, 2},
        {"close above the earlier low", {10, 10, 9, 9.5f, 9.6f}, {9, 9.4f, 8.5f, 9.1f}, TTurn::kNone, 0},
        {"zero range", {10, 10, 9, 9.5f, 9.6f}, {8.5f, 8.5f, 8.5f, 8.5f}, TTurn::kNone, 0},
    };
    for (const Case& c : cases) {
        std::vector<TRevOhlc> rows;
        // The highs are all 11 and the tested bars stay below that, so no new high can arise and
        // the low side is tested alone.
        for (float low : c.lows) rows.push_back({low + 0.5f, 11, low, low + 0.5f});
        rows.push_back(c.bar);
        auto chart = OhlcChart(rows);
        const reversal_rules::TFailedExtreme e = reversal_rules::FailedExtreme(*chart, 6, 5, 3);
        EXPECT_EQ(e.turn, c.turn) << c.name;
        EXPECT_EQ(e.earlier_bar, c.earlier) << c.name;
    }
    // The mirror: a new high closing at or above the earlier high.
    auto chart = OhlcChart({{9, 10, 8, 9}, {9, 12, 8, 9}, {9, 10.5f, 8, 9}, {9, 10, 8, 9}, {9, 10, 8, 9},
                                {12, 13, 11, 12.5f}});
    // Bar 2 holds the earlier high of 12, four bars back. Bar 6 reaches 13 and closes at 12.5, and
    // its low of 11 is above the others, so the bearish side alone can answer.
    const reversal_rules::TFailedExtreme e = reversal_rules::FailedExtreme(*chart, 6, 5, 3);
    EXPECT_EQ(e.turn, TTurn::kBearish);
    EXPECT_EQ(e.earlier_bar, 2);
    EXPECT_EQ(e.earlier_price, 12.0f);
}

}  // namespace reversal_bar_studies_test

namespace reversal_bar_studies_test {

using setup_study_fixtures::ScanHits;
using THitList = std::vector<std::pair<int32_t, int>>;

TEST(ReversalBarStudies, ResultsNamesAndMarks) {
    setup_study_fixtures::TStudyStoreFile store;
    // The options are written before the studies are made, so they are in place however early a
    // study reads them.
    for (const char* key : {"WRRLength", "GILength", "LIZLength"}) store.Set(key, "3");
    store.Set("SOUPLength", "5");
    store.Set("IR8020Length", "1");
    store.Set("IR8020TopPct", "75");
    store.Set("IR8020BottomPct", "25");
    const TRevOhlc base1{10, 11, 9, 10}, base2{10, 11, 9.5f, 10};

    // Bar 4 spans 3, ties the low of 9 and closes near its high. Bar 5 spans 3.6, makes a new high
    // of 12.5 and closes near its low, so one chart gives both turns.
    auto chart = OhlcChart({base1, {10, 11, 9, 10}, base2, {10, 12, 9, 11.5f}, {11, 12.5f, 8.9f, 9}});
    TWRRStudy wrr(store.get());
    auto result = wrr.Evaluate(*chart, 4);
    ASSERT_TRUE(result);
    // The flags describe the bar evaluated last, so they are checked before the next Evaluate
    // call.
    EXPECT_TRUE(wrr.Bullish && !wrr.Bearish);
    EXPECT_EQ(result->Name, "WRR-NL");
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, 12));
    EXPECT_EQ(result->SellRefText, " ");
    EXPECT_EQ(result->CloseText, chart->FormatPrice(false, false, 11.5f));
    result = wrr.Evaluate(*chart, 5);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Name, "WRR-NH");
    EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, 8.9f));

    chart = OhlcChart({base1, base1, base2, {9, 10, 8.5f, 9.8f}, {9.9f, 10, 9.6f, 9.9f}, {11, 11.2f, 9.7f, 9.8f}});
    TGIStudy gi(store.get());
    // Bar 4 opens at 9 under the low of 9.5 and closes at 9.8, above its middle of 9.25. Bar 6
    // opens at 11 over the high of 10 and closes at 9.8, below its middle of 10.45. Mark kinds
    // belong to the study: a bullish turn is kHitAboveHighKind2 here but kHitAboveHigh for LIZ.
    EXPECT_EQ(ScanHits(gi, *chart), (THitList{{4, kHitAboveHighKind2}, {6, kHitBelowLow}}));

    chart = OhlcChart({base1, base2, {10.8f, 11, 8, 10.9f}, {8, 8, 8, 8}});
    TLIZStudy liz(store.get());
    EXPECT_EQ(ScanHits(liz, *chart), (THitList{{3, kHitAboveHigh}})) << "a zero range is never LIZ";

    // A new low of five bars closing under the low three bars back.
    chart = OhlcChart({{10.5f, 11, 10, 10.5f}, {10.5f, 11, 10, 10.5f}, {9.5f, 11, 9, 9.5f},
                       {10, 11, 9.5f, 10}, {10.1f, 11, 9.6f, 10.1f}, {9, 9.4f, 8.5f, 8.9f}});
    TSOUPStudy soup(store.get());
    // One turn at bar 6 gives two marks. The caret at bar 3, the earlier low, comes from the
    // result's second hit and is listed ahead of the mark at bar 6 itself.
    EXPECT_EQ(ScanHits(soup, *chart), (THitList{{3, kHitCaretBelowLow}, {6, kHitBelowLow}}));
    result = soup.Evaluate(*chart, 6);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->CloseText, "");
    EXPECT_EQ(result->NetChangeText, "");
    // The buy reference is the earlier low of 9 from bar 3, not a price of the tested bar.
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, 9));
    ASSERT_TRUE(result->Hit);
    EXPECT_EQ(result->Hit->Bar, 3);

    chart = OhlcChart({base1, {13.5f, 14, 10, 10.5f}, {10.5f, 14, 10, 13.5f}});
    TIR8020Study ir(store.get());
    result = ir.Evaluate(*chart, 2);
    ASSERT_TRUE(result);
    // Here the buy reference is the bar's low and, for the bearish bar 3, the sell reference is
    // its high. That is the reverse of WRR, which gives the high to buy and the low to sell.
    EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, 10));
    EXPECT_EQ(result->CloseText, "");
    result = ir.Evaluate(*chart, 3);
    ASSERT_TRUE(result);
    EXPECT_TRUE(ir.Bearish);
    EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, 14));
}

}  // namespace reversal_bar_studies_test
