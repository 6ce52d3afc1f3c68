// The charts lock kept by its holders, driven from the real main window on
// the offscreen platform: the Price Rhythm Zones and Time Rhythm Zones
// windows, a time projection report, the custom price projection's Fib
// price window and the automatic workspace flip each confine the user to
// the active chart. Under each
// holder every other command that takes or lets go of the lock is tried as
// the user reaches it (a second holder ended in either order, Auto Flip ended
// by F8 or by Cancel at its question, Flip Next answered Cancel, the page
// key, Training Mode): while any holder holds, the menus stay locked and F5
// opens nothing; when the last lets go, everything is the user's again.
#include "chart/line_set.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "shell/base/program_host.h"
#include "shell/base/startup_forms.h"
#include "shell/command_ids.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/run_command.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"
#include "tools/ui/tools_windows.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace charts_lock_holders_test {

namespace fs = std::filesystem;
using enum TCommandId;

constexpr const char* kWorkspaceQuestion = "Do you want to save your current workspace first?";

// What confines the user, as the user starts and ends it.
enum class THolder { kPriceZones, kTimeZones, kTimeReport, kPriceProjection, kAutoFlipByF8, kAutoFlipByCancel };

const char* Named(THolder h) {
    switch (h) {
    case THolder::kPriceZones: return "Price Rhythm Zones";
    case THolder::kTimeZones: return "Time Rhythm Zones";
    case THolder::kTimeReport: return "the dynamic time projection report";
    case THolder::kPriceProjection: return "the custom price projection";
    case THolder::kAutoFlipByF8: return "Auto Flip ended by F8";
    case THolder::kAutoFlipByCancel: return "Auto Flip ended by Cancel at its question";
    }
    return "";
}

bool IsFlip(THolder h) { return h == THolder::kAutoFlipByF8 || h == THolder::kAutoFlipByCancel; }

class ChartsLockHolders : public TMainWindowChartFixture, public ::testing::WithParamInterface<THolder> {
protected:
    void SetUp() override {
        ClearTimeStudyAnalysisMakers();
        ClearStartupFormMakers();
        RegisterToolsWindows();
        TMainWindowChartFixture::SetUp();
        RegisterSwings();
        CreateStartupForms(*main_);
        // The windows reach the main window as the program's start lets them.
        SetProgramHost(main_->ScreenManager());
        InstallDemoSwings(*box_);
        box_->Marker().ShowMarker();
        box_->GetState().ShowSwings();
        // The workspace has its file, and its group a second to flip to; the
        // flip waits a minute unless a row wants its question sooner.
        TScreenManager& sm = *main_->ScreenManager();
        const fs::path group = fs::path(GetGroupsFolder()) / "Holders";
        fs::create_directories(group);
        workspace_ = (group / "a.qvw").string();
        ASSERT_TRUE(sm.WriteWorkspaceFile(workspace_));
        fs::copy_file(workspace_, group / "b.qvw");
        sm.EnableFlipping();
        sm.SetAutoFlipInterval(60);
        // A drawing since the save: every way out of the workspace asks.
        const TChart& chart = *box_->GetChart();
        auto trend = std::make_unique<TTrend>(box_->View(), TChartPoint{chart.GetBar(310).Date, chart.GetHigh(310)});
        trend->Point2 = {chart.GetBar(390).Date, chart.GetHigh(390)};
        box_->Lines().Add(std::move(trend));
        ASSERT_TRUE(window_->IsModified());
        main_->UpdateCommandStates();
        QApplication::processEvents();
    }
    void TearDown() override {
        main_->ScreenManager()->StopAutoFlip();
        if (TfrmFibPrice* fib = FibPriceWindow()) fib->hide();
        if (TfrmRunReport* r = RunReportWindow()) r->hide();
        LineToolSlot().CancelCurrentTool();
        SetProgramHost(nullptr);
        TMainWindowChartFixture::TearDown();
        StopProgramServices();
        ClearStartupFormMakers();
        PendingForms().ReportManager.Clear();
        ResetChartWindowServices();
        ClearTimeStudyAnalysisMakers();
    }

    // ---- the user's roads ----

    // A key where the window system sends it: the user gives the chart the
    // keys with a click on its pane.
    void PressChartKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(ActivateForKeys(main_.get()));
        if (QApplication::focusWidget() != box_) QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 2, 5));
        ASSERT_EQ(QApplication::focusWidget(), box_);
        QTest::keyClick(box_, key, modifiers);
        QApplication::processEvents();
    }
    // An item of the main window as the user's click runs it: only when offered.
    bool Offered(TCommandId id) {
        QAction* a = main_->CommandAction(id);
        return a && a->isEnabled() && a->isVisible();
    }
    bool Choose(TCommandId id) {
        if (!Offered(id)) return false;
        main_->CommandAction(id)->trigger();
        QApplication::processEvents();
        return true;
    }
    QWidget* Shown(const char* name) const {
        auto* w = main_->findChild<QWidget*>(name);
        return w && w->isVisible() ? w : nullptr;
    }
    void Press(QWidget* in, const char* button) {
        auto* b = in ? in->findChild<QPushButton*>(button) : nullptr;
        ASSERT_TRUE(b) << button;
        b->click();
        QApplication::processEvents();
    }

    // The holder started as the user starts it; whether it took the charts.
    bool Take(THolder h) {
        switch (h) {
        case THolder::kPriceZones:
            Choose(PRZAction);
            return Shown("frmPriceRhythmZones") != nullptr;
        case THolder::kTimeZones: {
            // The marker one pivot back from the last, as the zones need it.
            PressChartKey(Qt::Key_End);
            PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
            box_->View().SetRange(280, 400);
            Choose(TRZAction);
            return Shown("frmTimeRhythmZones") != nullptr;
        }
        case THolder::kTimeReport:
            // Reports > "Dynamic Time Projection (DTP)", "Make a New Report".
            return MakeNewReport(DTPAction, 0) && Holds(h);
        case THolder::kPriceProjection:
            // Reports > "Custom Price Projection (CPP)", the price projections, "Make a New Report".
            return MakeNewReport(CPPAction, 3) && Holds(h);
        case THolder::kAutoFlipByF8:
        case THolder::kAutoFlipByCancel:
            main_->ScreenManager()->SetAutoFlipInterval(h == THolder::kAutoFlipByCancel ? 1 : 60);
            flip_asked_from_ = prompt_.questions.size();
            // Workspaces > Auto Flip.
            Choose(AutoFlipAction);
            return main_->ScreenManager()->AutoFlipRunning();
        }
        return false;
    }
    // The report manager as `command` opens it, the report type `type`
    // chosen and "Make a New Report" pressed; false when it is not offered.
    bool MakeNewReport(TCommandId command, int type) {
        if (!Choose(command)) return false;
        TfrmReportManager* m = ReportManagerWindow();
        if (!m || !m->isVisible()) return false;
        m->TypeButton(type)->click();
        m->NewButton()->click();
        QApplication::processEvents();
        return true;
    }
    // The holder ended as the user ends it.
    void LetGo(THolder h) {
        switch (h) {
        case THolder::kPriceZones: Press(Shown("frmPriceRhythmZones"), "cmdClosePRZ"); break;
        case THolder::kTimeZones: Press(Shown("frmTimeRhythmZones"), "cmdCancelTRZ"); break;
        case THolder::kTimeReport:
            ASSERT_TRUE(RunReportWindow());
            RunReportWindow()->CloseButton()->click();
            break;
        case THolder::kPriceProjection: Press(FibPriceWindow(), "CloseButton"); break;
        case THolder::kAutoFlipByF8:
            PressChartKey(Qt::Key_F8);
            break;
        case THolder::kAutoFlipByCancel: {
            // A tick asks to save the workspace; Cancel keeps it and ends the flip.
            ASSERT_TRUE(WaitFor([&] { return !main_->ScreenManager()->AutoFlipRunning(); }, 10000))
                << "the flip's question never came";
            ASSERT_GT(prompt_.questions.size(), flip_asked_from_);
            EXPECT_EQ(prompt_.questions[flip_asked_from_].text, kWorkspaceQuestion);
            EXPECT_EQ(main_->ScreenManager()->WorkspaceFile(), workspace_) << "the flip went on after Cancel";
            break;
        }
        }
        QApplication::processEvents();
        EXPECT_FALSE(Holds(h)) << Named(h) << " did not end";
    }
    bool Holds(THolder h) {
        switch (h) {
        case THolder::kPriceZones: return Shown("frmPriceRhythmZones") != nullptr;
        case THolder::kTimeZones: return Shown("frmTimeRhythmZones") != nullptr;
        case THolder::kTimeReport: return RunReportWindow() && RunReportWindow()->isVisible();
        case THolder::kPriceProjection: return FibPriceWindow() && FibPriceWindow()->isVisible();
        default: return main_->ScreenManager()->AutoFlipRunning();
        }
    }

    // The commands that may take or let go of the lock and hold none of it:
    // Flip Next and the page key, answered Cancel; Training Mode, from the
    // Chart menu where it stands.
    void TryTheOtherCommands(const std::string& what) {
        if (Offered(Workspaces1)) Choose(NextWorkspaceMenuItem);
        PressChartKey(Qt::Key_PageDown);
        if (Offered(Chart1)) Choose(TrainingModeAction);
        EXPECT_EQ(main_->ScreenManager()->WorkspaceFile(), workspace_) << what << ": flipped after Cancel";
        EXPECT_FALSE(window_->IsTrainingMode()) << what << ": training mode under the lock";
        if (window_->IsTrainingMode()) Choose(TrainingModeAction);
    }

    // ---- what the user sees ----

    static constexpr TCommandId kLockedMenus[] = {File1, Chart1, Indicators1, Statistics1, Tools1};

    // Held: the menus and buttons the lock takes away stay away, the
    // reports are not offered, and F5 opens nothing.
    void ExpectLocked(const std::string& what) {
        main_->UpdateCommandStates();   // does nothing while held
        main_->HandleAppIdle();
        QApplication::processEvents();
        EXPECT_TRUE(main_->ChartsLocked()) << what;
        for (TCommandId menu : kLockedMenus)
            EXPECT_FALSE(main_->CommandAction(menu)->isEnabled()) << what << ": " << CommandName(menu) << " enabled";
        for (TCommandId report : {PRZAction, TRZAction, DTPAction, FTBAction, CTPAction, CPPAction})
            EXPECT_FALSE(main_->CommandAction(report)->isEnabled()) << what << ": " << CommandName(report) << " offered";
        EXPECT_FALSE(main_->ChartTabBar()->isEnabled()) << what;
        EXPECT_FALSE(main_->CommandWidget(xcmdNew)->isEnabled()) << what;
        const size_t asked = prompt_.questions.size();
        const int dialogs = ModalWindowsDuring([&] { PressChartKey(Qt::Key_F5); });
        EXPECT_EQ(dialogs, 0) << what << ": F5 opened a window";
        EXPECT_EQ(prompt_.questions.size(), asked) << what << ": F5 asked " << prompt_.questions.back().text;
    }
    // Free: every menu is the user's again, and F5 runs its command (the
    // chart has no swing files: it offers to make one).
    void ExpectFree(const std::string& what) {
        QApplication::processEvents();
        EXPECT_FALSE(main_->ChartsLocked()) << what;
        for (TCommandId menu : kLockedMenus)
            EXPECT_TRUE(main_->CommandAction(menu)->isEnabled()) << what << ": " << CommandName(menu) << " greyed";
        EXPECT_TRUE(main_->ChartTabBar()->isEnabled()) << what;
        EXPECT_TRUE(main_->CommandWidget(xcmdNew)->isEnabled()) << what;
        const size_t asked = prompt_.questions.size();
        PressChartKey(Qt::Key_F5);
        ASSERT_EQ(prompt_.questions.size(), asked + 1) << what << ": F5 ran nothing";
        EXPECT_EQ(prompt_.questions.back().text.rfind("There are no Swing Files for this data file.", 0), 0u)
            << prompt_.questions.back().text;
    }

    std::string workspace_;
    size_t flip_asked_from_ = 0;   // the questions asked before the flip started
    // The workspace's question answered Cancel; every other question too.
    TScriptedPrompt prompt_;
};

// Under the first holder, each other holder is started as the user starts it
// and, where it takes the charts too, the two end in either order (a flip
// ended by Cancel ends by itself, first); the other commands are tried
// meanwhile. The lock stands exactly while a holder holds it: it stays
// while either holds (also when a command ended one of them) and goes
// with the last.
TEST_P(ChartsLockHolders, TheLockStaysWhileAnyHolderHoldsIt) {
    prompt_.AnswerEach(kWorkspaceQuestion, kMrCancel);
    const THolder first = GetParam();
    const THolder others[] = {THolder::kPriceZones,      THolder::kTimeZones,    THolder::kTimeReport,
                              THolder::kPriceProjection, THolder::kAutoFlipByF8, THolder::kAutoFlipByCancel};
    std::vector<THolder> holding;
    const auto expect_as_held = [&](const std::string& step) {
        std::erase_if(holding, [&](THolder h) { return !Holds(h); });
        if (holding.empty()) ExpectFree(step);
        else ExpectLocked(step + ", held by " + Named(holding.front()));
    };
    expect_as_held("before any holder");
    for (const THolder second : others) {
        if (second == first || (IsFlip(first) && IsFlip(second))) continue;
        for (const bool first_ends_first : {true, false}) {
            if (first_ends_first && second == THolder::kAutoFlipByCancel) continue;
            const std::string what = std::string(Named(second)) + " under " + Named(first) +
                                     (first_ends_first ? ", the first ending first" : ", the second ending first");
            SCOPED_TRACE(what);
            ASSERT_TRUE(Take(first));
            holding = {first};
            expect_as_held("the first started");
            const bool took = Take(second);
            // A window is refused while the charts are held; the flip is not.
            EXPECT_EQ(took, IsFlip(second)) << "the second holder took the charts: " << took;
            if (took) holding.push_back(second);
            expect_as_held("the second started");
            TryTheOtherCommands("both started");
            expect_as_held("the other commands tried");
            for (const THolder h : {first_ends_first ? first : second, first_ends_first ? second : first}) {
                if (!Holds(h)) continue;
                LetGo(h);
                expect_as_held(std::string(Named(h)) + " ended");
                if (!holding.empty()) {
                    TryTheOtherCommands("one holding");
                    expect_as_held("the other commands tried with one holding");
                }
            }
            ASSERT_TRUE(holding.empty());
            if (HasFatalFailure()) return;
            if (!took) break;   // the order of one holder's end is no case
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachFirstHolder, ChartsLockHolders,
                         ::testing::Values(THolder::kPriceZones, THolder::kTimeZones, THolder::kTimeReport,
                                           THolder::kPriceProjection, THolder::kAutoFlipByF8),
                         [](const ::testing::TestParamInfo<THolder>& info) {
                             switch (info.param) {
                             case THolder::kPriceZones: return std::string("PriceRhythmZones");
                             case THolder::kTimeZones: return std::string("TimeRhythmZones");
                             case THolder::kTimeReport: return std::string("TimeProjectionReport");
                             case THolder::kPriceProjection: return std::string("CustomPriceProjection");
                             default: return std::string("AutoFlip");
                             }
                         });

}  // namespace charts_lock_holders_test
