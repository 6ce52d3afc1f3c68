// calendar_form.cpp — see calendar_form.h.
#include "swings/ui/calendar_form.h"

#include "tools/ui/bevel.h"
#include "tools/ui/roll_bar.h"

#include <QPainter>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

const QColor kSelectedDay(Qt::red);
const QColor kDayNames(128, 0, 0);  // maroon
const QColor kOtherMonth(Qt::gray);
const QColor kMonthAndYear(Qt::blue);
const QColor kWeekend(Qt::red);

}  // namespace

TCalendarGrid::TCalendarGrid(QWidget* parent) : TDayCalendar(parent) {
    setObjectName("Calendar");
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTextCharFormat names;
    names.setForeground(kDayNames);
    setHeaderTextFormat(names);
    QTextCharFormat weekend;
    weekend.setForeground(kWeekend);
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    // The month and year of the navigation bar.
    QPalette nav = palette();
    nav.setColor(QPalette::ButtonText, kMonthAndYear);
    nav.setColor(QPalette::WindowText, kMonthAndYear);
    if (QWidget* bar = findChild<QWidget*>("qt_calendar_navigationbar")) bar->setPalette(nav);
}

void TCalendarGrid::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    const bool this_month = date.month() == monthShown() && date.year() == yearShown();
    const bool selected = date == selectedDate();
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Button));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    if (this_month) DrawBevel(*painter, rect.adjusted(1, 1, -1, -1), selected ? TBevel::Pressed : TBevel::Raised,
                              palette());
    QColor ink = Qt::black;
    if (!this_month) ink = kOtherMonth;
    else if (selected) ink = kSelectedDay;
    else if (date.dayOfWeek() >= Qt::Saturday) ink = kWeekend;
    painter->setPen(ink);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

TCalendarForm::TCalendarForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("CalendarForm");
    setWindowTitle("Calendar");
    calendar_ = new TCalendarGrid(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->SetCaption("Calendar");
    resize(260, 200);
}
