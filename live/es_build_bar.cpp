// es_build_bar.cpp — the bar builder of one live data-manager request.
#include "live/es_build_bar.h"

#include "core/log.h"
#include "live/esignal/price_record.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace es_build_bar {

// The time of day, as the session helpers of the core take it.
inline double TodOf(double t) { return std::fabs(t - std::trunc(t)); }

// The comparison of the core's session helpers (times within a tenth of a
// second are the same), inline: it runs twice per builder and trade.
inline int Compare(double a, double b) {
    const float d = static_cast<float>(a - b);
    if (std::fabs(d) < 0.1 * kOneSecond) return 0;
    return d >= 0 ? 1 : -1;
}

// Whether `t` has reached `mark`, less than a tenth of a second early
// counting as reached (Compare(t, mark) != -1, without the float's round
// trip: it decides twice per builder and trade).
inline bool Reached(double t, double mark) { return t - mark > -0.1 * kOneSecond; }

// The time of day of `t` between start and end, both included; a start after
// the end is a session across midnight.
bool InSessionInclusive(double t, double start, double end) {
    const double tod = TodOf(t), s = TodOf(start), e = TodOf(end);
    if (s <= e) return Compare(tod, s) != -1 && Compare(tod, e) != 1;
    return Compare(tod, s) != -1 || Compare(tod, e) != 1;
}

[[noreturn]] void ThrowOutOfRange() { throw std::range_error("Date-time out of range"); }

// The converter's step from the zone to its base, without the Unix seconds
// it would keep: a time of day below the offset wraps.
inline double FromZoned(double zoned, double offset) {
    const double base = zoned >= offset ? zoned - offset : zoned + 1 - offset;
    if (!(std::fabs(base - kUnixEpoch) <= 1e14)) [[unlikely]]
        ThrowOutOfRange();
    return base;
}

const char* TickKindName(int kind) {
    if (kind == kPriceLiveSuperTick) return "Supertick";
    if (kind == kPriceHistorySuperTick) return "STickB";
    return "plain tick";
}

}  // namespace es_build_bar

// ---- the guard ----

void TReentrantSection::Enter() {
    const std::thread::id me = std::this_thread::get_id();
    const std::thread::id owner = owner_.load(std::memory_order_relaxed);
    if (owner == me) {
        ++depth_;
        return;
    }
    // The builders live on the main thread; a second thread here is a
    // fault of the caller, told at once rather than left to corrupt a chain.
    if (owner != std::thread::id{}) throw std::logic_error("The bar builders were entered from a second thread");
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
}

void TReentrantSection::Leave() {
    if (--depth_ > 0) return;
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
}

bool TReentrantSection::HeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

TReentrantSection& BuilderSection() {
    static TReentrantSection section;
    return section;
}

// ---- the builder ----

TBuildBar::TBuildBar(int interval_minutes, int exchange_minutes, int exchange_hours, bool all_day, double anchor,
                     double session_end, double session_start)
    : interval_minutes_(interval_minutes),
      all_day_(all_day),
      anchor_(anchor),
      session_start_(session_start),
      session_end_(session_end),
      converter_(TTimeConverter::CreateWithOffset(exchange_hours, exchange_minutes)) {
    SetSession(session_start, session_end);
}

void TBuildBar::SetSession(double start, double end) {
    session_start_ = start;
    session_end_ = end;
    // As the core's TimeInSession: a session across midnight is moved to
    // start just after midnight, and the time with it.
    in_start_ = es_build_bar::TodOf(start);
    in_end_ = es_build_bar::TodOf(end);
    in_shift_ = 0;
    if (in_start_ > in_end_) {
        in_shift_ = 1 - in_start_ + kOneSecond;
        in_start_ = es_build_bar::TodOf(in_start_ + in_shift_);
        in_end_ = es_build_bar::TodOf(in_end_ + in_shift_);
    }
    window_low_ = window_high_ = 0;
}

bool TBuildBar::InSession(double time) const {
    // Trades come in time order: the stretch of the session around the last
    // time found in it answers most of them without the times of day. It
    // keeps a fifth of a second from either end, where the comparison's
    // tolerance decides.
    if (time >= window_low_ && time < window_high_) return true;
    double t = es_build_bar::TodOf(time);
    if (in_shift_ != 0) t = es_build_bar::TodOf(t + in_shift_);
    const bool in = es_build_bar::Compare(t, in_start_) != -1 && es_build_bar::Compare(t, in_end_) == -1;
    if (in) {
        window_low_ = time - (t - in_start_) + 0.2 * kOneSecond;
        window_high_ = time + (in_end_ - t) - 0.2 * kOneSecond;
    }
    return in;
}

TBuildBar::~TBuildBar() {
    // Freed one after another, so a long chain never recurses deeply.
    TBuildBar* next = next_;
    next_ = nullptr;
    while (next) {
        TBuildBar* after = next->next_;
        next->next_ = nullptr;
        delete next;
        next = after;
    }
}

void TBuildBar::SetKind(int kind) {
    kind_ = kind;
    intraday_ = kind == kBuildIntraday;
}

void TBuildBar::ResetBar() {
    bar_.time = 0;
    bar_.open = 0;
    bar_.high = 0;
    bar_.low = kEmptyBarLow;
    bar_.close = 0;
    bar_.volume = 0;
    // The placed bar's start stays, as its end does: a late trade stamped
    // inside a bar that is already complete must not open it a second time,
    // whether a trade or the countdown completed it.
    busy_ = false;
}

double TBuildBar::ToExchangeTime(double feed_time) const {
    return es_build_bar::FromZoned(feed_time, converter_.GetOffset());
}

void TBuildBar::SetBarEnd(double time) {
    if (!intraday_ && std::floor(time) != 0 && es_build_bar::TodOf(time) == 0 && (kind_ == 0 || trade_and_quote_)) time += 1;
    const double start = AlignToBarGrid(interval_minutes_, time, anchor_);
    bar_end_ = TruncateToMinute(start + interval_minutes_ * kOneMinute);
    countdown_ = interval_minutes_ * 60 + 10;
    bar_start_time_ = intraday_ ? bar_end_ - interval_minutes_ * kOneMinute + kOneSecond : 0;
}

void TBuildBar::AddToBar(int flag, double time, double price, double net_change, double size, double day_open,
                         double day_high, double day_low) {
    // The guard is held over the whole chain: the thread that holds it may
    // come back in through a callback.
    TSectionLock lock;
    AddAlongChain(flag, time, price, net_change, size, day_open, day_high, day_low);
}

void TBuildBar::AddAlongChain(int flag, double time, double price, double net_change, double size, double day_open,
                              double day_high, double day_low) {
    for (TBuildBar* b = this; b; b = b->next_)
        if (!b->removed_) b->AddToThis(flag, time, price, net_change, size, day_open, day_high, day_low);
}

// The common trade touches the bar's values only; placing and completing
// bars, the day's values and the calls back lie apart, each catching what
// it raises, so that the common path stays small.
void TBuildBar::AddToThis(int flag, double time, double price, double net_change, double size, double day_open,
                          double day_high, double day_low) {
    if (!all_day_ && !(time >= window_low_ && time < window_high_) && !InSession(time)) return;
    if (intraday_ && !collecting_ && !es_build_bar::Reached(time, bar_start_time_)) return;
    busy_ = true;
    if (bar_.time == 0 || (intraday_ && es_build_bar::Reached(time, bar_end_))) [[unlikely]] {
        if (!PlaceBarFor(time)) {
            busy_ = false;
            return;
        }
    }
    if (bar_.open == 0) [[unlikely]] {
        bar_.open = price;
        bar_.high = price;
        bar_.low = price;
        bar_.close = 0;
    }
    const double previous_close = bar_.close;
    built_ = true;
    bar_.high = std::max(bar_.high, price);
    bar_.low = std::min(bar_.low, price);
    bar_.volume += size;
    bar_.close = price;
    bar_.time = time;
    bar_.net_change = net_change;
    if (!intraday_ || use_day_values_) [[unlikely]] {
        if (day_open > 0) bar_.open = day_open;
        if (day_high > 0) bar_.high = day_high;
        if (day_low > 0) bar_.low = day_low;
    }
    if (!collecting_ || !temp_on_tick_) {
        if (on_forming_ && (price != previous_close || first_send_)) SendTick(on_forming_, flag, "FSendTickTo");
    } else {
        SendTick(temp_on_tick_, flag, "FTempOnTick");
    }
    busy_ = false;
}

bool TBuildBar::PlaceBarFor(double time) {
    try {
        if (bar_.time == 0) SetBarEnd(time);
        if (intraday_ && es_build_bar::Reached(time, bar_end_)) {
            CompleteBar();
            ResetBar();
            busy_ = true;
            SetBarEnd(time);
        }
        return true;
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception in AddToBar: ") + e.what());
        return false;
    }
}

void TBuildBar::SendTick(const TBuildBarCallback& callback, int flag, const char* name) {
    try {
        bar_.time = es_build_bar::FromZoned(bar_.time, converter_.GetOffset());
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception in AddToBar: ") + e.what());
        return;
    }
    try {
        callback(*this, flag);
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception calling ") + name + ": " + e.what());
    }
    if (&callback == &on_forming_) first_send_ = false;
}

void TBuildBar::AddSuperTick(int kind, double time, double open, double high, double low, double close,
                             double volume) {
    if (Log().DebugMode()) Log().LogTrace(es_build_bar::TickKindName(kind));
    if (close == 0) return;
    {
        TSectionLock lock;
        // Stamped before the placed bar began, it belongs to a bar already
        // complete: dropped as a late trade is, it neither opens that bar
        // again nor touches the forming one (history being collected aside).
        if (intraday_ && !collecting_ && bar_end_ != 0 && !es_build_bar::Reached(time, bar_start_time_)) return;
        if (bar_.time == 0 || bar_end_ == 0) SetBarEnd(time);
        if (bar_.open == 0 || time < bar_.time || (kind == kPriceHistorySuperTick && !intraday_)) {
            bar_.open = open;
            bar_.high = std::max(bar_.high, high);
            bar_.low = bar_.low == 0 ? low : std::min(bar_.low, low);
            if (high > 0) bar_.high = high;
            if (low > 0) bar_.low = low;
        }
        bar_.time = time;
        if (kind != kPriceLiveSuperTick && kind != kPriceHistorySuperTick) {
            bar_.close = close;
            bar_.volume += volume;
            built_ = true;
            return;
        }
    }
    AddToBar(kind == kPriceHistorySuperTick ? 1 : 0, time, close, 0, volume, bar_.open, bar_.high, bar_.low);
}

void TBuildBar::QuoteUpdate(double time, double bid, double ask, double bid_size, double ask_size) {
    TSectionLock lock;
    for (TBuildBar* b = this; b; b = b->next_) {
        if (b->collecting_ || (!b->on_quote_ && !b->next_)) return;
        if (!b->removed_) b->QuoteThis(time, bid, ask, bid_size, ask_size);
    }
}

void TBuildBar::QuoteThis(double time, double bid, double ask, double bid_size, double ask_size) {
    try {
        if (!all_day_ && !es_build_bar::InSessionInclusive(time, session_start_, session_end_)) return;
        bar_.time = time;
        bool changed = false;
        const auto store = [&changed](double& field, double value) {
            if (field != value) {
                field = value;
                changed = true;
            }
        };
        store(bar_.bid, bid);
        store(bar_.ask, ask);
        store(bar_.bid_size, bid_size);
        store(bar_.ask_size, ask_size);
        if (changed && on_quote_) {
            bar_.time = ToExchangeTime(bar_.time);
            on_quote_(*this, 0);
        }
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception in QuoteUpdate: ") + e.what());
    }
}

void TBuildBar::CompleteBar() {
    if (bar_end_ == 0) return;
    const double old_end = bar_end_;
    if (bar_.close != 0) {
        try {
            bar_.time = ToExchangeTime(bar_end_);
            if (collecting_) {
                if (collector_) collector_(*this, 0);
            } else {
                if (on_completed_) on_completed_(*this, 0);
                first_send_ = false;
            }
        } catch (const std::exception& e) {
            Log().LogDebug(std::string("Exception in CompleteBar: ") + e.what());
        }
    }
    SetBarEnd(old_end);
}

void TBuildBar::Tick() {
    TSectionLock lock;
    for (TBuildBar* b = this; b; b = b->next_) {
        if (b->busy_ || b->removed_) continue;
        if (--b->countdown_ < 0) {
            b->CompleteBar();
            b->ResetBar();
        }
    }
}

void TBuildBar::StartIfNeeded(const TPriceRecord& record) {
    // Plain trades start nothing: no need to look for the builder.
    const bool super_tick = record.kind == kPriceLiveSuperTick || record.kind == kPriceHistorySuperTick;
    if (!record.quote_flag && !super_tick) return;
    TBuildBar* b = this;
    while (b->handle_ != record.request_id && b->next_) b = b->next_;
    if (!b->intraday_ || b->started_) return;
    // A super tick older than the bar start starts the builder there, unless
    // prices have gone into its bars already: then it is late.
    if (!record.quote_flag && (b->built_ || !(record.time < b->bar_start_time_))) return;
    TSectionLock lock;
    b->ResetBar();
    b->SetBarEnd(record.kind == kPriceHistorySuperTick ? record.time - kOneSecond : record.time);
    b->started_ = true;
}

double TBuildBar::FormingBarTime() const {
    if (intraday_) return ToExchangeTime(bar_end_);
    return std::floor(bar_end_) - 1 + es_build_bar::TodOf(session_end_);
}
