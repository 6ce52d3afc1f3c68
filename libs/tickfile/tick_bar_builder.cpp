// tick_bar_builder.cpp — see tick_bar_builder.h.
#include "libs/tickfile/tick_bar_builder.h"

#include <algorithm>

namespace tmtick {

// Turns a stream of ticks into finished bars, working in whole price units and converting to
// prices only when a bar is stored. The order is BeginSession, then AddTicks for each block, then
// EndSession; a bar may stay open from one block to the next. The fill count and the up/down side
// are references to the caller's variables, so the caller sees each bar as it closes and can take
// bars back by lowering the count.
double TTickBarBuilder::Price(int64_t units) const noexcept {
    return PriceByMode(units, denominator_, price_scale_, mode_);
}

// Evening hours of 17:00 to 02:00 arrive as 1020 and 120, and the end becomes 1560 so that minutes
// keep rising. The previous price and the side are left alone, so the first tick is still compared
// with the last one of the session before.
void TTickBarBuilder::BeginSession(int date, int start_minute, int end_minute, const TPartHeader& part,
                                   int price_scale) noexcept {
    date_ = date;
    start_ = start_minute;
    end_ = end_minute < start_minute ? end_minute + 1440 : end_minute;
    denominator_ = part.denominator;
    price_scale_ = price_scale;
    first_bar_ = filled_;
    any_tick_ = false;
    last_units_ = part.open_units;
    open_ = false;
    bar_end_ = start_ + type_;
}

int TTickBarBuilder::OpenBar(int64_t units, int32_t stamp) noexcept {
    // The last slot stays free for the date that FillTickBars writes after the final bar. CloseBar
    // makes no check of its own and relies on this one.
    if (filled_ >= capacity_ - 1) return TT_ERR_SET_FULL;
    open_ = true;
    o_ = h_ = l_ = c_ = units;
    up_ = down_ = volume_ = 0;
    ticks_in_bar_ = 0;
    last_minute_ = stamp;
    return 0;
}

void TTickBarBuilder::CloseBar() noexcept {
    TBar b;
    b.date = date_;
    // Minute bars carry their end time, tick bars the time of their last tick.
    b.minute = type_ > 0 ? bar_end_ : last_minute_;
    b.open = Price(o_);
    b.high = Price(h_);
    b.low = Price(l_);
    b.close = Price(c_);
    b.up = up_;
    b.down = down_;
    b.volume = volume_;
    StoreBar(set_, filled_, b, mode_);
    ++filled_;
    open_ = false;
}

// Repeats the last known price with no ticks and no volume. It does not move bar_end_; the caller
// must do that after each call.
int TTickBarBuilder::FlatBar(int32_t stamp) noexcept {
    if (int e = OpenBar(last_units_, stamp)) return e;
    ticks_in_bar_ = 0;
    last_minute_ = stamp - type_;  // no tick: counts as lying at the bar's start
    CloseBar();
    return 0;
}

int TTickBarBuilder::AddTicks(const std::vector<TTick>& ticks) noexcept {
    for (const TTick& t : ticks) {
        if (type_ == 0) {
            if (filled_ >= capacity_ - 1) return TT_ERR_SET_FULL;
            TBar b;
            b.date = date_;
            b.minute = t.minute;
            b.open = b.high = b.low = b.close = Price(t.units);
            b.volume = t.volume;
            // Plain ticks fill only the arrays a tick list has.
            if (set_.dates) set_.dates[filled_] = b.date;
            if (set_.times) set_.times[filled_] = TimeByMode(b.minute, mode_);
            if (set_.closes) set_.closes[filled_] = ToFloat(b.close);
            if (set_.volumes) set_.volumes[filled_] = ToInt32(b.volume);
            ++filled_;
            any_tick_ = true;
            last_units_ = t.units;
            continue;
        }
        if (type_ > 0) {
            // A bar holds the minutes from bar_end_ - type_ up to but not including bar_end_. With
            // 5-minute bars and bar_end_ 575, a tick at 586 closes the bar stamped 575, adds flat
            // bars at 580 and 585, and then falls into the one ending at 590.
            while (t.minute >= bar_end_) {
                if (open_) {
                    CloseBar();
                } else if (int e = FlatBar(bar_end_)) {
                    return e;
                }
                bar_end_ += type_;
            }
        }
        if (!open_) {
            if (int e = OpenBar(t.units, t.minute)) return e;
        }
        // Compared as a price, not in units, because the previous tick may come from a session
        // with another denominator. An unchanged price keeps the last side.
        const double price = static_cast<double>(t.units) / denominator_;
        if (have_previous_) {
            if (price > previous_price_) side_ = 0;
            else if (price < previous_price_) side_ = 1;
        }
        have_previous_ = true;
        previous_price_ = price;
        if (side_ == 0) ++up_;
        else ++down_;
        h_ = std::max(h_, t.units);
        l_ = std::min(l_, t.units);
        c_ = t.units;
        volume_ += t.volume;
        ++ticks_in_bar_;
        last_minute_ = t.minute;
        last_units_ = t.units;
        any_tick_ = true;
        if (type_ < 0 && ticks_in_bar_ >= -type_) CloseBar();
    }
    return 0;
}

int TTickBarBuilder::EndSession() noexcept {
    // A session without ticks gets no bars at all, not even flat ones.
    if (type_ == 0 || !any_tick_) return 0;
    if (open_) {
        CloseBar();
        // Keeps bar_end_ one span past the last stored stamp, which MergeShortLastBar relies on.
        if (type_ > 0) bar_end_ += type_;
    }
    if (type_ > 0) {
        // Flat bars up to the session end: every bar that starts before it.
        while (bar_end_ - type_ < end_) {
            if (int e = FlatBar(bar_end_)) return e;
            bar_end_ += type_;
        }
    }
    MergeShortLastBar();
    return 0;
}

// Folds the last bar into the one before it when it is short enough. The limit is a percentage of
// the bar's span, capped at the full span: 30-minute bars at 50 percent give 15.
void TTickBarBuilder::MergeShortLastBar() noexcept {
    const int span = type_ > 0 ? type_ : -type_;
    const int64_t limit = std::min<int64_t>(static_cast<int64_t>(span) * merge_percent_ / 100, span);
    const int last = filled_ - 1;
    if (limit <= 0 || last <= first_bar_) return;
    TBar b = LoadBar(set_, last);
    if (type_ < 0) {
        if (ticks_in_bar_ > limit) return;  // the last bar closed keeps its count
    } else {
        // The stamp is the bar's end; the set keeps it by mode, so work from
        // the builder's own minutes.
        const int32_t bar_end = bar_end_ - type_;
        const int32_t bar_start = bar_end - type_;
        // Only a minute bar that runs past the session end is merged. For 30-minute bars from 570
        // to 975 the last bar spans 960 to 990; a last tick at 974 is 14 minutes in, within a
        // limit of 15, so the merged bar is stamped 975.
        if (bar_end <= end_ || last_minute_ - bar_start > limit) return;
        b.minute = bar_start >= end_ ? bar_start : end_;
    }
    // LoadBar returned the time as stored by mode, and StoreBar converts again, so the plain
    // minutes must be put back first.
    if (type_ < 0) b.minute = last_minute_;
    TBar into = LoadBar(set_, last - 1);
    into.close = b.close;
    into.minute = b.minute;
    into.high = std::max(into.high, b.high);
    into.low = std::min(into.low, b.low);
    into.up += b.up;
    into.down += b.down;
    into.volume += b.volume;
    StoreBar(set_, last - 1, into, mode_);
    // Dropping the count is enough; the old slot is overwritten by the next bar.
    filled_ = last;
}

}  // namespace tmtick
