// listeners.h — live data fanned out per symbol. Whatever wants live quotes
// or bars of a symbol (a live alert, a row of the Quotes window) is a
// responder: it never talks to a feed, it subscribes to the one listener
// list, which keeps exactly one listener (and one feed request) per symbol
// and notifies every responder of that symbol when data arrives. Responders
// then pull a quote field, a title or the newest bar from the listener.
// Everything here runs on the main thread.
#pragma once
#include "core/bar.h"
#include "live/live_feeds.h"

#include <memory>
#include <string>
#include <vector>

class TBarList;

class TResponder {
public:
    virtual ~TResponder() = default;
    // New data has arrived at the listener of this responder's symbol.
    virtual void Notify() = 0;
    virtual std::string GetSymbol() const = 0;
};

// Quote field codes; they also name the Quotes window's columns.
enum TQuoteField : int {
    kQuoteOpen = 0,
    kQuoteHigh = 1,
    kQuoteLow = 2,
    kQuoteLast = 3,
    kQuoteYesterdayClose = 4,
    kQuoteBid = 6,
    kQuoteAsk = 7,
    kQuoteVolume = 10,
    kQuoteOpenInterest = 11,
    kQuoteTradeSize = 12,
    kQuoteBidSize = 13,
    kQuoteAskSize = 14,
    kQuoteTradeTime = 27,
    kQuoteTitle = 32,
    kQuoteSymbol = 33,
    kQuoteTick = 34,
    kQuoteNet = 35,
    kQuoteNetPercent = 36,
    kQuoteSettle = 59,
};

class TListener {
public:
    virtual ~TListener();
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;

    // Makes sure the feed is connected (asking the user only when
    // `ask_to_connect` is set or the feed already exists), then requests.
    // The base only turns inactive.
    virtual void Start(bool ask_to_connect);
    // Places the data request with the feed; nothing in the base.
    virtual void Request() {}
    virtual std::string GetQuoteField(int code) const;
    virtual std::string GetTitle() const { return "---"; }
    // Copies the newest values into `bar`; false when there is nothing yet.
    virtual bool GetLastBar(TBar& bar) const;
    // The feed this listener draws from (0 for the base).
    virtual int DataFeed() const { return 0; }
    // Its feed is connected now (a request could be placed without asking).
    virtual bool FeedConnected() const { return false; }
    // The feed dropped: the request is gone and the listener inactive.
    virtual void ConnectionLost() { active_ = false; }

    void AddResponder(TResponder* responder);
    void RemoveResponder(TResponder* responder);
    bool IsEmpty() const { return responders_.empty(); }
    int ResponderCount() const { return static_cast<int>(responders_.size()); }
    const std::string& GetSymbol() const { return symbol_; }
    bool Active() const { return active_; }
    // Notifies every responder, the last subscribed first; a responder that
    // fails is logged at debug level and the others still hear.
    void NotifyAll();
    // True while NotifyAll runs (a responder may unsubscribe meanwhile).
    bool Notifying() const { return notifying_ > 0; }

protected:
    // Takes the symbol from the responder and adds it; the maker then calls
    // Start.
    explicit TListener(TResponder& responder);
    void SetActive(bool active) { active_ = active; }

private:
    std::vector<TResponder*> responders_;   // not owned
    std::string symbol_;
    bool active_ = false;
    int notifying_ = 0;
};

// Fed by the broker's ticks of the symbol as a currency pair.
class TIBListener : public TListener {
public:
    explicit TIBListener(TResponder& responder) : TListener(responder) {}
    // Withdraws the market-data request, so no tick reaches a freed listener.
    ~TIBListener() override;
    void Start(bool ask_to_connect) override;
    void Request() override;
    std::string GetQuoteField(int code) const override;
    std::string GetTitle() const override { return "IB TITLE"; }
    bool GetLastBar(TBar& bar) const override;
    int DataFeed() const override { return kDataFeedIB; }
    bool FeedConnected() const override;
    void ConnectionLost() override;

    // One tick: 4 last, 6 high, 7 low, 8 volume, 14 open, 22 open interest;
    // other types are ignored and notify nobody.
    void OnTick(int tick_type, double time, double price);

    double LastTime() const { return last_time_; }
    double LastPrice() const { return last_price_; }
    int RequestId() const { return request_id_; }

private:
    void CancelOwnRequest();

    double last_time_ = 0;
    double last_price_ = 0;
    TBar bar_;
    int request_id_ = -1;
};

// The newest data-manager quote of one symbol.
struct TExtendedBar {
    double date_time = 0;
    float open = 0, high = 0, low = 0, last = 0, volume = 0;
    float bid = 0, ask = 0, bid_size = 0, ask_size = 0;
    float net_change = 0;
};

// Fed by the data-manager feed's quote and forming-bar calls.
class TESignalListener : public TListener {
public:
    explicit TESignalListener(TResponder& responder);
    // Cancels the request when one is placed.
    ~TESignalListener() override;
    void Start(bool ask_to_connect) override;
    void Request() override;
    std::string GetQuoteField(int code) const override;
    std::string GetTitle() const override { return title_; }
    bool GetLastBar(TBar& bar) const override;
    int DataFeed() const override { return kDataFeedESignal; }
    bool FeedConnected() const override;
    void ConnectionLost() override;

    // The request's builder called back: its values become the quote.
    void OnBar(const TESignalQuoteView& view);

    int RequestHandle() const { return request_handle_; }
    int PriceFormat() const { return price_format_; }
    const TExtendedBar& Quote() const { return quote_; }

private:
    int request_handle_ = -1;
    std::unique_ptr<TBarList> bars_;
    std::string title_;
    int price_format_ = 0;
    TExtendedBar quote_;
};

// The listeners, one per symbol (case-sensitive), owned.
class TListenerList {
public:
    // `selected_feed` answers the installation's live feed (QV.INI by default).
    explicit TListenerList(std::function<int()> selected_feed = SelectedDataFeed);
    ~TListenerList();
    TListenerList(const TListenerList&) = delete;
    TListenerList& operator=(const TListenerList&) = delete;

    TListener* FindListener(const std::string& symbol);
    // The responder's listener, made (and started) for the selected feed when
    // there is none; an existing inactive one is started again. Null when no
    // live feed is selected. Read Active() of the answer to know whether data
    // will come.
    TListener* Subscribe(TResponder& responder, bool ask_to_connect);
    // Removes the responder; the last one of a symbol frees its listener.
    void Unsubscribe(TResponder& responder);
    // Every listener of the feed turns inactive.
    void ConnectionLost(int data_feed);
    int Count() const { return static_cast<int>(listeners_.size()); }
    TListener* Item(int i) const { return listeners_[static_cast<std::size_t>(i)].get(); }

private:
    // Frees the listeners left empty while they were notifying.
    void Sweep();

    std::vector<std::unique_ptr<TListener>> listeners_;
    std::function<int()> selected_feed_;
};

// The program's one list, made and freed by the main window; null outside it.
TListenerList* GlobalListenerList();
TListenerList* SetGlobalListenerList(TListenerList* list);

// The quote texts: volume as "#,##0" with "," in any locale; a plain
// floating-point value, "." as the decimal point and empty for exactly 0
// (a single at its shortest text).
std::string FormatQuoteVolume(double volume);
std::string FormatQuoteFloat(double value);
std::string FormatQuoteSingle(float value);
