// es_symbol_manager.cpp — the live data-manager feed's symbols and their
// builder chains, the capture poll and the one-second timer.
#include "live/es_symbol_manager.h"

#include "core/global_options.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/repeat_timer.h"
#include "live/esignal/dbc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

namespace es_symbol_manager {

// Keeps the live builders and feeds them. A vector sorted by symbol, ignoring case, holds one
// chain per symbol, and a chain links the builders of that symbol's requests through next_. The
// capture poll drains the connections and routes records by symbol: trades run along the chain
// from its head, quotes go to the head, and super ticks go to the builder with the matching
// handle. Callbacks may remove builders during such a walk, so a counter of open walks postpones
// their deletion. Close must stop connections and timers before the chains are freed.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

inline int UpperAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u;
}

// Compares two symbols without regard to case (symbols are ASCII).
int CompareSymbols(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const int ca = UpperAscii(a[i]);
        const int cb = UpperAscii(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one symbol is the beginning of the other, the shorter sorts first. Searching and
    // inserting both depend on this same order.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view RecordSymbol(const TPriceRecord& record) {
    const void* end = std::memchr(record.symbol, 0, sizeof(record.symbol));
    // The symbol may fill its field without a terminating zero, so the search is bounded by the
    // field. The returned view points into the record and lasts no longer than it does.
    const std::size_t n = end ? static_cast<std::size_t>(static_cast<const char*>(end) - record.symbol)
                              : sizeof(record.symbol);
    return TrimView(std::string_view(record.symbol, n));
}

}  // namespace es_symbol_manager

// Counts the walks over the chains; builders removed meanwhile are freed
// when the outermost walk ends.
class TSymbolManager::TWalk {
public:
    explicit TWalk(TSymbolManager& manager) : manager_(manager) { ++manager_.walking_; }
    ~TWalk() {
        if (--manager_.walking_ == 0 && !manager_.disposed_.empty()) manager_.FlushDisposed();
    }
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

private:
    TSymbolManager& manager_;
};

TESignalTimerMaker& ESignalTimerMaker() {
    static TESignalTimerMaker maker;
    return maker;
}

TSymbolManager::TSymbolManager(TDBC* dbc, const TESignalTimerMaker& make_timer) : dbc_(dbc) {
    if (make_timer) {
        // The timer is started again after its work is done, so ticks do not overlap. With an
        // empty maker neither timer exists, and records move when PollTicks is called directly, as
        // the series manager's Pump does.
        timer_ = make_timer([this] {
            TimerTick();
            if (timer_) timer_->Start(kTimerMilliseconds);
        });
        capture_ = make_timer([this] {
            if (!capture_running_) return;
            CaptureShot();
            // The flag is tested again because the shot may have run a callback that closed the
            // manager.
            if (capture_running_ && capture_) capture_->Start(std::max(0, GlobalOptions().CPUSleep));
        });
    }
    StartTimer();
}

TSymbolManager::~TSymbolManager() {
    Close();
    FlushDisposed();
    // Deletes the heads and leaves the rest of a chain to hang on next_, which is why Dispose and
    // FlushDisposed cut that link before deleting a single builder.
    for (TChain& chain : chains_) delete chain.head;
    chains_.clear();
}

void TSymbolManager::StartTimer() {
    if (timer_) timer_->Start(kTimerMilliseconds);
}

std::vector<TSymbolManager::TChain>::iterator TSymbolManager::Find(std::string_view trimmed) {
    auto it = std::lower_bound(chains_.begin(), chains_.end(), trimmed, [](const TChain& c, std::string_view s) {
        return es_symbol_manager::CompareSymbols(c.symbol, s) < 0;
    });
    // lower_bound gives the first chain not below the symbol, which may be a different one, so
    // equality is tested separately. A miss returns end().
    if (it != chains_.end() && es_symbol_manager::CompareSymbols(it->symbol, trimmed) == 0) return it;
    return chains_.end();
}

inline std::vector<TSymbolManager::TChain>::iterator TSymbolManager::FindRecordSymbol(const TPriceRecord& record) {
    // Records come mostly for the symbol of the record before, as the feed
    // spells it: the zero-terminated bytes equal the chain's symbol.
    if (hint_ < chains_.size()) {
        // Adding or removing chains can leave hint_ pointing at another symbol. That does no harm:
        // the index is checked against the size and the full symbol is compared before it is used.
        const std::string& known = chains_[hint_].symbol;
        const std::size_t n = known.size();
        // The length test comes first to keep the read inside the field. The zero test stops a
        // known "IBM" from matching a record for "IBMX".
        if (n < sizeof(record.symbol) && record.symbol[n] == 0) {
            std::size_t i = 0;
            while (i < n && record.symbol[i] == known[i]) ++i;
            if (i == n) return chains_.begin() + hint_;
        }
    }
    auto it = Find(es_symbol_manager::RecordSymbol(record));
    if (it != chains_.end()) hint_ = static_cast<std::size_t>(it - chains_.begin());
    return it;
}

std::vector<TSymbolManager::TChain>::const_iterator TSymbolManager::Find(std::string_view trimmed) const {
    return const_cast<TSymbolManager*>(this)->Find(trimmed);
}

// The builder is set up completely before the lock is taken and it joins a chain. It takes the
// manager's callbacks as they are now, and it goes to the end of an existing chain, so the head
// stays the same.
TBuildBar* TSymbolManager::AddSymbol(const std::string& symbol, int interval_minutes, int handle, int kind,
                                     int exchange_minutes, int exchange_hours, bool all_day, double anchor,
                                     double session_end, double session_start, double time) {
    try {
        auto builder = std::make_unique<TBuildBar>(interval_minutes, exchange_minutes, exchange_hours, all_day, anchor,
                                                   session_end, session_start);
        const std::string trimmed(es_symbol_manager::TrimView(symbol));
        builder->SetSymbol(trimmed);
        builder->SetHandle(handle);
        builder->SetKind(kind);
        builder->SetBarEnd(time);
        builder->SetOnCompleted(on_bar_);
        builder->SetOnForming(on_forming_);
        builder->SetOnQuote(on_quote_);
        TSectionLock lock;
        TBuildBar* added = builder.get();
        auto it = Find(trimmed);
        if (it != chains_.end()) {
            TBuildBar* last = it->head;
            while (last->next_) last = last->next_;
            last->next_ = builder.release();
        } else {
            auto at = std::lower_bound(chains_.begin(), chains_.end(), trimmed,
                                       [](const TChain& c, const std::string& s) {
                                           return es_symbol_manager::CompareSymbols(c.symbol, s) < 0;
                                       });
            chains_.insert(at, TChain{trimmed, builder.get()});
            // Ownership is given up after the insertion has succeeded; if insert throws, the
            // unique_ptr still frees the builder.
            builder.release();
        }
        return added;
    } catch (const std::exception&) {
        char text[160];
        std::snprintf(text, sizeof text, "Symbol %s (interval %d) could not be added.", symbol.substr(0, 60).c_str(),
                      interval_minutes);
        ShowMessageBox(text);
        return nullptr;
    }
}

void TSymbolManager::RemoveSymbol(const std::string& symbol, int handle) {
    TSectionLock lock;
    const std::string trimmed(es_symbol_manager::TrimView(symbol));
    auto it = Find(trimmed);
    if (it == chains_.end()) {
        Log().LogError(trimmed + " is not an active symbol");
        return;
    }
    TBuildBar* previous = nullptr;
    TBuildBar* b = it->head;
    while (b && b->handle_ != handle) {
        previous = b;
        b = b->next_;
    }
    if (!b) return;
    if (previous) {
        previous->next_ = b->next_;
    } else if (b->next_) {
        // In a chain of handles 1, 2, 3, removing 2 links 1 to 3, while removing 1 makes 2 the
        // head and keeps the symbol's entry.
        it->head = b->next_;
    } else {
        const std::string name = it->symbol;
        chains_.erase(it);
        // The symbol is dropped at the client when its last builder leaves. The name was copied
        // because erasing the chain destroys its string.
        if (dbc_) dbc_->RemoveSymbol(name);
    }
    Dispose(b);
}

void TSymbolManager::Dispose(TBuildBar* builder) {
    builder->removed_ = true;
    if (walking_ > 0) {
        // A walk may stand on it or pass through it: it keeps its next
        // builder until the walk ends.
        disposed_.push_back(builder);
        return;
    }
    builder->next_ = nullptr;
    delete builder;
}

void TSymbolManager::FlushDisposed() {
    std::vector<TBuildBar*> gone;
    gone.swap(disposed_);
    // Links are cut on the whole list before the first delete, because a removed builder may still
    // point to another removed one or to one still in use. The swap above leaves disposed_ empty
    // should a deletion add to it.
    for (TBuildBar* b : gone) b->next_ = nullptr;
    for (TBuildBar* b : gone) delete b;
}

TBuildBar* TSymbolManager::FindBuilder(const std::string& symbol) const {
    auto it = Find(es_symbol_manager::TrimView(symbol));
    return it == chains_.end() ? nullptr : it->head;
}

TBuildBar* TSymbolManager::FindRequestBuilder(const std::string& symbol, int handle) const {
    for (TBuildBar* b = FindBuilder(symbol); b; b = b->next_)
        if (b->handle_ == handle) return b;
    return nullptr;
}

std::vector<std::string> TSymbolManager::Symbols() const {
    std::vector<std::string> out;
    out.reserve(chains_.size());
    for (const TChain& c : chains_) out.push_back(c.symbol);
    return out;
}

void TSymbolManager::PollTicks() {
    if (!dbc_ || !dbc_->DataManager()) return;
    TConnection* data_manager = dbc_->DataManager();
    TConnection* ticks[2] = {dbc_->TickServer(), dbc_->IntlTickServer()};
    TConnection* history = dbc_->HistoryServer();
    TPriceRecord r;
    bool any = true;
    // Each round takes one record of every connection; the rounds go on until
    // every queue is empty.
    while (any) {
        any = false;
        if (data_manager->Connected()) {
            dbc_->GetRecord(data_manager, r);
            if (r.kind != kPriceNothingLeft) any = true;
            // A combined record passes through both calls, the trade first and then the quote.
            if (r.kind == kPriceTrade || r.kind == kPriceTradeAndQuote) ProcessTrade(r);
            if (r.kind == kPriceQuote || r.kind == kPriceTradeAndQuote) ProcessQuote(r);
        }
        for (TConnection* c : ticks) {
            if (!c || !c->Connected()) continue;
            dbc_->GetRecord(c, r);
            if (r.kind != kPriceNothingLeft) any = true;
            if (r.kind == kPriceLiveSuperTick) AccumulateSuperTick(r);
        }
        if (history && history->Connected()) {
            dbc_->GetRecord(history, r);
            if (r.kind != kPriceNothingLeft) any = true;
            if (r.kind == kPriceLiveSuperTick) ProcessTrade(r);
        }
    }
}

void TSymbolManager::AccumulateSuperTick(const TPriceRecord& record) {
    // Packets are folded as if they ran backwards in time: the first gives the close, the last the
    // open and the time. Packets of 11, 13, 10, 12 (open, high, low, close) with size 50 and then
    // 10, 12, 9, 11 with size 100 become 10, 13, 9, 12 with 150. Both tick connections share this
    // one record, so a sequence must end before the next begins.
    TPriceRecord& acc = super_tick_;
    const bool first = acc.kind == kPriceNothingLeft;
    acc.kind = kPriceLiveSuperTick;
    std::copy(std::begin(record.symbol), std::end(record.symbol), std::begin(acc.symbol));
    acc.request_id = record.request_id;
    acc.time = record.time;
    acc.open = record.open;
    if (first) {
        acc.close = record.close;
        acc.high = record.high;
        acc.low = record.low;
        acc.size = record.size;
    } else {
        acc.high = std::max(acc.high, record.high);
        acc.low = std::min(acc.low, record.low);
        acc.size += record.size;
    }
    if (record.more_packets) return;
    if (acc.time != 0) {
        const TPriceRecord whole = acc;
        // Cleared before the tick is processed, so a callback that polls again starts with an
        // empty record.
        super_tick_ = TPriceRecord{};
        ProcessTrade(whole);
        return;
    }
    super_tick_ = TPriceRecord{};
}

void TSymbolManager::ProcessTrade(const TPriceRecord& record) {
    double last = record.last, close = record.close;
    // Some records carry just one of the two prices; the other takes its value, since trades use
    // last and super ticks use close.
    if (last == 0) last = close;
    if (close == 0) close = last;
    auto it = FindRecordSymbol(record);
    if (it == chains_.end()) return;
    TSectionLock lock;
    // Declared after the lock and so destroyed before it: postponed deletions still run with the
    // lock held.
    TWalk walk(*this);
    TBuildBar* head = it->head;
    const bool super_tick = record.kind == kPriceLiveSuperTick || record.kind == kPriceHistorySuperTick;
    if (record.quote_flag || super_tick) head->StartIfNeeded(record);   // plain trades start nothing
    if (record.kind == kPriceTradeAndQuote) head->trade_and_quote_ = true;
    if (record.kind == kPriceTrade || record.kind == kPriceTradeAndQuote) {
        head->AddAlongChain(0, record.time, last, record.net_change, record.size, record.day_open, record.day_high,
                            record.day_low);
    } else if (super_tick) {
        for (TBuildBar* b = head; b; b = b->next_) {
            // Handles tell apart several requests on one symbol, so a super tick reaches a single
            // builder. A removed one still met in the chain is skipped.
            if (b->handle_ != record.request_id) continue;
            if (!b->removed_)
                b->AddSuperTick(record.kind, record.time, record.open, record.high, record.low, close, record.size);
            break;
        }
    }
}

void TSymbolManager::ProcessQuote(const TPriceRecord& record) {
    auto it = FindRecordSymbol(record);
    if (it == chains_.end()) return;
    TSectionLock lock;
    TWalk walk(*this);
    TBuildBar* head = it->head;
    head->StartIfNeeded(record);
    head->QuoteUpdate(record.time, record.bid, record.ask, record.bid_size, record.ask_size);
}

void TSymbolManager::TimerTick() {
    TSectionLock lock;
    TWalk walk(*this);
    // The heads first: a callback may add or drop a symbol meanwhile.
    std::vector<TBuildBar*> heads;
    heads.reserve(chains_.size());
    for (const TChain& c : chains_) heads.push_back(c.head);
    for (TBuildBar* head : heads) {
        bool live = false;
        // Compares addresses without touching the builder, as an earlier callback may have removed
        // it. The open walk keeps removed builders allocated, so a new head cannot turn up at an
        // old address. A builder that becomes head meanwhile waits for the next tick.
        for (const TChain& c : chains_) live = live || c.head == head;
        if (live) head->Tick();
    }
}

void TSymbolManager::StartCapture() {
    if (closed_) return;
    capture_running_ = true;
    if (capture_) capture_->Start(std::max(0, GlobalOptions().CPUSleep));
}

void TSymbolManager::CaptureShot() {
    const int times = std::max(1, GlobalOptions().CPUSharing);
    for (int i = 0; i < times; ++i) {
        // Caught within the loop, so a failing poll is logged and the remaining rounds and later
        // shots still run.
        try {
            PollTicks();
        } catch (const std::exception& e) {
            Log().LogError(std::string("eSignal Capture ") + e.what());
        }
    }
}

// Runs again from the destructor, so it has to tolerate timers already freed. The running flag is
// cleared before the timers stop, which keeps a shot in progress from starting the capture timer
// again. closed_ is not reset, so a later StartCapture does nothing.
void TSymbolManager::Close() {
    if (dbc_) {
        for (TConnection* c : {dbc_->DataManager(), dbc_->TickServer(), dbc_->IntlTickServer(), dbc_->HistoryServer()})
            if (c) c->Stop();
    }
    capture_running_ = false;
    if (timer_) timer_->Stop();
    if (capture_) capture_->Stop();
    timer_.reset();
    capture_.reset();
    closed_ = true;
}
