// ib_connection.h — the broker's workstation connection: the contract record,
// the workstation client interface (its calls and its events), the one
// connection of the program that places history, real-time-bar and
// market-data requests by request id and routes the events to each request's
// callbacks, the bar sizes and durations offered, the request-id counter and
// the connect question.
//
// A client maker makes the `ITwsClient` the connection drives. Without one
// installed the program's own socket client is made (live/tws_socket_client.h),
// which reaches Trader Workstation or IB Gateway at the address of QV.INI
// [IB] "Host", "Port" and "Client ID"; tests install FakeTws
// (live/ib_fake_tws.h).
#pragma once
#include "live/live_feeds.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One contract and the request made of it, copied by value.
class TBrokerContract {
public:
    std::string bar_size;       // "1 hour"
    std::string duration;       // "1 Week"
    std::string symbol;
    std::string security_type;  // "STK", "OPT", "CASH"
    std::string expiry;         // yyyymm or empty
    double strike = 0;
    std::string right;
    std::string multiplier;
    std::string exchange;
    std::string primary_exchange;
    std::string currency;
    std::string local_symbol;
    int include_expired = 0;
    std::string what_to_show;   // history: "MIDPOINT" from the contract dialog
    int regular_hours_only = 0;
};
using TIBContract = TBrokerContract;

// ---- the workstation client ----

// The contract the workstation is sent, fields in the order they are set.
struct TTwsContract {
    int contract_id = 0;
    std::string symbol;
    std::string security_type;
    std::string expiry;
    double strike = 0;
    std::string right;
    std::string multiplier;
    std::string exchange;
    std::string primary_exchange;
    std::string currency;
    std::string local_symbol;
    int include_expired = 0;

    bool operator==(const TTwsContract&) const = default;
};

// What `connect` came to: connected; nothing listening at the address;
// no client to connect with; or a peer that did not start the API (the
// client has logged why).
enum class TTwsConnectResult { kConnected, kRefused, kNotAvailable, kHandshakeFailed };

// The workstation's events; they arrive on the main thread.
class ITwsEvents {
public:
    virtual ~ITwsEvents() = default;
    virtual void errMsg(int id, int error_code, const std::string& message) = 0;
    virtual void tickPrice(int id, int tick_type, double price, int can_auto_execute) = 0;
    virtual void tickSize(int id, int tick_type, long long size) = 0;
    virtual void realtimeBar(int id, long long time, double open, double high, double low, double close,
                             long long volume, double wap, int count) = 0;
    // `date` is "yyyymmdd" for daily bars; intraday bars come as "yyyymmdd
    // hh:mm:ss Zone/Name", as "yyyymmdd  hh:mm:ss" (two blanks, the
    // workstation's own zone) or as seconds since 1970. A history ends with
    // the date "finished-<start>-<end>".
    virtual void historicalData(int id, const std::string& date, double open, double high, double low,
                                double close, long long volume, int bar_count, double wap, int has_gaps) = 0;
    virtual void contractDetails(int id) = 0;
    virtual void connectionClosed() = 0;
};

// The workstation's calls the program makes.
class ITwsClient {
public:
    virtual ~ITwsClient() = default;
    // Where the events go (nullptr: nowhere); the caller keeps ownership.
    virtual void SetEventSink(ITwsEvents* sink) = 0;
    virtual TTwsConnectResult connect(const std::string& host, int port, int client_id) = 0;
    virtual void reqHistoricalData(int id, const TTwsContract& contract, const std::string& end_date_time,
                                   const std::string& duration, const std::string& bar_size,
                                   const std::string& what_to_show, int use_rth, int format_date) = 0;
    virtual void reqRealTimeBars(int id, const TTwsContract& contract, int bar_size, const std::string& what_to_show,
                                 int use_rth) = 0;
    virtual void reqMktData(int id, const TTwsContract& contract, const std::string& generic_ticks, int snapshot) = 0;
    virtual void cancelMktData(int id) = 0;
    virtual void cancelHistoricalData(int id) = 0;
    virtual void cancelRealTimeBars(int id) = 0;
};

// The client the connection is made with: the socket client unless a maker
// is installed. Installing nullptr brings the socket client back; returns the
// previous maker.
using TTwsClientMaker = std::function<std::unique_ptr<ITwsClient>()>;
TTwsClientMaker SetTwsClientMaker(TTwsClientMaker maker);
std::unique_ptr<ITwsClient> MakeTwsClient();

// ---- the connection ----

// volume, date-time (days since 30 Dec 1899), open, high, low, close.
using TIBHistoryBarCallback =
    std::function<void(double volume, double date_time, double open, double high, double low, double close)>;
using TIBHistoryEndCallback = std::function<void()>;

// One placed request: its id and the callbacks its events go to. A chart's
// history goes under the id; its real-time bars and market data each take an
// id of their own from the counter (0: not placed), as the workstation
// refuses an id that is still in use.
struct TRequest {
    int id = 0;
    int real_time_id = 0;
    int market_data_id = 0;
    bool history_ended = false;
    bool unreadable_date_logged = false;
    bool refusal_logged = false;
    std::string symbol;   // of the contract asked for, to name it when refused
    TIBHistoryBarCallback on_history_bar;
    TIBHistoryEndCallback on_history_end;
    TIBTickCallback on_tick;
};

inline constexpr int kIBPort = 7496;
inline constexpr int kIBClientId = 1;

class TInteractiveBrokerConnection : private ITwsEvents {
public:
    // Makes the client and attaches its events.
    explicit TInteractiveBrokerConnection(std::unique_ptr<ITwsClient> client);
    ~TInteractiveBrokerConnection() override;
    TInteractiveBrokerConnection(const TInteractiveBrokerConnection&) = delete;
    TInteractiveBrokerConnection& operator=(const TInteractiveBrokerConnection&) = delete;

    // Connects to the workstation at QV.INI [IB] "Host" (empty: this
    // computer), "Port" (7496) and "Client ID" (1); true when connected.
    // Nothing listening there is logged as "Trader Workstation or IB Gateway
    // is not running at <host>:<port>".
    bool Connect();
    TTwsConnectResult LastConnectResult() const { return last_result_; }
    // Why the connection is not there, in the words of the last refusal:
    // the connect's failure or what the workstation said of the connection.
    // Empty while connected or before any attempt.
    std::string LastRefusal() const { return connected_ ? std::string() : last_refusal_; }
    // Connected, and not closed since.
    bool IsConnected() const;

    void RequestHistory(int id, const TIBContract& contract, TIBTickCallback on_tick, TIBHistoryEndCallback on_end,
                        TIBHistoryBarCallback on_bar);
    void RequestForexQuotes(int id, const std::string& pair, TIBTickCallback on_tick);
    // Cancels what the request of the id placed (market data, history and
    // real-time bars, each under its own id) and forgets it; an id with no
    // request cancels market data and history of the id.
    void CancelRequest(int id);
    // The registered request of the id, or nullptr.
    TRequest* FindRequest(int id);

    // The clock of the requests' end time and the ticks' time (days since
    // 30 Dec 1899); tests set a fixed one. nullptr: the system clock.
    void SetClock(std::function<double()> now);

    ITwsClient& Client() { return *client_; }

private:
    void errMsg(int id, int error_code, const std::string& message) override;
    void tickPrice(int id, int tick_type, double price, int can_auto_execute) override;
    void tickSize(int id, int tick_type, long long size) override;
    void realtimeBar(int id, long long time, double open, double high, double low, double close, long long volume,
                     double wap, int count) override;
    void historicalData(int id, const std::string& date, double open, double high, double low, double close,
                        long long volume, int bar_count, double wap, int has_gaps) override;
    void contractDetails(int id) override;
    void connectionClosed() override;

    void PassTick(int id, int tick_type, double value);
    TRequest* FindMarketDataRequest(int id);
    double Now() const;

    std::unique_ptr<ITwsClient> client_;
    std::vector<std::unique_ptr<TRequest>> requests_;
    std::function<double()> now_;
    TTwsConnectResult last_result_ = TTwsConnectResult::kNotAvailable;
    bool connected_ = false;
    std::string last_refusal_;
};

// The program's one connection (nullptr until the first connect).
TInteractiveBrokerConnection* GlobalIBConnection();
// Frees the program's connection (program end, tests).
void FreeIBConnection();

// Creates the program's connection when missing and connects it; true when
// the connection was made.
bool ConnectToIB();
// True at once while connected; otherwise asks "Connect to Interactive
// Brokers?\n\r(Trader Workstation must be running)" and connects on Yes.
bool ConfirmIBConnectionAsking();

// ---- request ids ----

// Adds 1 to the counter and answers it.
int NextIBRequestId();
// Reads QV.INI [IB] "Base Request ID" (default 0), sets the counter to it +
// 1000 (0 above 2147473647) and writes that back; answers the new base.
int StartIBRequestIds();

// ---- bar sizes and durations ----

// A text of a number, a blank and a unit ("15 Minutes", "2 hours") as the
// workstation's duration ("900 S", "7200 S"); "1 D" for anything else.
std::string IntervalToIBDuration(const std::string& interval);

// A bar size the workstation offers and the durations it may be asked for.
struct TIBBarSize {
    std::string caption;
    std::vector<std::string> durations;
};

class TIBBarsizes {
public:
    TIBBarsizes();
    void FillBarSizes(std::vector<std::string>& list) const;
    // The durations of the caption; none when the caption is unknown.
    void FillDurations(std::vector<std::string>& list, const std::string& bar_size) const;

private:
    std::vector<TIBBarSize> sizes_;
};
const TIBBarsizes& IBBarsizes();

// ---- installing ----

// Fills the broker's connection of the listeners (`SetIBConnection`) and the
// live-data entries confirm_ib_connection and contract_bar_size, and starts the
// request ids. The contract dialog is installed by live/ui.
void InstallIBConnection();
