// The charts lock kept by its holders, driven from the real main window on
// the offscreen platform: the Price Rhythm Zones and Time Rhythm Zones
// windows, a time projection report, the custom price projection's Fib
// price window and the automatic workspace flip each confine the user to
// the active chart. Under each
// holder every other command that takes or lets go of the lock is tried as
// the user reaches it (a second holder ended in either order, Auto Flip ended
// by F8 or by Cancel at its question, Flip Next and the page key, refused
// under the lock, Training Mode): while any holder holds, the menus stay locked and F5
// opens nothing; when the last lets go, everything is the user's again.
// Every command the lock refuses is refused on each of its roads (its menu
// item, its keys with the chart or the holder's window at the keyboard, its
// button), and every window that holds the charts ends with its chart.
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
#include "shell/ui/command_table.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/label_windows.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/matrix_cycles_windows.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"
#include "tools/ui/text_label_forms.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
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
            // A minute: the flip's tick comes only when a step waits for it
            // (a tick during another step would ask in that step's name).
            main_->ScreenManager()->SetAutoFlipInterval(60);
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
            // The tick brought forward (the interval set anew starts its
            // wait anew) asks to save the workspace; Cancel keeps it and ends the flip.
            main_->ScreenManager()->SetAutoFlipInterval(1);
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
    // Flip Next and the page key (refused while the lock stands, answered
    // Cancel after); Training Mode, from the Chart menu where it stands.
    void TryTheOtherCommands(const std::string& what) {
        if (Offered(Workspaces1)) {
            OpenMenu(Workspaces1);
            EXPECT_EQ(Offered(NextWorkspaceMenuItem), !main_->ChartsLocked()) << what << ": Flip Next";
            Choose(NextWorkspaceMenuItem);
        }
        PressChartKey(Qt::Key_PageDown);
        if (Offered(Chart1)) Choose(TrainingModeAction);
        EXPECT_EQ(main_->ScreenManager()->WorkspaceFile(), workspace_) << what << ": flipped after Cancel";
        EXPECT_FALSE(window_->IsTrainingMode()) << what << ": training mode under the lock";
        if (window_->IsTrainingMode()) Choose(TrainingModeAction);
    }

    // A menu of the menu bar opened as the user opens it, and closed again.
    void OpenMenu(TCommandId id) {
        QMenu* menu = main_->CommandMenu(id);
        ASSERT_TRUE(menu);
        menu->popup(main_->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        menu->close();
        QApplication::processEvents();
    }
    // The window of a holder that has one, where the user gives it the keyboard.
    QWidget* HolderWindow(THolder h) {
        switch (h) {
        case THolder::kPriceZones: return Shown("frmPriceRhythmZones");
        case THolder::kTimeZones: return Shown("frmTimeRhythmZones");
        case THolder::kTimeReport: return RunReportWindow();
        case THolder::kPriceProjection: return FibPriceWindow();
        default: return nullptr;
        }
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

// What the lock refuses, with every road to it: its menu item, its keys, its button.
struct TRefusedCommand {
    const char* what;
    TCommandId item;                 // kNone: offered by a button alone
    std::vector<QKeySequence> keys;
    TCommandId button;               // kNone: no button
};

std::vector<TRefusedCommand> RefusedCommands() {
    return {
        {"New Chart", NewChart1, {QKeySequence("Ctrl+N")}, xcmdNew},
        {"Open Workspace", OpenWorkspace1, {QKeySequence("F2"), QKeySequence("Ctrl+O")}, xcmdOpen},
        {"Save Workspace", SaveWorkspaceMenuItem, {QKeySequence("Ctrl+S")}, xcmdSave},
        {"New Workspace", NewWorkspace1, {QKeySequence("Ctrl+W")}, NewWorkspaceButton},
        {"Flip Next", NextWorkspaceMenuItem, {QKeySequence("PgDown")}, TCommandId::kNone},
        {"Flip Previous", PreviousWorkspaceMenuItem, {QKeySequence("PgUp")}, TCommandId::kNone},
        {"Hide Indicators", HideIndicatorsAction, {QKeySequence("Ctrl+I")}, HideIndicatorsButton},
        {"Manual swings", ManualSwingsAction, {}, MakeSwingsButton},
        {"Auto swings", AutoSwingsAction, {}, SetupAutoATRSwingsButton},
    };
}

// Under each holder, every command the lock refuses: its item is not offered
// (also in the Workspaces menu as it opens), its button is dim, and its keys
// run nothing, pressed with the chart at the keyboard and with the holder's
// window at the keyboard: no command of the main window runs, nothing
// opens, the workspace and its windows stay. (Ctrl+W, New Workspace's key,
// is the chart window's own close where the main window's keys do not
// reach; its question is answered Cancel.) The keys of the items of the menus the lock
// takes away are tried the same way.
TEST_P(ChartsLockHolders, TheLockRefusesEveryRoadToWhatItRefuses) {
    const THolder h = GetParam();
    ASSERT_TRUE(Take(h)) << Named(h);
    std::vector<TRefusedCommand> refused = RefusedCommands();
    for (const TCommandRow& row : CommandTable()) {
        if (row.kind != TCommandKind::kItem || !*row.shortcut) continue;
        for (TCommandId menu = row.parent; menu != TCommandId::kNone;) {
            if (std::find(std::begin(kLockedMenus), std::end(kLockedMenus), menu) != std::end(kLockedMenus)) {
                const QList<QKeySequence> keys = QKeySequence::listFromString(row.shortcut);
                refused.push_back({row.caption, row.id, {keys.begin(), keys.end()}, TCommandId::kNone});
                break;
            }
            const TCommandRow* up = FindCommandRow(menu);
            menu = up ? up->parent : TCommandId::kNone;
        }
    }
    OpenMenu(Workspaces1);
    int ran = 0;
    QObject counting;   // the count ends with the test
    for (const TCommandRow& row : CommandTable())
        if (QAction* a = row.id == TCommandId::kNone ? nullptr : main_->CommandAction(row.id))
            QObject::connect(a, &QAction::triggered, &counting, [&ran] { ++ran; });
    const auto windows = main_->ScreenManager()->WindowsInTabOrder().size();
    for (const TRefusedCommand& c : refused) {
        const std::string what = std::string(c.what) + " under " + Named(h);
        if (c.item != TCommandId::kNone) {
            QAction* item = main_->CommandAction(c.item);
            ASSERT_TRUE(item) << what;
            EXPECT_FALSE(item->isEnabled()) << what << ": its item is offered";
        }
        if (c.button != TCommandId::kNone) {
            EXPECT_FALSE(main_->CommandWidget(c.button)->isEnabled()) << what << ": its button is offered";
        }
        for (const QKeySequence& key : c.keys) {
            for (QWidget* at : {static_cast<QWidget*>(box_), HolderWindow(h)}) {
                if (!at) continue;
                const std::string road = what + ", " + key.toString().toStdString() +
                                         (at == box_ ? " at the chart" : " at the holder's window");
                ASSERT_TRUE(ActivateForKeys(at)) << road;
                if (at == box_) {
                    QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 2, 5));
                    ASSERT_EQ(QApplication::focusWidget(), box_) << road;
                }
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : at;
                ran = 0;
                const int dialogs = ModalWindowsDuring([&] {
                    QTest::keyClick(focus, key[0].key(), key[0].keyboardModifiers());
                    QApplication::processEvents();
                });
                EXPECT_EQ(ran, 0) << road << ": a command ran";
                EXPECT_EQ(dialogs, 0) << road << ": a window opened";
                EXPECT_EQ(main_->ScreenManager()->WorkspaceFile(), workspace_) << road;
                EXPECT_EQ(main_->ScreenManager()->WindowsInTabOrder().size(), windows) << road;
                ASSERT_TRUE(Holds(h)) << road << ": the holder went";
            }
        }
    }
    ASSERT_TRUE(main_->ChartsLocked());
    LetGo(h);
    ExpectFree("the holder ended");
}

// The windows that hold the charts while they work on the active chart, as
// the user opens each; every one of them ends with its chart.
class ChartHolderEnds : public ChartsLockHolders {
public:
    // Each holder as the user starts it; its window.
    QWidget* Open(const char* which) {
        const std::string w = which;
        if (w == "Price Rhythm Zones") return Take(THolder::kPriceZones) ? HolderWindow(THolder::kPriceZones) : nullptr;
        if (w == "Time Rhythm Zones") return Take(THolder::kTimeZones) ? HolderWindow(THolder::kTimeZones) : nullptr;
        if (w == "the time projection report")
            return Take(THolder::kTimeReport) ? HolderWindow(THolder::kTimeReport) : nullptr;
        if (w == "the custom price projection")
            return Take(THolder::kPriceProjection) ? HolderWindow(THolder::kPriceProjection) : nullptr;
        const struct {
            const char* what;
            TCommandId item;
            std::function<QWidget*()> window;
        } from_menus[] = {
            {"Time Between 2 Dates", mnuReportTimeBet2Dates, [] { return PendingForms().TimeBetweenDates(); }},
            {"Compare Two Swings", mnuReportComp2Swings, [] { return PendingForms().CompareTwoSwings(); }},
            {"Future and Past Dates", PastandFutureDates1, [] { return PendingForms().FuturePastDates(); }},
            {"MC Labels", MatrixCyclesLabelsAction, [] { return static_cast<QWidget*>(MatrixCyclesLabelWindow()); }},
        };
        for (const auto& m : from_menus)
            if (w == m.what) {
                main_->UpdateCommandStates();
                if (!Choose(m.item)) return nullptr;
                QWidget* window = m.window();
                return window && window->isVisible() ? window : nullptr;
            }
        const struct {
            const char* what;
            TCommandId button;
            std::function<QWidget*()> window;
        } from_buttons[] = {
            {"Pivot Labels", xcmdPivotLabels, [] { return static_cast<QWidget*>(PivotLabelsWindow()); }},
            {"Add Text", xcmdAddText, [] { return static_cast<QWidget*>(AddTextWindow()); }},
        };
        for (const auto& b : from_buttons)
            if (w == b.what) {
                auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(b.button));
                if (!button || !button->isEnabled()) return nullptr;
                button->click();
                QApplication::processEvents();
                QWidget* window = b.window();
                return window && window->isVisible() ? window : nullptr;
            }
        return nullptr;
    }
    // Each of `holders` opened, then the chart closed by its close box (the
    // unsaved drawing and anything else it asks for answered No): the
    // holder's window is gone with it, the lock with it, and File, Tools
    // and New Chart are the user's at once.
    void EachEndsWithItsChart(std::initializer_list<const char*> holders) {
        // Every question of the chart's close answered No.
        for (const char* question : {kWorkspaceQuestion, "Do you want to save this histogram?", kCppChangedQuestion})
            prompt_.AnswerEach(question, kMrNo);
        for (const char* which : holders) {
            SCOPED_TRACE(which);
            if (!window_) {
                ShowChartMaximized(3);
                InstallDemoSwings(*box_);
                box_->Marker().ShowMarker();
                box_->GetState().ShowSwings();
                main_->UpdateCommandStates();
                QApplication::processEvents();
            }
            QWidget* holder = Open(which);
            ASSERT_TRUE(holder) << which << " did not open";
            ASSERT_TRUE(main_->ChartsLocked()) << which << " holds nothing";
            QPointer<TChartChildWindow> chart = window_;
            chart->close();
            QApplication::processEvents();
            ASSERT_TRUE(chart.isNull() || chart->IsClosed()) << "the chart stayed";
            window_ = nullptr;
            box_ = nullptr;
            EXPECT_TRUE(WaitFor([&] { return !holder->isVisible(); })) << which << " stayed open without its chart";
            EXPECT_FALSE(main_->ChartsLocked()) << which << " kept the charts locked";
            for (TCommandId id : {File1, Tools1})
                EXPECT_TRUE(main_->CommandAction(id)->isEnabled()) << which << ": " << CommandName(id) << " greyed";
            EXPECT_TRUE(main_->CommandWidget(xcmdNew)->isEnabled()) << which << ": New Chart greyed";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

TEST_F(ChartHolderEnds, RhythmZonesReportsAndTheProjectionEndWithTheirChart) {
    EachEndsWithItsChart({"Price Rhythm Zones", "Time Rhythm Zones", "the time projection report",
                          "the custom price projection"});
}

TEST_F(ChartHolderEnds, MeasuringAndLabelWindowsEndWithTheirChart) {
    EachEndsWithItsChart({"Time Between 2 Dates", "Compare Two Swings", "Future and Past Dates", "MC Labels",
                          "Pivot Labels", "Add Text"});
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
