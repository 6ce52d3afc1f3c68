// The end-of-wave tools on a real chart window with a manual swing file,
// inside the real main window on the offscreen platform: the "End Of Wave
// Price" button shows the Fib price window, its W3 button starts the wave-3
// tool, a click at the last pivot shows the levels and a second click
// commits them; the levels read back from the pane's set, and the pane
// equals a fresh repaint afterwards.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "core/chart.h"
#include "core/price_format.h"
#include "shell/tests/line_tools_window.h"
#include "swings/swings_manager.h"
#include "swings/ui/swings_plugin.h"
#include "tools/combined_tools.h"
#include "tools/ui/fib_price_form.h"
#include "tools/wave_levels.h"
#include "tools/wave_tools.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

class WaveToolsWindow : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        RegisterSwings();
        TLineToolsWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // A manual swing file with five pivots, low first, 10 bars apart.
        const int32_t file = PaneSwingsManager(*box_)->SavePrimaryAs("waves");
        ASSERT_GT(file, 0);
        box_->SelectPrimarySwings(file);
        ASSERT_TRUE(box_->HasManualSwings());
        TSwingsManager& manual = *PaneSwingsManager(*box_);
        for (int k = manual.GetPrimaryLastIndex(); k >= 1; --k)
            manual.EditPivot('.', true, manual.GetPivotBar(manual.PrimaryDegree, k));
        const int last = box_->GetChart()->LastBarIndex();
        for (int i = 0; i < 5; ++i) manual.EditPivot(i % 2 ? 'H' : 'L', true, last - 70 + 10 * i);
        ASSERT_EQ(manual.GetPrimaryLastIndex(), 5);
    }
    void TearDown() override {
        if (FibPriceWindow()) FibPriceWindow()->close();
        TLineToolsWindowFixture::TearDown();
    }
    // Pivot k's price as the wave tools read it on H-L prices.
    float PivotPrice(int k) {
        TPivotPoint p;
        PaneSwingsManager(*box_)->GetPrimaryPivot(k, p);
        return p.Type == 'H' ? p.Bar->High : p.Bar->Low;
    }
};

}  // namespace

// The levels round to the chart's own price step: on a code of 8 or more
// they keep its four decimals, on whole numbers they are whole.
TEST_F(WaveToolsWindow, WaveThreeFromTheLastPivotStartedFromTheFibPriceWindow) {
    std::ofstream(base_ / "QvDesk.Ini") << "[FibWave3AppW1]\nR1=1,1\nR2=1,1.618\n[FibWave3RetW2]\nR1=1,1.618\n";
    auto* eow = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::xcmdFibPrice));
    ASSERT_TRUE(eow);
    eow->click();
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    fib->findChild<QCheckBox*>("ShowAllCheckBox")->setChecked(true);
    TChart* chart = box_->GetChart();
    const int32_t own = chart->GetPriceType();
    const std::pair<int32_t, double> codes[] = {{own, PriceTypeStep(own)}, {8, 1e-4}, {45, 1e-4}, {0, 1}};
    for (const auto& [code, step] : codes) {
        chart->BarList()->SetFormat(chart->GetIntervalCode(), code);
        fib->WaveButton(3)->click();
        ASSERT_TRUE(dynamic_cast<TFibWave3Tool*>(LineToolSlot().CurrentTool())) << code;
        EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

        TSwingsManager& swings = *PaneSwingsManager(*box_);
        const int a = swings.GetPrimaryLastIndex();
        ASSERT_GE(a, 3);
        TPivotPoint last;
        swings.GetPrimaryPivot(a, last);
        TChartView& view = box_->View();
        ASSERT_LE(last.BarNumber(), view.LastVisibleBar);
        const QPoint at(view.BarToX(last.BarNumber()), view.PriceToY(last.Price));
        const int lines_before = box_->Lines().Count();
        QTest::mouseClick(box_, Qt::LeftButton, {}, at);
        QTest::mouseMove(box_, at + QPoint(10, 10));
        QTest::mouseClick(box_, Qt::LeftButton, {}, at + QPoint(10, 10));
        EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << "the wave tool ends after its second click";
        ASSERT_EQ(box_->Lines().Count(), lines_before + 1) << code;
        auto* set = dynamic_cast<TPriceLineSet*>(box_->Lines().GetLine(box_->Lines().Count() - 1));
        ASSERT_TRUE(set);
        ASSERT_EQ(set->Count(), 3);

        const float wave1 = PivotPrice(a - 1) - PivotPrice(a - 2), wave2 = PivotPrice(a - 1) - PivotPrice(a);
        const float want[] = {static_cast<float>(RoundToPriceStep(PivotPrice(a) + wave1, step)),
                              static_cast<float>(RoundToPriceStep(PivotPrice(a) + 1.618f * wave1, step)),
                              static_cast<float>(RoundToPriceStep(PivotPrice(a) + 1.618f * wave2, step))};
        const int labels[] = {17, 17, 21};
        for (int i = 0; i < 3; ++i) {
            const auto& level = dynamic_cast<const TPrice&>(*set->GetLine(i));
            EXPECT_NEAR(level.Point1.Price, want[i], std::min(step / 4, 1e-3)) << "code " << code << " level " << i;
            EXPECT_EQ(level.LabelType, labels[i]) << i;
            EXPECT_EQ(level.EndOfWave, 3);
            EXPECT_EQ(view.DateToBar(level.Point1.Date), last.BarNumber()) << i;
        }
        ExpectNoXorLeft("after the commit");
        ASSERT_TRUE(window_->CanUndo());
        window_->UndoLast();
        EXPECT_EQ(window_->ChartBox()->Lines().Count(), lines_before);
    }
}

// P-T shows the combined panel; its retrace-down button starts the
// two-anchor combined tool, which two clicks commit as one set of a time set
// and a retracement set.
TEST_F(WaveToolsWindow, CombinedRetraceDownFromThePriceAndTimePanel) {
    auto* pt = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::CombinedPriceAndTimeButton));
    ASSERT_TRUE(pt);
    pt->click();
    QWidget* panel = main_->CommandWidget(TCommandId::CombinedTimeAndPricePanel);
    ASSERT_TRUE(panel->isVisible());
    qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::CombinedTime2RetraceDownButton))->click();
    auto* tool = dynamic_cast<TFibTwoTimeAndPriceTool*>(LineToolSlot().CurrentTool());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->Direction, 1);

    TChartView& view = box_->View();
    const int last = view.LastVisibleBar;
    auto at = [&](int bar) { return QPoint(view.BarToX(bar), view.PriceToY(box_->GetChart()->GetClose(bar))); };
    const int lines_before = box_->Lines().Count();
    QTest::mouseClick(box_, Qt::LeftButton, {}, at(last - 40));
    QTest::mouseMove(box_, at(last - 30));
    QTest::mouseMove(box_, at(last - 20));
    QTest::mouseClick(box_, Qt::LeftButton, {}, at(last - 20));
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    ASSERT_EQ(box_->Lines().Count(), lines_before + 1);
    auto* set = dynamic_cast<TLineSet*>(box_->Lines().GetLine(box_->Lines().Count() - 1));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Count(), 2);
    EXPECT_TRUE(dynamic_cast<TTimeLineSet*>(set->GetLine(0)));
    EXPECT_TRUE(dynamic_cast<TFibRetLineSet*>(set->GetLine(1)));
    ExpectNoXorLeft("after the combined commit");

    qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::CloseCombinedTimeAndPricePanelButton))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(pt->isChecked());
}
