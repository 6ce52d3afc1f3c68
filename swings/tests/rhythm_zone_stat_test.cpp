// Tests of the rhythm-zone candidates: the price targets by both methods,
// the time spans and their order, and the picking of MIN, LWR, MED, UPR and
// MAX with the cut candidates flagged.
#include "swings/rhythm_zone_stat.h"

#include "chart/tests/fake_pane.h"
#include "swings/pivot_info.h"
#include "swings/tests/swing_fixtures.h"

#include "core/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rz_stat_test {

// A daily chart with a bar every calendar day (bar n on 1 Jan 2023 + n),
// primary pivots at the given bars, the pane's swings being the manager.
struct RzStatChart {
    ::TFakePane pane{400, 200};
    swing_fixtures::TListManager manager;

    RzStatChart(int bars, const std::vector<int>& pivots, bool first_high) {
        std::vector<swing_fixtures::HLC> prices;
        for (int i = 1; i <= bars; ++i) prices.push_back({100.0f + i % 7, 90.0f + i % 5, 95});
        pane.chart = swing_fixtures::ChartOf(prices);
        manager.lists[1] = swing_fixtures::PivotsAt(*pane.chart, pivots, first_high);
        manager.AttachToChart(pane.chart.get());
        pane.swings = &manager;
        pane.view.SetRange(1, bars);
    }
    ~RzStatChart() { manager.AttachToChart(nullptr); }
    double Date(int bar) const { return pane.chart->GetBar(bar).Date; }
};

// n time candidates whose lengths are 10, 20, ... in the order added.
std::unique_ptr<TRZStatList> RzStatLengths(RzStatChart& c, int n, int discard) {
    auto list = std::make_unique<TRZStatList>(c.pane.view, discard);
    TPivotInfo h;
    h.Index = 2;
    for (int i = 0; i < n; ++i) {
        auto s = TTRZSwingStat::CreateFromSwing(c.pane.view, h);
        s->FromDate = c.Date(1);
        s->ToDate = c.Date(1) + 10 * (i + 1);
        list->Add(std::move(s));
    }
    return list;
}

}  // namespace rz_stat_test

TEST(RhythmZoneStat, ComputePicksTheFiveAndFlagsTheCutEnds) {
    struct Row {
        int n, discard, lower, upper, median;
    };
    const Row rows[] = {
        {10, 10, 1, 8, 4},   // k = 1
        {9, 10, 0, 8, 4},    // 9 x 0.1 truncates to 0
        {4, 49, 1, 2, 1},    // Trunc(1.96)
        {1, 10, 0, 0, 0},    // a single candidate is every statistic
        {5, 0, 0, 4, 2},     // no discard: LWR = MIN, UPR = MAX
        {3, 49, 1, 1, 1},    // k = 1 of 3
    };
    rz_stat_test::RzStatChart c(40, {2, 5, 9}, true);
    for (const Row& r : rows) {
        auto list = rz_stat_test::RzStatLengths(c, r.n, r.discard);
        list->Compute();
        SCOPED_TRACE("n " + std::to_string(r.n) + " discard " + std::to_string(r.discard));
        EXPECT_EQ(list->LowerIndex(), r.lower);
        EXPECT_EQ(list->UpperIndex(), r.upper);
        EXPECT_EQ(list->IndexOf(list->GetLower()), r.lower);
        EXPECT_EQ(list->IndexOf(list->GetUpper()), r.upper);
        EXPECT_EQ(list->IndexOf(list->GetMedian()), r.median);
        EXPECT_EQ(list->IndexOf(list->GetMin()), 0);
        EXPECT_EQ(list->IndexOf(list->GetMax()), r.n - 1);
        for (int i = 0; i < r.n; ++i)
            EXPECT_EQ(list->Item(i).Outside, i < r.lower || i > r.upper) << "item " << i;
    }
}

TEST(RhythmZoneStat, AnEmptyListHasNoStatistics) {
    rz_stat_test::RzStatChart c(20, {2, 5, 9}, true);
    auto list = rz_stat_test::RzStatLengths(c, 0, 10);
    list->Compute();
    EXPECT_EQ(list->GetLower(), nullptr);
    EXPECT_EQ(list->GetUpper(), nullptr);
    EXPECT_EQ(list->GetMin(), nullptr);
    EXPECT_EQ(list->GetMax(), nullptr);
    EXPECT_EQ(list->GetMedian(), nullptr);
}

TEST(RhythmZoneStat, KeptReferencesStayOnTheirCandidatesAfterAResort) {
    rz_stat_test::RzStatChart c(200, {2, 5, 9}, true);
    // Lengths 10..100 added with start dates running backwards, so the date
    // order is the reverse of the length order.
    auto list = rz_stat_test::RzStatLengths(c, 10, 10);
    for (int i = 0; i < 10; ++i) {
        list->Item(i).FromDate = c.Date(100 - i);
        list->Item(i).ToDate = list->Item(i).FromDate + 10 * (i + 1);
    }
    list->SortByKey();
    list->Compute();
    TRZSwingStat* lower = list->GetLower();
    TRZSwingStat* upper = list->GetUpper();
    ASSERT_EQ(lower->Duration(), 20);
    ASSERT_EQ(upper->Duration(), 90);
    list->SortByDate();
    EXPECT_EQ(list->GetLower(), lower);
    EXPECT_EQ(list->GetUpper(), upper);
    EXPECT_EQ(list->IndexOf(lower), 8);
    // The cut candidates (lengths 10 and 100) now stand at the other ends.
    EXPECT_EQ(list->Item(0).Duration(), 100);
    EXPECT_TRUE(list->Item(0).Outside);
    EXPECT_TRUE(list->Item(9).Outside);
    EXPECT_FALSE(list->Item(5).Outside);
}

TEST(RhythmZoneStat, TimeCandidatesOfEqualLengthOrderByStart) {
    rz_stat_test::RzStatChart c(100, {2, 5, 9}, true);
    TRZStatList list(c.pane.view, 0);
    TPivotInfo h;
    for (int start : {40, 10, 25}) {
        auto s = TTRZSwingStat::CreateFromSwing(c.pane.view, h);
        s->FromDate = c.Date(start);
        s->ToDate = c.Date(start + 7);
        list.Add(std::move(s));
    }
    auto longer = TTRZSwingStat::CreateFromSwing(c.pane.view, h);
    longer->FromDate = c.Date(1);
    longer->ToDate = c.Date(13);
    list.Add(std::move(longer));
    auto shorter = TTRZSwingStat::CreateFromSwing(c.pane.view, h);
    shorter->FromDate = c.Date(60);
    shorter->ToDate = c.Date(62);
    list.Add(std::move(shorter));
    list.SortByKey();
    std::vector<int> starts;
    for (int i = 0; i < list.Count(); ++i) starts.push_back(c.pane.chart->FindBarIndex(list.Item(i).FromDate));
    EXPECT_EQ(starts, (std::vector<int>{60, 10, 25, 40, 1}));
    EXPECT_EQ(list.Key(1), "00007" + list.Item(1).DateKey());
    EXPECT_EQ(list.Item(1).ValueText(), "7");
}

TEST(RhythmZoneStat, TimeSpansOfOneAndTwoSwingsAndTheirLength) {
    // Pivots at bars 2H 5L 9H 14L.
    rz_stat_test::RzStatChart c(40, {2, 5, 9, 14}, true);
    const TPivotInfo h(3, c.manager, 1);  // the high at bar 9
    auto one = TTRZSwingStat::CreateFromSwing(c.pane.view, h);
    auto two = TTRZSwingStat::CreateFromTwoSwings(c.pane.view, h);
    EXPECT_EQ(c.pane.chart->FindBarIndex(one->FromDate), 5);
    EXPECT_EQ(c.pane.chart->FindBarIndex(one->ToDate), 9);
    EXPECT_EQ(one->Duration(), 4);
    EXPECT_EQ(two->Duration(), 14 - 5);
    EXPECT_EQ(one->PivotIndex, 3);
    EXPECT_EQ(one->FromDateText(), "06-Jan-23");  // bar 5

    // In calendar-day mode the length is in whole days.
    c.pane.state.SetCountMode(TQvState::kCalendarDays);
    one->ToDate = one->FromDate + 6.75;
    EXPECT_EQ(one->Duration(), 6);
}

TEST(RhythmZoneStat, PriceTargetsFromASwingAndFromARetracement) {
    rz_stat_test::RzStatChart c(40, {2, 5, 9, 14}, true);
    struct Row {
        const char* name;
        bool retracement;
        char p_type;
        float p_price, p_change, p_percent;
        float h_price, h_change, h_next, h_percent;
        float range, percent;
    };
    const Row rows[] = {
        // P a high, a swing of -8 % (100 to 92) projected from 50.
        {"high, swing", false, 'H', 50, 5, 10, 92, -8, 3, -8, 42, 46},
        {"low, swing", false, 'L', 50, -5, -10, 110, 10, -3, 10, 60, 55},
        // The swing after H (+5) retraced half of the swing into H (-10):
        // half of P's swing of -20 is 10; 5/90 of a -10 % swing scaled to -20 %.
        {"low, retracement", true, 'L', 80, -20, -20, 90, -10, 5, -10, 90, 80 * (1 + (100.0f * 5 / 90) / 10 * 0.2f)},
        {"high, retracement", true, 'H', 120, 20, 20, 110, 10, -5, 10, 110, 120 * (1 - (100.0f * 5 / 110) / 10 * 0.2f)},
        // A swing of size 0 gives the project-from price by both methods.
        {"size 0", true, 'L', 80, -20, -20, 90, 0, 5, 0, 80, 80},
        // An arithmetic error (a price of 0) gives a ratio of 0.
        {"price 0", true, 'H', 120, 20, 20, 0, 10, -5, 10, 110, 120},
    };
    for (const Row& r : rows) {
        TPivotInfo p, h;
        p.PivotType = r.p_type;
        p.Price = r.p_price;
        p.Change = r.p_change;
        p.Percent = r.p_percent;
        h.Index = 3;
        h.Date = c.Date(9);
        h.Price = r.h_price;
        h.Change = r.h_change;
        h.NextChange = r.h_next;
        h.Percent = r.h_percent;
        auto s = r.retracement ? TPRZSwingStat::CreateFromRetracement(c.pane.view, h, p)
                               : TPRZSwingStat::CreateFromSwing(c.pane.view, h, p);
        EXPECT_FLOAT_EQ(s->RangeTarget, r.range) << r.name;
        EXPECT_FLOAT_EQ(s->PercentTarget, r.percent) << r.name;
        EXPECT_EQ(c.pane.chart->FindBarIndex(s->FromDate), 5) << r.name;
        EXPECT_EQ(c.pane.chart->FindBarIndex(s->ToDate), 9) << r.name;
    }
}

TEST(RhythmZoneStat, PriceCandidatesOrderByTheirTargetValue) {
    rz_stat_test::RzStatChart c(40, {2, 5, 9, 14}, true);
    TRZStatList list(c.pane.view, 0);
    TPivotInfo p, h;
    p.PivotType = 'L';
    p.Price = 10;
    for (float change : {95.5f, 9.25f, 100.0f}) {
        h.Change = change;
        h.Percent = 100 - change;
        h.Index = 3;
        list.Add(TPRZSwingStat::CreateFromSwing(c.pane.view, h, p));
    }
    auto range = [&list] {
        std::vector<float> v;
        for (int i = 0; i < list.Count(); ++i) v.push_back(static_cast<const TPRZSwingStat&>(list.Item(i)).RangeTarget);
        return v;
    };
    list.SortByKey();
    EXPECT_EQ(range(), (std::vector<float>{19.25f, 105.5f, 110.0f}));
    EXPECT_EQ(list.Key(0), static_cast<const TPRZSwingStat&>(list.Item(0)).RangeTargetText());
    list.SortByPercentTarget();
    EXPECT_EQ(range(), (std::vector<float>{110.0f, 105.5f, 19.25f}));
}

TEST(RhythmZoneStat, AddingAllPlacesEachAsAddingOneByOne) {
    rz_stat_test::RzStatChart c(80, {2, 5, 9, 14}, true);
    // Price candidates whose targets tie, or differ below the price text's
    // precision, and time candidates of equal lengths from different starts.
    auto price_candidates = [&c] {
        std::vector<std::unique_ptr<TRZSwingStat>> out;
        TPivotInfo p, h;
        p.PivotType = 'L';
        p.Price = 10;
        h.Index = 3;
        for (float change : {5.0f, 2.5f, 5.0f, 2.5000001f, 7.25f, 2.5f, 0.0f, 5.0f}) {
            h.Change = change;
            h.Percent = change * 3;
            out.push_back(TPRZSwingStat::CreateFromSwing(c.pane.view, h, p));
        }
        return out;
    };
    auto time_candidates = [&c] {
        std::vector<std::unique_ptr<TRZSwingStat>> out;
        TPivotInfo h;
        for (int start : {40, 10, 25, 3, 60, 10, 33}) {
            auto s = TTRZSwingStat::CreateFromSwing(c.pane.view, h);
            s->FromDate = c.Date(start);
            s->ToDate = c.Date(start + (start % 2 ? 7 : 12));
            out.push_back(std::move(s));
        }
        return out;
    };
    auto same = [](const TRZStatList& a, const TRZStatList& b, const char* what) {
        ASSERT_EQ(a.Count(), b.Count()) << what;
        for (int i = 0; i < a.Count(); ++i) {
            EXPECT_EQ(a.Key(i), b.Key(i)) << what << " at " << i;
            EXPECT_EQ(a.Item(i).FromDate, b.Item(i).FromDate) << what << " at " << i;
            EXPECT_EQ(a.Item(i).ToDate, b.Item(i).ToDate) << what << " at " << i;
            EXPECT_EQ(a.Item(i).ValueText(), b.Item(i).ValueText()) << what << " at " << i;
        }
    };
    for (bool prices : {true, false}) {
        TRZStatList one_by_one(c.pane.view, 10), all(c.pane.view, 10);
        for (auto& s : prices ? price_candidates() : time_candidates()) one_by_one.Add(std::move(s));
        all.AddAll(prices ? price_candidates() : time_candidates());
        same(one_by_one, all, "added");
        // The date order is the keys' order as KeyLess gives it, equal keys in their order before.
        all.SortByDate();
        std::vector<std::string> keys;
        for (int i = 0; i < one_by_one.Count(); ++i) keys.push_back(one_by_one.Item(i).DateKey());
        std::stable_sort(keys.begin(), keys.end(), KeyLess);
        for (int i = 0; i < all.Count(); ++i) EXPECT_EQ(all.Key(i), keys[static_cast<size_t>(i)]) << i;
        one_by_one.SortByDate();
        same(one_by_one, all, "by date");
        all.SortByKey();
        one_by_one.SortByKey();
        same(one_by_one, all, "by key");
    }
}

TEST(StatisticsKeys, NumbersDatesAndTheirOrder) {
    struct NumberRow {
        const char* key;
        bool number;
        double value;
    };
    const NumberRow numbers[] = {
        {"00012", true, 12},   {"12.50 ", true, 12.5}, {" 7", true, 7},         {"-3", true, -3},
        {"1e3", true, 1000},   {"0x10", true, 16},     {"+.5", true, 0.5},      {"", false, 0},
        {"   ", false, 0},     {"12a", false, 0},      {"2023-01-30", false, 0}, {"00007" "2023-01-30 00:00", false, 0},
        {"12:30", false, 0},   {"101'16", false, 0},   {"1.5.2", false, 0},     {"5-", false, 0},
    };
    for (const NumberRow& r : numbers) {
        double v = -1;
        EXPECT_EQ(KeyNumber(r.key, v), r.number) << r.key;
        if (r.number) {
            EXPECT_DOUBLE_EQ(v, r.value) << r.key;
        }
    }
    struct LessRow {
        const char* a;
        const char* b;
        bool less;
    };
    const LessRow less[] = {
        {"9", "10", true},           {"10", "9", false},         {"010", "10", false},
        {"10", "9x", true},          {"2023-01-30", "2023-01-31", true}, {"00012x", "00007y", false},
        {"-1", "  0", true},
    };
    for (const LessRow& r : less) EXPECT_EQ(KeyLess(r.a, r.b), r.less) << r.a << " " << r.b;
    // The date key of a date and a time, as the date pattern writes it.
    for (double date : {0.0, 1.5, 36526.25, 44927.999, 45291.0 + 13.0 / 24 + 7.0 / 1440, -693593.0 + 0.5, 60000.75}) {
        EXPECT_EQ(DateTimeKey(date), FormatDatePattern("yyyy-mm-dd hh:nn", date)) << date;
    }
}
