// The windows of subsystems that fill their slots later: an empty slot only
// says in the log that it is not built yet; a filled one is called with what
// the command has; scan windows are kept; the "Add Text" window is raised
// when the program comes back to the front.
#include "chart/ui/chart_box.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/tests/recording_log.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/add_text_on_top.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {


// Gives each test empty slots and an executable folder of its own, and clears both afterwards, so
// neither the order of the tests nor what another one filled in matters.
class PendingFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application comes first because Qt allows no widget to be built without one.
        ShellTestApp();
        // Tests before may have filled the slots with the real windows.
        PendingForms() = TPendingForms{};
        // The process id keeps test processes that run at the same time out of each other's
        // folders; the removal that follows clears what an earlier process with the same id may
        // have left.
        base_ = fs::temp_directory_path() / ("qv_shell_pending_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        UseExeFolder((base_ / "bin").string() + "/");
    }
    void TearDown() override {
        // The makers the tests fill in capture locals of the test body by reference. Those are
        // gone by now, so the slots must be emptied before anything can call them again.
        PendingForms() = TPendingForms{};
        UseExeFolder("");
        fs::remove_all(base_);
    }
    fs::path base_;
};

// A dialog that closes itself as soon as it is up, with `result`.
std::unique_ptr<QDialog> SelfClosingDialog(QWidget* owner, int result) {
    auto dialog = std::make_unique<QDialog>(owner);
    QDialog* d = dialog.get();
    // A zero timer fires only once an event loop runs, so the dialog is already up in its modal
    // loop when it is closed. Naming the dialog as context drops the call if the dialog is
    // destroyed first.
    QTimer::singleShot(0, d, [d, result] { d->done(result); });
    return dialog;
}

}  // namespace

// Goes through the slots in one table, since they share one rule: the caller gets null or false,
// one line is logged and no window appears.
TEST_F(PendingFormsTest, AnEmptySlotOnlyLogsThatItIsNotBuiltYet) {
    TQuovaneMainForm main;
    TQvChartBox pane;
    TQVMDIBaseForm chart_window;
    TPendingForms& f = PendingForms();
    f.BrowseBarList.Clear();  // the main window fills the bars browser; empty it again here
    // The live-data install of another test may have filled these: empty them again too.
    f.DefaultTemplate.Clear();
    f.Configuration.Clear();
    IShellHost& host = *main.ScreenManager();
    // Shared by the three scan cases, which works because a call on an empty slot leaves it null
    // for the next one.
    QPointer<QWidget> kept;

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The name is the text expected at the start of the log line, so it must match the slot's own
    // wording exactly. The notes and what-if slots are called directly and give no result to
    // check; for them the log line is the evidence.
    const std::vector<Case> cases = {
        {"End of Wave Scan", [&] { EXPECT_EQ(ShowKeptWindow(kept, f.WaveScan, host, &main), nullptr); }},
        {"Roc And QV Oscillator Scanner", [&] { EXPECT_EQ(ShowKeptWindow(kept, f.RocAndQVOscScan, host, &main), nullptr); }},
        {"QV Dual Time Frame Momentum Reversal Scan",
         [&] { EXPECT_EQ(ShowKeptWindow(kept, f.QVOscillatorWeeklytoDailyScan, host, &main), nullptr); }},
        {"Anniversary Statistics Report", [&] { EXPECT_FALSE(RunPendingDialog(f.AnnDates, &main, pane)); }},
        {"Swings: Table  Graphs  Statistics", [&] { EXPECT_FALSE(RunPendingDialog(f.SwingTable, &main, pane)); }},
        {"Delete Swing Files", [&] { EXPECT_FALSE(RunPendingDialog(f.DeleteSwings, &main)); }},
        {"Interval High Low", [&] { EXPECT_FALSE(RunPendingDialog(f.IntervalHighLow, &main, pane)); }},
        {"Keyboard Shortcut Keys", [&] { EXPECT_FALSE(RunPendingDialog(f.KeyShortcuts, &main)); }},
        {"Chart Colors", [&] { EXPECT_FALSE(RunPendingDialog(f.ChartColors, &main)); }},
        {"Default Template", [&] { EXPECT_FALSE(RunPendingDialog(f.DefaultTemplate, &main)); }},
        {"QV Configuration", [&] { EXPECT_FALSE(RunPendingDialog(f.Configuration, &main)); }},
        {"Notes", [&] { f.EditNotes(chart_window); }},
        {"Set What-If Bar Prices", [&] { f.ShowWhatIfDialog(chart_window); }},
        {"Bars", [&] { EXPECT_FALSE(RunPendingDialog(f.BrowseBarList, &main, pane)); }},
        {"Add Text", [&] { EXPECT_FALSE(ShowStartupWindow(f.AddText)); }},
        {"Compare Two Swings", [&] { EXPECT_FALSE(ShowStartupWindow(f.CompareTwoSwings)); }},
        {"Time Between 2 Dates", [&] { EXPECT_FALSE(ShowStartupWindow(f.TimeBetweenDates)); }},
        {"Future and Past Dates", [&] { EXPECT_FALSE(ShowStartupWindow(f.FuturePastDates)); }},
        {"Calendar", [&] { EXPECT_FALSE(ShowStartupWindow(f.Calendar)); }},
    };
    // Counted after the main window, the pane and the chart window are built, so a difference can
    // come only from the cases.
    const auto windows_before = QApplication::topLevelWidgets().size();
    for (const Case& c : cases) {
        // A fresh log for each case keeps the lines of one from counting for the next.
        TRecordingLog log;
        c.call();
        // For "Notes" this is the single pair of kLogInfo and "Notes is not built yet". Comparing
        // the whole list also fails on a second line or another level.
        const std::vector<std::pair<int, std::string>> expected{{kLogInfo, std::string(c.name) + " is not built yet"}};
        EXPECT_EQ(log.lines, expected) << c.name;
    }
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows_before) << "nothing was opened";
    // A window opened inside the MDI area is a child widget and would not show in the top-level
    // count, so it is checked separately.
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 0);
}

TEST_F(PendingFormsTest, FilledDialogsAreShownModallyAndFreed) {
    TQuovaneMainForm main;
    TQvChartBox pane;
    TPendingForms& f = PendingForms();
    // A QPointer turns null when its object is destroyed, which lets the test see the dialog freed
    // without owning it.
    QPointer<QDialog> made;
    const TQvChartBox* given_pane = nullptr;
    QWidget* given_owner = nullptr;
    f.SwingTable.Fill([&](QWidget* owner, TQvChartBox& p) {
        given_owner = owner;
        given_pane = &p;
        auto d = SelfClosingDialog(owner, QDialog::Accepted);
        made = d.get();
        return d;
    });
    TRecordingLog log;
    EXPECT_TRUE(RunPendingDialog(f.SwingTable, &main, pane));
    EXPECT_EQ(given_owner, &main);
    EXPECT_EQ(given_pane, &pane);
    EXPECT_EQ(made, nullptr) << "freed once closed";

    f.ChartColors.Fill([&](QWidget* owner) { return SelfClosingDialog(owner, QDialog::Rejected); });
    EXPECT_FALSE(RunPendingDialog(f.ChartColors, &main)) << "only OK counts";
    // A maker that makes nothing after all counts as not confirmed.
    f.KeyShortcuts.Fill([](QWidget*) { return std::unique_ptr<QDialog>(); });
    EXPECT_FALSE(RunPendingDialog(f.KeyShortcuts, &main));
    // The "not built yet" line belongs to empty slots: a filled one stays silent even when its
    // maker returns null.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PendingFormsTest, AChartWindowCommandIsHandedTheWindow) {
    TQVMDIBaseForm chart_window;
    std::vector<TQVMDIBaseForm*> notes, what_if;
    PendingForms().EditNotes.Fill([&](TQVMDIBaseForm& w) { notes.push_back(&w); });
    PendingForms().ShowWhatIfDialog.Fill([&](TQVMDIBaseForm& w) { what_if.push_back(&w); });
    // Only the notes slot is called, though both are filled, so a mix-up between the two would
    // show in the lists. Comparing addresses proves that the very same window arrives.
    PendingForms().EditNotes(chart_window);
    EXPECT_EQ(notes, std::vector<TQVMDIBaseForm*>{&chart_window});
    EXPECT_TRUE(what_if.empty());
}

TEST_F(PendingFormsTest, AScanWindowIsMadeOnceAndShownAgainWithItsContent) {
    // Held by pointer so that the test can destroy the main window while the kept pointer is still
    // in scope.
    auto main = std::make_unique<TQuovaneMainForm>();
    int made = 0;
    IShellHost* given_host = nullptr;
    PendingForms().WaveScan.Fill([&](IShellHost& host, QWidget* owner) -> QWidget* {
        ++made;
        given_host = &host;
        // Qt::Window makes it a separate window although it has a parent; the parent still owns
        // and deletes it.
        auto* w = new QWidget(owner, Qt::Window);
        w->setWindowTitle("End of Wave Scan");
        new QLineEdit(w);
        return w;
    });
    QPointer<QWidget> kept;
    QWidget* first = ShowKeptWindow(kept, PendingForms().WaveScan, *main->ScreenManager(), main.get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(given_host, main->ScreenManager());
    first->findChild<QLineEdit*>()->setText("ALFA");
    // Hiding leaves the object alive, so the kept pointer stays set and the next call can show the
    // same window with its text.
    first->hide();   // the user closes it

    QWidget* second = ShowKeptWindow(kept, PendingForms().WaveScan, *main->ScreenManager(), main.get());
    EXPECT_EQ(second, first);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->findChild<QLineEdit*>()->text(), "ALFA");

    main.reset();
    EXPECT_EQ(kept, nullptr) << "the owner frees it";
}

TEST_F(PendingFormsTest, AStartupWindowIsShownWhenItExists) {
    QWidget calendar;
    QWidget* current = nullptr;
    // The maker reads the variable at each call, so the window can come into being later without
    // filling the slot again.
    PendingForms().Calendar.Fill([&] { return current; });
    TRecordingLog log;
    // A filled slot that has no window yet returns false like an empty one, but logs nothing, as
    // the check at the end confirms.
    EXPECT_FALSE(ShowStartupWindow(PendingForms().Calendar)) << "not made yet";
    current = &calendar;
    EXPECT_TRUE(ShowStartupWindow(PendingForms().Calendar));
    EXPECT_TRUE(calendar.isVisible());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PendingFormsTest, AddTextStaysOnTopWhenTheProgramIsActivated) {
    TRecordingLog log;
    QApplication& app = ShellTestApp();
    // The connection is kept so that it can be undone at the end; the application is not local to
    // this test, and the hook would otherwise go on answering activations in later ones.
    const QMetaObject::Connection hook = InstallKeepAddTextOnTop(app);

    // Nobody provides the window yet: activation says nothing.
    emit app.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(log.lines.empty());

    QWidget other;
    other.setGeometry(50, 50, 300, 200);
    other.show();
    QWidget add_text(nullptr, Qt::Tool);
    add_text.setWindowTitle("Add Text");
    int asked = 0;
    PendingForms().AddText.Fill([&] {
        ++asked;
        return &add_text;
    });
    // Showing windows may itself activate the program; count from here on.
    QApplication::processEvents();
    asked = 0;

    // Hidden: stays hidden.
    emit app.applicationStateChanged(Qt::ApplicationActive);
    // The slot is asked even though the window is hidden; the hook then leaves its visibility
    // alone.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(add_text.isVisible());

    add_text.setGeometry(400, 300, 220, 120);
    add_text.show();
    other.raise();
    // Another window is made the active one first, so that the later check can tell raising from
    // activating.
    other.activateWindow();
    QApplication::processEvents();
    // Read after the pending events are handled, so that late changes from showing the window are
    // not mistaken for the hook's doing.
    const QRect where = add_text.geometry();
    asked = 0;
    // The signal is emitted by hand, so the test does not depend on the platform really changing
    // the program's state.
    emit app.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(asked, 0) << "only activation counts";
    emit app.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(asked, 1);
    QApplication::processEvents();
    EXPECT_TRUE(add_text.isVisible());
    EXPECT_EQ(add_text.geometry(), where) << "neither moved nor sized";
    EXPECT_NE(QApplication::activeWindow(), &add_text) << "not activated";
    EXPECT_TRUE(log.lines.empty());
    QObject::disconnect(hook);
}
