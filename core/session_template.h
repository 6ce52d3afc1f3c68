// session_template.h — times of day of intraday bars, kept as sorted bins
// keyed "hh:mm". TBarListHisto counts how often each time occurs (first bars
// of the day, steps between bars); TVirBarTemplate is the session's list of
// bar times from which the future bars of an intraday chart take their times.
#pragma once
#include <map>
#include <string>

class THolidayCheck;

// Key "hh:mm" of the time of day of a date-time, rounded to the minute.
std::string TimeKey(double date_time);
// Hours and minutes of a date-time as a fraction of a day.
double TimeOfDayToMinute(double date_time);

struct THistoBin {
    double Time = 0;   // hours and minutes only, fraction of a day
    int Count = 0;
};

class TBarListHisto {
public:
    void AddTime(double date_time);
    bool Empty() const { return bins_.empty(); }
    // Time of the bin with the most hits; of equal counts the first in key
    // order. 0 when empty.
    double GetPeakTime() const;
private:
    std::map<std::string, THistoBin> bins_;
};

class TVirBarTemplate {
public:
    // Adds the hours and minutes of the time unless its key exists.
    void AddTime(double date_time);
    int Count() const { return static_cast<int>(times_.size()); }
    double TimeAt(int index) const;            // 0-based, in key order
    // Index of the first time later than `time_of_day` (both rounded to
    // 1e-6 of a day); 0 when there is none.
    int FindSlot(double time_of_day) const;
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    // The next bar time after `date_time`: on the same day while the cursor
    // is past 0, else on the next workday that is no holiday.
    double NextTime(double date_time, const THolidayCheck* holidays);
private:
    std::map<std::string, double> times_;
    int cursor_ = 0;
};

// The next day after `day` (a whole day number) that is Monday to Friday and
// no holiday.
double NextWorkday(double day, const THolidayCheck* holidays);
bool IsWorkday(double day, const THolidayCheck* holidays);
