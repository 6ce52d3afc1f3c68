// The alert dialogs reached as a user reaches them in the running program:
// a chart window's Alerts submenu opening the setup dialog of a new alert,
// the Backtest menu's dual-time-frame backtest scoring the active pane, and
// "Configure..." opening "QV Configuration".
#include "chart/backtest_hits.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "live/ui/configuration_form.h"
#include "live/ui/setup_alert_form.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace alert_dialogs_ui_test {

// Gives each test a shown main window with the live services installed and one daily chart window
// open in it. The tests share one pattern: they queue a handler for the next modal dialog, trigger
// a menu action, and check afterwards what the dialog left behind.
class AlertDialogsRoad : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        std::filesystem::create_directories(base_ / "bin" / "SOUNDS");
        // The file holds the single letter x, so it gives the sounds folder an entry by that name
        // but no playable sound.
        std::ofstream(base_ / "bin" / "SOUNDS" / "ding.wav") << "x";
        prompt_ = std::make_unique<TScriptedPrompt>();
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        QApplication::processEvents();
        // Checked only once the window is exposed and the queued events have run; the tests
        // dereference this list without a check of their own.
        ASSERT_NE(ProgramAlertList(), nullptr);
        window_ = OpenChartWithTab(*main_, 3, true);   // Beta, daily
        ASSERT_TRUE(window_);
    }
    // The workspace closes while the main window still exists, and the window goes before the
    // prompt. The service hooks and the configuration entry are reached through global functions
    // and would outlive the fixture, so they are emptied here for the next test.
    void TearDown() override {
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        prompt_.reset();
        MainFormServices().create_alert_list = nullptr;
        MainFormServices().free_lists = nullptr;
        MainFormServices().add_pane_alert = nullptr;
        PendingForms().Configuration.Clear();
        TDemoChartFixture::TearDown();
    }
    // Writes a picture only when QV_SHOT_DIR is set; a failed save is ignored and does not fail
    // the test.
    static void Shot(QWidget* w, const char* name) {
        if (const char* dir = std::getenv("QV_SHOT_DIR")) w->grab().save(QString(dir) + "/" + name);
    }

    std::unique_ptr<TScriptedPrompt> prompt_;
    std::unique_ptr<TQuovaneMainForm> main_;
    // Not owned: the fixture never deletes it, and it must not be used once TearDown has closed
    // the workspace.
    TChartChildWindow* window_ = nullptr;
};

TEST_F(AlertDialogsRoad, TheAlertsSubmenuAddsAlertsThroughTheirDialogs) {
    TAlertList* list = ProgramAlertList();
    struct Item { const char* action; const char* dialog; bool ok; };
    for (const Item item : {Item{"DualTimeFrameAlertItem", "SetupDualTimeFrameMomentumAlertForm", true},
                            Item{"OscillatorAlertItem", "SetupQVOscOBorOSAlertForm", false}}) {
        QAction* action = window_->findChild<QAction*>(item.action);
        ASSERT_NE(action, nullptr) << item.action;
        // The expectations sit inside the handler, so without this flag a dialog that never opened
        // would go unnoticed.
        bool shown = false;
        WhenModalShown([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            shown = true;
            EXPECT_EQ(w->objectName(), item.dialog);
            EXPECT_EQ(w->windowTitle(), "Alert: Beta - " + QString::fromStdString(window_->GetChart()->GetIntervalText()));
            // The click comes last because it ends the dialog, which lets the trigger call below
            // return.
            w->findChild<QPushButton*>(item.ok ? "OKButton" : "CancelButton")->click();
        });
        action->trigger();
        EXPECT_TRUE(shown) << item.action;
    }
    // OK kept the dual-time-frame alert, Cancel dropped the other.
    ASSERT_EQ(list->Count(), 1);
    // The cast proves the kind of alert kept, not just that one was kept.
    auto* dual = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(list->Item(0));
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->Symbol, "Beta");
    EXPECT_EQ(dual->Scenario, window_->ChartId());
    EXPECT_EQ(dual->Formula, "QV Dual Time Frame Momentum Alert");
    EXPECT_EQ(dual->SlowChartType, 'W');
    EXPECT_EQ(dual->SlowRSILength, 13) << "the QV.INI defaults";
    EXPECT_EQ(dual->BacktestPane, nullptr);
}

TEST_F(AlertDialogsRoad, TheBacktestMenuScoresTheActivePane) {
    TQvChartBox* box = window_->ChartBox();
    ASSERT_EQ(main_->ActiveChartBox(), box);
    // Starts at -1 so that a handler that never reached the label fails the check below, while a
    // true count of 0 passes.
    int hits = -1;
    WhenModalShown([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), "SetupDualTimeFrameMomentumAlertForm");
        EXPECT_TRUE(w->findChild<QWidget*>("BacktestPanel")->isVisible());
        // Zones lifted so the demo chart's short history has signals.
        for (const char* f : {"FastUpperEdit", "FastLowerEdit"}) w->findChild<QLineEdit*>(f)->setText("0");
        w->findChild<QPushButton*>("BacktestButton")->click();
        // Read straight after the click and before Cancel, so the scoring has to finish within the
        // click itself.
        hits = w->findChild<QLabel*>("TriggeredCountLabel")->text().toInt();
        Shot(w, "dual_time_frame_backtest_pane.png");
        w->findChild<QPushButton*>("CancelButton")->click();
    });
    main_->CommandAction(TCommandId::AddDualTimeFrameBacktestAction)->trigger();
    ASSERT_GE(hits, 0);
    // The pane keeps the hits it was scored with; the alert was not kept.
    ASSERT_NE(box->BacktestHits(), nullptr);
    EXPECT_EQ(box->BacktestHits()->Count(), hits);
    EXPECT_EQ(ProgramAlertList()->Count(), 0);
}

TEST_F(AlertDialogsRoad, ConfigureOpensQvConfiguration) {
    // Stays empty if no dialog appears, which makes the final comparison fail.
    QString title;
    WhenModalShown([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        auto* pages = w->findChild<QTabWidget*>("PageControl");
        EXPECT_EQ(pages->count(), 2);
        Shot(w, "configuration.png");
        w->findChild<QPushButton*>("CloseButton")->click();
    });
    main_->CommandAction(TCommandId::Configure1)->trigger();
    EXPECT_EQ(title, "QV Configuration");
}

}  // namespace alert_dialogs_ui_test
