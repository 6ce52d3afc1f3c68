// The scan windows reached as a user reaches them: from the main window's
// Scans menu, over a demo portfolio of three daily charts; a result row's
// click opening its chart through the screen manager (messages 1028 and
// 1035); and Stop pressed halfway through a portfolio of 200 charts.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "common/tests/comma_locale.h"
#include "core/scripted_prompt.h"
#include "core/ui/date_field.h"
#include "live/scan_qv_osc.h"
#include "live/scan_roc.h"
#include "live/scan_tables.h"
#include "live/scan_wave.h"
#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "live/ui/scan_forms.h"
#include "live/ui/scan_host.h"
#include "live/ui/wave_scan_form.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/command_ids.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/folders.h"
#include "core/ui/desktop_open.h"
#include "core/ui/help.h"
#include "shell/tests/demo_chart_fixture.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/table_printer.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWindow>

#include <clocale>
#include <memory>
#include <set>

#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <fstream>

namespace scan_windows_ui_test {

using I = TCommandId;

// The helpers below find widgets by object name and drive them with simulated input. Their ASSERT
// macros leave only the helper, not the test that called it, so a test that depends on a later
// value checks that value itself.
class ScanWindowsUi : public TDemoChartFixture {
protected:
    // The base fixture runs first because it provides the chart database that the third chart goes
    // into. Swings and scan forms are registered before the main window is built, and the scan
    // host is installed on it before it is shown. A fatal failure here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        TDemoChartFixture::SetUp();
        ReadGlobalOptions();
        // A third daily chart that turns, so its swings have pivots.
        delta_ = AddTurningChart("Delta", {{1, 100}, {40, 140}, {65, 120}, {110, 170}, {135, 150}, {160, 185},
                                           {180, 160}, {200, 175}});
        RegisterSwings();
        RegisterScanForms();
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallScanHost(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
    // Takes things down in roughly the reverse order of SetUp. The workspace is closed while the
    // main window still exists, then the window is destroyed, then the global host, pending forms
    // and form makers are cleared so nothing carries over into the next test. The base fixture
    // goes last, since the window works on its charts.
    void TearDown() override {
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        SetScanHost(nullptr);
        PendingForms() = {};
        ClearStartupFormMakers();
        TDemoChartFixture::TearDown();
    }
    // Triggers the menu action, lets pending events run, then asks the main window for the window
    // of that kind. A wrong type or no window gives null with a non-fatal failure, because ASSERT
    // cannot be used in a function that returns a value; callers therefore assert on the result.
    template <class T>
    T* OpenFromMenu(I item, TScanWindow kind) {
        main_->CommandAction(item)->trigger();
        QApplication::processEvents();
        auto* form = qobject_cast<T*>(main_->ScanWindow(kind));
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(form->isVisible());
        }
        return form;
    }
    // Selects by the portfolio number kept in the item's Qt::UserRole data, not by the text shown.
    // A number that is not in the list leaves the current row as it was.
    static void ChoosePortfolio(QWidget* form, const char* list, int number) {
        auto* portfolios = form->findChild<QListWidget*>(list);
        ASSERT_TRUE(portfolios);
        for (int i = 0; i < portfolios->count(); ++i)
            if (portfolios->item(i)->data(Qt::UserRole).toInt() == number) portfolios->setCurrentRow(i);
    }
    // Requires the button to be enabled, since a click on a disabled button does nothing and the
    // test would go on to read old results. The click is delivered synchronously: whatever the
    // button's handler does, a whole scan included, is finished when this returns.
    static void Press(QWidget* form, const char* name) {
        auto* b = form->findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Row 0 of the table is the heading, so names start at row 1, and Cell takes the column before
    // the row. A table with only its heading gives an empty list.
    static std::vector<std::string> Names(const TStringTable& grid) {
        std::vector<std::string> names;
        for (int r = 1; r < grid.RowCount(); ++r) names.push_back(grid.Cell(0, r));
        return names;
    }
    // The last bar's date of the demo's daily charts.
    double LastDemoDate() const {
        // Chart number 3 is Beta, the first name the portfolio's scans list.
        auto beta = LoadScanChart(3, 'D', charts_->db);
        return beta->GetLastBar().Date;
    }
    // Serial dates count days from 30 December 1899, and the cast drops any time of day. Serial 2
    // gives 1 January 1900, and 45658 gives 1 January 2025.
    static QDate SerialToQDate(double serial) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(serial)); }
    // Types `text` key by key over the date field's text, as the user does.
    static void TypeDate(QWidget* form, const QString& text) {
        auto* date = form->findChild<TDateField*>();
        ASSERT_TRUE(date);
        // Simulated keys go to whichever widget has the focus, so the window is made active and
        // the field's focus is waited for before anything is typed.
        ASSERT_TRUE(ActivateForKeys(form));
        date->setFocus();
        ASSERT_TRUE(WaitFor([date] { return date->hasFocus(); }));
        // Ctrl+A selects the old text, so the first key typed replaces it instead of adding to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Held by pointer so that TearDown can destroy the window at a set point, before the base
    // fixture is taken down.
    std::unique_ptr<TQuovaneMainForm> main_;
    // The number AddTurningChart gave the Delta chart. Tests use it instead of a literal, as they
    // use 3 for Beta and 1 for Gamma.
    int32_t delta_ = 0;
};

TEST_F(ScanWindowsUi, RocScanListsTheDailyChartsOfThePortfolio) {
    auto* form = OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator);
    ASSERT_TRUE(form);
    ChoosePortfolio(form, "PortfolioGrid", charts_->demo);
    const double date = LastDemoDate();
    TypeDate(form, SerialToQDate(date).toString("M/d/yyyy"));
    form->findChild<QCheckBox*>("Daily")->setChecked(true);
    Press(form, "ScanButton");
    const TStringTable& grid = form->Grid();
    // The rows come in name order, not in chart number order: Beta is 3, Delta is delta_ and Gamma
    // is 1.
    ASSERT_EQ(Names(grid), (std::vector<std::string>{"Beta", "Delta", "Gamma"}));
    const TRocScanSettings s = form->Settings();
    for (int r = 1; r < grid.RowCount(); ++r) {
        // Maps a row back to its chart number, following the name order asserted above: row 1 is
        // 3, row 2 is delta_, row 3 is 1.
        const int32_t number = r == 1 ? 3 : r == 2 ? delta_ : 1;
        auto daily = LoadScanChart(number, 'D', charts_->db);
        // The expected row is computed from a freshly loaded chart with the form's own settings.
        // This checks that the window passes the right chart, date and settings to the model, not
        // the arithmetic of the model itself.
        EXPECT_EQ(grid.Row(r), RocScanRow(*daily, nullptr, nullptr, date, s)) << r;
    }
    EXPECT_TRUE(form->findChild<QPushButton*>("ExportCsvButton")->isEnabled());
    // Closing writes the section, the chosen portfolio with it.
    form->close();
    // The fallback of -1 differs from both expected values, so a key that was not written cannot
    // pass. The test does not touch MonthlyLowerPct, so the 20 is the value the window already
    // held.
    EXPECT_EQ(ReadMainIniInteger("ROCScan", "Portfolio", -1), charts_->demo);
    EXPECT_EQ(ReadMainIniInteger("ROCScan", "MonthlyLowerPct", -1), 20);
}

// The window keeps its width over scans, however long the name of the chart
// being read (the progress shows it); and Print, under a title of several
// lines (the portfolio, the standard chart), names the document after the
// first line, so a file printed to is proposed without a line break.
TEST_F(ScanWindowsUi, RocScanKeepsItsWidthAndPrintsUnderOneLineOfName) {
    AddTurningChart("Delta Consolidated Industrial Holdings of the Americas", {{1, 100}, {40, 140}, {80, 120}});
    auto* form = OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator);
    ASSERT_TRUE(form);
    ChoosePortfolio(form, "PortfolioGrid", charts_->demo);
    // Pending layout work is done before the width is measured; otherwise a late first layout
    // could look like growth caused by a scan.
    QApplication::processEvents();
    const int width = form->width();
    auto* charts = form->findChild<QListWidget*>("ChartGrid");
    ASSERT_TRUE(charts);
    ASSERT_GT(charts->count(), 0);
    charts->setCurrentRow(0);
    Press(form, "SelectStandard");
    // All three scans are compared with the width taken before the first, so a window that grew a
    // little with each scan would be caught too.
    for (int scan = 1; scan <= 3; ++scan) {
        Press(form, "ScanButton");
        QApplication::processEvents();
        EXPECT_EQ(form->width(), width) << "after scan " << scan;
    }
    QString doc_name;
    // Takes the place of the printer choice, notes the document name at the moment of asking and
    // returns false.
    SetPrinterChooser([&](QPrinter& printer, QWidget*) {
        doc_name = printer.docName();
        return false;
    });
    Press(form, "PrintButton");
    // The chooser holds a reference to the local doc_name, so it is removed before the test ends.
    SetPrinterChooser({});
    const QListWidgetItem* portfolio = form->findChild<QListWidget*>("PortfolioGrid")->currentItem();
    ASSERT_TRUE(portfolio);
    EXPECT_EQ(doc_name, "Portfolio: " + portfolio->text());
}

// The desktop's opener that takes six seconds to answer that no program
// opens the file (a stand-in on PATH): "Paste to Excel" and "Help Topics"
// return at once, the windows go on answering meanwhile, and each failure is
// told when the answer comes, with the file and the reason.
TEST_F(ScanWindowsUi, ASlowOpenerHoldsNothingUpAndItsAnswerIsTold) {
    // The script lies under the fixture's own folder and is found only because that folder is put
    // at the front of PATH further down.
    const std::filesystem::path bin = base_ / "opener";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nsleep 6\nexit 3\n";
    // Without the execute permission the script would be passed over in the search of PATH.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* was = std::getenv("PATH");
    // Puts PATH and the desktop opener back however the test ends, including the early return of a
    // failed ASSERT. The old PATH is copied into a string before setenv runs, because the pointer
    // from getenv may no longer be valid afterwards. SetDesktopOpener hands back the opener it
    // replaces, which is kept here for the destructor.
    struct TRestore {
        std::string path;
        TDesktopOpener opener;
        ~TRestore() {
            ::setenv("PATH", path.c_str(), 1);
            SetDesktopOpener(std::move(opener));
        }
    } restore{was ? was : "", SetDesktopOpener(nullptr)};
    ::setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);
    // The help file has to exist, so that the failure told is the opener's and not that of a
    // missing file.
    std::filesystem::create_directories(std::filesystem::path(HelpFilePath()).parent_path());
    std::ofstream(HelpFilePath()) << "topics";
    // Collects the messages in a list in place of dialogs, so the test can see both what was told
    // and when.
    TScriptedPrompt prompt;

    auto* form = OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator);
    ASSERT_TRUE(form);
    ChoosePortfolio(form, "PortfolioGrid", charts_->demo);
    form->findChild<QCheckBox*>("Daily")->setChecked(true);
    Press(form, "ScanButton");
    // The row count includes the heading, so more than 1 means there is at least one result to
    // paste.
    ASSERT_GT(form->Grid().RowCount(), 1);
    QElapsedTimer took;
    took.start();
    Press(form, "PasteButton");
    main_->CommandAction(I::HelpTopics1)->trigger();
    // Waiting for a single opener would already take 6000 ms, so a limit of 2000 ms tells the two
    // cases apart and leaves room for a slow machine.
    EXPECT_LT(took.elapsed(), 2000) << "the windows waited for the opener";

    // Meanwhile the windows answer: a timer of the event loop fires, and a
    // click of the scan window acts, before the opener has said anything.
    bool ticked = false;
    QTimer::singleShot(200, [&] { ticked = true; });
    // The two limits add up to about 3.5 seconds, well inside the opener's six, so the list of
    // messages must still be empty when it is checked below.
    EXPECT_TRUE(WaitFor([&] { return ticked; }, 1500));
    auto* daily = form->findChild<QCheckBox*>("Daily");
    // Clicks two pixels from the left edge, where the box itself is drawn; the middle of a wide
    // check box may lie beyond its label and miss. The box was ticked for the scan, so one click
    // clears it.
    QTest::mouseClick(daily, Qt::LeftButton, {}, QPoint(2, daily->height() / 2));
    EXPECT_FALSE(daily->isChecked());
    EXPECT_TRUE(prompt.messages.empty());

    // Even if the two openers ran one after the other, they would need about 12 seconds, which
    // fits within the 15 allowed.
    ASSERT_TRUE(WaitFor([&] { return prompt.messages.size() == 2; }, 15000)) << prompt.messages.size();
    const std::string workbook = (std::filesystem::path(GetExportFolder()) / "RocAndQVOscScan.xlsx").string();
    std::string paste_told, help_told;
    // The two answers may arrive in either order, so they are told apart by the word "workbook"
    // and not by position.
    for (const std::string& m : prompt.messages) (m.find("workbook") != std::string::npos ? paste_told : help_told) = m;
    EXPECT_EQ(paste_told, "The workbook is saved as \"" + workbook +
                              "\"; it could not be opened: no program for it is installed.");
    EXPECT_EQ(help_told, "No viewer could be started for the help file \"" + HelpFilePath() +
                             "\": no program for it is installed.");
}

// The scan date is found by stepping back from the last bar one day at a time, at most six steps,
// and not at all if that bar already falls on a Wednesday. The expected names come from running
// the model directly over the same charts.
TEST_F(ScanWindowsUi, DualTimeFrameScanRowsAndTheirClick) {
    auto* form = OpenFromMenu<TQVOscillatorWeeklytoDailyScanForm>(I::QVOscillatorWeeklytoDailyScanItem,
                                                                 TScanWindow::kDualTimeFrame);
    ASSERT_TRUE(form);
    ChoosePortfolio(form, "PortfolioDBGrid", charts_->demo);
    // The Wednesday before the demo's last bar.
    double date = LastDemoDate();
    while (civil::DayOfWeek(date) != 4) date -= 1;
    TypeDate(form, SerialToQDate(date).toString("MMddyyyy"));  // digits alone
    Press(form, "ScanButton");
    std::vector<std::string> expected;
    // The numbers stand in the name order of their charts, Beta, Delta, Gamma, because the names
    // are compared in order.
    for (int32_t number : {3, delta_, 1}) {
        auto daily = LoadScanChart(number, 'D', charts_->db);
        auto weekly = LoadScanChart(number, 'W', charts_->db);
        // A chart that gives no result adds no row, so the expected list may be shorter than three
        // or even empty. That is why the click below depends on there being a row.
        if (auto row = ScanChart(*daily, weekly.get(), date, form->Settings())) expected.push_back(row->name);
    }
    EXPECT_EQ(Names(form->Grid()), expected);
    // A row's chart name opens its chart (message 1028).
    if (form->Grid().RowCount() > 1) {
        auto* view = form->findChild<QTableWidget*>("resultsGrid");
        const size_t before = main_->ScreenManager()->WindowsInTabOrder().size();
        // The click goes to the viewport, because that is the part of an item view that receives
        // mouse events. Row 0 of the view is row 1 of the form's table, as the view keeps its
        // headings apart from its rows.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QApplication::processEvents();
        const auto windows = main_->ScreenManager()->WindowsInTabOrder();
        ASSERT_EQ(windows.size(), before + 1);
        std::vector<TChart*> open;
        main_->ScreenManager()->GetOpenCharts(open);
        EXPECT_EQ(open.back()->ChartNumber(), form->RowChartNumber(1));
    }
}

TEST_F(ScanWindowsUi, EndOfWaveScanAndTheScanChartMessages) {
    auto* form = OpenFromMenu<TWaveScanForm>(I::QVEOWScanner1, TScanWindow::kEndOfWave);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->WorkspaceMode());
    ChoosePortfolio(form, "DBGrid1", charts_->demo);
    // Object names are matched by case, so the different spellings of "Sw2" and "SW3" have to stay
    // as they are.
    for (const char* name : {"Sw2CheckBox", "SW3CheckBox"}) form->findChild<QCheckBox*>(name)->setChecked(true);
    Press(form, "ScanButton");
    // The rows are those of the model over the portfolio's charts in name order.
    TStringTable expected(1, kWaveColumns);
    for (const TChartRow& c : LoadScanCharts(charts_->db, charts_->demo, 0)) {
        auto chart = LoadScanChart(c.chart_no, c.type, charts_->db);
        // The callback runs once for each row found, so one chart can add several rows or none.
        ScanChartSwings(*chart, form->Options(), LoadWaveScanRanges(), {},
                        [&](const TWaveScanRow& row) { expected.AddRow(WaveScanCells(row)); });
    }
    // The counts must agree before the rows are compared, as the loop reads both tables up to the
    // expected count.
    ASSERT_EQ(form->Grid().RowCount(), expected.RowCount());
    for (int r = 1; r < expected.RowCount(); ++r) EXPECT_EQ(form->Grid().Row(r), expected.Row(r));
    EXPECT_TRUE(form->findChild<QPushButton*>("ExportButton")->isEnabled());

    // Message 1028 opens the chart with the degree's swings, 1035 with a swing file.
    ScanHost()->PostScanChart(delta_, 2);
    // The request is only posted, so the chart opens when the event queue is run.
    QApplication::processEvents();
    std::vector<TChart*> open;
    main_->ScreenManager()->GetOpenCharts(open);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->ChartNumber(), delta_);
    auto* window = qobject_cast<TChartChildWindow*>(main_->ScreenManager()->FindChartWindow(open[0]));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->ChartBox()->SwingsManager());
    EXPECT_EQ(window->ChartBox()->SwingsManager()->GetPrimaryDegree(), 2);

    // In workspace mode a row's click brings its window to the front.
    form->findChild<QRadioButton*>("ByWorkspaceButton")->setChecked(true);
    // Only the chart opened by the message above is in the workspace, so the list has one entry
    // and any rows of the next scan must belong to Delta.
    ASSERT_EQ(form->findChild<QListWidget*>("ChartsInWorkspaceListBox")->count(), 1);
    Press(form, "ScanButton");
    for (int r = 1; r < form->Grid().RowCount(); ++r) EXPECT_EQ(form->Grid().Cell(0, r), "Delta");
    if (form->Grid().RowCount() > 1) {
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        // With no window active beforehand, finding this one active afterwards can only come from
        // the click.
        main_->MdiArea()->setActiveSubWindow(nullptr);
        form->ClickCell(1, 3);
        QApplication::processEvents();
        EXPECT_EQ(main_->ScreenManager()->GetActiveChild(), window);
        // The row's swings are shown, after the question when they differ.
        const int degree = std::stoi(form->Grid().Cell(13, 1));
        // Column 13 holds the row's degree as text. The chart already shows degree 2, so a row of
        // degree 2 asks nothing; a row of degree 3 asks once, gets the scripted Yes, and the
        // primary degree becomes 3.
        EXPECT_EQ(prompt.questions.size(), degree == 2 ? 0u : 1u);
        EXPECT_EQ(window->ChartBox()->SwingsManager()->GetPrimaryDegree(), degree);
    }
}

// A result row's chart comes to the front of the main window and takes the
// keys; the scan window stays up, owned by the main window, which therefore
// never comes over it (Show Log raising the main window would hide it).
TEST_F(ScanWindowsUi, ChartOfAnEndOfWaveRowComesToTheFrontWithTheKeyboard) {
    auto* form = OpenFromMenu<TWaveScanForm>(I::QVEOWScanner1, TScanWindow::kEndOfWave);
    ASSERT_TRUE(form);
    // The native window has to exist before its owner can be read from it.
    ASSERT_TRUE(form->windowHandle());
    EXPECT_EQ(form->windowHandle()->transientParent(), main_->windowHandle()) << "the scan window has no owner";
    EXPECT_EQ(form->windowType(), Qt::Dialog) << "a window the window system keeps above its owner";
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    ChoosePortfolio(form, "DBGrid1", charts_->demo);
    for (const char* name : {"Sw2CheckBox", "SW3CheckBox"}) form->findChild<QCheckBox*>(name)->setChecked(true);
    Press(form, "ScanButton");
    ASSERT_GT(form->Grid().RowCount(), 1) << "the demo portfolio gives rows";
    // The scan window is given the keyboard first, so that its move to the main window below is a
    // real change.
    ASSERT_TRUE(ActivateForKeys(form));
    auto* view = form->findChild<QTableWidget*>("resultsGrid");
    ASSERT_TRUE(view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    // No chart is open when this test begins, so the first window counted is the one the click
    // opened.
    ASSERT_TRUE(WaitFor([&] { return main_->ScreenManager()->WindowsInTabOrder().size() == 1; }));
    auto* window = qobject_cast<TChartChildWindow*>(main_->ScreenManager()->WindowsInTabOrder().front());
    ASSERT_TRUE(window);
    EXPECT_EQ(main_->ScreenManager()->GetActiveChild(), window);
    // The window system changes the active window in its own time, so this is waited for and not
    // read at once.
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == main_.get(); }))
        << "the keyboard stayed with " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    EXPECT_EQ(QApplication::focusWidget(), window->ChartBox()) << "the chart takes the keys";
}

TEST_F(ScanWindowsUi, StopEndsTheScanAfterTheCurrentChart) {
    // 200 daily charts over one data file of 2,500 bars.
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2010, 1, 4), 2500, 50, 0.01f);
    csi::WriteFolder(base_ / "many", {{"MANY CO", "MANY", bars}});
    const int32_t portfolio = AddPortfolio(charts_->db, "Many");
    // All 200 records point to the same data file. The names run from C000 to C199 with leading
    // zeros, so name order is also number order, which the check of the last row relies on.
    for (int i = 0; i < 200; ++i) {
        TChartRec rec;
        char name[16];
        std::snprintf(name, sizeof name, "C%03d", i);
        rec.SetName(name);
        rec.Type = 'D';
        rec.PortfolioNo = portfolio;
        rec.Vendor = "CSI";
        rec.Dir = (base_ / "many").string();
        rec.File = "MANY CO";
        rec.Insert(charts_->db);
    }
    auto* form = OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator);
    ASSERT_TRUE(form);
    ChoosePortfolio(form, "PortfolioGrid", portfolio);
    auto* progress = form->findChild<QLabel*>("ProgressLabel");
    std::vector<QString> seen;
    QTimer watch;
    // An interval of 0 makes the timer fire whenever the event loop gets a turn. The scan runs
    // inside the Press below, so the timer can only act if the scan lets events through while it
    // works.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Keeps a text only when it differs from the last one, so the length of the list counts
        // changes of the progress and not ticks of the timer.
        if (seen.empty() || seen.back() != progress->text()) seen.push_back(progress->text());
        if (progress->text().startsWith("Scanning 100 of 200")) {
            QTest::mouseClick(form->findChild<QPushButton*>("StopButton"), Qt::LeftButton);
            watch.stop();
        }
    });
    watch.start();
    Press(form, "ScanButton");
    // Needed when the scan ends without reaching chart 100, as the timer would otherwise still be
    // running.
    watch.stop();
    // Charts are counted from 1 but named from C000, so the 100th is C099. It is finished after
    // the click and lands in row 100, making 101 rows with the heading.
    EXPECT_EQ(form->Grid().RowCount(), 1 + 100) << "the chart being read when Stop was pressed is kept";
    EXPECT_EQ(form->Grid().Cell(0, 100), "C099");
    EXPECT_GE(seen.size(), 3u) << "the progress advanced";
    EXPECT_FALSE(form->findChild<QPushButton*>("StopButton")->isEnabled());
    EXPECT_TRUE(form->findChild<QPushButton*>("ScanButton")->isEnabled());
}

// What the desktop does to the scan windows when the main window is
// minimized and restored: each is minimized with it and shown again.
void MinimizeAndRestore(QWidget* w) {
    w->setWindowState(Qt::WindowMinimized);
    // Events are run after each change of state, so the window handles being minimized before it
    // is told to come back.
    QApplication::processEvents();
    w->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
}

// Each scan window shows one title bar: its roll-up bar with its caption,
// and no window manager's title bar above it.
TEST_F(ScanWindowsUi, EveryScanWindowShowsOneTitleBar) {
    // The openers return different form types; wrapping each in a function returning QWidget* lets
    // one loop handle them all.
    const struct {
        const char* caption;
        std::function<QWidget*()> open;
    } kWindows[] = {
        {"QV Dual Time Frame Momentum Reversal Scan",
         [&] { return OpenFromMenu<TQVOscillatorWeeklytoDailyScanForm>(I::QVOscillatorWeeklytoDailyScanItem,
                                                                       TScanWindow::kDualTimeFrame); }},
        {"Roc And QV Oscillator Scan",
         [&] { return OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator); }},
        {"End of Wave Scan", [&] { return OpenFromMenu<TWaveScanForm>(I::QVEOWScanner1, TScanWindow::kEndOfWave); }},
    };
    for (const auto& w : kWindows) {
        QWidget* form = w.open();
        ASSERT_TRUE(form) << w.caption;
        EXPECT_EQ(form->windowTitle().toStdString(), w.caption);
        auto* bar = form->findChild<TRollBar*>("RollBar");
        ASSERT_TRUE(bar) << w.caption;
        EXPECT_TRUE(bar->isVisible()) << w.caption;
        EXPECT_EQ(bar->Caption().toStdString(), w.caption);
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint)) << w.caption << ": a second title bar";
        ASSERT_TRUE(form->windowHandle()) << w.caption;
        // The flag is checked on the native window as well as on the widget, since the native one
        // is what the window manager goes by.
        EXPECT_TRUE(form->windowHandle()->flags().testFlag(Qt::FramelessWindowHint)) << w.caption;
        form->close();
    }
}

TEST_F(ScanWindowsUi, TypedValuesAndResultsStayWhenTheWindowsComeBackFromMinimized) {
    // A null field or check means the window has no such step in this test, and the loop skips it.
    struct Window {
        const char* caption;
        std::function<QWidget*()> open;
        const char* list;   // the portfolio list
        const char* field;  // a length or band field typed into
        const char* grid;   // the results
        const char* check;  // a box to tick before the scan
    };
    const Window kWindows[] = {
        {"dual time frame",
         [&] { return OpenFromMenu<TQVOscillatorWeeklytoDailyScanForm>(I::QVOscillatorWeeklytoDailyScanItem,
                                                                       TScanWindow::kDualTimeFrame); },
         "PortfolioDBGrid", "RSILength", "resultsGrid", nullptr},
        {"ROC and oscillator",
         [&] { return OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator); },
         "PortfolioGrid", "DailyUpperPct", "ResultsGrid", "Daily"},
        {"end of wave", [&] { return OpenFromMenu<TWaveScanForm>(I::QVEOWScanner1, TScanWindow::kEndOfWave); },
         "DBGrid1", nullptr, "resultsGrid", nullptr},
    };
    for (const Window& w : kWindows) {
        QWidget* form = w.open();
        ASSERT_TRUE(form) << w.caption;
        ChoosePortfolio(form, w.list, charts_->demo);
        QSpinBox* typed = w.field ? form->findChild<QSpinBox*>(w.field) : nullptr;
        if (w.field) {
            ASSERT_TRUE(typed) << w.caption << " " << w.field;
            typed->setFocus();
            // Selecting the old number makes "21" replace it. The Tab then leaves the field, which
            // ends the edit before the value is read.
            typed->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), "21");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(typed->value(), 21) << w.caption;
        }
        if (w.check) form->findChild<QCheckBox*>(w.check)->setChecked(true);
        // A window without a date field gives null here, and the date steps are passed over.
        auto* date = form->findChild<TDateField*>();
        if (date) TypeDate(form, SerialToQDate(LastDemoDate()).toString("M/d/yyyy"));
        const QDate date_set = date ? date->Date() : QDate();
        Press(form, "ScanButton");
        auto* grid = form->findChild<QTableWidget*>(w.grid);
        ASSERT_TRUE(grid) << w.caption;
        // Only compared with the count after restoring, so the test does not depend on how many
        // rows the scan finds.
        const int rows = grid->rowCount();
        const auto* portfolios = form->findChild<QListWidget*>(w.list);
        const int portfolio_row = portfolios ? portfolios->currentRow() : -1;

        MinimizeAndRestore(form);
        ASSERT_TRUE(form->isVisible()) << w.caption;
        if (typed) { EXPECT_EQ(typed->value(), 21) << w.caption << ": the typed length stays"; }
        if (date) { EXPECT_EQ(date->Date(), date_set) << w.caption << ": the date stays"; }
        EXPECT_EQ(grid->rowCount(), rows) << w.caption << ": the results stay";
        if (portfolios) { EXPECT_EQ(portfolios->currentRow(), portfolio_row) << w.caption; }
        form->close();
    }
}

// The scan date of both date scans typed under each locale: an impossible
// date is refused naming "Scan date", the window stays and nothing is
// scanned; the same date typed right scans.
class ScanDateTyping : public ScanWindowsUi, public ::testing::WithParamInterface<const char*> {
protected:
    // The locale is set first, so the charts, settings and windows are all set up under it.
    void SetUp() override {
        locale_ = std::make_unique<TScopedLocale>(LC_ALL, GetParam());
        ScanWindowsUi::SetUp();
    }
    // The opposite order to SetUp: the locale is released only after the windows and the fixture
    // are gone.
    void TearDown() override {
        ScanWindowsUi::TearDown();
        locale_.reset();
    }

private:
    std::unique_ptr<TScopedLocale> locale_;
};
INSTANTIATE_TEST_SUITE_P(Locales, ScanDateTyping, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(ScanDateTyping, AnImpossibleScanDateIsRefusedAndARightOneScans) {
    struct Window {
        const char* caption;
        std::function<QWidget*()> open;
        const char* list;
        std::function<int()> rows;
    };
    // Filled in by the open functions below. The row counters read them through references, so
    // they may be called only after their window has been opened.
    TRocAndQVOscScanForm* roc = nullptr;
    TQVOscillatorWeeklytoDailyScanForm* dual = nullptr;
    const Window kWindows[] = {
        {"rate of change",
         [&] { return roc = OpenFromMenu<TRocAndQVOscScanForm>(I::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator); },
         "PortfolioGrid", [&] { return roc->Grid().RowCount(); }},
        {"dual time frame",
         [&] {
             return dual = OpenFromMenu<TQVOscillatorWeeklytoDailyScanForm>(I::QVOscillatorWeeklytoDailyScanItem,
                                                                           TScanWindow::kDualTimeFrame);
         },
         "PortfolioDBGrid", [&] { return dual->Grid().RowCount(); }},
    };
    for (const Window& w : kWindows) {
        // A new prompt for each window, so messages from one cannot be counted for the other.
        TScriptedPrompt prompt;
        QWidget* form = w.open();
        ASSERT_TRUE(form) << w.caption;
        ChoosePortfolio(form, w.list, charts_->demo);
        // Only the first round has roc set, as it is cleared at the end of that round; the dual
        // window is scanned without this box.
        if (roc) roc->findChild<QCheckBox*>("Daily")->setChecked(true);
        // February 30 with slashes, the same date as digits alone, and a month 13, so both ways of
        // typing are refused.
        for (const char* typed : {"2/30/2026", "02302026", "13/13/2026"}) {
            TypeDate(form, typed);
            Press(form, "ScanButton");
            ASSERT_EQ(prompt.messages.size(), 1u) << w.caption << " " << typed;
            EXPECT_NE(prompt.messages[0].find("\"Scan date\""), std::string::npos) << prompt.messages[0];
            EXPECT_TRUE(form->isVisible()) << w.caption;
            // One row is just the heading, so a count of at most 1 means no result was added.
            EXPECT_LE(w.rows(), 1) << w.caption << " " << typed << ": scanned with another date";
            // Cleared so that the next date is again expected to give exactly one message.
            prompt.messages.clear();
        }
        const QDate last = SerialToQDate(LastDemoDate());
        TypeDate(form, last.toString("MMddyyyy"));
        Press(form, "ScanButton");
        // The text after << is evaluated only when the check fails, and then the list has a first
        // message to show.
        EXPECT_TRUE(prompt.messages.empty()) << w.caption << ": " << prompt.messages.front();
        EXPECT_EQ(form->findChild<TDateField*>()->Date(), last) << w.caption;
        // The digits come back in the field's own form: typed as 01052026, a date would read
        // 1/5/2026.
        EXPECT_EQ(form->findChild<TDateField*>()->text(), last.toString("M/d/yyyy")) << w.caption;
        form->close();
        roc = nullptr;
    }
}

}  // namespace scan_windows_ui_test
