// Tests of the measuring windows on a chart window opened from the demo
// tables: each shown from its start-up slot takes the chart's clicks in its
// mouse mode, confines the user to the chart while it shows, and gives the
// mouse and the charts back when it closes; a chart window closed under an
// open window leaves it harmless.
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/chart.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/pending_forms.h"
#include "shell/base/program_host.h"
#include "swings/swings_manager.h"
#include "swings/ui/calendar_form.h"
#include "swings/ui/date_tool_forms.h"
#include "swings/tests/ui/swings_chart_fixture.h"
#include "swings/ui/swings_plugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DateToolsTest : public TSwingsChartTest {
protected:
    void SetUp() override {
        TSwingsChartTest::SetUp();
        box_->View().SetRange(300, 400);
        box_->RepaintNow();
    }
    template <class TForm>
    TForm* Show(const TStartupWindow& slot) {
        EXPECT_TRUE(ShowStartupWindow(slot));
        auto* form = dynamic_cast<TForm*>(slot());
        EXPECT_TRUE(form && form->isVisible());
        return form;
    }
    // A left click on the pane at the bar's close.
    void ClickBar(int bar) {
        const QPoint at(box_->BarToX(bar), box_->PriceToPixel(box_->GetChart()->GetClose(bar)));
        QTest::mouseClick(box_, Qt::LeftButton, {}, at);
    }
    static QString Cell(QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    // A bar inside the primary swing that ends at the pivot `from_end` back from the last.
    int BarInSwing(int from_end) {
        TSwingsManager* m = PaneSwingsManager(*box_);
        const int last = m->GetPrimaryLastIndex();
        const int start = m->GetPivotBar(m->PrimaryDegree, last - from_end - 1);
        const int end = m->GetPivotBar(m->PrimaryDegree, last - from_end);
        return (start + end) / 2;
    }
};

}  // namespace

TEST_F(DateToolsTest, TimeBetweenDatesInBothCountModes) {
    ASSERT_TRUE(box_->GetState().SetCountMode(TQvState::kCountBars) || !box_->GetState().IsCalendarDays());
    auto* form = Show<TTimeBetweenDatesForm>(PendingForms().TimeBetweenDates);
    ASSERT_TRUE(form);
    EXPECT_EQ(window_->MouseMode(), kMousePickBetween);
    EXPECT_TRUE(host_.charts_locked);
    EXPECT_EQ(form->Grid()->columnCount(), 3);
    // 238 pixels, or wider where its title would not fit whole.
    EXPECT_EQ(form->width(), std::max(238, TitleWidth(form->windowTitle())));
    EXPECT_EQ(form->Prompt()->text(), "Click on first bar.");

    // The later bar first: negative bars.
    ClickBar(390);
    EXPECT_EQ(form->Prompt()->text(), "Click on second bar.");
    EXPECT_EQ(Cell(form->Grid(), 0, 0).toStdString(), box_->GetChart()->FormatBarDateLabel(390));
    ClickBar(380);
    EXPECT_EQ(form->Prompt()->text(), "");
    EXPECT_EQ(Cell(form->Grid(), 0, 2), "-10");
    ClickBar(330);
    EXPECT_EQ(Cell(form->Grid(), 0, 1).toStdString(), box_->GetChart()->FormatBarDateLabel(380))
        << "a third click changes nothing";
    form->close();
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    EXPECT_FALSE(host_.charts_locked);

    // Counting calendar days: six columns; two weeks of weekday bars back.
    box_->GetState().SetCountMode(TQvState::kCalendarDays);
    form = Show<TTimeBetweenDatesForm>(PendingForms().TimeBetweenDates);
    EXPECT_EQ(form->Grid()->columnCount(), 6);
    EXPECT_EQ(form->width(), 466);
    EXPECT_EQ(form->Grid()->horizontalHeaderItem(3)->text(), "CDs");
    EXPECT_EQ(Cell(form->Grid(), 0, 0), "") << "shown again, it starts over";
    ClickBar(390);
    ClickBar(380);
    EXPECT_EQ(Cell(form->Grid(), 0, 2), "-10");
    EXPECT_EQ(Cell(form->Grid(), 0, 3), "-14");
    EXPECT_EQ(Cell(form->Grid(), 0, 4), "-2.0");
    form->findChild<QAbstractButton*>("ClearButton")->click();
    EXPECT_EQ(Cell(form->Grid(), 0, 2), "");
    EXPECT_EQ(form->Prompt()->text(), "Click on first bar.");
    form->close();
}

TEST_F(DateToolsTest, FutureAndPastDatesFollowTheUnits) {
    auto* form = Show<TfrmFuturePastDates>(PendingForms().FuturePastDates);
    ASSERT_TRUE(form);
    EXPECT_EQ(window_->MouseMode(), kMousePickDates);
    EXPECT_EQ(form->TimeUnitsLabel()->text(), box_->GetState().IsCalendarDays() ? "CDs" : "Bars");
    box_->GetState().SetCountMode(TQvState::kCountBars);
    form->close();
    form = Show<TfrmFuturePastDates>(PendingForms().FuturePastDates);
    EXPECT_EQ(form->TimeUnitsLabel()->text(), "Bars");
    form->TimeUnits()->setValue(5);
    ClickBar(350);
    const TChart& chart = *box_->GetChart();
    EXPECT_EQ(form->ReferenceDate()->text().toStdString(), chart.FormatBarLongDate(350));
    EXPECT_EQ(form->DateBefore()->text().toStdString(), chart.FormatBarLongDate(345));
    EXPECT_EQ(form->DateAfter()->text().toStdString(), chart.FormatBarLongDate(355));
    form->TimeUnits()->setValue(350);
    EXPECT_EQ(form->DateBefore()->text(), "") << "no bar 0";
    form->close();
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
}

TEST_F(DateToolsTest, CompareTwoSwingsClickedOnTheChart) {
    auto* form = Show<TCompareTwoSwingsForm>(PendingForms().CompareTwoSwings);
    ASSERT_TRUE(form);
    EXPECT_EQ(window_->MouseMode(), kMousePickCompare);
    QTableWidget* grid = form->Grid();
    EXPECT_EQ(Cell(grid, 2, 0), "Sw 2/1");
    EXPECT_EQ(form->Prompt()->text(), "Click on bar to select first swing.");
    ClickBar(BarInSwing(2));
    EXPECT_EQ(form->Prompt()->text(), "Click on bar to select second swing.");
    EXPECT_NE(Cell(grid, 0, 1), "");
    ClickBar(BarInSwing(1));
    EXPECT_EQ(form->Prompt()->text(), "");
    EXPECT_NE(Cell(grid, 1, 7), "");
    const double t1 = Cell(grid, 0, 3).toDouble(), t2 = Cell(grid, 1, 3).toDouble();
    EXPECT_EQ(Cell(grid, 2, 3), QString::number(t2 / t1, 'f', 3));
    EXPECT_NE(Cell(grid, 2, 6), "");
    EXPECT_EQ(Cell(grid, 2, 4), "") << "no ratio of prices";
    const QString second_row = Cell(grid, 1, 1);
    ClickBar(BarInSwing(3));
    EXPECT_EQ(Cell(grid, 1, 1), second_row) << "a third click changes nothing";
    form->findChild<QAbstractButton*>("ClearButton")->click();
    EXPECT_EQ(Cell(grid, 0, 1), "");
    ClickBar(BarInSwing(1));
    EXPECT_NE(Cell(grid, 0, 1), "") << "after Clear the clicks count again";

    // The chart window closes while the window is open: later clicks and the close are harmless.
    host_.CloseAll();
    form->ClickBar(10);
    form->close();
    EXPECT_FALSE(host_.charts_locked);
}

TEST_F(DateToolsTest, TheCalendarHasItsRollBar) {
    auto* form = Show<TCalendarForm>(PendingForms().Calendar);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QWidget*>("RollBar"));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->Calendar()->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal) << "the calendar takes no clicks";
    // Digits typed on the calendar pick no other day behind the user's back;
    // the arrows move the day.
    QCalendarWidget* calendar = form->Calendar();
    ASSERT_TRUE(ActivateForKeys(form));
    calendar->setSelectedDate(QDate(2027, 3, 14));
    calendar->setFocus();
    ASSERT_TRUE(WaitFor([calendar] { return calendar->isAncestorOf(QApplication::focusWidget()) ||
                                            QApplication::focusWidget() == calendar; }));
    QTest::keyClicks(QApplication::focusWidget(), "20270230");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(calendar->selectedDate(), QDate(2027, 3, 14));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(calendar->selectedDate(), QDate(2027, 3, 15));
}

// The month's name keeps its menu of months yet shows as the bare name: its
// button looks exactly as it would without the menu, no arrow under it.
TEST_F(DateToolsTest, TheCalendarsMonthNameShowsNoArrow) {
    auto* form = Show<TCalendarForm>(PendingForms().Calendar);
    ASSERT_TRUE(form);
    auto* month = form->Calendar()->findChild<QToolButton*>("qt_calendar_monthbutton");
    ASSERT_TRUE(month && month->isVisible());
    QMenu* months = month->menu();
    ASSERT_TRUE(months) << "the month is picked from its menu";
    const QImage shown = month->grab().toImage();
    month->setMenu(nullptr);
    const QImage plain = month->grab().toImage();
    month->setMenu(months);
    EXPECT_TRUE(shown == plain) << "the month's button draws more than its name";
}
