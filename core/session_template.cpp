// session_template.cpp — histograms of bar times and the session template.
#include "core/session_template.h"

#include "common/civil_date.h"
#include "core/holiday_check.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace {
// Only the fraction of the day counts, rounded to the nearest minute: 0.5 gives 720. A time that
// rounds up to 1440 is held at 1439, so it stays on its own day and prints as 23:59.
int MinuteOfDay(double date_time) {
    if (!std::isfinite(date_time)) return 0;
    const double frac = std::fabs(date_time - std::trunc(date_time));
    int m = static_cast<int>(std::lround(frac * 1440.0));
    return m >= 1440 ? 1439 : m;
}
}  // namespace

std::string TimeKey(double date_time) {
    const int m = MinuteOfDay(date_time);
    char buf[16];
    // Zero padding makes the order of the texts the order of the times, as in 09:30 before 10:00.
    std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60, m % 60);
    return buf;
}

double TimeOfDayToMinute(double date_time) { return MinuteOfDay(date_time) / 1440.0; }

void TBarListHisto::AddTime(double date_time) {
    THistoBin& bin = bins_[TimeKey(date_time)];
    bin.Time = TimeOfDayToMinute(date_time);
    ++bin.Count;
}

double TBarListHisto::GetPeakTime() const {
    const THistoBin* best = nullptr;
    for (const auto& [key, bin] : bins_)
        if (!best || bin.Count > best->Count) best = &bin;
    return best ? best->Time : 0;
}

void TVirBarTemplate::AddTime(double date_time) {
    times_.emplace(TimeKey(date_time), TimeOfDayToMinute(date_time));
}

double TVirBarTemplate::TimeAt(int index) const {
    // Out of range gives 0, which is also what a midnight slot returns.
    if (index < 0 || index >= Count()) return 0;
    return std::next(times_.begin(), index)->second;
}

int TVirBarTemplate::FindSlot(double time_of_day) const {
    // Rounding to a millionth of a day, about 0.09 seconds, keeps tiny floating-point differences
    // from making equal times look different.
    const double t = std::round(time_of_day * 1e6);
    int i = 0;
    for (const auto& [key, time] : times_) {
        // The slot found is strictly later. With 09:30 and 10:30, asking for 09:30 gives 1, and
        // asking for 10:30 falls through to 0, the next day's first slot.
        if (std::round(time * 1e6) > t) return i;
        ++i;
    }
    return 0;
}

bool IsWorkday(double day, const THolidayCheck* holidays) {
    const int dow = civil::DayOfWeek(day);
    if (dow == 1 || dow == 7) return false;
    return !(holidays && holidays->IsHoliday(day));
}

double NextWorkday(double day, const THolidayCheck* holidays) {
    // A holiday list that marks every day would never let this end; after
    // ten years of holidays the next calendar day is taken.
    for (int i = 1; i <= 3660; ++i)
        if (IsWorkday(day + i, holidays)) return day + i;
    return day + 1;
}

double TVirBarTemplate::NextTime(double date_time, const THolidayCheck* holidays) {
    if (times_.empty()) return date_time;
    if (cursor_ < 0 || cursor_ >= Count()) cursor_ = 0;
    double day = std::trunc(date_time);
    // Slot 0 opens a new day. With slots 09:30 and 10:30 and the cursor at 1, a time on day 100
    // gives 10:30 that day; the next call then moves to the following workday's 09:30.
    if (cursor_ == 0) day = NextWorkday(day, holidays);
    const double result = day + TimeAt(cursor_);
    cursor_ = (cursor_ + 1) % Count();
    return result;
}
