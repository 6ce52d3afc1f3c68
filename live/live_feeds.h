// live_feeds.h — the two live feeds as the listeners, live charts and alerts
// see them: the data-manager feed (code 2) and the broker's connection
// (code 3). Each is reached through a small interface that its own unit
// installs once it is connected or built; until then the feed "does not
// exist" and asking for it confirms nothing. Tests install doubles.
#pragma once
#include <functional>
#include <memory>
#include <string>

class TBarList;

// The selected live feed of the installation: QV.INI [Livedata] "DataFeed",
// 0 none, 1 the quote collector, 2 eSignal, 3 the broker; an unknown value is 0.
inline constexpr int kDataFeedQuoteCom = 1;
inline constexpr int kDataFeedESignal = 2;
inline constexpr int kDataFeedIB = 3;
int SelectedDataFeed();

// ---- the data-manager feed ----

// What a request's bar builder shows of its forming bar and the day's
// quote when it calls back.
struct TESignalQuoteView {
    double time = 0;   // days since 30 Dec 1899
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    double bid = 0, ask = 0, bid_size = 0, ask_size = 0;
    double net_change = 0;
    int flag = 0;      // 1 for the bar of a history super tick
};
using TESignalBarCallback = std::function<void(const TESignalQuoteView&)>;

// The caller's bar list as a waiting request reaches it. The caller clears
// `bars` when it goes away: a request still waiting then writes nothing and
// is cancelled (the waits run the program's messages, so a window may close
// meanwhile).
struct TESignalBarTarget {
    TBarList* bars = nullptr;
};

// One request: the symbol and interval, how much history (0: live values
// only), where the bars go and who is called back.
struct TESignalRequest {
    std::string symbol;
    std::string interval_text;   // minutes for intraday
    int bar_count = 0;
    char interval_letter = 'D';
    TBarList* bars = nullptr;    // the caller's list; not owned
    std::shared_ptr<TESignalBarTarget> target;  // when set, the list is reached through it instead
    int days = 0;
    bool by_days = false;
    TESignalBarCallback on_quote;       // quote update
    TESignalBarCallback on_forming_bar;
    TESignalBarCallback on_bar;         // completed bar
};

// What a request answers: the handle (-1 on failure), the session and the
// symbol's price-format code.
struct TESignalRequestResult {
    int handle = -1;
    double session_start = 0;
    double session_end = 0;
    int price_format = 0;
};

class IESignalFeed {
public:
    virtual ~IESignalFeed() = default;
    // The feed object exists: it does only while connected.
    virtual bool FeedExists() const = 0;
    // True at once when the feed exists; otherwise asks "Connect to eSignal?"
    // and connects on yes.
    virtual bool ConfirmConnection() = 0;
    virtual TESignalRequestResult RequestData(const TESignalRequest& request) = 0;
    virtual void CancelRequest(int handle) = 0;
    // Places the request of `handle` anew asking for `count` bars (or days)
    // into `bars`; the new handle, or -1.
    virtual int ReRequest(int /*handle*/, TBarList* /*bars*/, int /*count*/) { return -1; }
};

// ---- the broker's connection ----

// tick type, time (days since 30 Dec 1899), price.
using TIBTickCallback = std::function<void(int tick_type, double time, double price)>;

class IIBConnection {
public:
    virtual ~IIBConnection() = default;
    // A connection object exists.
    virtual bool ConnectionExists() const = 0;
    // It exists and is connected.
    virtual bool IsConnected() const = 0;
    // True at once when connected; otherwise asks "Connect to Interactive
    // Brokers?\n\r(Trader Workstation must be running)" and connects on yes.
    virtual bool ConfirmConnection() = 0;
    virtual int NextRequestId() = 0;
    // Market data of `pair` as a currency pair; ticks go to the callback until
    // the request is cancelled.
    virtual void RequestForexQuotes(int id, const std::string& pair, TIBTickCallback on_tick) = 0;
    virtual void CancelRequest(int id) = 0;
};

// The installed feeds (none: null); the caller keeps ownership. Each returns
// the previous one.
IESignalFeed* ESignalFeed();
IESignalFeed* SetESignalFeed(IESignalFeed* feed);
IIBConnection* IBConnection();
IIBConnection* SetIBConnection(IIBConnection* connection);

// A feed tells the program that its connection was lost (data-feed code):
// every listener of that feed turns inactive, so what listens through it
// shows as not listening until the next restart requests again.
void NotifyFeedConnectionLost(int data_feed);
