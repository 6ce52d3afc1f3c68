// bar_dates.h — whether the dates of a price file's bars can be bars.
// Every reader of price files hands its bars through one check, so that a
// damaged record (zero bytes, random bytes, a record written out of place)
// ends the bars where it lies instead of reaching a chart as a bar of 1899 or
// of a date before the bars already shown.
#pragma once
#include "common/civil_date.h"

namespace civil {

// Whether a bar's serial date-time is a date: a number whose day lies in the
// calendar and is not day 0. A date field of zero bytes reads as day 0 (30
// December 1899) in every stored layout, and no price history begins there;
// its times of day run both ways from it.
inline bool IsBarDate(double serial) noexcept {
    return IsSerialInCalendar(serial) && !(serial > -1.0 && serial < 1.0);
}

// The bars of one file, in the order read: each must be a date no earlier
// than the bar before it. Bars of one date-time may repeat (ticks).
class TBarDateOrder {
public:
    // True when `serial` may follow the bars accepted so far; it is then the
    // last accepted one. False leaves the order as it was.
    bool Accept(double serial) noexcept {
        if (!IsBarDate(serial) || (any_ && !any_order_ && serial < last_)) return false;
        last_ = serial;
        any_ = true;
        return true;
    }
    void Restart() noexcept { any_ = false; }
    // Bars that keep the order they come in (the lines of a tick file): only
    // a date that is no date is refused.
    void TakeAnyOrder(bool any_order) noexcept { any_order_ = any_order; }

private:
    double last_ = 0.0;
    bool any_ = false;
    bool any_order_ = false;
};

}  // namespace civil
