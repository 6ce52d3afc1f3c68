// What a running line tool shows around the chart, on a real chart window
// inside the real main window on the offscreen platform: the open-price
// panel reads "P " and the price at the mouse, a price-line tool marks its
// price on the price axis as the mouse moves, and a one-shot tool button
// comes back up when its tool finishes or is cancelled.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "core/chart.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/status_panel.h"
#include "tools/price_line_tool.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"

#include <QAbstractButton>
#include <QCursor>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace tool_marks_ui_test {

class ToolMarksWindow : public TLineToolsWindowFixture {
protected:
    QAbstractButton* Button(TCommandId id) const { return qobject_cast<QAbstractButton*>(main_->CommandWidget(id)); }
    QLabel* OpenPanel() const { return main_->findChild<TStatusPanel*>()->Label("panOpen"); }
    // Pixels of the price axis's marker colour in a row of its picture.
    int MarkerPixels(int y) const {
        const QImage& axis = box_->PriceBox()->Image();
        int n = 0;
        for (int x = 0; x < axis.width(); ++x) n += axis.pixelColor(x, y) == QColor(0, 0, 0x80);
        return n;
    }
};

TEST_F(ToolMarksWindow, PriceLineShowsItsPriceInTheOpenPanelAndOnThePriceAxis) {
    Button(TCommandId::PriceLineFlyoutButton)->click();
    ASSERT_TRUE(dynamic_cast<TPriceLineTool*>(LineToolSlot().CurrentTool()));
    const int last = box_->View().LastVisibleBar;
    const QPoint at = At(last - 20) + QPoint(0, 7);
    ASSERT_EQ(MarkerPixels(at.y()), 0);

    QTest::mouseMove(box_, at);
    QApplication::processEvents();
    const std::string price =
        box_->GetChart()->FormatPrice(false, false, box_->View().YToPrice(at.y()));
    EXPECT_EQ(OpenPanel()->text().toStdString(), "P " + price);
    EXPECT_GT(MarkerPixels(at.y()), 0) << "the price axis marks the level's price";
    SaveShot(window_, "price-line-axis-mark");
    SaveShot(main_.get(), "price-line-main-window");

    // Without a tool the panel shows the bar's open again.
    LineToolSlot().ArrowClick();
    QTest::mouseMove(box_, at + QPoint(1, 0));
    QApplication::processEvents();
    EXPECT_FALSE(OpenPanel()->text().startsWith("P "));
}

// The tool's price stands in the open panel only while the tool runs with
// the mouse over the chart: the mouse moving on to the status bar, or the
// tool ending by its last click, puts the bar's open back.
TEST_F(ToolMarksWindow, ToolPriceLeavesTheOpenPanelWithTheMouseAndWithTheTool) {
    const int last = box_->View().LastVisibleBar;
    const int bar = last - 20;
    const QPoint at = At(bar) + QPoint(0, -15);
    const std::string open = box_->GetChart()->FormatOpenText(bar);
    Button(TCommandId::xcmdPctPrice)->click();
    ASSERT_TRUE(dynamic_cast<TPricePctTool*>(LineToolSlot().CurrentTool()));

    QTest::mouseMove(box_, at);
    QApplication::processEvents();
    ASSERT_TRUE(OpenPanel()->text().startsWith("P "));
    // The mouse goes down to the status bar to read the panels (the system's
    // cursor moves: what shows or hides meanwhile finds it there).
    QCursor::setPos(OpenPanel()->mapToGlobal(OpenPanel()->rect().center()));
    QApplication::processEvents();
    EXPECT_EQ(OpenPanel()->text().toStdString(), open) << "the mouse moved on to the status bar";

    // Back over the chart, then the tool's two clicks end it; the mouse stays.
    QCursor::setPos(box_->mapToGlobal(at));
    QTest::mouseMove(box_, at);
    QApplication::processEvents();
    ASSERT_TRUE(OpenPanel()->text().startsWith("P "));
    QTest::mouseClick(box_, Qt::LeftButton, {}, at);
    QTest::mouseMove(box_, at + QPoint(0, -20));
    QTest::mouseClick(box_, Qt::LeftButton, {}, at + QPoint(0, -20));
    QApplication::processEvents();
    ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr) << "the tool ended with its second click";
    EXPECT_EQ(OpenPanel()->text().toStdString(), open) << "the tool ended";
}

TEST_F(ToolMarksWindow, OneShotButtonsComeUpWhenTheirToolEndsOrIsCancelled) {
    Button(TCommandId::ShowLineToolsButton)->click();
    const int last = box_->View().LastVisibleBar;

    // AP: the pitchfork finishes with its third click.
    QAbstractButton* ap = Button(TCommandId::xcmdAndrewsLine);
    ap->click();
    ASSERT_TRUE(LineToolSlot().CurrentTool());
    EXPECT_TRUE(ap->isChecked());
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 25));
    QTest::mouseMove(box_, At(last - 16));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 15));
    ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_FALSE(ap->isChecked()) << "AP after its tool finished";

    // PL, RA and PT: cancelled by a right click on the chart.
    for (TCommandId id : {TCommandId::xcmdParallelLine, TCommandId::xcmdRetAngles, TCommandId::xcmdPTSquares}) {
        QAbstractButton* b = Button(id);
        b->click();
        ASSERT_TRUE(LineToolSlot().CurrentTool()) << CommandName(id);
        EXPECT_TRUE(b->isChecked()) << CommandName(id);
        QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 10));
        ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr) << CommandName(id);
        EXPECT_FALSE(b->isChecked()) << CommandName(id) << " after its tool was cancelled";
    }

    // EW: a wave tool started from its window.
    QAbstractButton* ew = Button(TCommandId::xcmdFibPrice);
    ew->click();
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    fib->WaveButton(2)->click();
    ASSERT_TRUE(LineToolSlot().CurrentTool());
    EXPECT_TRUE(ew->isChecked());
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 10));
    ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_FALSE(ew->isChecked()) << "EW after its tool was cancelled";
}

}  // namespace tool_marks_ui_test
