// The tool windows of the running main window as a user meets them on the
// offscreen platform: each, opened from its menu item, stands beside the
// main window (or over its work area when neither side has room), wholly on
// the screen and wide enough for its title, and Escape closes it. Also the
// Yes/No box's keys and close box, the work area's scroll bars, the log
// window's newest line, the swing panels after a tool or the cross-hair, and
// the "WB" button after an automatic flip.
#include "core/ui/tests/qt_test_support.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_overlays_dialog.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/ui/file_list_boxes.h"
#include "core/ui/log_form.h"
#include "core/ui/message_forms.h"
#include "core/ui/tool_window_places.h"
#include "live/ui/scan_forms.h"
#include "live/ui/scan_host.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/line_tools_window.h"
#include "shell/tests/run_command.h"
#include "shell/tests/window_place_checks.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace tool_windows_ui_test {

using I = TCommandId;

class ToolWindows : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        ClearTimeStudyAnalysisMakers();
        RegisterSwings();
        RegisterScanForms();
        TMainWindowChartFixture::SetUp();
        InstallScanHost(*main_);
        CreateStartupForms(*main_);
        // Primary and reference swings, so that every measuring and rhythm-zone command is offered.
        InstallDemoSwings(*box_);
        main_->ScreenManager()->UpdateMainCommands();
        main_->UpdateCommandStates();
        main_->UpdateActionStates();
        QApplication::processEvents();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        StopProgramServices();
        SetScanHost(nullptr);
        PendingForms() = {};
        ClearStartupFormMakers();
        ResetChartWindowServices();
        ClearTimeStudyAnalysisMakers();
        SetSwingUpdatesPrompt(nullptr);
        SetSwingsManagerMaker(nullptr);
        ChartMouseServices() = {};
    }
    QRect Screen() const { return main_->screen()->availableGeometry(); }
    // The window just opened: beside the main window when a side has room,
    // else over the main window; wholly on the screen; its title whole.
    void ExpectBesideTheMainWindow(QWidget* w, const std::string& what) { ::ExpectBesideTheMainWindow(*main_, w, what); }
    // Escape typed into the window's focused control closes the window.
    void ExpectEscapeCloses(QWidget* w, const std::string& what) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << what;
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << what;
        ASSERT_EQ(focus->window(), w) << what;
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible()) << what << ": Escape leaves it open";
    }
};

struct ToolWindowCase {
    const char* what;
    I item;
    std::function<QWidget*(TQuovaneMainForm&, TChartChildWindow&)> window;
};

QWidget* StartupWindow(const TStartupWindow& slot) { return slot(); }

const ToolWindowCase kToolWindows[] = {
    {"Compare Two Swings", I::mnuReportComp2Swings,
     [](TQuovaneMainForm&, TChartChildWindow&) { return StartupWindow(PendingForms().CompareTwoSwings); }},
    {"Time Between 2 Dates", I::mnuReportTimeBet2Dates,
     [](TQuovaneMainForm&, TChartChildWindow&) { return StartupWindow(PendingForms().TimeBetweenDates); }},
    {"Future and Past Dates", I::PastandFutureDates1,
     [](TQuovaneMainForm&, TChartChildWindow&) { return StartupWindow(PendingForms().FuturePastDates); }},
    {"Calendar", I::Calendar1,
     [](TQuovaneMainForm&, TChartChildWindow&) { return StartupWindow(PendingForms().Calendar); }},
    {"QV EOW Scanner", I::QVEOWScanner1,
     [](TQuovaneMainForm& m, TChartChildWindow&) { return m.ScanWindow(TScanWindow::kEndOfWave); }},
    {"Roc And QV Oscillator Scanner", I::RocAndQVOscillatorScanner1,
     [](TQuovaneMainForm& m, TChartChildWindow&) { return m.ScanWindow(TScanWindow::kRocAndOscillator); }},
    {"Price Rhythm Zones", I::PRZAction,
     [](TQuovaneMainForm&, TChartChildWindow& w) -> QWidget* { return w.findChild<TfrmPriceRhythmZones*>(); }},
};

}  // namespace tool_windows_ui_test

using tool_windows_ui_test::ToolWindows;

TEST_F(ToolWindows, EachOpensBesideTheMainWindowAndEscapeClosesIt) {
    using tool_windows_ui_test::kToolWindows;
    // Three places of the main window: as it opens, at the screen's left
    // edge (room on its right) and at its right edge (room on its left).
    main_->showNormal();
    const int narrow = std::max(main_->minimumSizeHint().width(), 200);
    const struct {
        const char* where;
        std::function<void()> place;
    } places[] = {
        {"as it opens", [] {}},
        {"at the left", [&] { main_->setGeometry(Screen().left(), Screen().top() + 30, narrow, 420); }},
        {"at the right", [&] { main_->setGeometry(Screen().right() - narrow, Screen().top() + 30, narrow, 420); }},
    };
    for (const auto& p : places) {
        p.place();
        QApplication::processEvents();
        for (const auto& c : kToolWindows) {
            const std::string what = std::string(c.what) + ", main window " + p.where;
            RunMainCommand(*main_, c.item);
            QWidget* w = c.window(*main_, *window_);
            ASSERT_NE(w, nullptr) << what;
            ASSERT_TRUE(w->isVisible()) << what;
            ExpectBesideTheMainWindow(w, what);
            ExpectEscapeCloses(w, what);
            main_->activateWindow();
            QApplication::processEvents();
        }
    }
}

// The Calendar, which stays on top, then Future and Past Dates and, once
// that is closed, Time Between 2 Dates (each holds the charts to the active
// one, which leaves the Tools menu off while it shows): neither comes up
// under the Calendar; each is owned by the main window and stands beside it.
TEST_F(ToolWindows, DateToolsOpenClearOfTheCalendar) {
    main_->showNormal();
    main_->setGeometry(Screen().left(), Screen().top() + 30, std::max(main_->minimumSizeHint().width(), 200), 420);
    QApplication::processEvents();
    RunMainCommand(*main_, TCommandId::Calendar1);
    QWidget* calendar = PendingForms().Calendar();
    ASSERT_TRUE(calendar && calendar->isVisible());
    ExpectOwned(calendar, main_.get(), "Calendar");
    ExpectBesideTheMainWindow(calendar, "Calendar");
    const struct {
        TCommandId item;
        TStartupWindow* slot;
    } tools[] = {
        {TCommandId::PastandFutureDates1, &PendingForms().FuturePastDates},
        {TCommandId::mnuReportTimeBet2Dates, &PendingForms().TimeBetweenDates},
    };
    for (const auto& t : tools) {
        RunMainCommand(*main_, t.item);
        QApplication::processEvents();
        QWidget* w = (*t.slot)();
        ASSERT_TRUE(w && w->isVisible()) << CommandName(t.item);
        const std::string what = w->windowTitle().toStdString();
        ExpectOwned(w, main_.get(), what);
        ExpectClearOfEachOther(*main_, {calendar, w}, what + " with the Calendar");
        EXPECT_TRUE(w->frameGeometry().adjusted(-1, -1, 1, 1).intersects(calendar->frameGeometry()) ||
                    w->frameGeometry().adjusted(-1, -1, 1, 1).intersects(main_->frameGeometry()))
            << what << ": apart from the main window and the Calendar";
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(ToolWindows, YesNoBoxAnswersItsLettersAndItsCloseBoxAndEscapeChangeNothing) {
    namespace fs = std::filesystem;
    TQtPrompt prompt;  // the program's own boxes
    const fs::path group = fs::path(GetGroupsFolder()) / "Metals";
    fs::create_directories(group);
    std::ofstream(group / "a.qvw") << "<workspace/>";
    const struct {
        const char* what;
        std::function<void(TQVMessageDialogForm&)> answer;
        bool deleted;
    } answers[] = {
        {"N typed", [](TQVMessageDialogForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_N); }, false},
        {"the close box", [](TQVMessageDialogForm& box) { box.close(); }, false},
        {"Escape typed", [](TQVMessageDialogForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, false},
        {"Y typed", [](TQVMessageDialogForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y); }, true},
    };
    bool ran = false;
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        d->SetFolder(group.string());
        for (const auto& a : answers) {
            d->FileList->SelectName("a.qvw");
            bool asked = false;
            WhenModalShown([&](QWidget* m) {
                auto* box = qobject_cast<TQVMessageDialogForm*>(m);
                ASSERT_NE(box, nullptr) << a.what;
                asked = true;
                // A plain dialog: a close box, no minimize or maximize button.
                const Qt::WindowFlags f = box->windowFlags();
                EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint)) << a.what;
                EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint)) << a.what;
                EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint)) << a.what;
                // Transient for the dialog, the box counts as active while the
                // dialog still has the keys: wait for the box itself.
                ASSERT_TRUE(ActivateForKeys(box)) << a.what;
                ASSERT_NE(QApplication::focusWidget(), nullptr) << a.what;
                a.answer(*box);
                QApplication::processEvents();
                EXPECT_FALSE(box->isVisible()) << a.what << " leaves the box open";
            });
            d->DeleteWorkspaceButton->click();
            EXPECT_TRUE(asked) << a.what;
            EXPECT_EQ(fs::exists(group / "a.qvw"), !a.deleted) << a.what;
        }
        ran = true;
        d->reject();
    });
    RunMainCommand(*main_, TCommandId::DeleteWorkspaceItem);
    EXPECT_TRUE(ran);
}

TEST_F(ToolWindows, WorkAreaScrollsToAChartBeyondItsEdgeAndASecondChartOpensInside) {
    QMdiArea* area = main_->MdiArea();
    window_->showNormal();
    window_->setGeometry(0, 0, area->viewport()->width() / 2, area->viewport()->height() / 2);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

    // A second chart: the tab bar shown with its tab takes the area's room; the window fits in what is left.
    TChartChildWindow* second = OpenChartWithTab(*main_, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(main_->ChartTabBar()->isVisible());
    EXPECT_TRUE(QRect(QPoint(0, 0), area->viewport()->size()).contains(second->geometry()))
        << second->x() << "," << second->y() << " " << second->width() << "x" << second->height() << " in "
        << area->viewport()->width() << "x" << area->viewport()->height();

    // A chart beyond the area's right and bottom edges can be scrolled to.
    window_->move(area->viewport()->width() - 80, area->viewport()->height() - 60);
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(QRect(QPoint(0, 0), area->viewport()->size()).contains(window_->geometry()))
        << "scrolled to the end, the whole chart is in sight";
}

TEST_F(ToolWindows, LogShowsItsNewestLineWhole) {
    const std::string tail(300, 'x');
    for (int i = 0; i < 40; ++i) Log().LogError("line " + std::to_string(i) + " " + tail);
    QApplication::processEvents();
    QTextEdit* text = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "QV Log" && w->isVisible()) text = w->findChild<QTextEdit*>("LogText");
    ASSERT_NE(text, nullptr) << "an error shows the log";
    // Lines longer than the window wrap: each is read whole, with no scrolling sideways.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << "a line runs past the window";
    EXPECT_GT(text->document()->lastBlock().layout()->lineCount(), 1) << "the long line wraps";
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum()) << "the newest line";
    Log().LogWarning("one more " + tail);
    QApplication::processEvents();
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
}

TEST_F(ToolWindows, WaveBandButtonComesUpWhenAnAutomaticFlipHidesItsPanel) {
    SaveCloseAndReopen(*main_->ScreenManager(), (std::filesystem::path(GetGroupsFolder()) / "flip.qvw").string());
    auto* wb = qobject_cast<QToolButton*>(main_->CommandWidget(TCommandId::WaveBandButton));
    QWidget* panel = main_->CommandWidget(TCommandId::WaveBandsPanel);
    ASSERT_TRUE(wb && panel);
    QTest::mouseClick(wb, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(wb->isChecked());
    // Flipping is offered once the workspace has its file.
    main_->UpdateCommandStates();
    RunMainCommand(*main_, TCommandId::AutoFlipAction);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(wb->isChecked()) << "the button stays down over a hidden panel";
    main_->CommandAction(TCommandId::AutoFlipAction)->trigger();  // stops flipping
    QApplication::processEvents();
    QTest::mouseClick(wb, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible()) << "one click shows it again";
    EXPECT_TRUE(wb->isChecked());
}

namespace tool_windows_ui_test {

class SwingPanelsAfterTools : public TLineToolsWindowFixture {
protected:
    QString Text(const char* name) const { return main_->findChild<QLabel*>(name)->text(); }
    void MoveTo(QPoint p) {
        QTest::mouseMove(box_, p);
        QApplication::processEvents();
    }
};

}  // namespace tool_windows_ui_test

using tool_windows_ui_test::SwingPanelsAfterTools;

TEST_F(SwingPanelsAfterTools, PromptsAndTheCrossHairPriceGoWithTheirToolAtOnce) {
    const QPoint a(box_->width() / 3, box_->height() / 2);
    MoveTo(a);
    const QString primary = Text("panSwingFileName"), reference = Text("panRefFileName");

    // "% of Price", a tool that ends with its second click; the mouse does not move after it.
    const int last = box_->View().LastVisibleBar;
    PressButton(TCommandId::xcmdPctPrice);
    ASSERT_NE(LineToolSlot().CurrentTool(), nullptr);
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
    MoveTo(At(last - 30));
    MoveTo(At(last - 20));
    EXPECT_TRUE(Text("panSwingFileName") != primary || Text("panRefFileName") != reference)
        << "the tool's prompt shows while it runs";
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 20));
    QApplication::processEvents();
    ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr) << "the tool ended";
    EXPECT_EQ(Text("panSwingFileName"), primary);
    EXPECT_EQ(Text("panRefFileName"), reference);

    // The cross-hair's price goes when the cross-hair is switched off.
    auto* cross = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::xcmdCrossHair));
    ASSERT_NE(cross, nullptr);
    QTest::mouseClick(cross, Qt::LeftButton);
    ASSERT_TRUE(window_->CrossHairOn());
    MoveTo(a);
    ASSERT_NE(Text("panSwingFileName"), primary) << "the price at the mouse";
    QTest::mouseClick(cross, Qt::LeftButton);
    ASSERT_FALSE(window_->CrossHairOn());
    EXPECT_EQ(Text("panSwingFileName"), primary);
    EXPECT_EQ(Text("panRefFileName"), reference);
}

TEST_F(SwingPanelsAfterTools, OptionDialogsShowTheirWholeTitles) {
    // Each dialog is measured while it shows, then cancelled.
    auto whole_title = [](QDialog& d) {
        EXPECT_GE(d.width(), TitleWidth(d.windowTitle())) << d.windowTitle().toStdString();
        d.reject();
    };
    RightClickDialog(qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::xcmdDates)),
                     "Bar Date-Price Label Options", whole_title);
    PressButton(TCommandId::xcmdFibPrice);
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    RightClickDialog(fib->WaveButton(2), "End of Wave 2 Price Projections", whole_title);
    fib->close();
}

TEST_F(ToolWindows, OverlaysDialogKeepsItsRightEdgeAtThePlusButtonAsRowsAreAdded) {
    QToolButton* plus = window_->ChartOverlaysButton();
    ASSERT_TRUE(plus && plus->isVisible());
    const int button_right = plus->mapToGlobal(QPoint(plus->width(), 0)).x();
    bool ran = false;
    WhenModalShown([&](QWidget* m) {
        auto* dialog = qobject_cast<TEditChartOverlays*>(m);
        ASSERT_NE(dialog, nullptr);
        auto right = [dialog] { return dialog->frameGeometry().x() + dialog->frameGeometry().width(); };
        EXPECT_EQ(right(), button_right);
        for (int added = 1; added <= 2; ++added) {
            // Gamma of the "Demo" portfolio, picked in the open-chart dialog.
            WhenModalShown([](QWidget* w) {
                auto* open = qobject_cast<TfrmOpenChart*>(w);
                ASSERT_NE(open, nullptr);
                open->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);
                open->findChild<QTableWidget*>("grdCharts")->selectRow(2);
                QTest::mouseClick(open->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            });
            QTest::mouseClick(dialog->findChild<QPushButton*>("xcmdNew"), Qt::LeftButton);
            ASSERT_EQ(dialog->RowCount(), added);
            EXPECT_EQ(right(), button_right) << added << " rows: the dialog grew past its \"+\" button";
        }
        ran = true;
        dialog->accept();
    });
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_TRUE(ran);
}

namespace tool_windows_ui_test {

class ReportManagerSize : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        // The report commands want the chart's primary swings, which the
        // swings plugin loads as the chart opens.
        RegisterSwings();
        ClearStartupFormMakers();
        InstallReportWindows();
        TMainWindowChartFixture::SetUp();
        CreateStartupForms(*main_);
        ASSERT_TRUE(box_->HasPrimarySwings());
    }
    void TearDown() override {
        if (TfrmRunReport* r = RunReportWindow()) r->hide();
        TMainWindowChartFixture::TearDown();
        StopProgramServices();
        ClearStartupFormMakers();
        PendingForms().ReportManager.Clear();
        for (const char* name : {"DTPAction", "FTBAction", "CTPAction"}) InstallCommandEntry(name, {});
        ResetChartWindowServices();
    }
};

}  // namespace tool_windows_ui_test

using tool_windows_ui_test::ReportManagerSize;

TEST_F(ReportManagerSize, OpensAtOneSizeWithEverySectionWhole) {
    QSize first;
    for (int time = 1; time <= 3; ++time) {
        main_->UpdateCommandStates();
        main_->CommandAction(TCommandId::DTPAction)->trigger();
        QApplication::processEvents();
        TfrmReportManager* m = ReportManagerWindow();
        ASSERT_TRUE(m && m->isVisible()) << time;
        if (time == 1) first = m->size();
        EXPECT_EQ(m->size(), first) << "opened the " << time << ". time";
        for (QGroupBox* section : m->findChildren<QGroupBox*>())
            EXPECT_GE(section->height(), section->minimumSizeHint().height()) << section->title().toStdString();
        EXPECT_GE(m->height(), m->minimumSizeHint().height());
        m->reject();
        QApplication::processEvents();
    }
}

// The Report Manager's first opening, with no room beside the main window
// (which fills the screen): it stands inside the work area's right edge at
// the size it shows at (its list's columns widen it as it shows), not over
// the main window's button panel beyond, and where every later opening stands.
TEST_F(ReportManagerSize, FirstOpeningIsPlacedForTheSizeItShowsAt) {
    main_->showNormal();
    const QRect screen = main_->screen()->availableGeometry();
    main_->setGeometry(screen);
    QApplication::processEvents();
    QPoint first;
    for (int time = 1; time <= 2; ++time) {
        main_->UpdateCommandStates();
        main_->CommandAction(TCommandId::DTPAction)->trigger();
        QApplication::processEvents();
        TfrmReportManager* m = ReportManagerWindow();
        ASSERT_TRUE(m && m->isVisible()) << time;
        const QWidget* viewport = main_->MdiArea()->viewport();
        const QRect work(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        const QRect frame = m->frameGeometry();
        EXPECT_LE(frame.x() + frame.width(), work.x() + work.width())
            << "opened the " << time << ". time at " << frame.x() << " with " << frame.width()
            << " pixels: past the work area's right edge at " << work.x() + work.width();
        EXPECT_GE(frame.x(), screen.x()) << time;
        if (time == 1) first = m->pos();
        EXPECT_EQ(m->pos(), first) << "opened the " << time << ". time";
        m->reject();
        QApplication::processEvents();
    }
}
