// line_tools_window.h — the base of the offscreen tests of the line tools: the
// real main window with the tools' windows registered, the demo chart 3 open
// maximized in a chart window, bar snapping off, and the checks those tests
// share (a main-window button pressed, the pane equal to a fresh repaint).
#pragma once
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

class TLineToolsWindowFixture : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        RegisterToolsWindows();
        TMainWindowChartFixture::SetUp();
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        // The flyout's choice is the program's; each test starts from the price line.
        LineToolSlot().SetFlyoutToolIndex(static_cast<int>(TLineToolKind::kPriceLine));
        TMainWindowChartFixture::TearDown();
        GlobalOptions().UseSnap = saved_snap_;
    }
    void PressButton(TCommandId id) {
        auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(button);
        button->click();
    }
    // The point on the pane at a bar's close.
    QPoint At(int bar) const {
        TChartView& view = box_->View();
        return {view.BarToX(bar), view.PriceToY(box_->GetChart()->GetClose(bar))};
    }
    // The pane as shown now, and as a fresh paint shows it.
    void ExpectNoXorLeft(const char* when) {
        const QImage shown = box_->Image().copy();
        window_->RepaintChart();
        EXPECT_TRUE(shown == box_->Image()) << "an XOR figure is left on the pane " << when;
    }

    bool saved_snap_ = true;
};
