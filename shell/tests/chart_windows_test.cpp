// Real chart windows inside the real main window, on the offscreen platform:
// the chart window kind registered as the program's start-up does, opened
// from the main window's "New Chart..." and kept in a workspace file.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ChartWindows : public TDemoChartFixture {
protected:
    // Opens a chart window of the demo chart with that number, as "New Chart..." would.
    static TChartChildWindow* Open(TQuovaneMainForm& main, int chart_no) {
        TChartOpenRequest request;
        request.chart_no = chart_no;
        TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
        if (w) main.ScreenManager()->AddWindowTab(w);
        return w;
    }
};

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

// Two windows of a chart of six-figure prices, each opened as the user does,
// by Ctrl+N in a maximized main window: each shows the whole last bar (date,
// open, high, low, close and change) inside the chart area (the second,
// placed where it could not grow, moves left), and each shows the last
// BarsToShow bars, as a window that needs no widening does.
TEST_F(ChartWindows, NewWindowsWidenForTheWholeLastBarAndShowTheirLastBars) {
    std::vector<std::pair<int, float>> turns{{1, 123400.5f}, {150, 129900.25f}, {300, 125600.75f}};
    ASSERT_GT(AddTurningChart("Broad", turns), 0);
    TQuovaneMainForm main;
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QWidget* area = main.MdiArea()->viewport();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("window " + std::to_string(n));
        WhenModalShown([](QWidget* w) {
            ASSERT_NE(qobject_cast<TfrmOpenChart*>(w), nullptr);
            auto* portfolios = w->findChild<QTableWidget*>("grdPortfolios");
            auto* charts = w->findChild<QTableWidget*>("grdCharts");
            portfolios->selectRow(1);  // "Demo"
            const QList<QTableWidgetItem*> found = charts->findItems("Broad", Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            charts->selectRow(found.front()->row());
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
        QTest::keyClick(keys, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        auto* w = qobject_cast<TChartChildWindow*>(main.MdiArea()->activeSubWindow());
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(static_cast<int>(main.ScreenManager()->WindowsInTabOrder().size()), n);
        ASSERT_GT(w->width(), kBaseFormWidth) << "no case: the window needed no widening";
        for (const char* name : {"lastDate", "lastOpen", "lastHIgh", "lastLow", "lastClose", "lastChange"}) {
            auto* label = w->findChild<QLabel*>(name);
            ASSERT_TRUE(label) << name;
            EXPECT_TRUE(label->isVisible()) << name << " left out at " << w->width() << " px, x " << w->x();
        }
        EXPECT_TRUE(QRect(QPoint(0, 0), area->size()).contains(w->geometry()))
            << w->x() << "," << w->y() << " " << w->width() << "x" << w->height() << " in " << area->width() << "x"
            << area->height();
        const TChartView& view = w->ChartBox()->View();
        EXPECT_EQ(view.LastVisibleBar, 300);
        EXPECT_EQ(view.FirstVisibleBar, 300 - main.BarsToShow());
    }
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

// A chart deleted from the portfolio since the workspace was saved: the line
// in the log names the chart that did not open.
TEST_F(ChartWindows, AChartDeletedSinceTheWorkspaceWasSavedIsLoggedByName) {
    TQuovaneMainForm main;
    main.show();
    ASSERT_NE(Open(main, 3), nullptr);
    const std::string path = (fs::path(GetGroupsFolder()) / "deleted.qvw").string();
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(path));
    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace(false));
    QApplication::processEvents();
    TChartRec::CreateByKey(GetDbFolder(), 3).Delete(GetDbFolder());

    TScriptedPrompt prompt;
    TRecordingLog log;
    main.ScreenManager()->ReadWorkspaceFile(path, false);
    QApplication::processEvents();
    EXPECT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());
    const std::pair<int, std::string> line{kLogError, "Unable to open chart: Beta"};
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end())
        << ::testing::PrintToString(log.lines);
    main.ScreenManager()->CloseWorkspace(false);
}

// A chart deleted since the workspace was saved, replaced by the user's
// pick whose data file is missing: the line in the log names the chart
// picked, the one it stands in for, and the file that is missing.
TEST_F(ChartWindows, AChartPickedForAMissingOneIsLoggedWithItsMissingFile) {
    TQuovaneMainForm main;
    main.show();
    ASSERT_NE(Open(main, 3), nullptr);
    const std::string path = (fs::path(GetGroupsFolder()) / "replaced.qvw").string();
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(path));
    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace(false));
    QApplication::processEvents();
    TChartRec::CreateByKey(GetDbFolder(), 3).Delete(GetDbFolder());
    // Gamma's prices are the third item of the price folder.
    const fs::path missing = charts_->data / "f003.dta";
    ASSERT_TRUE(fs::remove(missing));

    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);  // select a chart from the portfolios
    TRecordingLog log;
    bool picked = false;
    WhenModalShown([&](QWidget* w) {
        ASSERT_NE(qobject_cast<TfrmOpenChart*>(w), nullptr);
        w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);   // "Demo"
        w->findChild<QTableWidget*>("grdCharts")->selectRow(1);       // "Gamma", after "Alpha"
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        picked = true;
    });
    main.ScreenManager()->ReadWorkspaceFile(path, false);
    QApplication::processEvents();
    EXPECT_TRUE(picked);
    EXPECT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());
    const std::pair<int, std::string> line{
        kLogError, "Unable to open chart: Gamma (chosen in place of \"Beta\"): Unable to open file. It may be "
                   "missing or corrupted: " + missing.string()};
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end())
        << ::testing::PrintToString(log.lines);
    main.ScreenManager()->CloseWorkspace(false);
}

namespace {

// An indicator in a time-study pane that remembers the bar it was told to mark.
class TMarkingIndicator final : public TTimeStudyAnalysis {
public:
    explicit TMarkingIndicator(int& marked) : marked_(marked) {}
    std::string Tag() const override { return "rsi"; }
    bool IsIndicator() const override { return true; }
    void Recompute() override {}
    void Paint(TCanvas&, TQvTimeStudyBox&) override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_child("rsi"); }
    void MarkerMoved(int bar) override { marked_ = bar; }

private:
    int& marked_;
};

// The alerts window as far as the screen manager knows it.
class TAlertsStandIn final : public TQVMDIBaseForm, public IAlertsWindow {
public:
    int WindowType() const override { return 3; }
    void RefreshAlertStates() override { ++refreshed; }
    int refreshed = 0;
};

QWidget* LastBarPanel(TChartChildWindow* w) { return w->findChild<QWidget*>("TopPanel"); }

// The main window with Beta (chart 3) and then Gamma (chart 1) open; Gamma is active.
class TwoChartWindows : public ChartWindows {
protected:
    void SetUp() override {
        ChartWindows::SetUp();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        beta_ = Open(*main_, 3);
        gamma_ = Open(*main_, 1);
        ASSERT_TRUE(beta_ && gamma_);
    }
    void TearDown() override {
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        ChartWindows::TearDown();
    }
    TScreenManager& Screens() const { return *main_->ScreenManager(); }

    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* beta_ = nullptr;
    TChartChildWindow* gamma_ = nullptr;
};

}  // namespace

TEST_F(TwoChartWindows, FontsColoursAndTheLastBarPanelReachEveryChartWindow) {
    // A bold price-axis font, larger: both price axes take it and widen.
    const int narrow = beta_->PriceBox()->width();
    WriteIniString("QV.INI", "price axis font", "fontName", "Tahoma");
    WriteIniInteger("QV.INI", "price axis font", "fontSize", 14);
    WriteIniInteger("QV.INI", "price axis font", "bold", 1);
    WriteIniInteger("QV.INI", "price axis font", "italic", 0);
    WriteIniInteger("QV.INI", "chart font", "fontSize", 11);
    Screens().RefreshAllChartPanes();
    for (TChartChildWindow* w : {beta_, gamma_}) {
        EXPECT_TRUE(w->PriceBox()->PaneFont.bold()) << w->windowTitle().toStdString();
        EXPECT_FALSE(w->PriceBox()->PaneFont.italic());
        EXPECT_EQ(w->PriceBox()->PaneFont.pointSize(), 14);
        EXPECT_EQ(w->ChartBox()->PaneFont.pointSize(), 11);
        EXPECT_GT(w->PriceBox()->width(), narrow);
        EXPECT_EQ(w->PriceBox()->geometry().right() + 1, w->widget()->width()) << "laid out again";
    }

    // Colours are read again by every chart.
    WriteIniInteger("QV.INI", "Colors", "SwingUp", 0x123456);
    Screens().RefreshAllCharts();
    EXPECT_EQ(beta_->ChartBox()->Colors().SwingUp, 0x123456);
    EXPECT_EQ(gamma_->ChartBox()->Colors().SwingUp, 0x123456);

    // The last-bar panel: shown by default, then hidden everywhere and stored.
    EXPECT_TRUE(LastBarPanel(beta_)->isVisible());
    Screens().ToggleLastBarDisplay();
    EXPECT_FALSE(LastBarPanel(beta_)->isVisible());
    EXPECT_FALSE(LastBarPanel(gamma_)->isVisible());
    EXPECT_FALSE(ReadIniBool("QV.INI", "Workspace", "Last Bar Display", true));
    Screens().ToggleLastBarDisplay();
    EXPECT_TRUE(LastBarPanel(gamma_)->isVisible());
    EXPECT_TRUE(ReadIniBool("QV.INI", "Workspace", "Last Bar Display", false));
    LastBarPanel(beta_)->hide();
    Screens().ApplyLastBarDisplay();
    EXPECT_TRUE(LastBarPanel(beta_)->isVisible());
}

TEST_F(TwoChartWindows, ActiveChartForwardersActOnTheActiveChartWindowOnly) {
    int marked = 0;
    beta_->TimeStudies().AddPane()->SetAnalysis(std::make_unique<TMarkingIndicator>(marked));

    main_->MdiArea()->setActiveSubWindow(gamma_);
    EXPECT_FALSE(Screens().ActiveChartHasTimeIndicators());
    Screens().MarkActiveChartBar(50);
    EXPECT_EQ(marked, 0);
    const bool beta_tabbed = beta_->TimeStudies().IsTabbed();
    const bool gamma_tabbed = gamma_->TimeStudies().IsTabbed();
    Screens().ToggleTabbedStudies();
    EXPECT_EQ(gamma_->TimeStudies().IsTabbed(), !gamma_tabbed);
    EXPECT_EQ(beta_->TimeStudies().IsTabbed(), beta_tabbed);

    main_->MdiArea()->setActiveSubWindow(beta_);
    EXPECT_TRUE(Screens().ActiveChartHasTimeIndicators());
    Screens().MarkActiveChartBar(120);
    EXPECT_EQ(marked, 120);
    EXPECT_FALSE(Screens().ActiveChartInTraining());
    beta_->MarkSaved();   // nothing to save before training
    beta_->SetTrainingMode(true);
    EXPECT_TRUE(Screens().ActiveChartInTraining());

    // The alerts window active: no chart to act on.
    auto* alerts = new TAlertsStandIn;
    Screens().AdoptWindow(alerts);
    main_->MdiArea()->setActiveSubWindow(alerts);
    EXPECT_FALSE(Screens().ActiveChartHasTimeIndicators());
    EXPECT_FALSE(Screens().ActiveChartInTraining());
    Screens().MarkActiveChartBar(7);
    EXPECT_EQ(marked, 120);
    Screens().ToggleTabbedStudies();
    EXPECT_EQ(beta_->TimeStudies().IsTabbed(), beta_tabbed);
    Screens().RefreshAlertWindows();
    EXPECT_EQ(alerts->refreshed, 1);
    beta_->SetTrainingMode(false);
}

TEST_F(TwoChartWindows, ChartsAreFoundBroughtToFrontAndUpdatedFromTheirFiles) {
    std::vector<TChart*> charts{nullptr};
    Screens().GetOpenCharts(charts);
    EXPECT_EQ(charts, (std::vector<TChart*>{beta_->GetChart(), gamma_->GetChart()}));
    EXPECT_EQ(Screens().FindChartWindow(gamma_->GetChart()), gamma_);
    EXPECT_EQ(Screens().FindChartWindow(nullptr), nullptr);

    ASSERT_EQ(main_->MdiArea()->activeSubWindow(), gamma_);
    Screens().BringChartToFront(beta_->GetChart());
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), beta_);
    EXPECT_EQ(main_->ActiveChartBox(), beta_->ChartBox());

    // New bars in both files: each window takes its own.
    using fixtures::Day;
    using fixtures::Weekdays;
    csi::WriteFolder(charts_->data, {{"ALPHA CO", "ALFA", Weekdays(Day(2022, 1, 3), 400, 50, 0.1f)},
                                     {"BETA CO", "BETA", Weekdays(Day(2022, 1, 3), 405, 80, 0.05f)},
                                     {"GAMMA CO", "GAMA", Weekdays(Day(2022, 1, 3), 310, 20, 0.02f)}});
    Screens().UpdateAllChartsFromFiles();
    EXPECT_EQ(beta_->GetChart()->LastBarIndex(), 405);
    EXPECT_EQ(gamma_->GetChart()->LastBarIndex(), 310);
}
