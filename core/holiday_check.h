// holiday_check.h — the question the chart model asks of the holiday list:
// is this date an exchange holiday? Future bars and month ends skip them. The
// program's holiday list answers it; a list without a check has no holidays.
#pragma once

class THolidayCheck {
public:
    virtual ~THolidayCheck() = default;
    // The time of day is ignored.
    virtual bool IsHoliday(double date_time) const = 0;
};

// The check used by bar lists that were given none; none at start. The
// caller keeps ownership.
void SetDefaultHolidayCheck(const THolidayCheck* check);
const THolidayCheck* GetDefaultHolidayCheck();
