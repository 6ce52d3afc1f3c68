// ways_out_steps.h — every way a user takes out of the open workspace, as
// steps of a test's main window: the active chart window's close box,
// Workspaces > Close Workspace, Open Workspace... and New Workspace...
// (whose dialogs, when the workspace did close, are cancelled), Flip Next
// (flipping switched on; it flips only from a workspace file) and, last,
// File > Exit (the main window's close box while a window holds the charts
// and the File menu is greyed). Open, New and Flip Next are refused while a
// window holds the charts: no way out then. Each asks what it asks; what it
// leaves is the test's to check.
// Also a chart's swings made by hand and not saved, for the question a save
// asks about them.
#pragma once
#include "chart/ui/chart_child_window.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "platform/tests/child_process_support.h"
#include "shell/command_ids.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kSaveWorkspaceFirst = "Do you want to save your current workspace first?";
inline constexpr const char* kUnsavedSwingsQuestion =
    " One or more of the charts in this workspace\n\r"
    "contain swings that have not been saved.\n\r"
    "Do you want to cancel the current save operation\n\r"
    "so you can save the swing file(s)?";

struct TWayOut {
    const char* name;
    std::function<void(TQuovaneMainForm&)> take;
    // The main window's item it is taken by when the charts lock refuses
    // it (it would take the workspace from under the window that holds
    // the charts); none for the others.
    TCommandId refused_under_lock = TCommandId::kNone;
};

// Whether `way` is no way out now: a window holds the charts, and the lock
// refuses the way's item (checked: it is not offered as its menu opens).
inline bool RefusedByTheLock(TQuovaneMainForm& main, const TWayOut& way) {
    if (!main.ChartsLocked() || way.refused_under_lock == TCommandId::kNone) return false;
    if (QMenu* menu = main.CommandMenu(TCommandId::Workspaces1)) emit menu->aboutToShow();
    const QAction* item = main.CommandAction(way.refused_under_lock);
    EXPECT_TRUE(item && !item->isEnabled()) << way.name << " is offered while a window holds the charts";
    return true;
}

inline std::vector<TWayOut> WaysOut() {
    // The item of the main window, run as its menu runs it.
    const auto run = [](TQuovaneMainForm& main, TCommandId id) {
        main.UpdateCommandStates();
        QAction* a = main.CommandAction(id);
        ASSERT_TRUE(a) << CommandName(id);
        ASSERT_TRUE(a->isEnabled()) << CommandName(id);
        a->trigger();
        QApplication::processEvents();
    };
    // A dialog the step may open once the workspace closed, cancelled.
    const auto cancelling = [](std::function<void()> step) {
        const TModalWaitHandle wait = WhenModalShown([](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
        step();
        StopWaiting(wait);
    };
    return {
        {"the chart window's close box",
         [](TQuovaneMainForm& main) {
             TChartChildWindow* w = main.GetActiveChartWindow();
             ASSERT_TRUE(w);
             w->close();
             QApplication::processEvents();
         }},
        {"Workspaces > Close Workspace", [run](TQuovaneMainForm& main) { run(main, TCommandId::CloseWorkspaceMenuItem); }},
        {"Workspaces > Open Workspace...",
         [run, cancelling](TQuovaneMainForm& main) { cancelling([&] { run(main, TCommandId::OpenWorkspace1); }); },
         TCommandId::OpenWorkspace1},
        {"Workspaces > New Workspace...",
         [run, cancelling](TQuovaneMainForm& main) { cancelling([&] { run(main, TCommandId::NewWorkspace1); }); },
         TCommandId::NewWorkspace1},
        {"Workspaces > Flip Next",
         [run](TQuovaneMainForm& main) {
             ASSERT_TRUE(main.ScreenManager()->HasWorkspaceFile()) << "a flip needs a workspace file";
             main.ScreenManager()->EnableFlipping();
             // The menu's opening offers the flips while flipping is on.
             QMenu* menu = main.CommandMenu(TCommandId::Workspaces1);
             ASSERT_TRUE(menu);
             emit menu->aboutToShow();
             ASSERT_TRUE(main.CommandAction(TCommandId::NextWorkspaceMenuItem)->isEnabled());
             run(main, TCommandId::NextWorkspaceMenuItem);
         },
         TCommandId::NextWorkspaceMenuItem},
        {"File > Exit",
         [run](TQuovaneMainForm& main) {
             if (!main.ChartsLocked()) return run(main, TCommandId::mnuFileExit);
             main.close();
             QApplication::processEvents();
         }},
    };
}

// "Make New Manual Swing File..." on the active chart, its window closed as
// it opened: manual swings the chart holds and no file does.
inline void MakeUnsavedManualSwings(TQuovaneMainForm& main) {
    bool made = false;
    WhenModalShown([&](QWidget* w) {
        ASSERT_TRUE(w);
        auto* close = w->findChild<QPushButton*>("cmdClose");
        ASSERT_TRUE(close) << w->objectName().toStdString();
        QTest::mouseClick(close, Qt::LeftButton);
        made = true;
    });
    main.UpdateCommandStates();
    main.CommandAction(TCommandId::MakenewmanualswingfileItem)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(made);
    ASSERT_TRUE(main.ScreenManager()->HasUnsavedSwings());
}

// The answers after a No to a way out's first question (a projection's
// rows, a histogram) that keep the workspace open: Cancel to saving the
// workspace; or Yes, then Yes to the unsaved swings' question (the save
// cancelled), or No to it (the workspace written, the swings still not).
struct TKeepingAnswers {
    const char* name;
    int workspace;
    int swings;   // -1: not asked
};
inline const std::vector<TKeepingAnswers>& KeepingAnswers() {
    static const std::vector<TKeepingAnswers> answers = {
        {"No, then Cancel to saving the workspace", kMrCancel, -1},
        {"No, then Yes to saving the workspace and Yes to cancel it for the swings", kMrYes, kMrYes},
        {"No, then Yes to saving the workspace and No to the swings' question", kMrYes, kMrNo},
    };
    return answers;
}

// The open windows written to a workspace file of their own, which every
// way out then starts from (a flip flips only from a file); its path.
inline std::filesystem::path KeptWorkspace(TQuovaneMainForm& main) {
    const std::filesystem::path path = std::filesystem::path(GetGroupsFolder()) / "Kept" / "kept.qvw";
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(main.ScreenManager()->WriteWorkspaceFile(path.string()));
    return path;
}

// `way` taken with `answers`: `first` (the window's own question) answered
// No, then the workspace's; every question came in that order, and no other.
inline void TakeWayOut(TQuovaneMainForm& main, const TWayOut& way, const TKeepingAnswers& answers,
                       const std::string& first) {
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    prompt.Answer(answers.workspace);
    std::vector<std::string> expected{first, kSaveWorkspaceFirst};
    if (answers.swings >= 0) {
        prompt.Answer(answers.swings);
        expected.push_back(kUnsavedSwingsQuestion);
    }
    way.take(main);
    std::vector<std::string> asked;
    for (const auto& q : prompt.questions) asked.push_back(q.text);
    EXPECT_EQ(asked, expected);
}

// Every way out taken with every answer of KeepingAnswers, `first` the
// question of the window that is to stay: after each, `kept` checks what
// must stay; the program stays, the swings stay unsaved, and the workspace
// file `path` is written only by a save the swings' question let go on.
inline void EveryWayOutKeeps(TQuovaneMainForm& main, const std::filesystem::path& path, const std::string& first,
                             const std::function<void(const char* answer)>& kept) {
    for (const TWayOut& way : WaysOut()) {
        if (RefusedByTheLock(main, way)) continue;   // no way out while a window holds the charts
        for (const TKeepingAnswers& answers : KeepingAnswers()) {
            SCOPED_TRACE(std::string(way.name) + ": " + answers.name);
            const std::string file = child_process::FileText(path);
            TakeWayOut(main, way, answers, first);
            kept(answers.name);
            EXPECT_TRUE(main.isVisible()) << "the program ended";
            EXPECT_TRUE(main.ScreenManager()->HasUnsavedSwings());
            if (answers.workspace != kMrYes || answers.swings != kMrNo) {
                EXPECT_EQ(child_process::FileText(path), file) << "the workspace was written";
            }
        }
    }
}
