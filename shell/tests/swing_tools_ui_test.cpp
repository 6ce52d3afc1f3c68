// The two line tools that walk the primary pivots, inside the real main
// window on the offscreen platform with the real swings manager and a swing
// file of the chart: "RA" with "Auto draw" ticked in its options draws one
// line a row from the clicked pivot through the retracements of the next
// swing, and "FT" projects its three sets from their own pivots. The
// expected points come from the tools' formulas on the manager's pivots.
#include "chart/line.h"
#include "chart/line_set.h"
#include "core/chart.h"
#include "shell/tests/line_tools_window.h"
#include "swings/swings_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/swings_plugin.h"
#include "tools/angle_tools.h"
#include "tools/fib_time_tools.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

namespace {

class SwingToolsWindow : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        RegisterSwings();
        TLineToolsWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // A chart turning at swings of unequal lengths in price and time,
        // and a swing file of its turns loaded as the manual primary swings.
        const std::vector<std::pair<int, float>> turns = {{1, 50},    {15, 80},   {22, 60},  {40, 110},
                                                          {48, 95},   {70, 140},  {77, 120}, {90, 150},
                                                          {100, 100}, {118, 130}, {125, 115}, {140, 160}};
        ShowChartMaximized(AddTurningChart("Turns", turns));
        if (HasFatalFailure()) return;
        std::vector<int> bars;
        for (const auto& turn : turns) bars.push_back(turn.first);
        const int32_t file = swing_fixtures::StoreSwingFile(*box_->GetChart(), "tools", bars);
        ASSERT_GT(file, 0);
        box_->SelectPrimarySwings(file);
        ASSERT_TRUE(box_->HasManualSwings());
        ASSERT_EQ(Swings().GetPrimaryLastIndex(), 12);
        box_->View().SetRange(1, 150);
        box_->RepaintNow();
        ASSERT_FALSE(IsCalendarDayMode(box_->View())) << "the projections below count bars";
    }
    TSwingsManager& Swings() { return *PaneSwingsManager(*box_); }
    // Pivot k of the primary swings: its bar and its price (high of a high, low of a low).
    std::pair<int, double> Pivot(int k) {
        TPivotPoint p;
        Swings().GetPrimaryPivot(k, p);
        EXPECT_NE(p.Type, 'N') << k;
        return {p.BarNumber(), p.Type == 'H' ? p.Bar->High : p.Bar->Low};
    }
    int BarOf(double date) { return box_->View().DateToBar(date); }
    TLineSet* LastObject() {
        const int n = box_->Lines().Count();
        return n ? dynamic_cast<TLineSet*>(box_->Lines().GetLine(n - 1)) : nullptr;
    }
};

}  // namespace

// Twelve rows, each its own ratio: twelve lines from pivot k, each through
// P1 + r (P2 - P1) in price and bars, P1 and P2 being pivots k + 1 and k + 2.
TEST_F(SwingToolsWindow, RetracementAnglesAutoDrawTwelveDistinctLinesFromTheClickedPivot) {
    const double ratios[12] = {0, 0.236, 0.382, 0.5, 0.618, 0.786, 1, 1.272, 1.618, 2, 2.618, 4.236};
    {
        std::ofstream desk(base_ / "QvDesk.Ini");
        desk << "[RetAngleRatios]\n";
        for (int i = 0; i < 12; ++i) desk << "R" << i + 1 << "=1," << ratios[i] << "\n";
    }
    PressButton(TCommandId::ShowLineToolsButton);
    auto* ra = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::xcmdRetAngles));
    ASSERT_TRUE(ra && ra->isVisible());
    RightClickDialog(ra, "Range  Angle Options", [](QDialog& d) {
        d.findChild<QCheckBox*>("cbAutomatic")->setChecked(true);
        d.findChild<QPushButton*>("OKButton")->click();
    });
    ASSERT_TRUE(dynamic_cast<TRetAnglesTool*>(LineToolSlot().CurrentTool()));

    const int k = Swings().GetPrimaryLastIndex() - 4;
    const auto [bar0, price0] = Pivot(k);
    const auto [bar1, price1] = Pivot(k + 1);
    const auto [bar2, price2] = Pivot(k + 2);
    TChartView& view = box_->View();
    ASSERT_GE(bar0, view.FirstVisibleBar);
    const int before = box_->Lines().Count();
    QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(view.BarToX(bar0), view.PriceToY(price0)));
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    TLineSet* fan = LastObject();
    ASSERT_TRUE(fan);
    ASSERT_EQ(fan->Count(), 12);

    std::set<std::pair<int, long>> ends;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(ratios[i]);
        const TLine& line = *fan->GetLine(i);
        EXPECT_EQ(BarOf(line.Point1.Date), bar0);
        EXPECT_FLOAT_EQ(line.Point1.Price, static_cast<float>(price0));
        EXPECT_EQ(BarOf(line.Point2.Date), bar1 + static_cast<int>(std::nearbyint(ratios[i] * (bar2 - bar1))));
        EXPECT_NEAR(line.Point2.Price, price1 + ratios[i] * (price2 - price1), 1e-3);
        ends.insert({BarOf(line.Point2.Date), std::lround(line.Point2.Price * 1000)});
    }
    EXPECT_EQ(ends.size(), 12u) << "every line ends at its own retracement";
    ExpectNoXorLeft("after the fan");
}

// FT with every row of its three lists: the set of pivots e-3, e-2 projected
// from e-1, of e-4, e-2 from e-2, and of e-2, e-1 from e-1, e the last pivot.
TEST_F(SwingToolsWindow, FastFibTimeProjectsEachSetFromItsOwnPivots) {
    const double ratios[5] = {0.382, 0.618, 1, 1.618, 2.618};
    {
        std::ofstream desk(base_ / "QvDesk.Ini");
        for (const char* list : {"FibTimeAutoAPPRatios", "FibTimeAutoHHLLRatios", "FibTimeAutoRETRatios"}) {
            desk << "[" << list << "]\n";
            for (int i = 0; i < 5; ++i) desk << "R" << i + 1 << "=1," << ratios[i] << "\n";
        }
    }
    PressButton(TCommandId::FastFibTButton);
    ASSERT_TRUE(dynamic_cast<TAutoFibTimeTool*>(LineToolSlot().CurrentTool()));
    const int e = Swings().GetPrimaryLastIndex();
    const int before = box_->Lines().Count();
    const int bar = box_->GetChart()->LastBarIndex() - 5;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(bar));
    ASSERT_EQ(box_->Lines().Count(), before + 3);

    struct TWant {
        int first, second, third;
    };
    const TWant want[] = {{e - 3, e - 2, e - 1}, {e - 4, e - 2, e - 2}, {e - 2, e - 1, e - 1}};
    std::set<std::vector<int>> projections;
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        auto* set = dynamic_cast<TTimeLineSet*>(box_->Lines().GetLine(before + s));
        ASSERT_TRUE(set);
        const int first = Pivot(want[s].first).first, second = Pivot(want[s].second).first;
        const int third = Pivot(want[s].third).first;
        std::vector<int> anchors{first, second};
        if (third != second) anchors.push_back(third);
        ASSERT_EQ(set->Count(), static_cast<int>(anchors.size()) + 5);
        for (size_t i = 0; i < anchors.size(); ++i)
            EXPECT_EQ(BarOf(set->GetLine(static_cast<int>(i))->GetDate1()), anchors[i]) << "anchor " << i;
        std::vector<int> projected;
        for (int i = 0; i < 5; ++i) {
            projected.push_back(third + static_cast<int>(std::nearbyint(ratios[i] * std::abs(second - first))));
            EXPECT_EQ(BarOf(set->GetLine(static_cast<int>(anchors.size()) + i)->GetDate1()), projected.back())
                << "ratio " << ratios[i];
        }
        projections.insert(projected);
    }
    EXPECT_EQ(projections.size(), 3u) << "each set at its own dates";
    ExpectNoXorLeft("after the three sets");
}
