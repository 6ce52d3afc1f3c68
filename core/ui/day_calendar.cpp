// day_calendar.cpp — see day_calendar.h.
#include "core/ui/day_calendar.h"

// Leaves drawing, selection and paging to QCalendarWidget, its date editor off.
TDayCalendar::TDayCalendar(QWidget* parent) : QCalendarWidget(parent) { setDateEditEnabled(false); }
