// The alert list running in the program: made when the main window first
// shows, loaded from the alerts folder, and fired by a chart window's bar.
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "live/ui/setup_alert_form.h"
#include "shell/base/command_entries.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/window_place_checks.h"
#include "shell/ui/live_services.h"

#include <QTableWidget>

#include <fstream>
#include <vector>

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

// Two alerts on Beta that hit on any bar, fired together as the user opens
// Beta from the menu: each alert window is placed beside the main window by
// the program, the second clear of the first where the screen has room for
// it (the place the shared placement gives it with the first open), and
// each is owned by the main window, none by the alert window before it.
TEST_F(AlertsRunning, AlertsFiredTogetherOpenTheirWindowsClearOfEachOther) {
    TQuovaneMainForm main;
    InstallLiveMainServices(main);
    const bool popup = GlobalOptions().AlertPopUp;
    GlobalOptions().AlertPopUp = true;
    std::ofstream(GetAlertsFolder() + "/alerts.qv")
        << "<?xml version=\"1.0\"?><QV6 version=\"6.01\"><properties emailEnabled=\"0\"/><alerts>"
           "<barAlert symbol=\"Beta\" formula=\"CL &gt; 0\" userFormula=\"CL &gt; 0\"/>"
           "<barAlert symbol=\"Beta\" formula=\"HI &gt; 0\" userFormula=\"HI &gt; 0\"/></alerts></QV6>";
    // A small main window at the screen's corner: room beside it.
    const QRect screen = main.screen()->availableGeometry();
    main.setGeometry(screen.x(), screen.y(), screen.width() / 4, screen.height() / 3);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_NE(ProgramAlertList(), nullptr);
    ASSERT_EQ(ProgramAlertList()->Count(), 2);

    WhenModalShown([](QWidget* w) {
        ASSERT_NE(qobject_cast<TfrmOpenChart*>(w), nullptr);
        w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);  // "Demo"
        w->findChild<QTableWidget*>("grdCharts")->selectRow(1);      // "Beta"
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    main.NewChartAction()->trigger();
    std::vector<QWidget*> shown;
    auto alert_windows = [&shown] {
        shown.clear();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TSetupAlertForm*>(top) && top->isVisible()) shown.push_back(top);
        return shown.size() == 2;
    };
    ASSERT_TRUE(WaitFor(alert_windows)) << shown.size() << " alert windows showed";
    QApplication::processEvents();
    for (QWidget* w : shown) {
        ExpectOwned(w, &main, w->windowTitle().toStdString());
        EXPECT_TRUE(PlacedBesideMainWindow(w)) << "the program did not place " << w->windowTitle().toStdString();
    }
    ExpectClearOfEachOther(main, {shown[0], shown[1]}, "two alerts fired together");
    for (QWidget* w : shown) w->close();
    GlobalOptions().AlertPopUp = popup;
    main.ScreenManager()->CloseWorkspace(false);
}

}  // namespace alerts_running_test
