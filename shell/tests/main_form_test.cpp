// The main window's command surface on the offscreen platform: its menus,
// items, actions and buttons as built from the command table, driven as a
// user drives them, with real chart windows inside.
#include "core/ui/font_dialog.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/price_box.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/help.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tests/recording_viewer.h"
#include "shell/base/charts_lock.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/command_table.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/ui/screen_manager.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QFontComboBox>
#include <QSpinBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;
using I = TCommandId;

namespace {

// Main window tests run on the demo chart data. Process-wide state is set after the base fixture's
// set-up and dropped before its tear-down, so each test starts from freshly read options and an
// empty table of dialog makers.
class MainForm : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        // The global options outlive a test in the same process, so they are read again here;
        // otherwise a switch flipped by one test, such as TimerVisible, could show up in the next.
        ReadGlobalOptions();
    }
    void TearDown() override {
        // Tests fill this table with lambdas that capture their own locals by reference. Emptying
        // it drops those lambdas once the locals are gone, before another test could call one.
        PendingForms() = {};
        TDemoChartFixture::TearDown();
    }
    // A daily demo chart in its window, the active one.
    TChartChildWindow* OpenChart(TQuovaneMainForm& main, int chart_no = 3) {
        // Goes through the screen manager: open the window, give it a tab, make it active,
        // maximize it. Events are then processed so the box has its final size before a caller
        // converts bars to pixels or grabs a picture. Returns null if no window opened, so callers
        // assert on the result.
        TChartOpenRequest request;
        request.chart_no = chart_no;
        TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
        if (!w) return nullptr;
        main.ScreenManager()->AddWindowTab(w);
        main.MdiArea()->setActiveSubWindow(w);
        w->showMaximized();
        QApplication::processEvents();
        return w;
    }
    // Sends a real mouse click, so a disabled button ignores it, as it would for a user. The
    // ASSERT leaves just this helper: on a wrong id the failure is recorded by command name and
    // the calling test goes on.
    static void Click(TQuovaneMainForm& main, TCommandId id) {
        auto* b = qobject_cast<QToolButton*>(main.CommandWidget(id));
        ASSERT_NE(b, nullptr) << CommandName(id);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

}  // namespace

// Checks a sample of commands in detail against literal rows, then walks the whole command table
// to see that each named row produced an action or a widget.
TEST_F(MainForm, ItemsCarryTheirCaptionsShortcutsAndCategories) {
    TQuovaneMainForm main;
    struct Row {
        TCommandId id;
        TCommandId menu;  // where a user finds it, kNone for the action list
        const char* caption;
        const char* shortcut;
        const char* category;
    };
    // Read a row as: the Undo command sits in the Edit menu, shows "Undo", answers to Ctrl+Z and
    // has the category "Edit". An empty shortcut or category means the action must have none.
    const Row rows[] = {
        {I::OpenWorkspace1, I::Workspaces1, "&Open Workspace...", "F2", ""},
        {I::NewWorkspace1, I::Workspaces1, "&New Workspace...", "Ctrl+W", ""},
        {I::SaveWorkspaceMenuItem, I::Workspaces1, "&Save Workspace", "Ctrl+S", ""},
        {I::NextWorkspaceMenuItem, I::Workspaces1, "Flip &Next", "PgDown", ""},
        {I::CaptureasGIF1, I::Chart1, "Capture or Print Image...", "F7", ""},
        {I::AutoFlipItem, I::Workspaces1, "Auto Flip", "F8", ""},
        {I::UndoAction1, I::Edit1, "Undo", "Ctrl+Z", "Edit"},
        {I::NewChart1, I::File1, "&New Chart...", "Ctrl+N", ""},
        {I::mnuFilePrint, I::File1, "&Print Chart...", "Ctrl+P", ""},
        {I::HelpTopics1, I::Help1, "Help Topics", "F1", ""},
        {I::OHLCMenuItem, I::BarTypeMenuItem, "Normal (OHLC) Bars          (N)", "", ""},
        {I::AL1, I::Reports1, "Fib Time Blitz (FTB)", "", "Reports"},
        {I::SymbolDetails1, I::ESignalSettingsMenu, "Symbol Details...", "", "char"},
        {I::HideIndicatorsAction, I::kNone, "HI", "Ctrl+I", ""},
        {I::AlertGridAction, I::kNone, "AL", "", "LiveData"},
        {I::FormulaStudyAction, I::kNone, "F10", "F10", ""},
        {I::PriceAxisFont1, I::Fonts1, "Set Price Axis Font", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(CommandName(r.id)));
        QAction* a = main.CommandAction(r.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), r.caption);
        // Compared as key sequences, not as text, so the spelling of a key does not matter, and an
        // empty string equals an action without a shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(r.shortcut)));
        // An unset property converts to an empty string, so a missing category and an empty one
        // both satisfy a row with "".
        EXPECT_EQ(a->property("category").toString().toStdString(), r.category);
        // Actions listed under kNone are reachable by shortcut or button and have no menu to look
        // in.
        if (r.menu != I::kNone) {
            EXPECT_TRUE(main.CommandMenu(r.menu)->actions().contains(a));
        }
    }
    // The top-level item that stops the automatic flip: on the menu bar, hidden until then.
    QAction* stop = main.StopAutoFlipAction();
    EXPECT_EQ(stop->text(), "Stop Auto Flip  -  F8");
    EXPECT_TRUE(main.menuBar()->actions().contains(stop));
    EXPECT_FALSE(stop->isVisible());
    // The provisional "Window" menu is gone; the window arrangement lives under Workspaces.
    for (QAction* a : main.menuBar()->actions()) EXPECT_NE(a->text(), "&Window");
    // Buttons carry the hints of their commands and run the same command as their item.
    EXPECT_EQ(main.CommandWidget(I::xcmdNew)->toolTip(), "New Chart [Ctrl]+[N]");
    EXPECT_EQ(main.CommandWidget(I::cmdZoomOut)->toolTip(), "Un Zoom");
    EXPECT_EQ(main.CommandWidget(I::AlistListButton)->toolTip(), "Alert List, Ctrl A");
    // Every control of the table is there under its own name.
    for (const TCommandRow& row : CommandTable()) {
        // Rows without an id have nothing to be looked up by.
        if (row.id == I::kNone) continue;
        EXPECT_TRUE(main.CommandAction(row.id) || main.CommandWidget(row.id)) << CommandName(row.id);
    }
}

// "Nothing" is measured in four ways: no message shown, no new top-level window, no chart window
// opened and the settings file unchanged byte for byte.
TEST_F(MainForm, ItemsWithoutACommandDoNothing) {
    TQuovaneMainForm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TScriptedPrompt prompt;
    // Counted after the main window is exposed, so that window is in both counts and a difference
    // can come just from the commands.
    const auto top_levels = QApplication::topLevelWidgets().size();
    // Takes the file's full text; a file that cannot be opened gives an empty string, so a command
    // that created it with content would be noticed too.
    const std::string ini_before = [] {
        std::ifstream in(GetMainIniName());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (TCommandId id : {I::Status1, I::NewQuoteGridAction, I::PrintGroupMenuItem, I::AlertsMenuItem,
                          I::FormulaStudyAction, I::CloneChartAction, I::OpenQuoteGridAction,
                          I::ClearWorkspaceTabsAction})
        main.CommandAction(id)->trigger();
    for (TCommandId id : {I::SpeedButton1, I::SpeedButton2}) Click(main, id);
    // The hidden pin button's command is empty too.
    qobject_cast<QToolButton*>(main.CommandWidget(I::DummyPinInButton))->click();
    // Gives work queued by the commands a chance to run, so a window or message that appears late
    // still fails the checks below.
    QApplication::processEvents();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), top_levels);
    EXPECT_TRUE(main.ScreenManager()->WindowsInTabOrder().empty());
    std::ifstream in(GetMainIniName());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), ini_before);
}

// Runs the same command twice, with a chart open and after closing it, and tells the two outcomes
// apart by the message list and by how often the dialog maker was called.
TEST_F(MainForm, DeleteSwingFileRefusesWhileAChartIsOpen) {
    TQuovaneMainForm main;
    main.show();
    int dialogs = 0;
    // The maker returns no dialog, so the command must cope with null; the count alone shows that
    // it got as far as asking for one.
    PendingForms().DeleteSwings.Fill([&](QWidget* owner) {
        ++dialogs;
        EXPECT_EQ(owner, &main);
        return std::unique_ptr<QDialog>();
    });
    ASSERT_NE(OpenChart(main), nullptr);
    TScriptedPrompt prompt;
    main.CommandAction(I::DeleteSwingFile1)->trigger();
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Cannot delete swings while any chart is open."});
    EXPECT_EQ(dialogs, 0);

    // Closing the workspace removes the open chart that blocked the command. The events processed
    // next let the closing finish before the second try.
    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace(false));
    QApplication::processEvents();
    main.CommandAction(I::DeleteSwingFile1)->trigger();
    EXPECT_EQ(dialogs, 1);
    // Still the one message from the first try: the second went to the dialog without complaint.
    EXPECT_EQ(prompt.messages.size(), 1u);
}

TEST_F(MainForm, ModalDialogsAreFreedAlsoWhenTheyRaise) {
    TQuovaneMainForm main;
    // QPointer turns null when its object is destroyed, which lets the test see the dialog's end
    // without owning it.
    QPointer<QDialog> made;
    PendingForms().ChartColors.Fill([&](QWidget* owner) {
        // Raises in place of running its modal loop, the point at which a dialog held by a plain
        // pointer would be left behind.
        struct TRaising : QDialog {
            using QDialog::QDialog;
            int exec() override { throw std::runtime_error("colours failed"); }
        };
        auto dialog = std::make_unique<TRaising>(owner);
        made = dialog.get();
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
    // The handler is called directly and not through its action, because Qt does not support
    // exceptions passing through its signal delivery.
    EXPECT_THROW(main.SetColorsItemClick(), std::runtime_error);
    // The main window is the dialog's parent and would free it in the end, but it is still alive
    // here. Null therefore means the dialog went while the exception unwound.
    EXPECT_TRUE(made.isNull());
}

// Each item is checked three ways: the pane's stored type, the painted picture and the marks in
// the Chart menu.
TEST_F(MainForm, BarTypeItemsSetTheTypeAndRepaint) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = OpenChart(main);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(main.ActiveChartBox(), w->ChartBox());
    struct Case { TCommandId item; int type; };
    // The order matters: OHLC comes first because the chart starts with it, so the first step
    // changes nothing and each later step changes the picture.
    const Case cases[] = {{I::OHLCMenuItem, 2}, {I::CandleSticksMenuItem, 0}, {I::LinesThroughClosesMenuItem, 1},
                          {I::ColorBarsMenuItem, 3}, {I::ColorByPeriodMenuItem, 4}};
    QImage before = w->ChartBox()->grab().toImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CommandName(c.item)));
        main.CommandAction(c.item)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(w->ChartBox()->GetState().GetBarType(), c.type);
        const QImage after = w->ChartBox()->grab().toImage();
        // Compared with the previous type's picture, not with the first: candlesticks against
        // OHLC, then closing lines against candlesticks.
        if (c.type != 2) {
            EXPECT_NE(after, before);  // OHLC is where it started
        }
        before = after;
        // Opening the Chart menu marks the pane's type alone.
        main.CommandMenu(I::Chart1)->popup(QPoint(0, 0));
        QApplication::processEvents();
        // With type 3 set, ColorBarsMenuItem must be marked and the other four not, so a mark left
        // over from the step before fails here.
        for (const Case& other : cases)
            EXPECT_EQ(main.CommandAction(other.item)->isChecked(), other.type == c.type);
        main.CommandMenu(I::Chart1)->close();
    }
    main.ScreenManager()->CloseWorkspace(false);
}

TEST_F(MainForm, ChartMenuWithoutAChartIsDisabledAndUnmarked) {
    TQuovaneMainForm main;
    main.show();
    QMenu* chart = main.CommandMenu(I::Chart1);
    // Opening the menu is what brings its items up to date, so the checks follow the popup and the
    // events it queues.
    chart->popup(QPoint(0, 0));
    QApplication::processEvents();
    EXPECT_FALSE(main.CommandAction(I::Chart1)->isEnabled());
    for (TCommandId id : {I::OHLCMenuItem, I::CandleSticksMenuItem, I::LinesThroughClosesMenuItem,
                          I::ColorBarsMenuItem, I::ColorByPeriodMenuItem})
        EXPECT_FALSE(main.CommandAction(id)->isChecked()) << CommandName(id);
    chart->close();
    // No child window: no status panel, Save Workspace off, New Chart on.
    EXPECT_FALSE(main.CommandWidget(I::panStatus)->isVisible());
    EXPECT_FALSE(main.CommandAction(I::SaveWorkspaceMenuItem)->isEnabled());
    EXPECT_TRUE(main.CommandWidget(I::xcmdNew)->isEnabled());
}

// Zooms to a range picked by two clicks on the chart, then restores the exact first and last bar
// noted at the start.
TEST_F(MainForm, ZoomInTakesTwoClicksAndUnZoomRestores) {
    TQuovaneMainForm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TChartChildWindow* w = OpenChart(main);
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    // A reference to the live view, so later reads see the zoomed range; the bar numbers to
    // restore are copied out before the zoom.
    TChartView& view = box->View();
    const int first = view.FirstVisibleBar, last = view.LastVisibleBar;
    EXPECT_FALSE(main.CommandWidget(I::cmdZoomOut)->isEnabled());

    Click(main, I::cmdZoomIn);
    EXPECT_EQ(w->MouseMode(), kMouseZoom);
    // Bars are turned into pixels before the first click, while the full range is still shown;
    // after the zoom the same bar lies at another x.
    const int x1 = view.BarToX(first + 50), x2 = view.BarToX(first + 90);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x1, 40));
    QTest::mouseMove(box, QPoint(x2, 60));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x2, 60));
    EXPECT_EQ(w->MouseMode(), kMouseNormal);
    // The clicks are 40 bars apart. With first at 200 they fall on bars 250 and 290, a difference
    // of 40; the limit of 41 leaves one bar for rounding between pixels and bars.
    EXPECT_LE(view.LastVisibleBar - view.FirstVisibleBar, 41);
    EXPECT_TRUE(box->GetState().IsZoomed());
    // The idle updater follows the zoom.
    ASSERT_TRUE(WaitFor([&] { return main.CommandWidget(I::cmdZoomOut)->isEnabled(); }));

    Click(main, I::cmdZoomOut);
    EXPECT_EQ(view.FirstVisibleBar, first);
    EXPECT_EQ(view.LastVisibleBar, last);
    EXPECT_FALSE(box->GetState().IsZoomed());
    // No waiting here, unlike after zooming in: the button must already be off when the click
    // returns.
    EXPECT_FALSE(main.CommandWidget(I::cmdZoomOut)->isEnabled());
    main.ScreenManager()->CloseWorkspace(false);
}

TEST_F(MainForm, ChartsLockHoldsMenusAndItsHolderLetsGoOnThrow) {
    TQuovaneMainForm main;
    main.show();
    ASSERT_NE(OpenChart(main), nullptr);
    // Brings the states up to date first, so that the disabled items below can be put down to the
    // lock.
    main.UpdateCommandStates();
    ASSERT_TRUE(main.CommandAction(I::File1)->isEnabled());
    try {
        // Declared inside the try block so that the throw destroys it: its destructor has run by
        // the time the catch is entered.
        TChartsLock lock;
        lock.Take(main.ScreenManager());
        EXPECT_TRUE(main.ChartsLocked());
        EXPECT_FALSE(main.ChartTabBar()->isEnabled());
        // Opening the File menu runs the updater, which does nothing while locked.
        main.CommandMenu(I::File1)->popup(QPoint(0, 0));
        QApplication::processEvents();
        EXPECT_FALSE(main.CommandAction(I::File1)->isEnabled());
        EXPECT_FALSE(main.CommandAction(I::Chart1)->isEnabled());
        EXPECT_FALSE(main.CommandWidget(I::xcmdNew)->isEnabled());
        main.CommandMenu(I::File1)->close();
        throw std::runtime_error("the tool failed");
    } catch (const std::runtime_error&) {
    }
    // Nothing updates the commands between the throw and these checks, so the release itself must
    // have restored the tab bar, menus and button.
    EXPECT_FALSE(main.ChartsLocked());
    EXPECT_TRUE(main.ChartTabBar()->isEnabled());
    EXPECT_TRUE(main.CommandAction(I::File1)->isEnabled());
    EXPECT_TRUE(main.CommandAction(I::Chart1)->isEnabled());
    EXPECT_TRUE(main.CommandWidget(I::xcmdNew)->isEnabled());
    main.ScreenManager()->CloseWorkspace(false);
}

// Positions are written before the main window is constructed, since it is the start that applies
// them.
TEST_F(MainForm, StoredPanelPositionsAreApplied) {
    // The basic panel moved; the live-data panel's 0 and -3 keep its default.
    WriteMainIniInteger("basicPanel", "Top", 31);
    WriteMainIniInteger("basicPanel", "Left", 40);
    WriteMainIniInteger("liveDataPanel", "Top", 0);
    WriteMainIniInteger("liveDataPanel", "Left", -3);
    // Far to the right of the 1280-pixel window used below, with no Top stored beside it.
    WriteMainIniInteger("fibPricePanel", "Left", 99999);
    TQuovaneMainForm main;
    // Wide enough for the top bar's panels side by side, as on a desktop.
    main.resize(1280, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::processEvents();
    // QPoint takes x first, so the stored Left of 40 comes before the Top of 31.
    EXPECT_EQ(main.CommandWidget(I::BasicButtonPanel)->pos(), QPoint(40, 31));
    EXPECT_EQ(main.CommandWidget(I::LiveDataPanel)->pos(), QPoint(11, 32));
    // Out of reach on this screen: brought inside the bar.
    QWidget* fib = main.CommandWidget(I::FibPriceButtonPanel);
    QWidget* bar = main.CommandWidget(I::TopControlBar);
    // QRect::right() is the last pixel inside, x + width - 1. In a bar 1280 wide, a panel 200 wide
    // must start at 1080 and end at 1279.
    EXPECT_EQ(fib->geometry().right(), bar->width() - 1);
    EXPECT_EQ(fib->y(), 1);
    // The floating panels are hidden at start.
    for (TCommandId id : {I::CombinedTimeAndPricePanel, I::WaveBandsPanel, I::LineToolsPanel})
        EXPECT_FALSE(main.CommandWidget(id)->isVisible()) << CommandName(id);
}

TEST_F(MainForm, FontItemWritesTheSectionAndTheAxisTakesIt) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = OpenChart(main);
    ASSERT_NE(w, nullptr);
    // Cancel writes nothing.
    WhenModalShown([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    // The call blocks in the dialog's own loop until it closes, which is why the answer is
    // arranged beforehand.
    main.CommandAction(I::PriceAxisFont1)->trigger();
    // The fallback "none" comes back when the key is absent, which tells "nothing written" from a
    // stored "0".
    EXPECT_EQ(ReadIniString(GetMainIniName(), "price axis font", "bold", "none"), "none");

    WhenModalShown([](QWidget* d) {
        auto* dialog = qobject_cast<TFontDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QFontComboBox*>("FontFamilyCombo")->setCurrentFont(QFont("DejaVu Sans"));
        dialog->findChild<QSpinBox*>("FontSizeEdit")->setValue(11);
        dialog->findChild<QCheckBox*>("BoldCheck")->setChecked(true);
        dialog->findChild<QCheckBox*>("ItalicCheck")->setChecked(false);
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    main.CommandAction(I::PriceAxisFont1)->trigger();
    EXPECT_EQ(ReadIniString(GetMainIniName(), "price axis font", "bold", ""), "1");
    EXPECT_EQ(ReadIniString(GetMainIniName(), "price axis font", "italic", ""), "0");
    EXPECT_EQ(ReadMainIniInteger("price axis font", "fontSize", 0), 11);
    // The open chart's price axis must take the new font at once, without the chart being
    // reopened.
    EXPECT_TRUE(w->PriceBox()->PaneFont.bold());
    EXPECT_EQ(w->PriceBox()->PaneFont.pointSize(), 11);
    main.ScreenManager()->CloseWorkspace(false);
}

TEST_F(MainForm, OptionSwitchesAndWhatAStartReadsBack) {
    {
        // The inner scope ends the first main window before the second is made, as between two
        // runs of the program. One switch is expected to survive that, the other is not.
        TQuovaneMainForm main;
        QAction* timer = main.CommandAction(I::ShowTimer1);
        // The check marks follow the options in the idle handler, so it is run by hand before each
        // look at a mark.
        main.HandleAppIdle();
        ASSERT_TRUE(timer->isChecked());
        timer->trigger();
        main.HandleAppIdle();
        EXPECT_FALSE(timer->isChecked());
        QAction* shortcut = main.CommandAction(I::ShortcutComputationsAction);
        shortcut->trigger();
        EXPECT_TRUE(main.ShortcutComputations());
        main.HandleAppIdle();
        EXPECT_TRUE(shortcut->isChecked());
    }
    // The next start.
    ReadGlobalOptions();
    TQuovaneMainForm main;
    main.HandleAppIdle();
    EXPECT_FALSE(GlobalOptions().TimerVisible);
    EXPECT_FALSE(main.CommandAction(I::ShowTimer1)->isChecked());
    // This switch starts off again: it lasts as long as the window it was set in, while
    // TimerVisible is read back from the settings.
    EXPECT_FALSE(main.ShortcutComputations());
    EXPECT_FALSE(main.CommandAction(I::ShortcutComputationsAction)->isChecked());
}

// QV.INI holding the mail password but left open to others by an older
// build, and its lock file open to others with a lock held on it as another
// local user could: "Show Auto-timer" writes its switch at once, the file
// becomes its owner's alone, and so does the lock file.
TEST_F(MainForm, ASwitchWrittenBesideAPasswordMakesTheSettingsOwnerOnly) {
    const std::filesystem::path ini = GetMainIniPath();
    std::ofstream(ini) << "[FTP]\nSMTPPassword=s3cret\n";
    // The mode is set explicitly because the mode of a newly created file depends on the process's
    // umask.
    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
    // The lock file lies beside the settings under a hidden name: QV.INI gives ".QV.INI~qvlock".
    const std::filesystem::path lock = ini.parent_path() / ("." + ini.filename().string() + "~qvlock");
    std::ofstream(lock) << "";
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Zeroed on purpose: with l_whence at SEEK_SET, a start and length of 0 cover the whole file,
    // and this kind of lock requires l_pid to be 0.
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    // An open-file-description lock belongs to this descriptor and not to the process, so it
    // conflicts with a write lock taken elsewhere in the same process. An ordinary record lock
    // would not, and the test would prove nothing.
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &range), 0);

    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.HandleAppIdle();
    QElapsedTimer took;
    took.start();
    main.CommandAction(I::ShowTimer1)->trigger();
    // The foreign lock is still held at this point, so the bound shows that the write does not
    // wait for it to go.
    EXPECT_LT(took.elapsed(), 2000);
    ::close(held);
    EXPECT_EQ(ReadIniString(GetMainIniName(), "options", "TimerVisible", ""), "0");
    // Writing one switch must leave the other sections of the file as they were.
    EXPECT_EQ(ReadIniString(GetMainIniName(), "FTP", "SMTPPassword", ""), "s3cret");
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages[0];
    for (const std::filesystem::path& p : {ini, lock}) {
        struct stat st {};
        // lstat looks at the path itself, so a symbolic link put in place of either file would not
        // pass for it.
        ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
        // The mask keeps the set-id and sticky bits in the comparison, so 0600 must match with
        // none of them set.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << p;
    }
}

TEST_F(MainForm, ScanWindowsAreMadeOnceAndKept) {
    TQuovaneMainForm main;
    int made = 0;
    // The maker hands back a plain pointer; the window is freed by its parent, the main window.
    // Qt::Window keeps it a separate window despite that parent.
    PendingForms().WaveScan.Fill([&](IShellHost&, QWidget* owner) {
        ++made;
        auto* w = new QWidget(owner, Qt::Window);
        w->setObjectName("EndOfWaveScan");
        return w;
    });
    main.CommandAction(I::QVEOWScanner1)->trigger();
    QWidget* first = main.ScanWindow(TScanWindow::kEndOfWave);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Marks the window, so finding the title again after hiding and reopening shows that its
    // content was kept.
    first->setWindowTitle("kept content");
    first->hide();
    main.CommandAction(I::QVEOWScanner1)->trigger();
    EXPECT_EQ(main.ScanWindow(TScanWindow::kEndOfWave), first);
    EXPECT_EQ(first->windowTitle(), "kept content");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);
    // One not built yet opens nothing.
    main.CommandAction(I::RocAndQVOscillatorScanner1)->trigger();
    EXPECT_EQ(main.ScanWindow(TScanWindow::kRocAndOscillator), nullptr);
}

// With the help file there, "Help Topics" and the workspace dialog's Help
// button hand it to the desktop's viewer, each at its own topic.
TEST_F(MainForm, HelpTopicsAndTheWorkspaceDialogOpenTheHelpFile) {
    std::filesystem::create_directories(base_ / "help");
    std::ofstream(base_ / "help" / "qv help.hlp") << "topics";
    TRecordingViewer viewer{"file"};
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.CommandAction(I::HelpTopics1)->trigger();
    ASSERT_EQ(viewer.opened.size(), 1u);
    EXPECT_EQ(viewer.opened[0].toLocalFile().toStdString(), HelpFilePath());
    // The topic travels as the address's fragment, which toLocalFile leaves out, so path and topic
    // are checked separately.
    EXPECT_EQ(viewer.opened[0].fragment(), "100");

    TManageWorkspacesForm dialog(&main);
    // The mode is chosen before the dialog is shown; in open mode its Help button leads to topic
    // 2054.
    dialog.SetOpenMode();
    dialog.show();
    QTest::mouseClick(dialog.HelpButton, Qt::LeftButton);
    ASSERT_EQ(viewer.opened.size(), 2u);
    EXPECT_EQ(viewer.opened[1].toLocalFile().toStdString(), HelpFilePath());
    EXPECT_EQ(viewer.opened[1].fragment(), "2054");
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(MainForm, HelpTopicsWithoutTheFileNamesIt) {
    TQuovaneMainForm main;
    TScriptedPrompt prompt;
    main.CommandAction(I::HelpTopics1)->trigger();
    ASSERT_EQ(prompt.messages.size(), 1u);
    // Looks just for the path inside the message, so the wording around it may change.
    EXPECT_NE(prompt.messages[0].find(HelpFilePath()), std::string::npos) << prompt.messages[0];
    // No home-page address is built in: the item says so and opens nothing.
    main.CommandAction(I::QVHomePage1)->trigger();
    // Messages add up over the test: the help item's stays at index 0 and the home page's must be
    // the second.
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_NE(prompt.messages[1].find("HomePage"), std::string::npos) << prompt.messages[1];
}
