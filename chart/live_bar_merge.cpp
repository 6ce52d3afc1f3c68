// live_bar_merge.cpp — see live_bar_merge.h.
#include "chart/live_bar_merge.h"

#include "common/civil_date.h"
#include "core/chart.h"
#include "core/log.h"

#include <cmath>
#include <string>

namespace {

// A tenth of a second as a fraction of a day.
constexpr double kTolerance = 1.0 / 86400.0 / 10.0;

// Counting months through the years keeps the same month of two years apart: December 2023 gives
// 2023 * 12 + 12 = 24288 and January 2024 gives 24289.
int64_t MonthIndex(double t) {
    const civil::Ymd d = civil::YmdFromSerial(t);
    return static_cast<int64_t>(d.year) * 12 + d.month;
}

// Weeks run Saturday to Friday: day 0 of the serial dates is a Saturday.
int64_t LiveWeekIndex(double t) {
    const int64_t day = civil::SerialDay(t);
    // Integer division truncates towards zero, so days before 0 are shifted to round down: day -1
    // gives -7 / 7 = -1 and day -8 gives -2, while days 0 to 6 give 0.
    return day >= 0 ? day / 7 : (day - 6) / 7;
}

}  // namespace

bool IsNewLivePeriod(char interval, double last_time, double bar_time) {
    switch (interval) {
        // The calendar cases test for a difference only, so an earlier period also counts as new;
        // Merge turns older bars away before it asks.
        case 'D': return civil::SerialDay(bar_time) != civil::SerialDay(last_time);
        case 'M': return MonthIndex(bar_time) != MonthIndex(last_time);
        case 'W': return LiveWeekIndex(bar_time) != LiveWeekIndex(last_time);
        default: return bar_time - kTolerance > last_time;
    }
}

bool TLiveBarMerge::MergeLiveBar(const TLiveBar& live) {
    TChart* chart = host_.MergeChart();
    // Bars already waiting go first, so a bar that finds the chart free still
    // queues behind them.
    if (!chart || host_.ChartBusy() || !parked_.empty()) {
        // Only bars of the chart's own feed may wait. Another feed's bar is dropped even on a free
        // chart while the queue still holds bars.
        if (!live.own_feed) {
            outcome_ = TOutcome::kDropped;
            return false;
        }
        const bool first = parked_.empty();
        Park(live);
        outcome_ = TOutcome::kParked;
        // One retry serves the whole queue, so only the bar that starts the queue posts it.
        if (first) host_.PostRetry();
        return false;
    }
    return Merge(live);
}

void TLiveBarMerge::Park(const TLiveBar& live) {
    if (parked_.size() >= kMaxParkedBars) {
        parked_.pop_front();
        if (dropped_++ == 0)
            Log().LogWarning("The chart stayed busy while " + std::to_string(kMaxParkedBars) +
                             " live bars waited: the oldest waiting bars are dropped");
    }
    parked_.push_back(live);
}

void TLiveBarMerge::RetryParked() {
    while (!parked_.empty()) {
        // Asked again for each bar, because Merge calls back into the host and then uses the chart
        // without a null test.
        if (!host_.MergeChart() || host_.ChartBusy()) {
            host_.RetryLater();
            return;
        }
        // Taken out before the pop, which destroys the front element.
        const TLiveBar live = std::move(parked_.front());
        parked_.pop_front();
        Merge(live);
    }
    // A single drop was already logged by Park, so the total is only news from two on.
    if (dropped_ > 1)
        Log().LogWarning(std::to_string(dropped_) + " live bars were dropped while the chart was busy");
    dropped_ = 0;
}

bool TLiveBarMerge::Merge(const TLiveBar& live) {
    TChart& chart = *host_.MergeChart();
    const TBar& bar = live.bar;
    bool take = false;
    bool widen = false;
    const char interval = chart.GetIntervalCode();
    const double last = chart.GetLastBar().Date;

    if (live.own_feed) {
        if (interval == 'D') {
            take = chart.MatchesRequest(live.request);
        } else if (interval == 'M' || interval == 'W') {
            take = !live.no_takeover && civil::SerialDay(bar.Date) == civil::SerialDay(last);
            widen = chart.MatchesRequest(live.request) || !live.no_takeover;
        }
    } else if (!chart.MatchesRequest(live.request)) {
        outcome_ = TOutcome::kNotForChart;
        return false;
    }

    // This must precede the period test, which would take a bar of an earlier day for a new one.
    if (bar.Date + kTolerance < last) {
        outcome_ = TOutcome::kTooOld;
        return true;
    }

    const bool new_period = IsNewLivePeriod(interval, last, bar.Date);
    if (live.own_feed) {
        // After a forced new bar, a bar stamped like the last one is that bar
        // again: it updates it rather than being refused as out of sequence.
        const bool same_stamp = std::fabs(bar.Date - last) <= kTolerance;
        if (new_period || (ForceNewBar && !same_stamp)) {
            ForceNewBar = false;
            AppendLiveBar(bar);
            return true;
        }
        // A bar that is not update-only closes the last bar: the feed's next bar with a later
        // stamp is appended even within the same day, week or month.
        if (!live.update_only) ForceNewBar = true;
    } else if (new_period && !live.update_only) {
        // An update-only bar of another feed does not get here even in a new period; it updates
        // the last bar below.
        AppendLiveBar(bar);
        return true;
    }

    chart.UpdateLastBar(bar, take, widen);
    if (bar.Close == LastClose && bar.Open == LastOpen) {
        outcome_ = TOutcome::kUnchanged;
        return true;
    }
    LastClose = bar.Close;
    LastOpen = bar.Open;
    outcome_ = TOutcome::kUpdated;
    host_.AfterLastBarChanged();
    host_.NotifyAlertsOfBar(true);
    return true;
}

bool TLiveBarMerge::AppendLiveBar(const TBar& bar) {
    TChart* chart = host_.MergeChart();
    if (!chart) return false;
    if (chart->LastBarIndex() >= 1 && !(chart->GetLastBar().Date < bar.Date)) {
        Log().LogDebug("rejecting new bar out of sequence");
        outcome_ = TOutcome::kRejected;
        return false;
    }
    // The alerts are handed the chart's last bar, so they must be told before the append to see
    // the finished bar and not the new one.
    host_.NotifyAlertsOfBar(false);
    chart->AppendBar(bar.Date, bar.Open, bar.High, bar.Low, bar.Close, bar.Volume, bar.OpenInterest);
    outcome_ = TOutcome::kAppended;
    host_.AfterBarAppended();
    return true;
}
