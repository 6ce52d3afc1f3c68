// es_symbol_manager.h — the live data-manager feed's symbols: each active
// symbol (compared without regard to case, as typed symbols may differ from
// the feed's) to the head of its chain of bar builders, one builder per
// request. It takes the price records out of the client's connections, hands
// them to the builders of their symbol, completes idle bars once a second,
// and keeps the capture poll running: every `CPUSleep` milliseconds it polls
// `CPUSharing` times. All of it runs on the main thread; the two timers come
// from the windows (ESignalTimerMaker), tests drive TimerTick and
// CaptureShot themselves.
#pragma once
#include "live/es_build_bar.h"
#include "live/esignal/price_record.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDBC;
class TRepeatTimer;

// Makes a main-thread timer that runs `tick` at each shot (single shot,
// started again by its owner).
using TESignalTimerMaker = std::function<std::unique_ptr<TRepeatTimer>(std::function<void()> tick)>;
// The maker the program installs at start-up; empty: no timers.
TESignalTimerMaker& ESignalTimerMaker();

class TSymbolManager {
public:
    static constexpr int kTimerMilliseconds = 1000;

    // `dbc` is the client the records come from (none: PollTicks does
    // nothing); the timers are made with `make_timer`.
    explicit TSymbolManager(TDBC* dbc = nullptr, const TESignalTimerMaker& make_timer = ESignalTimerMaker());
    ~TSymbolManager();   // Close, then frees every chain
    TSymbolManager(const TSymbolManager&) = delete;
    TSymbolManager& operator=(const TSymbolManager&) = delete;

    void SetDBC(TDBC* dbc) { dbc_ = dbc; }
    TDBC* DBC() const { return dbc_; }

    // A builder for a request, appended to its symbol's chain (or the head of
    // a new one), its first bar end placed for `time`, with the manager's
    // three callbacks. Null (and the message shown) when it could not be added.
    TBuildBar* AddSymbol(const std::string& symbol, int interval_minutes, int handle, int kind, int exchange_minutes,
                         int exchange_hours, bool all_day, double anchor, double session_end, double session_start,
                         double time);
    // Unlinks and frees the request's builder; the last of a symbol drops the
    // symbol from the data manager too.
    void RemoveSymbol(const std::string& symbol, int handle);
    // The head of the symbol's chain, or null.
    TBuildBar* FindBuilder(const std::string& symbol) const;
    // The builder of that request in the symbol's chain, or null.
    TBuildBar* FindRequestBuilder(const std::string& symbol, int handle) const;

    // Reads the connections' queues until they are empty.
    void PollTicks();
    // Gathers the packets of one tick answer; the last one goes on as a trade.
    void AccumulateSuperTick(const TPriceRecord& record);
    void ProcessTrade(const TPriceRecord& record);
    void ProcessQuote(const TPriceRecord& record);
    // Once a second: every chain's bars count down.
    void TimerTick();

    // Starts the capture poll (the connect does, once connected).
    void StartCapture();
    bool CaptureRunning() const { return capture_running_; }
    // One shot of the capture poll: PollTicks `CPUSharing` times.
    void CaptureShot();
    // Stops the connections' message threads, the timer and the capture poll.
    void Close();

    // The callbacks the next builder takes (set before each request).
    void SetBarCallback(TBuildBarCallback cb) { on_bar_ = std::move(cb); }
    void SetFormingBarCallback(TBuildBarCallback cb) { on_forming_ = std::move(cb); }
    void SetQuoteCallback(TBuildBarCallback cb) { on_quote_ = std::move(cb); }
    const TBuildBarCallback& BarCallback() const { return on_bar_; }
    const TBuildBarCallback& FormingBarCallback() const { return on_forming_; }
    const TBuildBarCallback& QuoteCallback() const { return on_quote_; }

    int Count() const { return static_cast<int>(chains_.size()); }
    // The active symbols in order.
    std::vector<std::string> Symbols() const;
    // The tick answer being gathered.
    const TPriceRecord& SuperTick() const { return super_tick_; }

private:
    struct TChain {
        std::string symbol;
        TBuildBar* head;   // owned
    };
    class TWalk;
    std::vector<TChain>::iterator Find(std::string_view trimmed);
    std::vector<TChain>::const_iterator Find(std::string_view trimmed) const;
    std::vector<TChain>::iterator FindRecordSymbol(const TPriceRecord& record);
    void Dispose(TBuildBar* builder);
    void FlushDisposed();
    void StartTimer();

    TDBC* dbc_;
    std::vector<TChain> chains_;   // sorted by symbol without regard to case
    std::size_t hint_ = 0;         // where the last record's symbol was found
    std::vector<TBuildBar*> disposed_;   // unlinked while a walk was running; freed after it
    int walking_ = 0;
    TBuildBarCallback on_bar_, on_forming_, on_quote_;
    TPriceRecord super_tick_{};
    std::unique_ptr<TRepeatTimer> timer_;
    std::unique_ptr<TRepeatTimer> capture_;
    bool capture_running_ = false;
    bool closed_ = false;
};
