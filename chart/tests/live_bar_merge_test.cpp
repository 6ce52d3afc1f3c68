// Live bars merged into a chart: new periods append, the current period
// updates, bars waiting while the chart is busy keep their order.
#include "chart/live_bar_merge.h"

#include "common/civil_date.h"
#include "core/chart.h"
#include "core/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
constexpr double kSecond = 1.0 / 86400.0;

TBar Bar(double date, float close, float open = 0) {
    TBar b;
    b.Date = date;
    b.Open = open ? open : close;
    b.High = close + 1;
    b.Low = close - 1;
    b.Close = close;
    b.Volume = 10;
    return b;
}

// Collects the warnings while it lives.
class TLiveBarMergeLines : public TLog {
public:
    TLiveBarMergeLines() : previous_(SetLog(this)) {}
    ~TLiveBarMergeLines() override { SetLog(previous_); }
    std::vector<std::string> warnings;
    void AddLine(int level, std::string_view text, bool) override {
        if (level == kLogWarning) warnings.emplace_back(text);
    }

private:
    TLog* previous_;
};

class THost : public TLiveBarMergeHost {
public:
    std::unique_ptr<TChart> chart;
    bool busy = false;
    int retries = 0, later = 0, appended = 0, changed = 0, alerts_live = 0, alerts_done = 0;
    TChart* MergeChart() override { return chart.get(); }
    bool ChartBusy() const override { return busy; }
    void PostRetry() override { ++retries; }
    void RetryLater() override { ++later; }
    void NotifyAlertsOfBar(bool live) override { ++(live ? alerts_live : alerts_done); }
    void AfterBarAppended() override { ++appended; }
    void AfterLastBarChanged() override { ++changed; }
};

// A chart named "ACME" of two bars, the last at `last`.
std::unique_ptr<TChart> ChartOf(char interval, double last) {
    return TChart::CreateFromBars(interval, 2, {Bar(last - 40, 10), Bar(last, 20)});
}

using O = TLiveBarMerge::TOutcome;

struct MergeCase {
    const char* name;
    char interval;
    double last;         // the chart's last bar
    double bar;          // the incoming bar
    bool own_feed;
    bool update_only;
    O outcome;
    int real_bars;       // after the merge
};

const double kJan15 = Day(2024, 1, 15);   // a Monday
const double kNoon = Day(2024, 1, 15) + 0.5;

const MergeCase kCases[] = {
    {"daily same day updates", 'D', kJan15, kJan15 + 0.3, true, true, O::kUpdated, 2},
    {"daily next day appends", 'D', kJan15, kJan15 + 1, true, true, O::kAppended, 3},
    {"daily day before is too old", 'D', kJan15, kJan15 - 1, true, true, O::kTooOld, 2},
    {"monthly same month updates", 'M', kJan15, Day(2024, 1, 31), true, true, O::kUpdated, 2},
    {"monthly next month appends", 'M', kJan15, Day(2024, 2, 1), true, true, O::kAppended, 3},
    {"monthly same month a year later appends", 'M', kJan15, Day(2025, 1, 10), true, true, O::kAppended, 3},
    {"weekly Friday after Monday updates", 'W', kJan15, Day(2024, 1, 19), true, true, O::kUpdated, 2},
    {"weekly Saturday starts a new week", 'W', kJan15, Day(2024, 1, 20), true, true, O::kAppended, 3},
    {"weekly same week a year later appends", 'W', Day(2023, 1, 16), Day(2024, 1, 17), true, true, O::kAppended, 3},
    {"intraday 0.05 s later updates", 'I', kNoon, kNoon + 0.05 * kSecond, true, true, O::kUpdated, 2},
    {"intraday 0.2 s later appends", 'I', kNoon, kNoon + 0.2 * kSecond, true, true, O::kAppended, 3},
    {"intraday 0.2 s earlier is too old", 'I', kNoon, kNoon - 0.2 * kSecond, true, true, O::kTooOld, 2},
    {"bridge bar of a new day appends", 'D', kJan15, kJan15 + 1, false, false, O::kAppended, 3},
    {"bridge update-only of a new day updates", 'D', kJan15, kJan15 + 1, false, true, O::kUpdated, 2},
};

}  // namespace

TEST(LiveBarMerge, PeriodRules) {
    for (const auto& c : kCases) {
        THost host;
        host.chart = ChartOf(c.interval, c.last);
        TLiveBarMerge merge(host);
        TLiveBar live{"ACME", Bar(c.bar, 25, 24), c.update_only, c.own_feed, false};
        // Charts made from bars have no name: the bridge's request must match one.
        if (!c.own_feed) live.request = "";
        EXPECT_TRUE(merge.MergeLiveBar(live)) << c.name;
        EXPECT_EQ(merge.LastOutcome(), c.outcome) << c.name;
        EXPECT_EQ(host.chart->LastBarIndex(), c.real_bars) << c.name;
        const float close = c.outcome == O::kTooOld ? 20 : 25;
        EXPECT_FLOAT_EQ(host.chart->GetLastBar().Close, close) << c.name;
    }
}

TEST(LiveBarMerge, BarOfAnotherChartIsRefused) {
    THost host;
    host.chart = ChartOf('D', kJan15);
    TLiveBarMerge merge(host);
    EXPECT_FALSE(merge.MergeLiveBar({"12", Bar(kJan15 + 1, 5), false, false, false}));
    EXPECT_EQ(merge.LastOutcome(), O::kNotForChart);
    EXPECT_EQ(host.chart->LastBarIndex(), 2);
}

TEST(LiveBarMerge, CompletedBarForcesTheNextOneOpenAndItsRepeatUpdatesIt) {
    THost host;
    host.chart = ChartOf('D', kJan15);
    TLiveBarMerge merge(host);
    // A completed bar of the current period: it updates, and the next bar opens a new one.
    merge.MergeLiveBar({"1", Bar(kJan15, 21), false, true, false});
    EXPECT_EQ(merge.LastOutcome(), O::kUpdated);
    EXPECT_TRUE(merge.ForceNewBar);
    // The same time stamp again is that bar once more, not a bar out of sequence.
    merge.MergeLiveBar({"1", Bar(kJan15, 22), true, true, false});
    EXPECT_EQ(merge.LastOutcome(), O::kUpdated);
    EXPECT_EQ(host.chart->LastBarIndex(), 2);
    EXPECT_FLOAT_EQ(host.chart->GetLastBar().Close, 22);
    EXPECT_TRUE(merge.ForceNewBar);
    // A later bar of the same day would update; forced, it appends.
    merge.MergeLiveBar({"1", Bar(kJan15 + 0.5, 23), true, true, false});
    EXPECT_EQ(merge.LastOutcome(), O::kAppended);
    EXPECT_EQ(host.chart->LastBarIndex(), 3);
    EXPECT_FALSE(merge.ForceNewBar);
}

TEST(LiveBarMerge, SameOpenAndCloseDoNotRepaint) {
    THost host;
    host.chart = ChartOf('D', kJan15);
    TLiveBarMerge merge(host);
    merge.MergeLiveBar({"1", Bar(kJan15, 30, 29), true, true, false});
    EXPECT_EQ(host.changed, 1);
    TBar again = Bar(kJan15, 30, 29);
    again.High = 40;
    again.Volume = 99;
    merge.MergeLiveBar({"1", again, true, true, false});
    EXPECT_EQ(merge.LastOutcome(), O::kUnchanged);
    EXPECT_EQ(host.changed, 1);
    EXPECT_FLOAT_EQ(host.chart->GetLastBar().Volume, 99);
}

TEST(LiveBarMerge, BarsWaitWhileBusyAndKeepTheirOrder) {
    THost host;
    host.chart = ChartOf('D', kJan15);
    TLiveBarMerge merge(host);
    host.busy = true;
    EXPECT_FALSE(merge.MergeLiveBar({"1", Bar(kJan15 + 1, 31), true, true, false}));
    EXPECT_FALSE(merge.MergeLiveBar({"1", Bar(kJan15 + 2, 32), true, true, false}));
    EXPECT_EQ(merge.LastOutcome(), O::kParked);
    // A bar of another source is dropped while busy.
    EXPECT_FALSE(merge.MergeLiveBar({"", Bar(kJan15 + 3, 99), false, false, false}));
    EXPECT_EQ(merge.LastOutcome(), O::kDropped);
    EXPECT_EQ(host.retries, 1);
    EXPECT_EQ(merge.ParkedCount(), 2u);

    // Still busy at the retry: everything keeps waiting and the next look
    // is left to the timer, not posted at once (no busy loop).
    merge.RetryParked();
    EXPECT_EQ(host.retries, 1);
    EXPECT_EQ(host.later, 1);
    EXPECT_EQ(host.chart->LastBarIndex(), 2);

    // Free again: a new bar queues behind those waiting, then all merge in order.
    host.busy = false;
    EXPECT_FALSE(merge.MergeLiveBar({"1", Bar(kJan15 + 3, 33), true, true, false}));
    merge.RetryParked();
    EXPECT_FALSE(merge.HasParkedBar());
    ASSERT_EQ(host.chart->LastBarIndex(), 5);
    for (int i = 3; i <= 5; ++i) EXPECT_FLOAT_EQ(host.chart->GetBar(i).Close, 28 + i) << "bar " << i;
}

TEST(LiveBarMerge, AFullQueueDropsTheOldestWithOneLogLine) {
    TLiveBarMergeLines lines;
    THost host;
    host.chart = ChartOf('I', kJan15);
    TLiveBarMerge merge(host);
    host.busy = true;
    const size_t n = TLiveBarMerge::kMaxParkedBars + 3;
    for (size_t i = 1; i <= n; ++i)
        merge.MergeLiveBar({"1", Bar(kJan15 + static_cast<double>(i) / 1440, static_cast<float>(i)), true, true, false});
    EXPECT_EQ(merge.ParkedCount(), TLiveBarMerge::kMaxParkedBars);
    EXPECT_EQ(merge.DroppedCount(), 3u);
    ASSERT_EQ(lines.warnings.size(), 1u) << "one line when the dropping starts";
    EXPECT_EQ(host.retries, 1);

    // The chart free again: the newest bars merge in order, the three oldest are gone.
    host.busy = false;
    merge.RetryParked();
    EXPECT_FALSE(merge.HasParkedBar());
    ASSERT_EQ(host.chart->LastBarIndex(), 2 + static_cast<int>(TLiveBarMerge::kMaxParkedBars));
    EXPECT_FLOAT_EQ(host.chart->GetBar(3).Close, 4);
    EXPECT_FLOAT_EQ(host.chart->GetLastBar().Close, static_cast<float>(n));
    ASSERT_EQ(lines.warnings.size(), 2u);
    EXPECT_EQ(lines.warnings[1], "3 live bars were dropped while the chart was busy");
    EXPECT_EQ(merge.DroppedCount(), 0u);
}

TEST(LiveBarMerge, AppendRefusesABarNotLaterThanTheLast) {
    THost host;
    host.chart = ChartOf('D', kJan15);
    TLiveBarMerge merge(host);
    EXPECT_FALSE(merge.AppendLiveBar(Bar(kJan15, 1)));
    EXPECT_EQ(merge.LastOutcome(), O::kRejected);
    EXPECT_TRUE(merge.AppendLiveBar(Bar(kJan15 + 1, 2)));
    EXPECT_EQ(host.alerts_done, 1);   // the completed bar went to the alerts before the new one
    EXPECT_EQ(host.appended, 1);
}
