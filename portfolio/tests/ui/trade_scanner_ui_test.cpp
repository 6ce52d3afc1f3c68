// The trade scanner's windows driven as a user drives them: opened through
// the program's trade-scanner slot in both modes, ticking on one page while
// the other is shown, the checks kept across a restart, the right click that
// edits an alert formula, progress and Cancel over a portfolio of 50 charts,
// and the result window's sorting, CSV export and printing.
#include "core/date_locale.h"
#include "core/prompt.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "portfolio/scanner.h"
#include "portfolio/tests/scanner_fixture.h"
#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/portfolio_main_form.h"
#include "portfolio/ui/scan_formula_edit_form.h"
#include "portfolio/ui/scan_results_form.h"
#include "portfolio/ui/set_studies_form.h"
#include "portfolio/ui/trade_scanner.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/tests/unreadable_condition.h"
#include "studies/tests/ui/unreadable_condition_label.h"
#include "tools/ui/table_printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QCalendarWidget>
#include <QToolButton>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace trade_scanner_ui_test {

using fixtures::Day;

// The base fixture for the window tests. Set-up puts the scanner into the program's slot and
// TearDown empties it again. The windows under test run their own event loops, so a test must arm
// its handler before the call that opens the window; that call returns once the handler has closed
// it, and the checks follow.
class TradeScannerUi : public scanner_fixture::TScannerBase {
protected:
    void SetUp() override {
        TestApp();
        TScannerBase::SetUp();
        InstallTradeScanner();
    }
    void TearDown() override {
        // The slot and the printer chooser outlive the test object, so both are reset here. The
        // print test's chooser holds a reference to a local string, which is gone by the time
        // TearDown runs.
        TradeScannerEntry() = nullptr;
        SetPrinterChooser(nullptr);
        TScannerBase::TearDown();
    }
    // ASSERT_TRUE leaves this helper, not the test that called it. A missing or disabled button is
    // recorded as a failure and the caller runs on without the click.
    static void Press(QWidget* form, const char* name) {
        auto* b = form->findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Sets the check on the item itself instead of clicking, so it also works on a list whose page
    // is hidden. Rows count the headings, so row 0 is a heading and not a study.
    static void Tick(QListWidget* list, int row, bool on = true) {
        list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Gives row numbers in ascending order, counted with the headings as in Tick, so the two can
    // be compared directly.
    static std::vector<int> Ticked(QListWidget* list) {
        std::vector<int> rows;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) rows.push_back(i);
        return rows;
    }
    // Clicks the first row whose first cell equals the name. The form must be shown first, since
    // the click needs a row rectangle that has been laid out.
    static void SelectPortfolio(TfrmSetStudies& form, const QString& name) {
        auto* grid = form.findChild<QTableWidget*>("PortfolioGrid");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == name) {
                // visualItemRect is in the viewport's coordinates, so the click goes to the
                // viewport and not to the table, whose origin differs by its headers.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(r, 0)).center());
                return;
            }
        ADD_FAILURE() << "no portfolio " << name.toStdString();
    }
    // What the result window showed when it came up; it is closed then.
    struct TShownResults {
        QString title, period;
        std::vector<std::string> names;
    };
    // Call this before the press that starts the scan. The texts are copied because the window is
    // closed at the end of the handler, and `shown` must live until then because it is held by
    // reference.
    static void CloseResultsWhenShown(TShownResults& shown) {
        WhenShown<TfrmScanResults>([&shown](TfrmScanResults* results) {
            shown.title = results->windowTitle();
            shown.period = results->findChild<QLabel*>("PeriodLabel")->text();
            const TStringTable& t = results->Results().Table();
            // Starts past row 0, so a scan that found nothing leaves names empty and names[0] is
            // the first result. Cell takes the column first, then the row.
            for (int r = 1; r < t.RowCount(); ++r) shown.names.push_back(t.Cell(0, r));
            QTest::mouseClick(results->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        }, 3 * kTestWaitMs);   // the scan runs first: minutes under a loaded sanitizer build
    }
    // Binary mode keeps the "\r\n" line ends of an export as they are on disk. A file that can't
    // be opened gives an empty string, so callers check that it exists first.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The daily scan file holds one formula, `name` with `clause_text`.
    static void WriteDailyScan(const std::string& name, const std::string& clause_text) {
        // The tests call this before they build the form, so that the form's daily list comes up
        // with a heading and this formula. The Add reaches the disk with SaveToFile.
        TFormulaList daily(GetFormulasFolder() + kDailyScanFile);
        daily.Add(TFormulaItem(name, "", "Days", clause_text, false, false, ""));
        daily.SaveToFile();
    }
    // The alert scanner's set-up window shown, with its daily list of two rows.
    static QListWidget* DailyListOf(TfrmSetStudies& form) {
        // Null stands for a window that did not come up, a missing list or a row count other than
        // two. Once the pointer is tested, row 0 is the heading and item(1) is the formula.
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) return nullptr;
        auto* daily = form.findChild<QListWidget*>("DailyList");
        return daily && daily->count() == 2 ? daily : nullptr;
    }
};

TEST_F(TradeScannerUi, TheSlotShowsTheScannerInEitherMode) {
    struct Seen {
        QString title, label;
        // These defaults are the opposite of what both modes expect, and kind starts at -1, which
        // is neither 0 nor 1. If the handler never ran, the checks below fail instead of passing
        // on leftovers.
        bool label_shown = false, kind_shown = true;
        int kind = -1, daily_rows = 0;
    };
    for (const char* mode : {"SCAN", "ALERTSCAN"}) {
        Seen seen;
        WhenModalShown([&seen](QWidget* w) {
            auto* form = qobject_cast<TfrmSetStudies*>(w);
            ASSERT_TRUE(form);
            seen.title = form->windowTitle();
            seen.label = form->findChild<QLabel*>("ModeLabel")->text();
            seen.label_shown = form->findChild<QLabel*>("ModeLabel")->isVisible();
            seen.kind_shown = form->findChild<QComboBox*>("KindBox")->isVisible();
            seen.kind = form->findChild<QComboBox*>("KindBox")->currentIndex();
            seen.daily_rows = form->findChild<QListWidget*>("DailyList")->count();
            // Nothing is ticked yet in this fresh window, so there is nothing to scan.
            EXPECT_FALSE(form->findChild<QPushButton*>("ScanButton")->isEnabled());
            EXPECT_EQ(form->ScanDate(), QDate::currentDate());
            // Closing the window ends its modal loop, and only then does ShowTradeScanner return
            // and let the checks on `seen` run.
            Press(form, "CancelButton");
        });
        ShowTradeScanner(mode, nullptr);
        const bool alerts = std::string(mode) == "ALERTSCAN";
        EXPECT_EQ(seen.title, alerts ? "QV Alert Scanner - Portfolio - [Another]" : "QV Setup Scanner - Portfolio - [Another]");
        EXPECT_EQ(seen.label, alerts ? "Scan For Alerts" : "Scan For Setups");
        EXPECT_TRUE(seen.label_shown);
        EXPECT_FALSE(seen.kind_shown);
        EXPECT_EQ(seen.kind, alerts ? 1 : 0);
        EXPECT_EQ(seen.daily_rows, alerts ? 0 : 28) << "three headings and 25 studies; no alert file";
    }
}

// The calendar's title reads the month and the year with nothing drawn
// between them (no menu arrow under the month's last letter).
TEST_F(TradeScannerUi, TheCalendarTitleIsTheMonthAndTheYearAlone) {
    // Set near the end of the handler. It stays false if the window never came up, which would
    // otherwise leave the pixel check silently skipped.
    bool looked = false;
    WhenModalShown([&looked](QWidget* w) {
        auto* form = qobject_cast<TfrmSetStudies*>(w);
        ASSERT_TRUE(form);
        auto* month = form->findChild<QToolButton*>("qt_calendar_monthbutton");
        ASSERT_TRUE(month && month->isVisible());
        const QImage image = month->grab().toImage();
        // The right edge of a text centred on the button: with a width of 100 and a text of 60 it
        // is (100 + 60) / 2 = 80, and the search below starts at 82.
        const int text_right = (month->width() + month->fontMetrics().horizontalAdvance(month->text())) / 2;
        // A pixel just inside the top right corner, clear of the text, gives the background colour
        // to compare with.
        const QColor face = image.pixelColor(image.width() - 2, 2);
        int marks = 0;
        // Two pixels are left out at the borders so that the button's edge is not counted as a
        // mark.
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = text_right + 2; x < image.width() - 2; ++x) {
                const QColor c = image.pixelColor(x, y);
                // The comparison adds 0 or 1, so marks counts pixels. The three channel
                // differences are summed: 30 + 20 + 10 = 60 is still background, 61 is a mark.
                // This lets slight shading pass.
                marks += std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) +
                             std::abs(c.blue() - face.blue()) > 60;
            }
        EXPECT_EQ(marks, 0) << "nothing drawn after \"" << month->text().toStdString() << "\"";
        looked = true;
        Press(form, "CancelButton");
    });
    ShowTradeScanner("SCAN", nullptr);
    EXPECT_TRUE(looked);
}

// The scan date is picked on the calendar by the arrows; digits typed on it
// pick no other day behind the user's back.
TEST_F(TradeScannerUi, TheScanDateIsPickedNotTypedOnTheCalendar) {
    bool looked = false;
    WhenModalShown([&looked](QWidget* w) {
        auto* form = qobject_cast<TfrmSetStudies*>(w);
        ASSERT_TRUE(form);
        auto* calendar = form->findChild<QCalendarWidget*>("ScanCalendar");
        ASSERT_TRUE(calendar);
        // Typed keys go to the focus widget of the active window, so the form has to be active
        // before the calendar is given the focus.
        ASSERT_TRUE(ActivateForKeys(form));
        form->SetScanDate(QDate(2027, 3, 14));
        calendar->setFocus();
        // The focus may settle on a child of the calendar instead of the calendar itself, and it
        // may arrive late, so both places are accepted and waited for.
        ASSERT_TRUE(WaitFor([calendar] {
            return QApplication::focusWidget() == calendar || calendar->isAncestorOf(QApplication::focusWidget());
        }));
        QTest::keyClicks(QApplication::focusWidget(), "20270230");
        QApplication::processEvents();
        EXPECT_EQ(calendar->selectedDate(), QDate(2027, 3, 14));
        // The arrow moves the date from the 14th to the 13th. That also proves that keys reach the
        // calendar, so the unchanged date above is not merely the result of lost keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        EXPECT_EQ(calendar->selectedDate(), QDate(2027, 3, 13));
        looked = true;
        Press(form, "CancelButton");
    });
    ShowTradeScanner("SCAN", nullptr);
    EXPECT_TRUE(looked);
}

TEST_F(TradeScannerUi, TheProgramInAScanModeShowsOnlyTheScannerAndEndsWithIt) {
    for (const char* mode : {"SCAN", "ALERTSCAN"}) {
        TFolimarProgram program({"chan", mode}, charts_->db, (root_ / "QV.INI").string());
        int quits = 0;
        // Counts the calls instead of ending the test process. The exact count of 1 below also
        // catches a program that asks to quit twice.
        program.quit = [&] { ++quits; };
        QString title;
        bool alerts = false, manager_shown = true;
        // Armed before Start, because the scanner opens as part of starting in a scan mode. The
        // main form is looked at while the scanner is up, which is when it must stay hidden.
        WhenModalShown([&](QWidget* w) {
            auto* form = qobject_cast<TfrmSetStudies*>(w);
            ASSERT_TRUE(form);
            title = form->windowTitle();
            alerts = form->Lists().Alerts();
            manager_shown = program.MainForm()->isVisible();
            form->close();
        });
        ASSERT_TRUE(program.Start());
        WaitFor([&] { return quits != 0; });
        EXPECT_EQ(quits, 1) << "closing the scanner ends the program";
        EXPECT_EQ(title, std::string(mode) == "SCAN" ? "QV Setup Scanner - Portfolio - [Another]"
                                                     : "QV Alert Scanner - Portfolio - [Another]");
        EXPECT_EQ(alerts, std::string(mode) == "ALERTSCAN");
        EXPECT_FALSE(manager_shown);
    }
}

TEST_F(TradeScannerUi, TickingOnDailyWhileWeeklyIsShownScansTheWeeklyList) {
    // 2 opens the setup scanner, as the title check below shows; the alert tests pass 3.
    TfrmSetStudies form(2);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    SelectPortfolio(form, "Demo");
    EXPECT_EQ(form.windowTitle(), "QV Setup Scanner - Portfolio - [Demo]");
    auto* pages = form.findChild<QTabWidget*>("Pages");
    auto* daily = form.findChild<QListWidget*>("DailyList");
    auto* weekly = form.findChild<QListWidget*>("WeeklyList");
    // Page 1 is the weekly list. From here the daily list is hidden, and the tick on it is made
    // behind the shown page.
    pages->setCurrentIndex(1);
    EXPECT_FALSE(daily->item(0)->flags() & Qt::ItemIsEnabled) << "headings are disabled";
    Tick(daily, 6);
    // The button counts the hidden page's tick too, so a scan can be started while the shown page
    // has nothing ticked. The scan below does just that.
    EXPECT_TRUE(form.findChild<QPushButton*>("ScanButton")->isEnabled());
    // All and None act on the page shown only.
    Press(&form, "AllButton");
    // The 25 studies are ticked and the disabled headings are left out.
    EXPECT_EQ(Ticked(weekly).size(), 25u);
    Press(&form, "NoneButton");
    EXPECT_TRUE(Ticked(weekly).empty());
    EXPECT_EQ(Ticked(daily), (std::vector<int>{6}));

    form.SetScanDate(QDate(2022, 6, 3));
    TShownResults shown;
    CloseResultsWhenShown(shown);
    Press(&form, "ScanButton");
    EXPECT_EQ(shown.period, "Weekly Scan") << "the page shown decides the period";
    EXPECT_EQ(shown.title, "Scan Results - Portfolio - [Demo] 6/3/2022");
    EXPECT_TRUE(shown.names.empty()) << "nothing ticked on the weekly list";

    pages->setCurrentIndex(0);
    // The assignment empties the record and yields the same object, so the second window does not
    // add its names to those of the first.
    CloseResultsWhenShown(shown = {});
    Press(&form, "ScanButton");
    EXPECT_EQ(shown.period, "Daily Scan");
}

TEST_F(TradeScannerUi, ChecksSurviveARestart) {
    {
        TfrmSetStudies form(2);
        form.show();
        // Different rows on the two lists, so that lists stored or restored in each other's place
        // would show.
        Tick(form.findChild<QListWidget*>("DailyList"), 6);
        Tick(form.findChild<QListWidget*>("WeeklyList"), 9);
        form.SetScanDate(QDate(2022, 6, 4));
        TShownResults shown;
        CloseResultsWhenShown(shown);
        Press(&form, "ScanButton");
    }
    // The first form was destroyed with its block. The checks found here can therefore come only
    // from what was stored, which is what a restart relies on.
    TfrmSetStudies form(2);
    form.show();
    EXPECT_EQ(Ticked(form.findChild<QListWidget*>("DailyList")), (std::vector<int>{6}));
    EXPECT_EQ(Ticked(form.findChild<QListWidget*>("WeeklyList")), (std::vector<int>{9}));
    EXPECT_TRUE(form.findChild<QPushButton*>("ScanButton")->isEnabled());
}

TEST_F(TradeScannerUi, ARightClickEditsTheAlertFormula) {
    WriteDailyScan("Up Day", clauses::EncodeFixedStringClause("CL>OP", "up"));
    TfrmSetStudies form(3);
    QListWidget* daily = DailyListOf(form);
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->item(1)->text(), "    Up Day");
    QString title;
    bool has_frame = false;
    WhenModalShown([&](QWidget* w) {
        ASSERT_TRUE(w);
        title = w->windowTitle();
        has_frame = w->findChild<QWidget*>("EditFormulaFrame") != nullptr;
        QTest::mouseClick(w->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    // The editor opens inside this click and the click returns after the handler's Cancel, so
    // title and has_frame are filled when they are checked.
    QTest::mouseClick(daily->viewport(), Qt::RightButton, {}, daily->visualItemRect(daily->item(1)).center());
    EXPECT_EQ(title, "Edit");
    EXPECT_TRUE(has_frame);
}

// A scan formula whose clause text the editor cannot read (a price clause
// written "41,63" by an earlier build) opens as its text and why; after Ok
// or Cancel the next right click finds it as it was stored.
TEST_F(TradeScannerUi, AnUnreadableScanFormulaSurvivesOkAndCancel) {
    const std::string unreadable = unreadable_condition::CommaPriceClauseText();
    WriteDailyScan("Old Day", unreadable);
    TfrmSetStudies form(3);
    QListWidget* daily = DailyListOf(form);
    ASSERT_TRUE(daily);
    // The last opening finds what the Cancel before it left.
    for (const char* button : {"OkButton", "CancelButton", "CancelButton"}) {
        SCOPED_TRACE(button);
        bool shown = false;
        WhenModalShown([&](QWidget* w) {
            auto* editor = qobject_cast<TEditFormulaForm*>(w);
            ASSERT_NE(editor, nullptr);
            shown = true;
            EXPECT_TRUE(unreadable_condition::TellsUnreadable(editor, unreadable_condition::kCommaPriceShown,
                                                                unreadable_condition::kCommaPriceWhy));
            // The editor must hand back the stored text itself, not an empty or rebuilt clause, or
            // Ok would write something else over the formula.
            EXPECT_EQ(editor->ClauseText(), unreadable);
            QTest::mouseClick(editor->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        QTest::mouseClick(daily->viewport(), Qt::RightButton, {}, daily->visualItemRect(daily->item(1)).center());
        ASSERT_TRUE(shown);
        // Read afresh from the file, so the check sees what is on disk and not what the window
        // holds in memory. The count comes first because the next line reads entry 0.
        const TFormulaList stored(GetFormulasFolder() + kDailyScanFile);
        ASSERT_EQ(stored.Count(), 1);
        EXPECT_EQ(stored.GetSyntaxFormula(0), unreadable);
    }
}

TEST_F(TradeScannerUi, CancelStopsTheScanWithinAChartAndShowsTheRowsSoFar) {
    // 50 daily charts over one data file.
    const std::vector<TBar> bars = fixtures::Weekdays(Day(2021, 1, 4), 600, 50, 0.05f);
    // One data file is enough, since the 50 records below differ in name but share folder and
    // file.
    csi::WriteFolder(root_ / "many", {{"MANY CO", "MANY", bars}});
    const int32_t portfolio = AddPortfolio(charts_->db, "Many");
    for (int i = 0; i < 50; ++i) {
        TChartRec rec;
        char name[16];
        // Two digits keep the names in the order of insertion, from C00 to C49. Chart n of the
        // progress text is thus C(n-1): chart 2 is C01.
        std::snprintf(name, sizeof name, "C%02d", i);
        rec.SetName(name);
        rec.Type = 'D';
        rec.PortfolioNo = portfolio;
        rec.Vendor = "CSI";
        rec.Dir = (root_ / "many").string();
        rec.File = "MANY CO";
        rec.Insert(charts_->db);
    }
    // The scan is stopped in two ways, by the Cancel button and by closing the window, and both
    // must lead to the same partial results.
    for (bool close_window : {false, true}) {
        auto form = std::make_unique<TfrmSetStudies>(2);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        SelectPortfolio(*form, "Many");
        Tick(form->findChild<QListWidget*>("DailyList"), 6);
        // A Saturday: every chart scanned gives one "N/A" row.
        form->SetScanDate(QDate(2022, 6, 4));
        auto* label = form->findChild<QLabel*>("ProgressLabel");
        auto* bar = form->findChild<QProgressBar*>("ProgressBar");
        std::vector<int> values;
        QStringList texts;
        QTimer watch;
        // An interval of 0 fires whenever events are handled, so the watch gets its turn as the
        // scan lets events through between its steps.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Takes one sample for each change of the label, so texts and values stay in step. The
            // first sample is taken whatever the label says.
            if (!texts.isEmpty() && texts.back() == label->text()) return;
            texts << label->text();
            values.push_back(bar->value());
            if (label->text().startsWith("Scanning chart 10 of 50")) {
                // Stopped so that the cancel is sent once and the samples end at chart 10.
                watch.stop();
                // The click is put off until this handler has returned, so it reaches the window
                // as an event of its own, as a user's click would.
                QTimer::singleShot(0, [&form, close_window] {
                    if (close_window) form->close();
                    else QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
                });
            }
        });
        watch.start();
        TShownResults shown;
        CloseResultsWhenShown(shown);
        Press(form.get(), "ScanButton");
        // Needed when the scan ended without reaching chart 10; the watch would otherwise go on
        // sampling.
        watch.stop();
        EXPECT_EQ(shown.period, "Daily Scan (cancelled)");
        // When the label names chart 10, nine charts are done and have given a row each. Chart 10
        // may still finish, and one more, which makes 11 the upper limit.
        EXPECT_GE(shown.names.size(), 9u);
        EXPECT_LE(shown.names.size(), 11u) << "stopped within one chart of the click";
        ASSERT_FALSE(shown.names.empty());
        EXPECT_EQ(shown.names[0], "C00");
        EXPECT_TRUE(texts.contains("Scanning chart 2 of 50: C01"));
        // Equal neighbours are allowed; the bar may pause but must not go back.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_GE(values.back(), 10) << "the bar advanced chart by chart";
        EXPECT_FALSE(form->Scanning());
        EXPECT_EQ(form->isVisible(), !close_window) << "closing during the scan closes once its results were shown";
        EXPECT_TRUE(form->findChild<QPushButton*>("ScanButton")->isEnabled());
    }
}

// Tests of the result window alone. The rows are put in by hand, so no scan runs and the order and
// the values are known.
class ScanResultsUi : public TradeScannerUi {
protected:
    // Columns come first, then the rows, then ShowRows to bring them to the grid. The rows are in
    // no sorted order, and the values tell sorting by meaning from sorting by text: as text
    // "12/1/2022" comes before "6/3/2022", and "105.25" before "9.00".
    void Fill(TfrmScanResults& form) {
        std::vector<TScanColumn> columns;
        TBuildStudyScanList().BuildColumns(columns);
        form.SetColumns(columns);
        form.Results().AddResultRow("Gamma", "NR", Day(2022, 6, 3), "STB", "20.50", "19.75");
        form.Results().AddResultRow("Alpha", "WRR", Day(2022, 12, 1), "TR", "105.25", " ");
        // A row without a setup: "N/A" stands in the date column and the cells after it stay
        // empty, which the sorting and the export both have to cope with.
        form.Results().AddRow("Beta", "N/A", "");
        form.Results().AddResultRow("Delta", "GP", Day(2021, 1, 15), "TC", "9.00", "8.50");
        form.SetPeriodText("Daily Scan");
        form.setWindowTitle("Scan Results - Portfolio - [Demo] 6/3/2022");
        form.ShowRows();
    }
    // Reads the grid and not the results behind it, so it gives the rows in the order the user
    // sees.
    static std::vector<std::string> Column(const TfrmScanResults& form, int c) {
        std::vector<std::string> out;
        auto* grid = form.findChild<QTableWidget*>("ResultGrid");
        for (int r = 0; r < grid->rowCount(); ++r) out.push_back(grid->item(r, c)->text().toStdString());
        return out;
    }
    static void ClickHeading(TfrmScanResults& form, int c) {
        auto* grid = form.findChild<QTableWidget*>("ResultGrid");
        QHeaderView* header = grid->horizontalHeader();
        // The middle of the section, away from its edges, where a press would start resizing the
        // column. A section at 100 that is 80 wide is clicked at 140.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(ScanResultsUi, AClickOnAHeadingSortsByThatColumn) {
    TfrmScanResults form;
    Fill(form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.findChild<QLabel*>("SortLabel")->text(), "Click column heading to sort on that column.");
    struct Case {
        int column;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, {"Alpha", "Beta", "Delta", "Gamma"}},
        {1, {"Delta", "Gamma", "Alpha", "Beta"}},   // by date; "N/A" is not a date
        {2, {"Beta", "Delta", "Gamma", "Alpha"}},
        {3, {"Beta", "Gamma", "Delta", "Alpha"}},
        {4, {"Delta", "Gamma", "Alpha", "Beta"}},   // by value
    };
    // Each pass moves to a column that was not the sorted one, so a single click has to give
    // ascending order.
    for (const Case& c : cases) {
        ClickHeading(form, c.column);
        EXPECT_EQ(Column(form, 0), c.names) << "column " << c.column;
    }
    ClickHeading(form, 5);
    // By value 8.50 comes before 19.75; as text it would be the other way round. The two rows
    // without a number, Alpha and Beta, come after them, and their order is left open.
    EXPECT_EQ(Column(form, 5)[0], "8.50");
    EXPECT_EQ(Column(form, 5)[1], "19.75");
    // The first click moves the sort from column 5 back to the names, ascending; the second turns
    // it round.
    ClickHeading(form, 0);
    ClickHeading(form, 0);
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"Gamma", "Delta", "Beta", "Alpha"}))
        << "a second click sorts the other way";
}

// Intraday results of one day sort by their time of day too, in the short
// date form of every locale (the plain one names the month).
TEST_F(ScanResultsUi, TheDateColumnSortsIntradayResultsByTheirTime) {
    const TDateLocale english;
    for (const char* format : {"d mmm yyyy", "M/d/yyyy", "dd.mm.yyyy", "dd/mm/yyyy"}) {
        TDateLocale locale;
        locale.ShortDateFormat = format;
        // Set before the rows are added and shown, so the dates are written and read back in the
        // same format. The setting is shared by the program, hence the reset after the loop.
        SetDateLocale(locale);
        TfrmScanResults form;
        std::vector<TScanColumn> columns;
        TBuildStudyScanList().BuildColumns(columns);
        form.SetColumns(columns);
        const double day = Day(2022, 6, 3);
        // Times are fractions of a day: 14:05 is 845 / 1440, about 0.587, and 9:30 is 570 / 1440,
        // about 0.396. Noon at 0.5 falls between them, and day - 1 comes before all three.
        form.Results().AddResultRow("Late", "NR", day + (14 * 60 + 5) / 1440.0, "STB", "1", "1");
        form.Results().AddResultRow("Early", "NR", day + (9 * 60 + 30) / 1440.0, "STB", "1", "1");
        form.Results().AddResultRow("Before", "NR", day - 1, "STB", "1", "1");
        form.Results().AddResultRow("Noon", "NR", day + 0.5, "STB", "1", "1");
        form.ShowRows();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ClickHeading(form, 1);
        EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"Before", "Early", "Noon", "Late"}))
            << format << ": " << Column(form, 1)[0] << " | " << Column(form, 1)[1];
    }
    SetDateLocale(english);
}

// The result window shows every date, heading and name whole, in the short
// date formats users have, and widens to show every column.
TEST_F(ScanResultsUi, EveryTextShowsWhole) {
    const TDateLocale english;
    for (const char* format : {"M/d/yyyy", "dd mmm yyyy", "dd mmmm yyyy"}) {
        TDateLocale locale;
        locale.ShortDateFormat = format;
        SetDateLocale(locale);
        TfrmScanResults form;
        Fill(form);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Compared with an empty list instead of asking for empty(), so that a failure prints the
        // texts that were cut off.
        EXPECT_EQ(clipped_texts::Find(&form), std::vector<std::string>{}) << format;
    }
    SetDateLocale(english);
}

TEST_F(ScanResultsUi, ExportWritesTheRowsAsCsv) {
    TfrmScanResults form;
    Fill(form);
    form.show();
    QString title;
    QStringList filters;
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        // The name of the edit field inside Qt's own file dialog; the system's native dialog would
        // have no such child.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->clear();
        // Typed without an extension, yet the file checked below is "hits.csv". No folder is typed
        // either, so the dialog must already stand in the Export folder.
        QTest::keyClicks(name, "hits");
        QTest::keyClick(name, Qt::Key_Return);
    });
    Press(&form, "ExportButton");
    EXPECT_EQ(title, "Export as");
    EXPECT_EQ(filters, QStringList{"Scan results (*.csv)"});
    const std::filesystem::path path = root_ / "Export" / "hits.csv";
    ASSERT_TRUE(std::filesystem::exists(path));
    // The rows come in the order they were added. Alpha's single space is kept as a space, and
    // Beta's empty cells still get their commas, so every line has six fields.
    EXPECT_EQ(ReadAll(path.string()),
              "Chart Name,Date,Setup,Category,High/Buy Ref.,Low/Sell Ref.\r\n"
              "Gamma,6/3/2022,NR,STB,20.50,19.75\r\n"
              "Alpha,12/1/2022,WRR,TR,105.25, \r\n"
              "Beta,N/A,,,,\r\n"
              "Delta,1/15/2021,GP,TC,9.00,8.50\r\n");
}

// A dotted name ("res.27.11") keeps its tail and gets ".csv"; an existing
// export is replaced only after the user says yes.
TEST_F(ScanResultsUi, ExportKeepsTheDotsOfTheNameAndAsksBeforeReplacing) {
    // Takes the place of the real question box and records what is asked, so the export can't stop
    // to wait for a person.
    TScriptedPrompt prompt;
    TfrmScanResults form;
    Fill(form);
    form.show();
    const std::filesystem::path path = root_ / "Export" / "res.27.11.csv";
    WhenModalShown([](QWidget* w) { EXPECT_TRUE(ChooseInFileDialog(w, "res.27.11").took); });
    Press(&form, "ExportButton");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(root_ / "Export" / "res.27.11"));
    EXPECT_TRUE(prompt.questions.empty());

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the export looks. It differs from any export, so a replaced file would show.
    std::ofstream(path, std::ios::trunc) << "mine";
    // The answer is queued before the question comes up, because the question is asked while the
    // dialog is still being driven.
    prompt.Answer(kMrNo);
    WhenModalShown([](QWidget* w) { EXPECT_FALSE(ChooseInFileDialog(w, "res.27.11").took); });
    Press(&form, "ExportButton");
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "\"res.27.11.csv\" already exists.\n\rDo you want to replace it?");
    EXPECT_EQ(ReadAll(path.string()), "mine");
}

TEST_F(ScanResultsUi, PrintGoesToAPdfUnderTheCaption) {
    TfrmScanResults form;
    Fill(form);
    form.show();
    const std::string pdf = (root_ / "results.pdf").string();
    // Stands in for the print dialog: it sends the output to a file and returns true to go ahead.
    // It refers to the local pdf, which outlives the press below.
    SetPrinterChooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    form.findChild<QCheckBox*>("BordersBox")->setChecked(true);
    Press(&form, "PrintButton");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string bytes = ReadAll(pdf);
    // A PDF file begins with these five characters. The size check after it rules out a file with
    // hardly anything in it.
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_GT(bytes.size(), 1000u);
}

}  // namespace trade_scanner_ui_test
