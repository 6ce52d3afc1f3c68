// holiday_check.h — the question the chart model asks of the holiday list:
// is this date an exchange holiday? Future bars and month ends skip them. The
// program-wide holiday list answers it unless a list is given a check of its own.
#pragma once

class THolidayCheck {
public:
    virtual ~THolidayCheck() = default;
    // The time of day is ignored.
    virtual bool IsHoliday(double date_time) const = 0;
};

// The check used by bar lists that were given none: the program-wide
// holiday list.
const THolidayCheck& ProgramHolidayCheck();
