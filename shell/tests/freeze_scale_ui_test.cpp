// Freeze Scale on the real main window, offscreen: the chart window's "F"
// button holds the price range shown at that moment while the keys of the
// main window change the bars in sight; a spread, whose prices lie below
// -1, holds it as any chart does.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/text_utils.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace freeze_scale_ui_test {

class FreezeScale : public TMainWindowFixture {
protected:
    // The chart `a` less the chart of `b_name`, opened maximized with its tab.
    TChartChildWindow* OpenSpread(int32_t a, const std::string& b_name) {
        TChartOpenRequest request;
        request.chart_no = a;
        request.spread = true;
        std::string lower = b_name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        request.spread_dir = (base_ / lower).string();
        request.spread_file = UpperCase(b_name) + " CO";
        request.spread_name = b_name;
        request.spread_vendor = "CSI";
        request.operation = '-';
        TChartChildWindow* window = OpenChartWindow(*main_->ScreenManager(), request);
        if (!window) return nullptr;
        main_->ScreenManager()->AddWindowTab(window);
        window->showMaximized();
        QApplication::processEvents();
        return window;
    }
};

}  // namespace freeze_scale_ui_test

using freeze_scale_ui_test::FreezeScale;

TEST_F(FreezeScale, HeldOnASpreadWhileKeypadMinusShowsFewerBars) {
    struct Case { const char* name; std::vector<std::pair<int, float>> a, b; };
    const Case cases[] = {
        {"spread below -1", {{1, 10}, {120, 40}}, {{1, 70}, {120, 60}}},
        {"spread across zero", {{1, 10}, {120, 40}}, {{1, 30}, {120, 20}}},
        {"prices above -1", {{1, 50}, {120, 80}}, {{1, 20}, {120, 10}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string a_name = "Lega" + std::to_string(n), b_name = "Legb" + std::to_string(n);
        ++n;
        const int32_t a = AddTurningChart(a_name, c.a);
        AddTurningChart(b_name, c.b);
        TChartChildWindow* window = OpenSpread(a, b_name);
        ASSERT_TRUE(window) << c.name;
        TQvChartBox* box = window->ChartBox();
        ASSERT_TRUE(box->GetChart()) << c.name;
        // The whole spread in sight, then frozen by its button.
        box->View().SetRange(1, box->GetChart()->LastBarIndex());
        window->RepaintChart();
        const float top = box->View().TopPrice, span = box->View().PriceSpan;
        auto* freeze = window->findChild<QToolButton*>("FreezeScaleButton");
        ASSERT_TRUE(freeze);
        QTest::mouseClick(freeze, Qt::LeftButton);
        ASSERT_TRUE(box->FreezeScale) << c.name;

        // Keypad minus: ten bars fewer, the last ones, in the frozen range.
        box->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitFor([box] { return QApplication::focusWidget() == box; })) << c.name;
        const int before = box->View().VisibleBarCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::KeypadModifier);
        ASSERT_LT(box->View().VisibleBarCount(), before) << c.name << ": keypad minus showed no fewer bars";
        window->RepaintChart();
        EXPECT_FLOAT_EQ(box->View().TopPrice, top) << c.name;
        EXPECT_FLOAT_EQ(box->View().PriceSpan, span) << c.name;
    }
}
