// listeners.cpp — see listeners.h.
#include "live/listeners.h"

#include "common/number_text.h"

#include "core/bar_list.h"
#include "core/log.h"
#include "core/price_format.h"
#include "core/time_converter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

TListenerList* global_listener_list = nullptr;

}  // namespace

std::string FormatQuoteVolume(double volume) {
    if (!std::isfinite(volume)) return "0";
    const double rounded = std::round(volume);
    const bool negative = rounded < 0;
    // Far beyond any traded volume; keeps the conversion defined.
    const double magnitude = std::min(std::fabs(rounded), 9.0e18);
    std::string digits = std::to_string(static_cast<unsigned long long>(magnitude));
    std::string grouped;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For "1234567"
        // that is at i = 1 (six left) and i = 4 (three left); i > 0 keeps "123" from starting with
        // one.
        if (i > 0 && (n - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return negative && magnitude > 0 ? "-" + grouped : grouped;
}

// Up to 15 significant digits, without trailing zeros. NaN and infinity give an empty text just as
// zero does, so a field without a value shows blank.
std::string FormatQuoteFloat(double value) {
    if (value == 0 || !std::isfinite(value)) return {};
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc()) return {};
    // to_chars writes no terminating zero, so the string is built from the range up to `end`.
    return std::string(buf, end);
}

std::string FormatQuoteSingle(float value) {
    if (value == 0 || !std::isfinite(value)) return {};
    // The shortest text that reads back as the same single: 1.0875 rather
    // than the 1.08749997615814 its widening to double would show.
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return {};
    return std::string(buf, end);
}

namespace {

// The difference of two singles as a trader reads them: each taken at its
// shortest decimal text, the result rounded to the longer one's decimals.
std::string QuoteDifference(float a, float b) {
    // For 1.0875 and 1.08 the texts have four and two decimals, so the difference is shown with
    // four: "0.0075". Subtracting the widened singles directly would bring in digits that neither
    // price shows.
    const std::string ta = FormatQuoteSingle(a), tb = FormatQuoteSingle(b);
    // The shortest text may be in exponent form, as 100000 becomes "1e+05". Counting characters
    // after the point means nothing there, so the plain difference is used.
    if (ta.find_first_of("eE") != std::string::npos || tb.find_first_of("eE") != std::string::npos)
        return FormatQuoteFloat(static_cast<double>(a) - static_cast<double>(b));
    const auto decimals = [](const std::string& t) {
        const auto dot = t.find('.');
        return dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    };
    double va = 0, vb = 0;
    numtext::Read(ta, va);
    numtext::Read(tb, vb);
    const std::string text = numtext::Fixed(va - vb, std::max(decimals(ta), decimals(tb)));
    double shown = 0;
    // Equal prices come out as a text like "0.0000"; it is read back to catch that, and a zero
    // difference becomes empty like the other zero prices.
    return !numtext::Read(text, shown) || shown == 0 ? std::string() : text;
}

}  // namespace

// ---- TListener ----

TListener::TListener(TResponder& responder) : symbol_(responder.GetSymbol()) { responders_.push_back(&responder); }

TListener::~TListener() = default;

void TListener::Start(bool /*ask_to_connect*/) { active_ = false; }

std::string TListener::GetQuoteField(int /*code*/) const { return {}; }

bool TListener::GetLastBar(TBar& /*bar*/) const { return false; }

void TListener::AddResponder(TResponder* responder) { responders_.push_back(responder); }

// Removes one entry only, the first match, and ignores a responder that is not in the list.
void TListener::RemoveResponder(TResponder* responder) {
    const auto it = std::find(responders_.begin(), responders_.end(), responder);
    if (it != responders_.end()) responders_.erase(it);
}

void TListener::NotifyAll() {
    // A counter rather than a flag, because a responder may cause another NotifyAll on the same
    // listener. While it is above zero, Sweep leaves this listener alone even if its last
    // responder has gone.
    ++notifying_;
    // By index from the end: a responder may unsubscribe itself or others
    // while it is notified, so the entry is checked before each call.
    for (std::size_t i = responders_.size(); i-- > 0;) {
        // With A, B and C subscribed, C may remove itself and B while it is notified. One entry is
        // then left, index 1 is past the end and is skipped, and A at index 0 is still called.
        if (i >= responders_.size()) {
            Log().LogDebug("NotifyAll Sequence");
            continue;
        }
        TResponder* responder = responders_[i];
        if (!responder) {
            Log().LogDebug("Responder invalid");
            continue;
        }
        // Whatever a responder throws stops here. If it got out, the decrement below would be
        // missed and Sweep could never free this listener.
        try {
            responder->Notify();
        } catch (...) {
            Log().LogDebug("Notification exception");
        }
    }
    --notifying_;
}

// ---- TIBListener ----

TIBListener::~TIBListener() { CancelOwnRequest(); }

// Can be called repeatedly: the id goes back to -1, which means no request stands. When the
// connection is already gone, only the id is forgotten.
void TIBListener::CancelOwnRequest() {
    if (request_id_ < 0) return;
    if (IIBConnection* connection = IBConnection()) connection->CancelRequest(request_id_);
    request_id_ = -1;
}

void TIBListener::Start(bool ask_to_connect) {
    IIBConnection* connection = IBConnection();
    // The order of the tests matters: ConfirmConnection is reached only when a connection exists
    // already or the caller allows asking.
    if (connection && (connection->ConnectionExists() || ask_to_connect) && connection->ConfirmConnection()) {
        Request();
        return;
    }
    SetActive(false);
}

void TIBListener::Request() {
    IIBConnection* connection = IBConnection();
    if (!connection) return;
    // A request still standing from before a drop is withdrawn first, so the
    // connection never holds two callbacks into this listener.
    CancelOwnRequest();
    request_id_ = connection->NextRequestId();
    // The callback holds a bare `this`, so the request must be cancelled before the listener is
    // freed; the destructor does that through CancelOwnRequest and the id stored above.
    connection->RequestForexQuotes(request_id_, GetSymbol(),
                                   [this](int type, double time, double price) { OnTick(type, time, price); });
    SetActive(true);
}

bool TIBListener::FeedConnected() const {
    const IIBConnection* connection = IBConnection();
    return connection && connection->IsConnected();
}

// The responders stay subscribed. Being inactive makes the next Subscribe for this symbol call
// Start again.
void TIBListener::ConnectionLost() {
    CancelOwnRequest();
    TListener::ConnectionLost();
}

// Each tick carries one value, so the bar is filled field by field as the ticks come in. Prices
// are narrowed to the bar's singles, while last_price_ keeps the full double.
void TIBListener::OnTick(int tick_type, double time, double price) {
    last_time_ = time;
    const auto value = static_cast<float>(price);
    switch (tick_type) {
        case 4:
            last_price_ = price;
            bar_.Close = value;
            break;
        case 6: bar_.High = value; break;
        case 7: bar_.Low = value; break;
        case 8: bar_.Volume = value; break;
        case 14: bar_.Open = value; break;
        case 22: bar_.OpenInterest = value; break;
        // Returning here skips both the trace line and NotifyAll; such a tick has only moved
        // last_time_.
        default: return;
    }
    Log().LogTrace("On New Data " + numtext::Fixed(time, 6) + "  " + std::to_string(tick_type) + " , " +
                   numtext::Fixed(price, 6));
    NotifyAll();
}

std::string TIBListener::GetQuoteField(int code) const {
    switch (code) {
        case kQuoteOpen: return FormatQuoteSingle(bar_.Open);
        case kQuoteHigh: return FormatQuoteSingle(bar_.High);
        case kQuoteLow: return FormatQuoteSingle(bar_.Low);
        case kQuoteLast: return FormatQuoteSingle(bar_.Close);
        case kQuoteVolume: return FormatQuoteVolume(bar_.Volume);
        // Net is the last price less the open, and stays empty until both have arrived as positive
        // values.
        case kQuoteNet: return bar_.Close > 0 && bar_.Open > 0 ? QuoteDifference(bar_.Close, bar_.Open) : std::string();
        default: return {};
    }
}

bool TIBListener::GetLastBar(TBar& bar) const {
    bar.Open = bar_.Open;
    bar.High = bar_.High;
    bar.Low = bar_.Low;
    bar.Close = bar_.Close;
    bar.Volume = bar_.Volume;
    bar.OpenInterest = bar_.OpenInterest;
    // The bar is dated at the moment of the call, not at the time of the last tick.
    bar.Date = NowSerial();
    return true;
}

// ---- TESignalListener ----

TESignalListener::TESignalListener(TResponder& responder) : TListener(responder) {}

// A positive handle marks a request the feed accepted. It is cancelled in the destructor body,
// while bars_ and the quote that its callbacks use still exist.
TESignalListener::~TESignalListener() {
    if (request_handle_ > 0)
        if (IESignalFeed* feed = ESignalFeed()) feed->CancelRequest(request_handle_);
}

void TESignalListener::Start(bool ask_to_connect) {
    IESignalFeed* feed = ESignalFeed();
    if (feed && (feed->FeedExists() || ask_to_connect) && feed->ConfirmConnection()) {
        Request();
        return;
    }
    SetActive(false);
}

void TESignalListener::Request() {
    if (Active()) return;
    if (!bars_) bars_ = std::make_unique<TBarList>();
    // ConnectionLost sets the handle back to -1, which is what lets a later start get past this
    // test.
    if (request_handle_ >= 0) return;
    IESignalFeed* feed = ESignalFeed();
    if (!feed) return;
    TESignalRequest request;
    request.symbol = GetSymbol();
    request.interval_text = "Daily";
    request.interval_letter = 'D';
    request.bar_count = 0;   // live values only, no history
    // The feed gets a plain pointer; the list stays owned by this listener and has to outlive the
    // request.
    request.bars = bars_.get();
    request.on_quote = [this](const TESignalQuoteView& view) { OnBar(view); };
    // Quotes and forming bars share one handler, so either kind of update refreshes the quote and
    // notifies the responders.
    request.on_forming_bar = request.on_quote;
    const TESignalRequestResult result = feed->RequestData(request);
    request_handle_ = result.handle;
    SetActive(result.handle > 0);
    // Price format and title are taken only from an accepted request; until then the format is 0
    // and the title empty.
    if (result.handle > 0) {
        price_format_ = result.price_format;
        title_ = GetSymbol();
    }
}

bool TESignalListener::FeedConnected() const {
    const IESignalFeed* feed = ESignalFeed();
    return feed && feed->FeedExists();
}

void TESignalListener::ConnectionLost() {
    // The request died with the connection; the next start places a new one.
    request_handle_ = -1;
    TListener::ConnectionLost();
}

// Each call replaces the whole quote, with the view's close stored as the last price. Nothing
// clears the quote when the connection drops, so the old values can still be read.
void TESignalListener::OnBar(const TESignalQuoteView& view) {
    quote_.date_time = view.time;
    quote_.open = static_cast<float>(view.open);
    quote_.high = static_cast<float>(view.high);
    quote_.low = static_cast<float>(view.low);
    quote_.last = static_cast<float>(view.close);
    quote_.volume = static_cast<float>(view.volume);
    quote_.bid = static_cast<float>(view.bid);
    quote_.ask = static_cast<float>(view.ask);
    quote_.bid_size = static_cast<float>(view.bid_size);
    quote_.ask_size = static_cast<float>(view.ask_size);
    quote_.net_change = static_cast<float>(view.net_change);
    NotifyAll();
}

std::string TESignalListener::GetQuoteField(int code) const {
    // Prices, sizes and the net change all go through the price format the feed gave for the
    // symbol; volume alone is grouped as a whole number.
    const auto price = [this](float value) { return FormatPrice(price_format_, false, false, value); };
    switch (code) {
        case kQuoteOpen: return price(quote_.open);
        case kQuoteHigh: return price(quote_.high);
        case kQuoteLow: return price(quote_.low);
        case kQuoteLast: return price(quote_.last);
        case kQuoteBid: return price(quote_.bid);
        case kQuoteAsk: return price(quote_.ask);
        case kQuoteVolume: return FormatQuoteVolume(quote_.volume);
        case kQuoteBidSize: return price(quote_.bid_size);
        case kQuoteAskSize: return price(quote_.ask_size);
        case kQuoteNet: return price(quote_.net_change);
        default: return {};
    }
}

bool TESignalListener::GetLastBar(TBar& bar) const {
    // Written as a negation so that NaN is refused along with zero and negative values; `bar` is
    // then left untouched.
    if (!(quote_.last > 0)) return false;
    bar.Date = quote_.date_time;
    bar.Open = quote_.open;
    bar.High = quote_.high;
    bar.Low = quote_.low;
    bar.Close = quote_.last;
    return true;
}

// ---- TListenerList ----

TListenerList::TListenerList(std::function<int()> selected_feed) : selected_feed_(std::move(selected_feed)) {}

TListenerList::~TListenerList() {
    // Only the list that is installed clears the global pointer, so freeing another list leaves
    // the current one in place.
    if (global_listener_list == this) global_listener_list = nullptr;
}

// Freeing a listener runs its destructor, which withdraws its feed request. Both conditions are
// needed: an empty listener may still be inside NotifyAll further up the stack.
void TListenerList::Sweep() {
    std::erase_if(listeners_, [](const std::unique_ptr<TListener>& l) { return l->IsEmpty() && !l->Notifying(); });
}

// May return a listener that has no responders left but is still notifying. Subscribe then reuses
// it, so a responder that leaves and comes back during Notify keeps the same listener.
TListener* TListenerList::FindListener(const std::string& symbol) {
    for (const auto& listener : listeners_)
        if (listener->GetSymbol() == symbol) return listener.get();
    return nullptr;
}

TListener* TListenerList::Subscribe(TResponder& responder, bool ask_to_connect) {
    Sweep();
    if (TListener* found = FindListener(responder.GetSymbol())) {
        // An active listener is not started again, so one more responder places no second request.
        // It also keeps the feed it was made for, as the selected feed is asked for only when a
        // new listener is made.
        if (!found->Active()) found->Start(ask_to_connect);
        found->AddResponder(&responder);
        return found;
    }
    const int feed = selected_feed_ ? selected_feed_() : 0;
    std::unique_ptr<TListener> made;
    if (feed == kDataFeedESignal)
        made = std::make_unique<TESignalListener>(responder);
    else if (feed == kDataFeedIB)
        made = std::make_unique<TIBListener>(responder);
    else
        return nullptr;
    // A listener whose start failed still joins, inactive; the next
    // subscription for its symbol tries again.
    TListener* listener = made.get();
    // The listener joins the list before it starts, so a Subscribe for the same symbol made during
    // Start finds it instead of making a second one. The raw pointer stays good because the vector
    // moves only the owning pointers.
    listeners_.push_back(std::move(made));
    listener->Start(ask_to_connect);
    return listener;
}

// The symbol is the only key used here, so the responder must still answer the one it subscribed
// with.
void TListenerList::Unsubscribe(TResponder& responder) {
    TListener* listener = FindListener(responder.GetSymbol());
    if (!listener) return;
    listener->RemoveResponder(&responder);
    // A listener that is still notifying goes at the next sweep, once its
    // NotifyAll has returned.
    Sweep();
}

// The listeners stay in the list with their responders; only those drawing from the given feed are
// told.
void TListenerList::ConnectionLost(int data_feed) {
    for (const auto& listener : listeners_)
        if (listener->DataFeed() == data_feed) listener->ConnectionLost();
}

TListenerList* GlobalListenerList() { return global_listener_list; }

// Takes no ownership. The previous list is returned so that a caller can put it back later.
TListenerList* SetGlobalListenerList(TListenerList* list) {
    TListenerList* previous = global_listener_list;
    global_listener_list = list;
    return previous;
}
