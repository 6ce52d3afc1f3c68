// The drawn-object popup of a chart window inside the real main window, on
// the offscreen platform, with the real tool slot: a trend drawn with the
// trend tool, then right clicks on it; "Thick" undone with Ctrl+Z; "Move"
// with the copy tool cancelled and completed; "Erase" leaving the erase tool.
#include "chart/line_set.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "shell/tests/line_tools_window.h"
#include "tools/erase_tool.h"
#include "tools/trend_tools.h"
#include "tools/ui/line_tool_slot.h"

#include <QMenu>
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
    QMenu* RightClickOn(const TLine& trend) {
        const QPoint at = NearTrend(trend);
        QTest::mousePress(box_, Qt::RightButton, {}, at);
        QTest::mouseRelease(box_, Qt::RightButton, {}, at);
        QApplication::processEvents();
        auto* menu = window_->findChild<QMenu*>("LineHitPopupMenu");
        return menu && menu->isVisible() ? menu : nullptr;
    }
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
