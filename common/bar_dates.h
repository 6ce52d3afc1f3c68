// bar_dates.h — whether the dates and prices of a price file's bars can be bars.
// Every reader of price files hands its bars through these checks, so that a
// damaged record (zero bytes, random bytes, a record written out of place, a
// price field of another kind) ends the bars where it lies instead of
// reaching a chart as a bar of 1899, of a day not yet come, of a date before
// the bars already shown, or of a price that is no price.
#pragma once
#include "common/civil_date.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace civil {

// No market traded on 30 and 31 December 1899 (a weekend) or on 1 January
// 1900 (New Year's Day). A date field of zero bytes reads as the first of
// them in every stored layout, and one with only its lowest bits set as the
// next; so none of the three, at any time of day, is a bar's date. A day
// before them counts its time of day backwards, so its serials lie below -1.
inline constexpr double kFirstSerialAfterEpochDays = 3.0;

// A clock set back (a flat battery) reads a day before any bar it should
// take; the latest day a bar may have is never reckoned from a day earlier
// than this one.
inline constexpr int64_t kEarliestToday = SerialFromYmd(2026, 1, 1);

// How far past today a bar may lie: two years, so that a weekly, monthly,
// quarterly or annual bar dated at the end of its period, a market in another
// time zone or a clock that runs behind never turns a sound bar away.
inline constexpr int64_t kDaysAheadOfToday = 731;

// Today by the system clock as a serial day number (UTC).
inline int64_t TodaySerialDay() noexcept {
    const auto now = std::chrono::system_clock::now();
    const int64_t days = std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count() / 24;
    return days + kSerialEpochOffset;
}

// The last day (as a serial day number) that a bar read now may have.
inline int64_t LatestBarDay() noexcept {
    const int64_t today = TodaySerialDay();
    return (today > kEarliestToday ? today : kEarliestToday) + kDaysAheadOfToday;
}

// Whether a bar's serial date-time is a date: a number whose day lies in the
// calendar, is none of the days around day 0, and is no later than
// `latest_day` (a serial day number, LatestBarDay when read now).
inline bool IsBarDate(double serial, int64_t latest_day) noexcept {
    return IsSerialInCalendar(serial) && !(serial > -1.0 && serial < kFirstSerialAfterEpochDays) &&
           serial < static_cast<double>(latest_day + 1);
}
inline bool IsBarDate(double serial) noexcept { return IsBarDate(serial, LatestBarDay()); }

// The largest size a price may have, either sign: a thousand million
// million. Above every price and index a market has quoted, and below what
// a damaged price field gives: a binary single read from random bytes is as
// likely as not to lie above it, and the largest ones (3.4e38, 1.7e38 in the
// older binary format) flatten every other bar of a chart to a line.
// Volume and open interest are counts, not prices: they have no such bound.
inline constexpr double kLargestBarPrice = 1e15;

// Whether a number read as a price can be one: a number, of either sign (a
// spread, or a market that went below zero), smaller than kLargestBarPrice.
inline bool IsBarPrice(double price) noexcept { return std::fabs(price) < kLargestBarPrice; }

// Whether the numbers of a bar (a record with Open, High, Low, Close, Volume
// and OpenInterest) can be a bar's: every price a price, the volume and open
// interest numbers.
template <typename Bar>
bool HasBarNumbers(const Bar& bar) noexcept {
    return IsBarPrice(bar.Open) && IsBarPrice(bar.High) && IsBarPrice(bar.Low) && IsBarPrice(bar.Close) &&
           std::isfinite(bar.Volume) && std::isfinite(bar.OpenInterest);
}

// The bars of one file, in the order read: each must be a date no earlier
// than the bar before it. Bars of one date-time may repeat (ticks).
class TBarDateOrder {
public:
    TBarDateOrder() noexcept : latest_(LatestBarDay()) {}
    // True when `serial` may follow the bars accepted so far; it is then the
    // last accepted one. False leaves the order as it was.
    bool Accept(double serial) noexcept {
        if (!IsBarDate(serial, latest_) || (any_ && !any_order_ && serial < last_)) return false;
        last_ = serial;
        any_ = true;
        return true;
    }
    void Restart() noexcept {
        any_ = false;
        latest_ = LatestBarDay();
    }
    // Bars that keep the order they come in (the lines of a tick file): only
    // a date that is no date is refused.
    void TakeAnyOrder(bool any_order) noexcept { any_order_ = any_order; }

private:
    double last_ = 0.0;
    int64_t latest_;
    bool any_ = false;
    bool any_order_ = false;
};

}  // namespace civil
