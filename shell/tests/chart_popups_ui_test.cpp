// The drawn-object popup of a chart window inside the real main window, on
// the offscreen platform, with the real tool slot: a trend drawn with the
// trend tool, then right clicks on it; "Thick" undone with Ctrl+Z; "Move"
// with the copy tool cancelled and completed; "Erase" leaving the erase tool;
// "Move Selection" with the arrow pad; the pane popup's items of the main
// window ("New Chart...", "Save Workspace As...") and its tidying of the
// tool windows as it opens.
#include "chart/line_set.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/open_chart_dialog.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/manage_workspaces_form.h"
#include "tools/ui/fib_price_form.h"
#include "tools/erase_tool.h"
#include "tools/trend_tools.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/up_down_form.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ChartPopups : public TLineToolsWindowFixture {
protected:
    // A trend drawn with the tool from its button, the tool ended.
    TLine* DrawTrend() {
        PressButton(TCommandId::xcmdTrendLine);
        const int last = box_->View().LastVisibleBar;
        QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
        QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 10));
        QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 10));
        return box_->Lines().Count() ? box_->Lines().GetLine(box_->Lines().Count() - 1) : nullptr;
    }
    // A point on the trend: halfway, 5 pixels under it.
    QPoint NearTrend(const TLine& trend) const {
        TChartView& view = box_->View();
        const int x = (view.DateToX(trend.Point1.Date) + view.DateToX(trend.Point2.Date)) / 2;
        const int y = (view.PriceToY(trend.Point1.Price) + view.PriceToY(trend.Point2.Price)) / 2;
        return {x, y + 5};
    }
    QMenu* RightClickOn(const TLine& trend) { return RightClickOnPane(box_, NearTrend(trend)); }
    // The pane's own popup, opened by a right click on an empty spot.
    QMenu* RightClickOnThePane() { return RightClickOnEmptyPane(box_); }
    void Choose(QMenu* menu, const char* item) {
        ASSERT_TRUE(menu);
        menu->findChild<QAction*>(item)->trigger();
        menu->hide();
    }
};

}  // namespace

TEST_F(ChartPopups, ThickIsUndoneWithCtrlZAndEraseLeavesTheEraseTool) {
    TLine* trend = DrawTrend();
    ASSERT_TRUE(trend);
    ASSERT_EQ(trend->Width, 1);
    Choose(RightClickOn(*trend), "ThickItem");
    EXPECT_EQ(box_->Lines().GetLine(box_->Lines().Count() - 1)->Width, 3);
    main_->activateWindow();
    QTest::keyClick(main_.get(), Qt::Key_Z, Qt::ControlModifier);
    trend = box_->Lines().GetLine(box_->Lines().Count() - 1);
    EXPECT_EQ(trend->Width, 1) << "Ctrl+Z restores the object";

    const int count = box_->Lines().Count();
    Choose(RightClickOn(*trend), "EraseLineMenuItem");
    EXPECT_EQ(box_->Lines().Count(), count - 1);
    auto* erase = dynamic_cast<TEraseTool*>(LineToolSlot().CurrentTool());
    ASSERT_TRUE(erase) << "the erase tool for single objects";
    EXPECT_EQ(erase->Kind, 0);
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);
}

TEST_F(ChartPopups, AMoveKeepsTheObjectUntilTheCopyIsPlaced) {
    TLine* trend = DrawTrend();
    ASSERT_TRUE(trend);
    const int count = box_->Lines().Count();
    const TChartPoint start = trend->Point1;
    const int last = box_->View().LastVisibleBar;

    // Cancelled with a right click: the trend is back where it was, the copy gone.
    Choose(RightClickOn(*trend), "MoveLineItem");
    ASSERT_TRUE(dynamic_cast<TParallelTool*>(LineToolSlot().CurrentTool()));
    QTest::mouseMove(box_, At(last - 60));
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 60));
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    ASSERT_EQ(box_->Lines().Count(), count);
    trend = box_->Lines().GetLine(count - 1);
    EXPECT_EQ(trend->Point1.Date, start.Date);
    EXPECT_EQ(trend->Point1.Price, start.Price);

    // Completed with a click: one trend, at its new place.
    Choose(RightClickOn(*trend), "MoveLineItem");
    QTest::mouseMove(box_, At(last - 60));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 60));
    ASSERT_EQ(box_->Lines().Count(), count);
    EXPECT_NE(box_->Lines().GetLine(count - 1)->Point1.Date, start.Date);
    // Undo gives the trend back at its first place.
    window_->UndoLast();
    ASSERT_EQ(box_->Lines().Count(), count);
    EXPECT_EQ(box_->Lines().GetLine(count - 1)->Point1.Date, start.Date);
}

TEST_F(ChartPopups, MoveSelectionStepsTheObjectWithTheArrowPad) {
    TLine* trend = DrawTrend();
    ASSERT_TRUE(trend);
    const double price = trend->Point1.Price;
    Choose(RightClickOn(*trend), "ShiftSelectionItem");
    QPointer<TUpDownForm> pad;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TUpDownForm*>(w); form && form->isVisible()) pad = form;
    ASSERT_TRUE(pad) << "the arrow pad, not a line in the log";
    EXPECT_TRUE(pad->Button(TArrowDirection::kLeft)->isVisibleTo(pad)) << "a selection also moves sideways";
    QTest::mouseClick(pad->Button(TArrowDirection::kUp), Qt::LeftButton);
    trend = box_->Lines().GetLine(box_->Lines().Count() - 1);
    EXPECT_GT(trend->Point1.Price, price) << "one step up";
    QTest::keyClick(pad, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pad);
    EXPECT_GT(box_->Lines().GetLine(box_->Lines().Count() - 1)->Point1.Price, price) << "the move stays";
}

// The arrow pad is modal, so the menus that could free its object are out
// of reach; and should the object be freed all the same (an undo re-reads
// every object, and new ones may take the old addresses), a press moves
// nothing, the pad closes and the window holds no object.
TEST_F(ChartPopups, TheArrowPadIsModalAndLetsGoOfAnObjectThatWasFreed) {
    TLine* trend = DrawTrend();
    ASSERT_TRUE(trend);
    Choose(RightClickOn(*trend), "ShiftSelectionItem");
    QPointer<TUpDownForm> pad;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TUpDownForm*>(w); form && form->isVisible()) pad = form;
    ASSERT_TRUE(pad);
    EXPECT_EQ(QApplication::activeModalWidget(), pad.data());
    window_->UndoLast();
    ASSERT_GT(box_->Lines().Count(), 0);
    TLine* restored = box_->Lines().GetLine(box_->Lines().Count() - 1);
    const double price = restored->Point1.Price;
    EXPECT_EQ(window_->HitObject(), nullptr);
    QTest::mouseClick(pad->Button(TArrowDirection::kUp), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pad) << "the pad closes once its object is gone";
    EXPECT_EQ(box_->Lines().GetLine(box_->Lines().Count() - 1)->Point1.Price, price) << "nothing moved";
    if (pad) pad->close();
}

TEST_F(ChartPopups, ThePanePopupWorksTheMainWindowsCommands) {
    // While the Fib price window holds the charts the pane has no popup;
    // once the window has gone and let go of them, the popup comes.
    LineToolSlot().ShowFibPriceTool(false);
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    ASSERT_TRUE(main_->ChartsLocked());
    EXPECT_EQ(RightClickOnThePane(), nullptr);
    fib->hide();
    ASSERT_FALSE(main_->ChartsLocked());
    QMenu* popup = RightClickOnThePane();
    ASSERT_TRUE(popup);

    // "New Chart...": the chart chosen in the open-chart dialog, in a window of its own.
    const size_t windows = main_->ScreenManager()->WindowsInTabOrder().size();
    WhenModalShown([](QWidget* w) {
        ASSERT_NE(qobject_cast<TfrmOpenChart*>(w), nullptr);
        w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);   // "Demo"
        w->findChild<QTableWidget*>("grdCharts")->selectRow(1);       // "Beta"
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    Choose(popup, "mnuFileNew2");
    ASSERT_EQ(main_->ScreenManager()->WindowsInTabOrder().size(), windows + 1);
    auto* opened = qobject_cast<TChartChildWindow*>(main_->MdiArea()->activeSubWindow());
    ASSERT_TRUE(opened);
    EXPECT_NE(opened, window_);
    EXPECT_EQ(opened->windowTitle().toStdString(), "Beta-D");

    // "Save Workspace As...": the workspace dialog in its saving mode.
    QString title;
    WhenModalShown([&title](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        EXPECT_TRUE(d->NameEdit->isVisible());
        d->reject();
    });
    popup = RightClickOnThePane();
    ASSERT_TRUE(popup);
    Choose(popup, "mnuFileSaveAs2");
    EXPECT_EQ(title, "Save Workspace");
}
