// demo_chart_window.h — the base of the tests that open a real chart window
// on the demo charts in a fake host: the chart window kind registered, bar
// snapping off, and Beta (chart 3, 400 daily bars) opened at 800 by 420.
#pragma once
#include "chart/chart_point.h"
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/ui/tests/qt_test_support.h"

#include <gtest/gtest.h>

class TDemoChartWindowTest : public ::testing::Test, public TTestBase {
protected:
    TDemoChartWindowTest() : charts_(root_) {
        RegisterChartWindowKind();
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
    }
    ~TDemoChartWindowTest() override {
        GlobalOptions().UseSnap = saved_snap_;
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        SetOpenChartDialogMaker(nullptr);
    }
    TChartChildWindow* OpenBeta() {
        host_.show();
        TChartOpenRequest request;
        request.chart_no = 3;
        TChartChildWindow* w = OpenChartWindow(host_, request);
        if (!w) return nullptr;
        w->resize(800, 420);
        QApplication::processEvents();
        return w;
    }
    // The point at a bar's date and a price.
    static TChartPoint At(const TChart& chart, int bar, float price) {
        TChartPoint p;
        p.Date = chart.GetBar(bar).Date;
        p.Price = price;
        return p;
    }

    TDemoCharts charts_;
    TFakeShellHost host_;
    bool saved_snap_ = true;
};
