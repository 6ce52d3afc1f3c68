// The Fibonacci price tools on a real chart window inside the real main
// window, on the offscreen platform, started from the Fib price panel's
// buttons as a user would: a retracement drawn with the mouse and its
// committed levels read back, and with "Auto" ticked one click on the
// primary pivots; the pane after each equal to a fresh repaint.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/tests/fake_swings.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/fib_price_tools.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

class PriceToolsWindow : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        TLineToolsWindowFixture::SetUp();
        // The lists' rows are off until the user turns them on.
        std::ofstream(base_ / "QvDesk.Ini", std::ios::app)
            << "[FibPriceRetRatios]\nR1=1,0.382\nR2=1,0.5\nR3=1,0.618\nR4=1,1.618\n"
            << "[AUTOFibPriceRetRatios]\nR1=1,0.5\nR2=1,0.618\n";
    }
    const TChart& Chart() const { return *box_->GetChart(); }
    QPoint At(int bar, float price) const {
        TChartView& view = box_->View();
        return {view.BarToX(bar), view.PriceToY(price)};
    }
    // The lowest low and the highest high after it among the last bars shown.
    void FindSwing(int& low_bar, int& high_bar) const {
        const int last = box_->View().LastVisibleBar - 1, first = last - 40;
        low_bar = first;
        for (int b = first; b <= last - 10; ++b)
            if (Chart().GetBar(b).Low < Chart().GetBar(low_bar).Low) low_bar = b;
        high_bar = low_bar + 1;
        for (int b = low_bar + 1; b <= last; ++b)
            if (Chart().GetBar(b).High > Chart().GetBar(high_bar).High) high_bar = b;
    }
    // The ratio levels of the last committed set.
    std::vector<const TPrice*> CommittedLevels() const {
        std::vector<const TPrice*> out;
        const auto& items = box_->Lines().Items();
        const auto* set = items.empty() ? nullptr : dynamic_cast<const TLineSet*>(items.back().get());
        if (!set) return out;
        for (const auto& o : set->Items())
            if (auto* p = dynamic_cast<const TPrice*>(o.get()); p && p->Value != 0) out.push_back(p);
        return out;
    }

};

}  // namespace

TEST_F(PriceToolsWindow, RetracementDrawnWithTheMouseFromTheFibPriceButton) {
    PressButton(TCommandId::cmdRETdn);
    auto* tool = dynamic_cast<TFibRetDnTool*>(LineToolSlot().CurrentTool());
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->Auto);
    EXPECT_EQ(tool->Color, 0xFF0000);

    int low_bar = 0, high_bar = 0;
    FindSwing(low_bar, high_bar);
    const float low = Chart().GetBar(low_bar).Low, high = Chart().GetBar(high_bar).High;
    const int before = box_->Lines().Count();
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(low_bar, low));
    QTest::mouseMove(box_, At((low_bar + high_bar) / 2, (low + high) / 2));
    QTest::mouseMove(box_, At(high_bar, high));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(high_bar, high));
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    ExpectNoXorLeft("after the commit");
    EXPECT_EQ(LineToolSlot().CurrentTool(), tool) << "the tool waits for the next retracement";

    const std::vector<const TPrice*> levels = CommittedLevels();
    ASSERT_EQ(levels.size(), 4u);
    for (const TPrice* level : levels) {
        EXPECT_NEAR(level->GetPrice1(), high - (high - low) * level->Value, 1e-3 * high) << level->Value;
        EXPECT_DOUBLE_EQ(level->GetDate1(), Chart().GetBar(high_bar).Date);
    }
}

TEST_F(PriceToolsWindow, AutoRetracementTakesThePivotsAfterTheClick) {
    int low_bar = 0, high_bar = 0;
    FindSwing(low_bar, high_bar);
    // Primary pivots: a high before the swing, its low and high, and one more.
    box_->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{low_bar - 5, low_bar, high_bar,
                                                                          high_bar + 3}));
    box_->PaneSwings()->AttachChart(box_->GetChart());
    auto* auto_box = qobject_cast<QCheckBox*>(main_->CommandWidget(TCommandId::AutoFibPriceCheckBox));
    ASSERT_TRUE(auto_box);
    auto_box->setChecked(true);
    PressButton(TCommandId::cmdRETdn);
    auto* tool = dynamic_cast<TFibRetDnTool*>(LineToolSlot().CurrentTool());
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->Auto);

    const int before = box_->Lines().Count();
    // On the low pivot itself: the pivot after it is B, the low is A.
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(low_bar, Chart().GetBar(low_bar).Low + 1));
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    ExpectNoXorLeft("after the automatic retracement");
    const float low = Chart().GetBar(low_bar).Low, high = Chart().GetBar(high_bar).High;
    ASSERT_EQ(CommittedLevels().size(), 2u);
    for (const TPrice* level : CommittedLevels())
        EXPECT_NEAR(level->GetPrice1(), high - (high - low) * level->Value, 1e-3 * high) << level->Value;
}
