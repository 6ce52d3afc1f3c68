// The line tools on a real chart window inside the real main window, on the
// offscreen platform, driven as a user would: the trend tool started from
// its button of the line-tools panel, lines drawn with the mouse, the pane
// after each commit equal to a fresh repaint, Undo, and a right click
// cancelling a half-drawn line.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/label_tools.h"
#include "tools/line_tool.h"
#include "tools/trend_tools.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LineToolsWindow : public TLineToolsWindowFixture {
protected:
    void PressTrendButton() { PressButton(TCommandId::xcmdTrendLine); }
    QPoint At(int bar) const {
        TChartView& view = box_->View();
        return {view.BarToX(bar), view.PriceToY(box_->GetChart()->GetClose(bar))};
    }
};

}  // namespace

TEST_F(LineToolsWindow, TrendLinesDrawnWithTheMouseFromTheLineToolsButton) {
    PressTrendButton();
    ASSERT_TRUE(dynamic_cast<TTrendTool*>(LineToolSlot().CurrentTool()));
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

    const int last = box_->View().LastVisibleBar;
    const int lines_before = box_->Lines().Count();
    const QImage before = box_->Image().copy();
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    QTest::mouseMove(box_, At(last - 20));
    QTest::mouseMove(box_, At(last - 12));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 10));
    ASSERT_EQ(box_->Lines().Count(), lines_before + 1);
    EXPECT_FALSE(before == box_->Image()) << "the committed line is painted";
    ExpectNoXorLeft("after the first commit");
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool) << "the trend tool waits for the next line";

    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 25));
    QTest::mouseMove(box_, At(last - 15));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 5));
    ASSERT_EQ(box_->Lines().Count(), lines_before + 2);
    ExpectNoXorLeft("after the second commit");

    // A right click on a half-drawn line cancels it and ends the tool.
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
    QTest::mouseMove(box_, At(last - 35));
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 35));
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    EXPECT_EQ(box_->Lines().Count(), lines_before + 2);
    ExpectNoXorLeft("after the right click");

    // Undo removes the last line only.
    ASSERT_TRUE(window_->CanUndo());
    window_->UndoLast();
    EXPECT_EQ(window_->ChartBox()->Lines().Count(), lines_before + 1);
}

// Training mode starts the cut-off tool; a click on a bar cuts the chart
// there and ends the tool; the "Training mode - choose cutoff bar" button
// starts it again for a further cut.
TEST_F(LineToolsWindow, TrainingModeCutsTheChartAtTheClickedBar) {
    window_->SetChanged(false);
    window_->SetTrainingMode(true);
    ASSERT_TRUE(window_->IsTrainingMode());
    ASSERT_TRUE(dynamic_cast<TTrainingModeCutoffTool*>(LineToolSlot().CurrentTool()));
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

    const int cut = box_->View().LastVisibleBar - 10;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(cut));
    EXPECT_EQ(box_->GetChart()->LastBarIndex(), cut);
    EXPECT_EQ(window_->TrainingLastBar(), cut);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);

    auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::TrainingModeCutoffButton));
    ASSERT_TRUE(button);
    button->click();
    ASSERT_TRUE(dynamic_cast<TTrainingModeCutoffTool*>(LineToolSlot().CurrentTool()));
    const int again = box_->View().LastVisibleBar - 5;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(again));
    EXPECT_EQ(box_->GetChart()->LastBarIndex(), again);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
}
