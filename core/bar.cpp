// bar.cpp — price selectors, date parts and minute rounding of TBar.
#include "core/bar.h"

#include "core/bar_pool.h"

#include "common/civil_date.h"

#include <algorithm>
#include <cmath>

float BarPriceOr(const TBar& b, TBarPriceField field, TBarPriceField fallback) {
    // The combined values are worked out in extended precision, then rounded
    // to the bar's single precision.
    using LD = long double;
    switch (field & 0x7F) {
    case kFieldOpen: return b.Open;
    case kFieldHigh: return b.High;
    case kFieldLow: return b.Low;
    case kFieldClose: return b.Close;
    case kFieldOpenInterest: return b.OpenInterest;
    case kFieldVolume: return b.Volume;
    case kFieldMidpoint: return static_cast<float>((LD(b.High) + LD(b.Low)) / 2);
    case kFieldTypical: return static_cast<float>((LD(b.High) + LD(b.Low) + LD(b.Close)) / 3);
    case kFieldBody: return static_cast<float>(LD(b.Close) - LD(b.Open));
    case kFieldRange: return static_cast<float>(LD(b.High) - LD(b.Low));
    default: return BarPriceOr(b, fallback & 0x7F, kFieldClose);
    }
}

float BarPrice(const TBar& b, TBarPriceField field) { return BarPriceOr(b, field, kFieldClose); }

int BarDay(const TBar& b) { return civil::YmdFromSerial(b.Date).day; }
int BarMonth(const TBar& b) { return civil::YmdFromSerial(b.Date).month; }
int BarYear(const TBar& b) { return civil::YmdFromSerial(b.Date).year; }
int BarQuarter(const TBar& b) { return QuarterOfMonth(BarMonth(b)); }
int BarDayOfWeek(const TBar& b) { return civil::DayOfWeek(b.Date); }
bool IsFridayBar(const TBar& b) { return BarDayOfWeek(b) == 6; }

bool IsMonthEndBar(const TBar& b) {
    const civil::Ymd d = civil::YmdFromSerial(b.Date);
    return d.day == civil::DaysInMonth(d.year, d.month);
}

void KeepBarWhole(TBar& b, TBarPriceField kept) {
    if (kept == kFieldHigh) {
        b.Open = std::min(b.Open, b.High);
        b.Close = std::min(b.Close, b.High);
        b.Low = std::min({b.Low, b.Open, b.Close});
    } else if (kept == kFieldLow) {
        b.Open = std::max(b.Open, b.Low);
        b.Close = std::max(b.Close, b.Low);
        b.High = std::max({b.High, b.Open, b.Close});
    } else {
        b.High = std::max({b.High, b.Open, b.Close});
        b.Low = std::min({b.Low, b.Open, b.Close});
    }
}

void CopyBar(TBar& destination, const TBar& source) {
    destination.Number = source.Number;
    destination.Date = source.Date;
    destination.Open = source.Open;
    destination.High = source.High;
    destination.Low = source.Low;
    destination.Close = source.Close;
    destination.Volume = source.Volume;
    destination.OpenInterest = source.OpenInterest;
}

#if !defined(QV_ADDRESS_SANITIZER)
void* TBar::operator new(std::size_t size) {
    return size == sizeof(TBar) ? bar_pool::Allocate(size) : ::operator new(size);
}
void TBar::operator delete(void* bar, std::size_t size) noexcept {
    if (size == sizeof(TBar))
        bar_pool::Release(bar);
    else
        ::operator delete(bar);  // unsized: clang offers the sized form only with -fsized-deallocation
}
#endif

double RoundTimeToMinute(double date_time) {
    const double day = std::trunc(date_time);
    // Daily bars carry no time of day: nothing to round, and most loads are
    // of them. (Adding 0.0 gives what the full path gives for -0.0 too.)
    if (date_time == day) return day + 0.0;
    civil::Hms t = civil::HmsFromSerial(date_time);
    int minutes = t.hour * 60 + t.minute;
    if (t.second >= 30 && minutes < 24 * 60 - 1) ++minutes;
    const double tod = civil::SerialTime(minutes / 60, minutes % 60);
    // Negative serials count their time of day backwards from the date.
    return date_time < 0 ? day - tod : day + tod;
}

void SetBarNumberRoundTime(TBar& b, int32_t n) {
    b.Number = n;
    b.Date = RoundTimeToMinute(b.Date);
}
