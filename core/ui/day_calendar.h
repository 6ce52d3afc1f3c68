// day_calendar.h — the month calendar every window of the program shows: a
// date field's calendar, the calendar tool window, the trade scanner's scan
// date. A day is picked by a click or by the keys that move over the days
// (the arrows, Page Up and Page Down, Home and End); a date is never typed
// into the calendar itself. The toolkit's calendar would otherwise open a
// small editor of its own at the first digit and move the date on as each
// further digit comes, to days the user never meant ("7" gives the 7th of
// some month, "2026" a day in December); dates are typed into a date field.
#pragma once
#include <QCalendarWidget>

class TDayCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TDayCalendar(QWidget* parent = nullptr);
};
