// es_build_bar.h — the bar builder of one live data-manager request: turns
// trades, quote updates and super ticks into the forming bar of its interval,
// on the grid of the symbol's session, and calls its owner back when the
// forming bar's price changes, when a bar completes and when the day's quote
// changes. The builders of one symbol form a chain; a call on the head runs
// down the chain.
//
// Times inside a builder are feed time, which is UTC; the callbacks see the
// bar time moved to the exchange's time by the builder's converter.
// Main thread only: the chains are guarded by BuilderSection(), a guard the
// same thread may take again (the waits of a request run the program's
// messages, which may come back into the builders). It is no lock between
// threads: every record reaches the builders through the main thread.
#pragma once
#include "core/time_converter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct TPriceRecord;
class TBuildBar;

// A guard over the builder chains and their bar values that the thread
// holding it may take again; it counts how deep that thread is inside.
// Entering it from another thread while it is held raises std::logic_error.
class TReentrantSection {
public:
    void Enter();
    void Leave();
    // Taken by the calling thread.
    bool HeldByThisThread() const;
    int Depth() const { return depth_; }

private:
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;   // touched by the owner only
};

// The one guard of the builders and the series requests.
TReentrantSection& BuilderSection();

class TSectionLock {
public:
    explicit TSectionLock(TReentrantSection& section = BuilderSection()) : section_(section) { section_.Enter(); }
    ~TSectionLock() { section_.Leave(); }
    TSectionLock(const TSectionLock&) = delete;
    TSectionLock& operator=(const TSectionLock&) = delete;

private:
    TReentrantSection& section_;
};

// A builder's call back to its owner: the builder and a flag (1 for a bar of
// a history super tick, else 0).
using TBuildBarCallback = std::function<void(TBuildBar& builder, int flag)>;

// Interval kinds of a request.
enum TBuildBarKind : int { kBuildIntraday = 1, kBuildDaily = 2, kBuildWeekly = 3, kBuildMonthly = 4 };

// The low of an empty bar: the first price becomes the low.
inline constexpr double kEmptyBarLow = 2147483647.0;

// The forming bar and the day's quote values.
struct TFormingBar {
    double time = 0;
    double open = 0, high = 0, low = kEmptyBarLow, close = 0, volume = 0;
    double net_change = 0;
    double bid = 0, ask = 0, bid_size = 0, ask_size = 0;
};

class TBuildBar {
public:
    // The values of a request: interval in minutes (1440 for daily and
    // longer), the exchange's offset from feed time, the all-day flag, the
    // anchor the bars are counted from and the session (times of day).
    TBuildBar(int interval_minutes, int exchange_minutes, int exchange_hours, bool all_day, double anchor,
              double session_end, double session_start);
    // Frees the builders after it in the chain.
    ~TBuildBar();
    TBuildBar(const TBuildBar&) = delete;
    TBuildBar& operator=(const TBuildBar&) = delete;

    // Places the bar end (and the bar start time) of the bar that holds `time`.
    void SetBarEnd(double time);
    // A trade, on this builder and then down the chain.
    void AddToBar(int flag, double time, double price, double net_change, double size, double day_open,
                  double day_high, double day_low);
    // A bar-sized tick of kind 7 (live super tick), 8 (history super tick) or
    // another kind (a plain tick of a history record).
    void AddSuperTick(int kind, double time, double open, double high, double low, double close, double volume);
    // The day's bid and ask, on this builder and then down the chain.
    void QuoteUpdate(double time, double bid, double ask, double bid_size, double ask_size);
    // Hands the forming bar on as completed and places the next bar end.
    void CompleteBar();
    // Once a second: counts down and completes a bar that no tick closed;
    // then the next builder of the chain.
    void Tick();
    // Places the first bar of the record's builder (the one of its request
    // id in the chain, or the last) once, for records that start a request.
    void StartIfNeeded(const TPriceRecord& record);
    // The time under which the forming bar is shown (exchange time).
    double FormingBarTime() const;
    // Empties the forming bar; the placed bar end and start stay.
    void ResetBar();
    // Feed time to the exchange's time.
    double ToExchangeTime(double feed_time) const;

    // ---- the request ----
    const std::string& Symbol() const { return symbol_; }
    void SetSymbol(std::string symbol) { symbol_ = std::move(symbol); }
    int Handle() const { return handle_; }
    void SetHandle(int handle) { handle_ = handle; }
    int Kind() const { return kind_; }
    // Also sets the intraday flag (kind 1).
    void SetKind(int kind);
    bool Intraday() const { return intraday_; }
    int IntervalMinutes() const { return interval_minutes_; }
    bool AllDay() const { return all_day_; }
    double Anchor() const { return anchor_; }
    void SetAnchor(double anchor) { anchor_ = anchor; }
    double SessionStart() const { return session_start_; }
    double SessionEnd() const { return session_end_; }
    void SetSession(double start, double end);
    // The time of day lies in [session start, session end).
    bool InSession(double time) const;
    bool UseDayValues() const { return use_day_values_; }
    void SetUseDayValues(bool on) { use_day_values_ = on; }
    bool TradeAndQuote() const { return trade_and_quote_; }
    void SetTradeAndQuote(bool on) { trade_and_quote_ = on; }

    // ---- the forming bar ----
    TFormingBar& Bar() { return bar_; }
    const TFormingBar& Bar() const { return bar_; }
    double BarEnd() const { return bar_end_; }
    double BarStartTime() const { return bar_start_time_; }
    bool Started() const { return started_; }
    int Countdown() const { return countdown_; }
    bool FirstSend() const { return first_send_; }
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }

    // ---- callbacks ----
    const TBuildBarCallback& OnCompleted() const { return on_completed_; }
    const TBuildBarCallback& OnForming() const { return on_forming_; }
    const TBuildBarCallback& OnQuote() const { return on_quote_; }
    void SetOnCompleted(TBuildBarCallback cb) { on_completed_ = std::move(cb); }
    void SetOnForming(TBuildBarCallback cb) { on_forming_ = std::move(cb); }
    void SetOnQuote(TBuildBarCallback cb) { on_quote_ = std::move(cb); }
    // While history is collected: every tick goes to the temporary callback
    // and completed bars to the collector instead.
    void SetTempOnTick(TBuildBarCallback cb) { temp_on_tick_ = std::move(cb); }
    void SetCollector(TBuildBarCallback cb) { collector_ = std::move(cb); }
    const TBuildBarCallback& TempOnTick() const { return temp_on_tick_; }
    const TBuildBarCallback& Collector() const { return collector_; }
    bool Collecting() const { return collecting_; }
    void SetCollecting(bool on) { collecting_ = on; }

    // ---- the chain ----
    TBuildBar* Next() const { return next_; }
    // Taken out of its chain while a walk ran over it: it gets no more
    // records and calls nobody back.
    bool Removed() const { return removed_; }

private:
    friend class TSymbolManager;

    // AddToBar with the guard already held.
    void AddAlongChain(int flag, double time, double price, double net_change, double size, double day_open,
                       double day_high, double day_low);
    void AddToThis(int flag, double time, double price, double net_change, double size, double day_open,
                   double day_high, double day_low);
    // Places the first bar, or completes the bar that `time` has left; false
    // (logged) when that failed.
    bool PlaceBarFor(double time);
    // The forming-bar or temporary callback, with the bar time in the
    // exchange's time; what it raises is logged under `name`.
    void SendTick(const TBuildBarCallback& callback, int flag, const char* name);
    void QuoteThis(double time, double bid, double ask, double bid_size, double ask_size);
    void SendForming(int flag);

    std::string symbol_;
    int handle_ = 0;
    int kind_ = 0;
    bool intraday_ = false;
    int interval_minutes_;
    bool all_day_;
    double anchor_;
    double session_start_;
    double session_end_;
    double in_start_ = 0, in_end_ = 0, in_shift_ = 0;   // the session as InSession compares it
    mutable double window_low_ = 0, window_high_ = 0;   // feed times known to lie in the session
    bool use_day_values_ = false;
    bool trade_and_quote_ = false;

    double bar_start_time_ = 0;
    double bar_end_ = 0;
    bool started_ = false;
    // A price has gone into a bar: from then on a super tick older than the
    // bar start is late, never the history that starts the builder.
    bool built_ = false;
    int countdown_ = 0;
    bool first_send_ = true;
    bool busy_ = false;
    TFormingBar bar_;
    TTimeConverter converter_;   // its offset moves feed time to the exchange's

    TBuildBarCallback on_completed_, on_forming_, on_quote_;
    TBuildBarCallback temp_on_tick_, collector_;
    bool collecting_ = false;

    TBuildBar* next_ = nullptr;   // owned
    bool removed_ = false;
};
