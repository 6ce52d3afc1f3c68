// time_converter.cpp — Unix seconds, zones and time-of-day helpers.
#include "core/time_converter.h"

#include "common/civil_date.h"
#include "core/zone_time.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {

// Atomic, so threads can read and set it without a lock. Create reads it once; converters that
// already exist keep their own offset.
std::atomic<int> g_default_offset_hours{0};

// Before day 0 the fraction counts away from zero: -1.25 gives 0.25, which is 06:00.
double TimeOfDay(double t) { return std::fabs(t - std::trunc(t)); }

}  // namespace

int GetDefaultOffsetHours() { return g_default_offset_hours.load(); }
void SetDefaultOffsetHours(int hours) { g_default_offset_hours.store(hours); }

TTimeConverter TTimeConverter::Create() { return CreateWithOffset(GetDefaultOffsetHours(), 0); }

TTimeConverter TTimeConverter::CreateWithOffset(int hours, int minutes) {
    TTimeConverter c;
    // Must be set before SetOffset, which reads it.
    c.offsetMinutes_ = minutes;
    c.SetOffset(hours);
    return c;
}

void TTimeConverter::SetOffset(int hours) {
    if (hours == 0) {
        offset_ = 0;
        offsetSeconds_ = 0;
        return;
    }
    const int sign = hours < 0 ? -1 : 1;
    const int64_t magnitude = std::llabs(static_cast<int64_t>(hours));
    // The sign covers the minutes too: -3 hours with 30 minutes gives -(10800 + 1800) = -12600
    // seconds.
    offset_ = sign * (static_cast<double>(magnitude) / 24.0 + offsetMinutes_ * kOneMinute);
    offsetSeconds_ = static_cast<int32_t>(sign * (magnitude * 3600 + int64_t{offsetMinutes_} * 60));
}

int64_t TTimeConverter::ToUnixSeconds(double t) {
    const double s = std::round((t - kUnixEpoch) * 86400.0);
    // Also catches NaN and infinity. The limit lies just below the int64_t maximum, so the cast is
    // defined.
    if (!std::isfinite(s) || std::fabs(s) > 9.0e18) throw std::range_error("Date-time out of range");
    return static_cast<int64_t>(s);
}

int64_t TTimeConverter::SetTime(double t) {
    // Comes first because it can throw, which then leaves the members as they were.
    unix_ = ToUnixSeconds(t);
    base_ = t;
    zoned_ = t + offset_;
    return unix_;
}

void TTimeConverter::SetUnixTime(int64_t s) {
    unix_ = s;
    base_ = FromUnixSeconds(s);
    zoned_ = base_ + offset_;
}

int64_t TTimeConverter::SetFromZonedTime(double z) {
    // A value below the offset, such as a bare time of day, would fall below zero, so a day is
    // added: 0.05 at +3 hours (0.125) gives 0.925.
    return z >= offset_ ? SetTime(z - offset_) : SetTime(z + 1 - offset_);
}

int64_t TTimeConverter::SetFromZonedUnixTime(int64_t s) { return SetTime(FromUnixSeconds(s - offsetSeconds_)); }

double NowSerial() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return UnixToLocalSerial(system_clock::to_time_t(now)) + civil::SerialTime(0, 0, 0, static_cast<int>(ms));
}

double ZonedNow() {
    TTimeConverter c = TTimeConverter::Create();
    c.SetTime(NowSerial());
    return c.GetZonedTime();
}

double TruncateToMinute(double t) {
    if (!std::isfinite(t)) return t;
    const double day = std::trunc(t);
    // Rounding to milliseconds first keeps a 10:30 stored a hair too low from being cut to 10:29.
    const int64_t ms = std::llround(TimeOfDay(t) * 86400000.0);
    const double minutes = static_cast<double>(ms / 60000) * kOneMinute;
    return t < 0 ? day - minutes : day + minutes;
}

double AlignToBarGrid(int barMinutes, double t, double anchor) {
    if (barMinutes == 0) return anchor;
    const double length = barMinutes / 1440.0;
    // Rounded to six decimals so that floor() does not put a time on a bar's start into the bar
    // before. With 60-minute bars anchored at 00:30, 02:45 gives 2.25 and so 02:30; 00:10 gives -1
    // after floor(), so 23:30 the day before.
    const double quotient = std::round((TimeOfDay(t) - TimeOfDay(anchor)) / length * 1e6) / 1e6;
    const double result = std::trunc(t) + TimeOfDay(anchor) + std::floor(quotient) * length;
    return std::isfinite(result) ? result : anchor;
}

int CompareTimes(bool wholeDateTime, double first, double second) {
    const float d = wholeDateTime ? static_cast<float>(first - second)
                                  : static_cast<float>(TimeOfDay(first) - TimeOfDay(second));
    // Times less than a tenth of a second apart count as equal, which absorbs rounding in the
    // fractions.
    if (std::fabs(d) < 0.1 * kOneSecond) return 0;
    return d >= 0 ? 1 : -1;
}

bool TimeInSession(double t, double start, double end) {
    t = TimeOfDay(t);
    start = TimeOfDay(start);
    end = TimeOfDay(end);
    // A session over midnight: 22:00 to 02:00 is moved by two hours and one second to 00:00:01 to
    // 04:00:01, and 23:00 becomes 01:00:01, inside. The extra second keeps rounding from leaving
    // the start just before midnight.
    if (start > end) {
        // Move the session so that it starts just after midnight.
        const double r = 1 - start + kOneSecond;
        t = TimeOfDay(t + r);
        start = TimeOfDay(start + r);
        end = TimeOfDay(end + r);
    }
    // The start belongs to the session and the end does not, so equal start and end contain
    // nothing.
    return CompareTimes(true, t, start) != -1 && CompareTimes(true, t, end) == -1;
}

bool InDaylightPeriod(const TSessionBlock& block, double t) {
    return t >= block.CurrentStart && t < block.CurrentEnd;
}

double ApplyDaylightSaving(bool subtract, const TSessionBlock& block, double t) {
    const int m = block.DaylightMinutes;
    if (m != 0 && t >= block.PreviousStart && (t < block.PreviousEnd || InDaylightPeriod(block, t)))
        return subtract ? t - m * kOneMinute : t + m * kOneMinute;
    return t;
}

double DateFromYyyymmdd(int32_t n) {
    // 20270314 splits into 2027, 3 and 14. An invalid date throws std::invalid_argument here, not
    // EConvertError.
    const int year = n / 10000, month = (n / 100) % 100, day = n % 100;
    if (!civil::IsValidDate(year, month, day)) throw std::invalid_argument("Invalid date " + std::to_string(n));
    return static_cast<double>(civil::SerialFromYmd(year, month, day));
}
