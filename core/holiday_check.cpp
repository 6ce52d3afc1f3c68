// holiday_check.cpp — the default holiday check of bar lists.
#include "core/holiday_check.h"

namespace {
const THolidayCheck* g_default = nullptr;
}

void SetDefaultHolidayCheck(const THolidayCheck* check) { g_default = check; }
const THolidayCheck* GetDefaultHolidayCheck() { return g_default; }
