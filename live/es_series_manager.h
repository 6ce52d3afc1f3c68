// es_series_manager.h — the data-manager feed's requests: each one gets a bar
// builder, fetches its history from the history or tick server, assembles
// it into bars in the caller's list, fills the gap to the present, and
// leaves the builder running for the live updates.
//
// Times: the request record's session is in feed time (UTC) once the facade
// moved it; the bars written into the caller's list are in the exchange's
// time (offset, then daylight saving). The waits run the program's messages
// through the installed pump, which is when the capture poll translates the
// answers; a caller that goes away meanwhile clears its target, and the
// request then stops without writing and is cancelled.
//
// The formula module has a TSeriesManager of its own: this one lives in esig.
#pragma once
#include "core/bar.h"
#include "core/time_converter.h"
#include "live/es_symbol_manager.h"
#include "live/esignal/dbc.h"
#include "live/esignal/stream_manager.h"
#include "live/live_feeds.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TBarList;

// A request as the facade hands it on.
struct TESignalRequestRecord {
    std::string symbol;            // at most 39 characters
    int bar_count = 0;
    bool by_days = false;
    int days = 0;
    double session_start = 0;      // the time of day counts
    double session_end = 0;
    bool session_known = false;
    bool all_day = false;
    uint8_t kind = kBuildDaily;    // 1 intraday, 2 daily, 3 weekly, 4 monthly
    int interval = 1;              // minutes; 1440 for the kinds 2 to 4
    bool history = true;
    TSessionBlock session;         // exchange offset and daylight-saving periods
};

// The symbol as the feed's calls take it: its first 33 characters.
std::string ESignalFeedSymbol(const TESignalRequestRecord& record);

// What the waits run between their 10-millisecond steps.
class IESignalPump {
public:
    virtual ~IESignalPump() = default;
    virtual void ProcessMessages() = 0;
};
// The installed pump (the windows' event loop); none: the waits run the
// capture poll themselves.
IESignalPump* ESignalPump();
IESignalPump* SetESignalPump(IESignalPump* pump);

// The connection wait count: polls of 10 ms a wait may take (6000 at start).
int& ESignalWaitCount();

namespace esig {

// Raised inside a request whose caller went away during a wait.
class TCallerGone : public std::runtime_error {
public:
    TCallerGone() : std::runtime_error("the caller went away") {}
};

class TSeries {
public:
    int handle = 0;
    bool symbol_was_new = false;
    int history_bars = 0;          // bars emitted from the history
    double today_start = 0;        // the record's session on today's date, daylight saving applied
    double today_end = 0;
    TESignalRequestRecord record;
    std::shared_ptr<TESignalBarTarget> target;

    // The caller's list; raises TCallerGone once the caller cleared it.
    TBarList& CallerBars() const;
    bool CallerGone() const { return !target || !target->bars; }
};

// Bars a builder completes while its history is fetched.
class TTemporaryBars {
public:
    explicit TTemporaryBars(TSeries& series) : series_(series) {}
    void Add(const TBuildBar& builder);
    std::vector<TBar>& Bars() { return bars_; }
    TSeries& Series() { return series_; }

private:
    TSeries& series_;
    std::vector<TBar> bars_;
};

class TSeriesManager {
public:
    // Creates the client over `api` and the symbol manager.
    explicit TSeriesManager(IDbcApi& api, TDbcHooks hooks = {},
                            const TESignalTimerMaker& make_timer = ESignalTimerMaker());
    // Closes the symbol manager, then frees it and the client.
    ~TSeriesManager();
    TSeriesManager(const TSeriesManager&) = delete;
    TSeriesManager& operator=(const TSeriesManager&) = delete;

    TDBC& DBC() { return *dbc_; }
    TSymbolManager& Symbols() { return *symbols_; }
    // Feed time now; replaceable in tests.
    void SetClock(std::function<double()> now) { now_ = std::move(now); }
    double Now() const { return now_(); }

    // Initializes the client; on success starts the capture poll and asks the
    // tick connections for their segments. A raise is shown; false.
    bool Connect(int offset_hours);
    // The handle, or -1 (the failure logged once).
    int AddRequest(const TESignalRequestRecord& record, std::shared_ptr<TESignalBarTarget> target);
    TSeries& CreateSeries(const TESignalRequestRecord& record);
    bool SendRequest(TSeries& series);
    TSeries* FindSeries(int handle);
    // Removes the builder and the series; an unknown handle shows
    // "Invalid Handle (<handle>). Can't delete symbol".
    void DeleteRequest(int handle);
    // The request placed anew for `count` bars (or days) with the old
    // builder's callbacks; the new handle or -1.
    int ReRequest(int handle, std::shared_ptr<TESignalBarTarget> target, int count);
    int Count() const { return static_cast<int>(series_.size()); }

    // ---- the steps, public for the tests ----
    // How many days of history a request reaches back.
    static double DaysBack(const TESignalRequestRecord& record, double session_start, double session_end);
    // Reads the history into `records`; false when nothing came.
    bool FetchHistory(TSeries& series, double now, std::vector<TBarStreamRecord>& records);
    // Places a bar or history request and waits for it; true when it timed out.
    bool RequestAndWait(TSeries& series, int kind, int32_t request_id, bool one_minute);
    // The request's bars in time order, one per time; false when none came.
    bool ReadStreams(TSeries& series, int32_t request_id, std::vector<TBarStreamRecord>& records);
    // Writes the history bars into the caller's list; the last bar's end (feed time).
    double BuildHistory(TSeries& series, const std::vector<TBarStreamRecord>& records);
    // Daily and longer: the minutes since the last history bar as one history
    // super tick.
    bool FillGap(TSeries& series, bool forex, double now, double last_end);

    // The session start of a time's date (the anchor of the bar grid).
    static double SessionStartFor(const TESignalRequestRecord& record, double time);
    // A feed time as the exchange's time: offset, then daylight saving.
    static double FeedToExchange(const TESignalRequestRecord& record, double time);

private:
    TBuildBar* AddBuilder(TSeries& series, double now);
    void Unhook(TSeries& series);
    void Remove(TSeries& series);
    void Pump(const TSeries& series);
    int32_t NextDataRequestId() { return next_data_request_id_++; }

    std::unique_ptr<TDBC> dbc_;
    std::unique_ptr<TSymbolManager> symbols_;
    std::vector<std::unique_ptr<TSeries>> series_;
    int next_handle_ = 1;
    int32_t next_data_request_id_ = 1;
    std::function<double()> now_;
};

}  // namespace esig
