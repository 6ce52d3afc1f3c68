// holiday_check.cpp — the program-wide holiday list as the bar lists' check.
#include "core/holiday_check.h"

#include "core/holidays.h"

namespace {
class TProgramHolidays final : public THolidayCheck {
public:
    bool IsHoliday(double date_time) const override { return Holidays().IsHoliday(date_time); }
};
}  // namespace

const THolidayCheck& ProgramHolidayCheck() {
    static const TProgramHolidays check;
    return check;
}
