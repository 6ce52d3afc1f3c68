// swings_chart_fixture.h — the base of the swings' window tests: the demo
// tables' chart 3 (Beta, 400 daily bars) open in a chart window of a fake
// shell that is the program's host, with the swings registered as the
// program's start-up does; every registry they fill is emptied afterwards,
// so the order of the tests never matters.
#pragma once
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "shell/base/program_host.h"
#include "shell/base/window_kinds.h"
#include "swings/ui/date_tools.h"
#include "swings/ui/swings_plugin.h"

#include <gtest/gtest.h>

class TSwingsChartTest : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override {
        RegisterChartWindowKind();
        RegisterSwings();
        SetProgramHost(&host_);
        host_.show();
        TChartOpenRequest request;
        request.chart_no = 3;
        window_ = OpenChartWindow(host_, request);
        ASSERT_NE(window_, nullptr);
        box_ = window_->ChartBox();
        host_.SetActiveChartBox(box_);
        // As at start-up, under the program's main window.
        MakeDateToolWindows(&host_);
    }
    void TearDown() override {
        TPendingForms& forms = PendingForms();
        for (auto* slot : {&forms.CompareTwoSwings, &forms.TimeBetweenDates, &forms.FuturePastDates, &forms.Calendar}) {
            if (slot->Filled()) delete (*slot)();
            slot->Clear();
        }
        forms.AutoSwingsSetup.Clear();
        host_.CloseAll();
        SetProgramHost(nullptr);
        SetSwingUpdatesPrompt(nullptr);
        SetSwingsManagerMaker(nullptr);
        ChartBoxSwingsKinds() = {};
        ChartMouseServices() = {};
        RegisterChartBoxPart("swings", {});
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
    }
    TSwingsManager* Manager() { return PaneSwingsManager(*box_); }

    TDemoCharts charts_{root_};
    TFakeShellHost host_;
    TChartChildWindow* window_ = nullptr;
    TQvChartBox* box_ = nullptr;
};
