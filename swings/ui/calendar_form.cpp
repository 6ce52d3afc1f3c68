// calendar_form.cpp — see calendar_form.h.
#include "swings/ui/calendar_form.h"

#include "core/ui/mnemonic_text_style.h"
#include "tools/ui/bevel.h"
#include "tools/ui/roll_bar.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws a small calendar window with its own look: beveled day cells, coloured day names and a
// blue month and year. The grid sets colours and formats once in its constructor, then paints each
// day cell itself from the shown month and the selected date. The form only frames that grid and
// adds a roll bar.
const QColor kSelectedDay(Qt::red);
const QColor kDayNames(128, 0, 0);  // maroon
const QColor kOtherMonth(Qt::gray);
const QColor kMonthAndYear(Qt::blue);
const QColor kWeekend(Qt::red);

// The month's name keeps its menu of months, but is drawn as the plain name
// it is: the toolkit would draw a small arrow under it for that menu.
class TPlainMenuButtonStyle final : public TMnemonicTextStyle {
public:
    // Works on a copy because the option is const. Only the copy loses the menu flag, so the arrow
    // is not drawn while the button keeps its menu. Anything but a tool button goes to the base
    // style unchanged.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* tool = control == CC_ToolButton ? qstyleoption_cast<const QStyleOptionToolButton*>(option) : nullptr;
        if (!tool) {
            TMnemonicTextStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionToolButton plain(*tool);
        plain.features &= ~QStyleOptionToolButton::HasMenu;
        TMnemonicTextStyle::drawComplexControl(control, &plain, painter, widget);
    }
};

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
    // These formats do not reach the day cells, where paintCell chooses the ink itself; both take
    // kWeekend, so the colours stay alike.
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    // The month and year of the navigation bar.
    QPalette nav = palette();
    nav.setColor(QPalette::ButtonText, kMonthAndYear);
    nav.setColor(QPalette::WindowText, kMonthAndYear);
    // The bar and the button are found by the names the toolkit gives its inner widgets. If one is
    // not found, its styling is simply left out.
    if (QWidget* bar = findChild<QWidget*>("qt_calendar_navigationbar")) bar->setPalette(nav);
    if (auto* month = findChild<QToolButton*>("qt_calendar_monthbutton")) {
        auto* style = new TPlainMenuButtonStyle;
        // setStyle does not take ownership, so the button is made the parent and deletes the style
        // with itself.
        style->setParent(month);
        month->setStyle(style);
    }
}

void TCalendarGrid::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    const bool this_month = date.month() == monthShown() && date.year() == yearShown();
    const bool selected = date == selectedDate();
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Button));
    // An outline reaches one pixel past its rectangle's width and height, so it is drawn one
    // smaller to stay inside the cell.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    if (this_month) DrawBevel(*painter, rect.adjusted(1, 1, -1, -1), selected ? TBevel::Pressed : TBevel::Raised,
                              palette());
    QColor ink = Qt::black;
    // The first match wins: a Saturday of the next month is gray, not red. Days count from Monday
    // as 1, so the last test takes 6 and 7.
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
    // No margins, so the calendar reaches the window's edges. The roll bar is a child of the form
    // and is not added to this layout.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->SetCaption("Calendar");
    resize(260, 200);
}
