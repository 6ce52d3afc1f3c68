// Real chart windows inside the real main window, on the offscreen platform:
// the chart window kind registered as the program's start-up does, opened
// from the main window's "New Chart..." and kept in a workspace file.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ChartWindows : public TDemoChartFixture {};

}  // namespace

TEST_F(ChartWindows, NewChartOnTheMainWindowOpensAChartWindowWithItsTab) {
    TQuovaneMainForm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    WhenModalShown([&](QWidget* w) {
        ASSERT_NE(qobject_cast<TfrmOpenChart*>(w), nullptr);
        w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);   // "Demo"
        w->findChild<QTableWidget*>("grdCharts")->selectRow(1);       // "Beta"
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    main.NewChartAction()->trigger();

    auto* w = qobject_cast<TChartChildWindow*>(main.MdiArea()->activeSubWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Host(), main.ScreenManager());
    EXPECT_EQ(w->windowTitle().toStdString(), "Beta-D");
    EXPECT_EQ(main.ScreenManager()->WindowsInTabOrder().size(), 1u);
    ASSERT_NE(w->GetChart(), nullptr);
    EXPECT_EQ(w->GetChart()->LastBarIndex(), 400);
    EXPECT_EQ(main.ActiveChartBox(), w->ChartBox());
    EXPECT_EQ(ReadIniString("QV.INI", "Open", "DefaultChartNumber", ""),
              std::to_string(w->GetChart()->ChartNumber()));
    main.ScreenManager()->CloseWorkspace(false);
}

TEST_F(ChartWindows, SavedInTheWorkspaceAndOpenedAgain) {
    TQuovaneMainForm main;
    main.show();
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
    ASSERT_NE(w, nullptr);
    main.ScreenManager()->AddWindowTab(w);
    w->ChartBox()->View().SetRange(100, 200);
    w->SetNotes("watch the gap");
    w->TimeStudies().AddPane();
    const std::string id = w->ChartId();
    const std::string path = (fs::path(GetGroupsFolder()) / "road.qvw").string();
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(path));
    EXPECT_FALSE(w->IsModified());
    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace(false));
    QApplication::processEvents();

    main.ScreenManager()->ReadWorkspaceFile(path, false);
    QApplication::processEvents();
    const auto windows = main.ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 1u);
    auto* again = qobject_cast<TChartChildWindow*>(windows[0]);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetChart(), nullptr);
    EXPECT_EQ(again->GetChart()->GetName(), "Beta");
    EXPECT_EQ(again->windowTitle().toStdString(), "Beta-D");
    EXPECT_EQ(again->Notes(), "watch the gap");
    EXPECT_EQ(again->ChartId(), id);
    EXPECT_EQ(again->ChartBox()->View().LastVisibleBar - again->ChartBox()->View().FirstVisibleBar, 100);
    EXPECT_FALSE(again->IsModified());
    main.ScreenManager()->CloseWorkspace(false);
}
