// calendar_form.h — the month calendar in a small tool window with the roll
// bar as its caption. It stays on top; short day names, the year and the
// days of the neighbouring months are shown. Each day is a cell outlined in
// the button-face colour: the days of the shown month raised (the selected
// one pressed), the others plain.
#pragma once
#include "core/ui/day_calendar.h"

#include <QWidget>

class TQVRollBar;

class TCalendarGrid : public TDayCalendar {
    Q_OBJECT
public:
    explicit TCalendarGrid(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

class TCalendarForm : public QWidget {
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget* parent = nullptr);
    TCalendarGrid* Calendar() const { return calendar_; }
    TQVRollBar* RollBar() const { return roll_bar_; }

private:
    TCalendarGrid* calendar_;
    TQVRollBar* roll_bar_;
};
