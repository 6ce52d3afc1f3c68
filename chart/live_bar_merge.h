// live_bar_merge.h — merging live bars into a chart one at a time: a bar of a
// new period is appended, a bar of the current period updates the last bar.
// The chart window owns one merger and answers its host questions (is the
// chart busy, post the retry, refresh what shows the last bar).
//
// Periods are compared with their years: a monthly bar twelve months after
// the last one is a new bar, as is a weekly or daily bar of a later year.
// A bar of the chart's own feed that arrives while the chart is busy waits in
// a queue; the window's retry message merges the queue in arrival order, and
// a bar arriving while others wait queues behind them. A retry that finds
// the chart still busy looks again from a short timer, never at once, and
// the queue holds at most kMaxParkedBars: beyond that the oldest is dropped
// (logged once per busy spell, with the total when the queue empties).
#pragma once
#include "core/bar.h"

#include <deque>
#include <string>

class TChart;

// What the merger asks of the chart window that owns it.
class TLiveBarMergeHost {
public:
    virtual ~TLiveBarMergeHost() = default;
    // The chart bars are merged into; nullptr while there is none.
    virtual TChart* MergeChart() = 0;
    // True while the chart pane loads or paints.
    virtual bool ChartBusy() const = 0;
    // Posts the retry message (1032) to the window; its handler calls RetryParked.
    virtual void PostRetry() = 0;
    // Calls RetryParked again a short while later (a single-shot timer).
    virtual void RetryLater() = 0;
    // The alert list is handed the chart's last bar (live: an update of it).
    virtual void NotifyAlertsOfBar(bool live) = 0;
    // A bar was appended: keep the last bar in sight unless the user is busy
    // or the scroll is locked, refresh the last-bar panel, recompute, repaint.
    virtual void AfterBarAppended() = 0;
    // The last bar changed: refresh the panel, mark computations pending and
    // invalidate the price axis.
    virtual void AfterLastBarChanged() = 0;
};

// One bar as a feed hands it over, with its three merge flags.
struct TLiveBar {
    std::string request;
    TBar bar;
    bool update_only = false;
    bool own_feed = false;
    bool no_takeover = false;
};

class TLiveBarMerge {
public:
    // What became of the last bar handed to MergeLiveBar.
    enum class TOutcome {
        kNotForChart,   // the request names another chart
        kParked,        // the chart was busy; the bar waits in the queue
        kDropped,       // the chart was busy and the bar is not of its own feed
        kTooOld,        // earlier than the last bar: ignored
        kAppended,
        kUpdated,       // the last bar took the bar's prices and the picture changed
        kUnchanged,     // the last bar took them but open and close stayed: no repaint
        kRejected,      // an append not later than the last bar
    };

    static constexpr size_t kMaxParkedBars = 1000;

    explicit TLiveBarMerge(TLiveBarMergeHost& host) : host_(host) {}

    // True when the bar was for this chart and was taken (also when too old);
    // false when it was for another chart or had to wait or be dropped.
    bool MergeLiveBar(const TLiveBar& live);
    // Appends the bar as the chart's next bar; false (logged at debug level)
    // when it is not later than the last bar.
    bool AppendLiveBar(const TBar& bar);
    // The retry message's handler: merges the waiting bars in order while the
    // chart is not busy; when it is busy (or has no chart) the rest keeps
    // waiting and the host retries later.
    void RetryParked();

    bool HasParkedBar() const { return !parked_.empty(); }
    size_t ParkedCount() const { return parked_.size(); }
    // Bars dropped from the full queue since it was last empty.
    size_t DroppedCount() const { return dropped_; }
    TOutcome LastOutcome() const { return outcome_; }

    // The next bar of the chart's own feed opens a new bar whatever its date.
    bool ForceNewBar = false;
    // Open and close of the last merged bar that changed the picture.
    float LastClose = -1.0f;
    float LastOpen = -1.0f;

private:
    bool Merge(const TLiveBar& live);
    TLiveBarMergeHost& host_;
    void Park(const TLiveBar& live);
    std::deque<TLiveBar> parked_;
    size_t dropped_ = 0;
    TOutcome outcome_ = TOutcome::kNotForChart;
};

// True when `bar_time` opens a new period after `last_time` on a chart of the
// interval letter ('D', 'W', 'M'; any other letter compares the times with a
// tolerance of a tenth of a second).
bool IsNewLivePeriod(char interval, double last_time, double bar_time);
