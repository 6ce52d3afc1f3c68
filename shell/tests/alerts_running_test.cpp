// The alert list running in the program: made when the main window first
// shows, loaded from the alerts folder, and fired by a chart window's bar.
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/chart.h"
#include "core/folders.h"
#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "shell/base/command_entries.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"

#include <fstream>

namespace alerts_running_test {

class AlertsRunning : public TDemoChartFixture {
protected:
    void TearDown() override {
        MainFormServices().create_alert_list = nullptr;
        MainFormServices().create_quote_list = nullptr;
        MainFormServices().free_lists = nullptr;
        WindowKinds().create_alerts_window = nullptr;
        WindowKinds().create_quotes_window = nullptr;
        InstallCommandEntry("EditSymbolHistoryAction", nullptr);
        ChartWindowServices().EditMyAlerts.Clear();
        TDemoChartFixture::TearDown();
    }
};

TEST_F(AlertsRunning, AChartWindowsBarFiresAStoredAlertOnce) {
    TQuovaneMainForm main;
    InstallLiveMainServices(main);
    // Beta's alert: any close above 0 is a hit; the other symbol's never.
    std::ofstream(GetAlertsFolder() + "/alerts.qv")
        << "<?xml version=\"1.0\"?><QV6 version=\"6.01\"><properties emailEnabled=\"0\"/><alerts>"
           "<barAlert symbol=\"Beta\" formula=\"CL &gt; 0\" userFormula=\"CL &gt; 0\"/>"
           "<barAlert symbol=\"Nobody\" formula=\"CL &gt; 0\"/></alerts></QV6>";
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::processEvents();
    TAlertList* list = ProgramAlertList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);

    TChartOpenRequest request;
    request.chart_no = 3;   // Beta
    TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetChart()->GetSymbol(), "Beta");
    QApplication::processEvents();   // the queued firing runs
    EXPECT_EQ(list->Item(0)->Status, 1);
    EXPECT_DOUBLE_EQ(list->Item(0)->TriggerTime, w->GetChart()->GetLastBar().Date);
    EXPECT_EQ(list->Item(1)->Status, 0);

    // The firing saved the file: a second start reads the alert triggered.
    TAlertList again({}, GetAlertsFolder() + "/alerts.qv");
    ASSERT_TRUE(again.LoadFromFile(false));
    EXPECT_EQ(again.Item(0)->Status, 1);
    main.ScreenManager()->CloseWorkspace(false);
}

}  // namespace alerts_running_test
