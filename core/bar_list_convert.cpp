// bar_list_convert.cpp — interval conversion and future bars of TBarList.
// Longer bars are built by merging runs of entries in place: the first entry
// of a period keeps its open and open interest, later ones give the close,
// widen the high and low, add their volume and move the date on.
#include "core/bar_list.h"

#include "common/civil_date.h"
#include "core/holiday_check.h"
#include "core/session_template.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t WholeDay(double t) { return civil::SerialDay(t); }

// Calendar week, Sunday to Saturday, as a running number.
int64_t WeekOf(double t) {
    return (WholeDay(t) - (civil::DayOfWeek(t) - 1));
}

int MonthKey(double t) {
    const civil::Ymd d = civil::YmdFromSerial(t);
    return d.year * 12 + d.month;
}

int QuarterKey(double t) {
    const civil::Ymd d = civil::YmdFromSerial(t);
    return d.year * 4 + QuarterOfMonth(d.month);
}

double MinuteOfDay(double t) {
    if (!std::isfinite(t)) return 0;
    const double frac = std::fabs(t - std::trunc(t));
    return std::round(frac * 1440.0);
}

// The day a bar's session began, with a hair of tolerance at the start time.
double SessionDay(double t, double session_start) { return std::floor(t - session_start + 1e-9); }

}  // namespace

bool TBarList::IsNewBar(TNewBarRule rule, const TBar& entry, const TBar& current, int bar_minutes) const {
    switch (rule) {
    case TNewBarRule::DateChanged: return WholeDay(entry.Date) != WholeDay(current.Date);
    case TNewBarRule::SlotChanged:
        // Bars of two session days never share a slot, even when a gap
        // makes their times of day fall into the same one.
        return BarSlotOfDay(bar_minutes, entry.Date) != BarSlotOfDay(bar_minutes, current.Date) ||
               SessionDay(entry.Date, session_start_) != SessionDay(current.Date, session_start_);
    case TNewBarRule::WeekChanged: return WeekOf(entry.Date) != WeekOf(current.Date);
    case TNewBarRule::MonthChanged: return MonthKey(entry.Date) != MonthKey(current.Date);
    case TNewBarRule::QuarterChanged: return QuarterKey(entry.Date) != QuarterKey(current.Date);
    case TNewBarRule::None: break;
    }
    return true;
}

void TBarList::MergeInto(TBar& current, const TBar& entry, TDateRule date_rule) const {
    current.Date = date_rule == TDateRule::DatePartOnly ? std::trunc(entry.Date) : entry.Date;
    current.Close = entry.Close;
    if (entry.High > current.High) current.High = entry.High;
    if (entry.Low < current.Low) current.Low = entry.Low;
    current.Volume += entry.Volume;
}

void TBarList::Compress(TDateRule date_rule, int bar_minutes, char new_letter, TNewBarRule test) {
    if (!bars_.empty()) {
        std::vector<std::unique_ptr<TBar>> out;
        out.reserve(bars_.size());
        out.push_back(std::move(bars_.front()));
        out.back()->Number = 1;
        // A week's bars are merged into its first: its week is worked out
        // once rather than again for every bar that joins it.
        const bool weeks = test == TNewBarRule::WeekChanged;
        int64_t current_week = weeks ? WeekOf(out.back()->Date) : 0;
        for (size_t i = 1; i < bars_.size(); ++i) {
            TBar& current = *out.back();
            bool is_new = false;
            if (weeks) {
                const int64_t week = WeekOf(bars_[i]->Date);
                is_new = week != current_week;
                current_week = week;
            } else {
                is_new = IsNewBar(test, *bars_[i], current, bar_minutes);
            }
            if (is_new) {
                out.push_back(std::move(bars_[i]));
                out.back()->Number = static_cast<int32_t>(out.size());
            } else {
                MergeInto(current, *bars_[i], date_rule);
            }
        }
        bars_.swap(out);
    }
    real_count_ = EntryCount();
    interval_ = new_letter;
}

void TBarList::CompressToDaily() { Compress(TDateRule::DatePartOnly, 0, 'D', TNewBarRule::DateChanged); }
void TBarList::CompressToMinutes(int bar_minutes) {
    Compress(TDateRule::KeepDate, bar_minutes, 'I', TNewBarRule::SlotChanged);
}
void TBarList::CompressToWeekly() { Compress(TDateRule::KeepDate, 0, 'W', TNewBarRule::WeekChanged); }
void TBarList::CompressToMonthly() { Compress(TDateRule::KeepDate, 0, 'M', TNewBarRule::MonthChanged); }
void TBarList::CompressToQuarterly() { Compress(TDateRule::KeepDate, 0, 'Q', TNewBarRule::QuarterChanged); }

void TBarList::ConvertTo(char target, int bar_minutes) {
    DropFutureBars();
    switch (interval_) {
    case 'D':
        if (target == 'W') CompressToWeekly();
        else if (target == 'M') CompressToMonthly();
        else if (target == 'Q') CompressToQuarterly();
        break;
    case 'I':
        if (target == 'D') {
            CompressToDaily();
        } else if (target == 'W' || target == 'M' || target == 'Q') {
            // Through daily bars to the period asked for.
            CompressToDaily();
            ConvertTo(target, bar_minutes);
        } else if (target == 'I') {
            CompressToMinutes(bar_minutes);
        }
        break;
    case 'W':
        if (target == 'M') CompressToMonthly();
        else if (target == 'Q') CompressToQuarterly();
        break;
    default: break;
    }
}

std::unique_ptr<TBarList> TBarList::CreateConverted(const TBarList& source, int bar_minutes, char target) {
    auto list = std::make_unique<TBarList>();
    list->holidays_ = source.holidays_;
    list->InsertBarsFrom(source);
    list->session_start_ = source.session_start_;
    list->ConvertTo(target, bar_minutes);
    list->real_count_ = list->total_count_ = list->EntryCount();
    return list;
}

TNewBarRule TBarList::GetMergeRule(char source, char target) {
    switch (source) {
    case 'D':
        if (target == 'M') return TNewBarRule::MonthChanged;
        if (target == 'Q') return TNewBarRule::QuarterChanged;
        if (target == 'W') return TNewBarRule::WeekChanged;
        break;
    case 'I':
        if (target == 'D') return TNewBarRule::DateChanged;
        if (target == 'M') return TNewBarRule::MonthChanged;
        if (target == 'Q') return TNewBarRule::QuarterChanged;
        if (target == 'W') return TNewBarRule::WeekChanged;
        if (target == 'I') return TNewBarRule::SlotChanged;
        break;
    case 'W':
        if (target == 'M') return TNewBarRule::MonthChanged;
        if (target == 'Q') return TNewBarRule::QuarterChanged;
        break;
    default: break;
    }
    return TNewBarRule::None;
}

void TBarList::AppendConverted(const TBarList& source, int first_index, int bar_minutes) {
    const TNewBarRule test = GetMergeRule(source.interval_, interval_);
    if (test == TNewBarRule::None) return;  // no rule for this pair: nothing to append
    const TDateRule date_rule =
        source.interval_ == 'I' && interval_ != 'I' ? TDateRule::DatePartOnly : TDateRule::KeepDate;
    // Future bars would sit between the old and the new real bars.
    DropFutureBars();
    real_count_ = total_count_ = EntryCount();
    for (int i = std::max(first_index, 1); i <= source.real_count_ && i <= source.EntryCount(); ++i) {
        const TBar& s = *source.bars_[i - 1];
        TBar* current = bars_.empty() ? nullptr : bars_.back().get();
        if (!current || IsNewBar(test, s, *current, bar_minutes)) {
            TBar copy = s;
            copy.Number = real_count_ + 1;
            AddBar(copy);
        } else {
            MergeInto(*current, s, date_rule);
        }
    }
}

int TBarList::BarSlotOfDay(int bar_minutes, double t) const {
    if (bar_minutes <= 0) return 0;
    const double d = t - session_start_;
    // Minutes into the session day, to a microsecond of a minute, so that a
    // bar at the session start is slot 0 and not the last slot of the day before.
    double minutes = std::round((d - std::floor(d)) * 1440.0 * 1e6) / 1e6;
    if (!std::isfinite(minutes)) return 0;  // a date that is no number
    if (minutes >= 1440.0) minutes -= 1440.0;
    const double q = std::round(minutes / bar_minutes * 1e8) / 1e8;
    return static_cast<int>(std::trunc(q));
}

int TBarList::FindBarMinutes() const {
    const int n = EntryCount();
    if (interval_ != 'I' || n < 3) return 360;
    int best = 0;
    for (int a = 1; a < n - 1; ++a) {  // 0-based: the second entry to the next-to-last
        const double ta = bars_[a]->Date;
        if (civil::YmdFromSerial(ta).day != civil::YmdFromSerial(bars_[a + 1]->Date).day) continue;
        const int diff = static_cast<int>(MinuteOfDay(ta) - MinuteOfDay(bars_[a - 1]->Date));
        if (diff > 0 && (best == 0 || diff < best)) best = diff;
    }
    return best > 0 ? best : 360;
}

void TBarList::GetTimeOfDaySpan(int& earliest, int& latest) const {
    earliest = 10000;
    latest = -10;
    for (const auto& b : bars_) {
        const int m = static_cast<int>(MinuteOfDay(b->Date));
        earliest = std::min(earliest, m);
        latest = std::max(latest, m);
    }
}

void TBarList::DropFutureBars() {
    template_.reset();
    if (EntryCount() > real_count_) bars_.resize(static_cast<size_t>(std::max(real_count_, 0)));
    total_count_ = EntryCount();
}

void TBarList::AppendFutureBars() {
    const int n = EntryCount();
    if (n == 0) return;
    if (interval_ == 'I') {
        // The session template needs three bars to see a step; shorter
        // intraday lists get no future bars.
        if (n < 3) return;
        template_ = BuildSessionTemplate();
        template_->SetCursor(template_->FindSlot(TimeOfDayToMinute(bars_.back()->Date)));
    }
    const int k = std::min(n, kMaxFutureBars);
    for (int i = 0; i < k; ++i) {
        TBar next = MakeFutureBar(*bars_.back());
        // The future ends with the calendar: a last bar near the end of year
        // 9999 (or a damaged date) gets only the future bars that fit.
        if (!civil::IsSerialInCalendar(next.Date)) break;
        bars_.push_back(std::make_unique<TBar>(next));
    }
}

TBar TBarList::MakeFutureBar(const TBar& bar) {
    TBar f;
    f.Number = bar.Number + 1;
    f.Date = NextBarDate(bar.Date);
    f.Open = f.High = f.Low = f.Close = bar.Close;
    return f;
}

double TBarList::NextIntradayTime(double date_time) {
    if (!template_) return date_time;
    return template_->NextTime(date_time, Holidays());
}

int TBarList::LastWorkdayOfMonth(int month, int year) const {
    const int last = civil::DaysInMonth(year, month);
    if (last == 0 || !civil::IsValidDate(year, month, 1)) return 0;
    for (int d = last; d >= 1; --d)
        if (IsWorkday(static_cast<double>(civil::SerialFromYmd(year, month, d)), Holidays())) return d;
    return last;  // a month of holidays: its last day
}

double TBarList::NextBarDate(double t) {
    // The day after the calendar: where a next bar would fall past year 9999.
    constexpr double kPastCalendar = static_cast<double>(civil::kLastSerialDay + 1);
    if (!civil::IsSerialInCalendar(t)) return kPastCalendar;
    const civil::Ymd d = civil::YmdFromSerial(t);
    auto at_last_workday = [this](int year, int month) {
        if (year > 9999) return 0.0;
        const int day = LastWorkdayOfMonth(month, year);
        return day > 0 ? static_cast<double>(civil::SerialFromYmd(year, month, day)) : 0.0;
    };
    switch (interval_) {
    case 'A': {
        // 29 February moves to 28 February of the next year.
        if (d.year + 1 > 9999) return kPastCalendar;
        const int day = std::min(d.day, civil::DaysInMonth(d.year + 1, d.month));
        return static_cast<double>(civil::SerialFromYmd(d.year + 1, d.month, day)) + (t - std::trunc(t));
    }
    case 'D': {
        const double frac = t - std::trunc(t);
        return NextWorkday(std::trunc(t), Holidays()) + frac;
    }
    case 'I': return NextIntradayTime(t);
    case 'M': {
        const int month = d.month == 12 ? 1 : d.month + 1;
        const int year = d.month == 12 ? d.year + 1 : d.year;
        const double r = at_last_workday(year, month);
        return r != 0 ? r : kPastCalendar;
    }
    case 'Q': {
        int month, year = d.year;
        if (d.month <= 3) month = 6;
        else if (d.month <= 6) month = 9;
        else if (d.month <= 9) month = 12;
        else {
            month = 3;
            ++year;
        }
        const double r = at_last_workday(year, month);
        return r != 0 ? r : kPastCalendar;
    }
    case 'W': {
        double u = t + 7;
        if (!civil::IsSerialInCalendar(u)) return kPastCalendar;
        while (civil::DayOfWeek(u) != 6 && civil::DayOfWeek(u) != 7) u += 1;
        return u;
    }
    default: return t;
    }
}

std::unique_ptr<TVirBarTemplate> TBarList::BuildSessionTemplate() {
    auto tpl = std::make_unique<TVirBarTemplate>();
    const int n = EntryCount();
    if (n < 3) return tpl;
    TBarListHisto first, second, last_bars, steps;
    bool new_day = false;
    for (int c = 1; c < n - 1; ++c) {  // 0-based: the second entry to the next-to-last
        const double tc = bars_[c]->Date;
        if (civil::DayOfWeek(tc) == civil::DayOfWeek(bars_[c - 1]->Date)) {
            steps.AddTime(bars_[c + 1]->Date - tc);
        } else {
            new_day = true;
            first.AddTime(tc);
            second.AddTime(bars_[c + 1]->Date);
            last_bars.AddTime(bars_[c - 1]->Date);
        }
    }
    if (!new_day) {
        first.AddTime(bars_[0]->Date);
        second.AddTime(bars_[1]->Date);
        last_bars.AddTime(bars_[n - 1]->Date);
    }
    double step = steps.Empty() ? 1.0 : steps.GetPeakTime();
    if (step <= 0) step = 1.0 / 1440;
    const double last = last_bars.GetPeakTime();
    tpl->AddTime(first.GetPeakTime());
    tpl->AddTime(second.GetPeakTime());
    double t = step + tpl->TimeAt(tpl->Count() == 2 ? 1 : 0);
    const double half_minute = 0.5 / 1440;
    while (t < last - half_minute) {
        tpl->AddTime(t);
        t += step;
        if (tick_data_) {
            if (settings_.BarsPerDay) {
                if (tpl->Count() >= settings_.Bars - 1) break;
            } else if (last - t < step) {
                break;
            }
        }
    }
    if (session_start_ == 0) session_start_ = first.GetPeakTime();
    if (session_end_ == 0) session_end_ = last;
    tpl->AddTime(last);
    return tpl;
}
