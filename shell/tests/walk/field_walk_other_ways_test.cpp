// The number fields a user reaches other than through a dialog's OK, walked
// with the same odd values as keys, under the C locale and a comma locale:
// the live-data tool bar's bar box (Enter in it, Enter in the symbol box,
// the new-live-chart button) and its interval box; the cells of "Edit Matrix
// Cycles" (Enter, or a click on another cell) and the list its Save writes;
// "Tamtick Setup", which opening a tick chart shows; Date Count Editor's
// Thickness, taken by Add Line; the tool windows that act once a number is
// given (the rhythm zone windows' discard, Future and Past Dates' count); the
// "Year" cells of "Daylight Savings Crossovers"; Build Workspaces' count of
// bars, taken by its arrows; the report window's boxes,
// read when its table page is opened. And every number field of every
// dialog the walk opens is named by what the user reads, never by an object
// name. With QV_SWEEP_LIST set, what was reached is printed.
#include "shell/tests/field_sweep_fixture.h"

#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/table_copy.h"
#include "core/ui/date_field.h"
#include "core/ui/day_calendar.h"
#include "core/ui/daylight_savings_crossover_form.h"
#include "core/ui/edit_exchange_groups_form.h"
#include "core/ui/serial_time_text.h"
#include "core/ui/symbol_settings_form.h"
#include "live/live_feeds.h"
#include "live/ui/build_quotecom_workspaces_form.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/report_sets_fixture.h"
#include "shell/ui/live_panel.h"
#include "swings/ui/date_tool_forms.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "tools/matrix_cycle_editor.h"
#include "tools/report_engine.h"
#include "tools/ui/matrix_cycles_forms.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace field_sweep_ui_test {

// The screen manager's side of the tool bar, recorded: what each request carried.
struct TToolBarWalkRoads : ILivePanelRoads {
    std::vector<int> counts;
    void OpenLiveChartFromEntry(int, bool, int count) override { counts.push_back(count); }
    void OpenIBChart(const TBrokerContract&) override {}
    void ToggleQuotesWindow() override {}
};

class FieldWalkOtherWays : public FieldSweepBase, public ::testing::WithParamInterface<const char*> {
protected:
    const char* LocaleName() const override { return GetParam(); }

    // Types `text` over what an editable box holds, as keys into the widget with the focus.
    static void TypeIntoBox(QComboBox* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([box] { return box->hasFocus(); })) << box->objectName().toStdString();
        box->lineEdit()->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    // The way in the walk takes to an item of the menus, by a part of its path.
    std::optional<TOpener> Way(const std::string& part) {
        for (const TOpener& o : Openers())
            if (o.path.find(part) != std::string::npos) return o;
        return std::nullopt;
    }
    // Every value of the walk and a sound one, given by Enter and by the window's button.
    void WalkGivenField(const TGivenField& given, const std::function<void()>& after_row = {}) {
        std::vector<const char*> values(std::begin(kValues), std::end(kValues));
        values.push_back("12");
        for (const bool by_button : {false, true})
            for (const char* value : values) {
                GiveValue(given, value, by_button);
                if (after_row) after_row();
                if (HasFatalFailure()) return;
            }
        EXPECT_GT(refusals_, 0);
        EXPECT_GT(kept_rows_, 0);
        if (list_) std::printf("%s: %d refusals, %d kept rows\n", given.window.c_str(), refusals_, kept_rows_);
    }
    // The chart's reference swings, and the marker on its last primary pivot
    // but one, as End and Shift+Left put it.
    void MarkerOnAPivotOfReferenceSwings() {
        TQvChartBox* box = window_->ChartBox();
        InstallDemoSwings(*box);
        box->GetState().ShowSwings();
        box->Marker().ShowMarker();
        box->Marker().HandleKey(kKeyEnd, {});
        box->Marker().HandleKey(kKeyLeft, {});
        box->View().SetRange(280, 400);
        main_->UpdateCommandStates();
    }
    // The menu item taken as a user does: the main window, whose menu it is, active first.
    void OpenFromTheMenu(const TOpener& way) {
        EXPECT_TRUE(ActivateForKeys(main_.get()));
        way.open();
        QApplication::processEvents();
    }
    // The one number field of the tool window `form`, the window given the keys.
    static QWidget* KeysOnTheField(QWidget* form) {
        if (!form || !form->isVisible() || !ActivateForKeys(form)) return nullptr;
        const std::vector<QWidget*> fields = NumberFieldsOf(form);
        EXPECT_EQ(fields.size(), 1u) << form->windowTitle().toStdString();
        EXPECT_EQ(PlainNumberControlsOf(form), std::vector<std::string>{}) << form->windowTitle().toStdString();
        return fields.size() == 1 ? fields[0] : nullptr;
    }
    static std::vector<std::string> FileLines(const std::filesystem::path& path) {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }
};
INSTANTIATE_TEST_SUITE_P(Locales, FieldWalkOtherWays, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

// The bar box asks for a count of bars: what is none is refused naming the
// box by its hint, the box keeps the text, nothing is requested and the
// stored count stays; a count is requested and stored as typed; a blank box
// leaves the request disabled. The interval box takes digits only, typed or
// pasted, and a name of its list goes as a whole.
TEST_P(FieldWalkOtherWays, LiveToolBarRefusesWhatIsNoCountOfBars) {
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    TLivePanel& panel = *main_->LivePanel();
    TToolBarWalkRoads roads;
    panel.SetRoads(&roads);
    std::vector<const char*> values(std::begin(kValues), std::end(kValues));
    values.push_back("12");
    const struct {
        int feed;
        const char* caption;
    } feeds[] = {{kDataFeedESignal, "Number of Bars or Days"}, {kDataFeedQuoteCom, "Number of Bars"}};
    enum class TWay { kEnterInBars, kEnterInSymbol, kButton };
    for (const auto& f : feeds) {
        WriteIniInteger("QV.INI", "Livedata", "DataFeed", f.feed);
        main_->HandleAppIdle();
        ASSERT_EQ(static_cast<int>(panel.Feed()), f.feed);
        QWidget* bars = panel.BarsBox();
        auto* go = main_->findChild<QToolButton*>("NewLiveChartButton");
        ASSERT_TRUE(bars && bars->isVisible() && go);
        TypeIntoBox(panel.SymbolBox(), "es");
        EXPECT_EQ(panel.SymbolBox()->currentText(), "ES");
        // The interval box: the digits of what was typed, nothing else.
        for (const char* value : values) {
            TypeIntoBox(panel.IntervalBox(), value);
            QString digits;
            for (const QChar c : QString(value))
                if (c >= '0' && c <= '9') digits += c;
            EXPECT_EQ(panel.IntervalBox()->currentText(), digits) << f.feed << ", interval <- '" << value << "'";
        }
        // Pasted: what is not all digits leaves the box as it was.
        for (const char* value : values) {
            TypeIntoBox(panel.IntervalBox(), "5");
            QApplication::clipboard()->setText(value);
            panel.IntervalBox()->lineEdit()->selectAll();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            const QString pasted(value);
            const bool digits = std::all_of(pasted.begin(), pasted.end(), [](QChar c) { return c >= '0' && c <= '9'; });
            EXPECT_EQ(panel.IntervalBox()->currentText(), digits ? pasted : QString("5"))
                << f.feed << ", interval <- '" << value << "' pasted";
        }
        // A name of the list goes as a whole.
        panel.IntervalBox()->setCurrentIndex(panel.IntervalBox()->findText("Daily"));
        ASSERT_EQ(panel.IntervalBox()->currentText(), "Daily");
        panel.IntervalBox()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([&] { return panel.IntervalBox()->hasFocus(); }));
        panel.IntervalBox()->lineEdit()->end(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(panel.IntervalBox()->currentText(), "") << f.feed;
        TypeIntoBox(panel.IntervalBox(), "5");
        for (const TWay way : {TWay::kEnterInBars, TWay::kEnterInSymbol, TWay::kButton})
            for (const char* value : values) {
                const std::string row = std::to_string(f.feed) + ", \"" + f.caption + "\" <- '" + value + "' by " +
                                        (way == TWay::kEnterInBars     ? "Enter in the bar box"
                                         : way == TWay::kEnterInSymbol ? "Enter in the symbol box"
                                                                       : "the new-live-chart button");
                TypeInto(bars, value);
                const auto before = Stored();
                const int stored_count = GlobalOptions().BarCount;
                const size_t requests = roads.counts.size();
                const size_t told = prompt_->messages.size();
                if (way == TWay::kEnterInBars) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                } else if (way == TWay::kEnterInSymbol) {
                    panel.SymbolBox()->setFocus(Qt::MouseFocusReason);
                    ASSERT_TRUE(WaitFor([&] { return panel.SymbolBox()->hasFocus(); }));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                } else {
                    QTest::mouseClick(go, Qt::LeftButton);
                }
                QApplication::processEvents();
                double typed = 0;
                if (QString(value).trimmed().isEmpty()) {
                    EXPECT_FALSE(go->isEnabled()) << row;
                    EXPECT_EQ(roads.counts.size(), requests) << row << ": a blank box asked for bars";
                    EXPECT_EQ(prompt_->messages.size(), told) << row;
                    EXPECT_EQ(Stored(), before) << row;
                } else if (numtext::ReadTyped(value, typed) && Takes(bars, typed)) {
                    ASSERT_EQ(roads.counts.size(), requests + 1) << row << ": a count asked for nothing";
                    EXPECT_EQ(roads.counts.back(), f.feed == kDataFeedESignal ? int(typed) : 0) << row;
                    EXPECT_EQ(GlobalOptions().BarCount, int(typed)) << row;
                    EXPECT_EQ(ReadMainIniInteger("Livedata", "BarCount", 0), int(typed)) << row;
                    EXPECT_EQ(prompt_->messages.size(), told) << row << ": " << prompt_->messages.back();
                } else {
                    EXPECT_EQ(roads.counts.size(), requests) << row << ": what is no count was asked for";
                    EXPECT_EQ(GlobalOptions().BarCount, stored_count) << row;
                    EXPECT_EQ(Stored(), before) << row << ": a refusal wrote to a file";
                    ASSERT_EQ(prompt_->messages.size(), told + 1) << row << ": refused without a word";
                    const std::string& said = prompt_->messages.back();
                    EXPECT_NE(said.find(std::string("\"") + f.caption + "\""), std::string::npos) << row << ": " << said;
                    EXPECT_EQ(said.find(bars->objectName().toStdString()), std::string::npos) << row << ": " << said;
                    EXPECT_EQ(FieldText(bars), QString(value)) << row << ": the text typed went";
                    EXPECT_EQ(QApplication::focusWidget(), bars) << row;
                }
                if (list_) std::printf("%s\n", row.c_str());
            }
    }
    panel.SetRoads(nullptr);
}

// A cell of the cycle grid takes a whole number or a blank; anything else is
// told naming the cell, which keeps what it held, so Save stays as it was.
// Save writes the points down to the first cell that holds none and says
// which cell that is and why; once the gap is filled, the later points are
// written too.
TEST_P(FieldWalkOtherWays, MatrixCycleCellsRefuseWhatIsNoWholeNumber) {
    const std::optional<TOpener> way = Way("Edit Matrix Cycles");
    ASSERT_TRUE(way) << "no menu item opens the cycle editor";
    bool worked = false;
    ASSERT_TRUE(WithDialog(*way, [&](QDialog& d) {
        auto* form = qobject_cast<TEditMatrixCyclesForm*>(&d);
        ASSERT_TRUE(form) << d.windowTitle().toStdString();
        QTableWidget* grid = form->mcGrid;
        auto* save = form->findChild<QPushButton*>("SaveCycle1Button");
        ASSERT_TRUE(save);
        TypeInto(form->NameEdit, "Walk");
        for (const bool by_mouse : {false, true})
            for (const char* value : kValues) {
                const std::string row = std::string("\"Point 1 of MC-1\" <- '") + value + "'" +
                                        (by_mouse ? " (another cell clicked)" : " (Enter)");
                TypeIntoCell(grid, 0, 0, "7", by_mouse);
                ASSERT_EQ(grid->item(0, 0)->text(), "7") << row;
                ASSERT_TRUE(save->isEnabled()) << row;
                const size_t told = prompt_->messages.size();
                TypeIntoCell(grid, 0, 0, value, by_mouse);
                if (HasFatalFailure()) return;
                double typed = 0;
                const bool whole = numtext::ReadTyped(value, typed) && typed == std::floor(typed) &&
                                   std::fabs(typed) < 2147483647.0 && !QString(value).contains(',') &&
                                   !QString(value).contains('.');
                if (QString(value).trimmed().isEmpty()) {
                    EXPECT_EQ(grid->item(0, 0)->text(), "") << row;
                    EXPECT_FALSE(save->isEnabled()) << row;
                    EXPECT_EQ(prompt_->messages.size(), told) << row;
                } else if (whole) {
                    EXPECT_EQ(grid->item(0, 0)->text(), FieldNumberText(typed, 0)) << row;
                    EXPECT_TRUE(save->isEnabled()) << row;
                    EXPECT_EQ(prompt_->messages.size(), told) << row;
                } else {
                    EXPECT_EQ(grid->item(0, 0)->text(), "7") << row << ": the cell did not keep what it held";
                    EXPECT_TRUE(save->isEnabled()) << row << ": Save went grey";
                    ASSERT_EQ(prompt_->messages.size(), told + 1) << row << ": refused without a word";
                    const std::string& said = prompt_->messages.back();
                    EXPECT_NE(said.find("\"Point 1 of MC-1\""), std::string::npos) << row << ": " << said;
                    EXPECT_EQ(said.find("mcGrid"), std::string::npos) << row << ": " << said;
                }
                if (list_) std::printf("%s -> '%s'\n", row.c_str(), grid->item(0, 0)->text().toStdString().c_str());
            }
        // A blank second point ends the list; the question says so before the count.
        const std::filesystem::path file = MatrixCycleFilePath("Walk", 1);
        TypeIntoCell(grid, 0, 0, "10", false);
        TypeIntoCell(grid, 1, 0, "", false);
        TypeIntoCell(grid, 2, 0, "250", false);
        prompt_->Answer(kMrYes);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_FALSE(prompt_->questions.empty());
        EXPECT_EQ(prompt_->questions.back().text,
                  "\"Point 2\" of \"MC-1\" is blank, so the points end there: \"Point 3\" and the points after it are "
                  "not saved.\n1 valid points found. Do you want to save?");
        EXPECT_EQ(FileLines(file), std::vector<std::string>{"1,10"});
        // The gap filled, the 250 typed after it is written too.
        TypeIntoCell(grid, 1, 0, "20", false);
        prompt_->Answer(kMrYes);  // replace the file
        prompt_->Answer(kMrYes);  // the count
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(prompt_->questions.back().text, "3 valid points found. Do you want to save?");
        EXPECT_EQ(FileLines(file), (std::vector<std::string>{"1,10", "2,20", "3,250"}));
        worked = true;
    }));
    EXPECT_TRUE(worked);
}

// "Tamtick Setup", shown when a tick chart is opened, swept as the dialogs
// of the menus are: each value refused naming the field or kept.
TEST_P(FieldWalkOtherWays, TamtickSetupRefusesOrKeepsWhatWasTyped) {
    const int32_t chart_no = charts_->AddTickChart(charts_->demo, "TICKS");
    const TOpener opener{"New Chart of a tick file", [this, chart_no] {
                             TChartOpenRequest request;
                             request.chart_no = chart_no;
                             request.vendor = "XT";
                             if (TChartChildWindow* w = OpenChartWindow(*main_->ScreenManager(), request)) w->close();
                         }};
    std::vector<std::string> names;
    ASSERT_TRUE(WithDialog(opener, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Tamtick Setup");
        for (QWidget* f : NumberFieldsOf(&d)) names.push_back(NumberFieldCaption(f).toStdString());
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"Bars per day", "Minutes per bar", "bar if last bar is LESS than"}));
    for (const bool by_mouse : {true, false})
        for (const char* value : kValues) {
            SweepValue(opener, "Tamtick Setup", value, by_mouse);
            if (HasFatalFailure()) return;
        }
    if (list_) std::printf("%s [Tamtick Setup]: %d refusals, %d kept rows\n", opener.path.c_str(), refusals_, kept_rows_);
}

// "Date Count Editor", reached by the "DC" button's "Date Counts" and its
// "New File": "Add Line" takes the line's "Thickness" as typed; what is no
// thickness is refused naming the field, which keeps the text, and no line
// is added.
TEST_P(FieldWalkOtherWays, DateCountEditorThicknessRefusesOrAddsWhatWasTyped) {
    const TOpener opener = DateCountEditorWay();
    prepare_ = [](QDialog& d) { EXPECT_TRUE(ActivateForKeys(&d)) << "the editor never took the keyboard"; };
    int rows = 0;
    ASSERT_TRUE(WithDialog(opener, [&](QDialog& d) {
        ASSERT_EQ(d.windowTitle(), "Date Count Editor");
        const std::vector<QWidget*> fields = NumberFieldsOf(&d);
        ASSERT_EQ(fields.size(), 1u);
        QWidget* thickness = fields.front();
        ASSERT_EQ(NumberFieldCaption(thickness), "Thickness");
        EXPECT_EQ(PlainNumberControlsOf(&d), std::vector<std::string>{});
        auto* lines = d.findChild<QListWidget*>();
        auto* add = d.findChild<QPushButton*>("AddLineBtn");
        ASSERT_TRUE(lines && add);
        const QString was = TypedText(thickness);
        // The table's values and a thickness of the field's range, which none of them is.
        std::vector<const char*> values(std::begin(kValues), std::end(kValues));
        values.push_back("3");
        for (const char* value : values) {
            const std::string row = std::string("\"Thickness\" <- '") + value + "' (Add Line)";
            TypeInto(thickness, value);
            const int count = lines->count();
            const size_t told = prompt_->messages.size();
            QTest::mouseClick(add, Qt::LeftButton);
            QApplication::processEvents();
            double typed = 0;
            if (numtext::ReadTyped(value, typed) && Takes(thickness, typed)) {
                ASSERT_EQ(lines->count(), count + 1) << row << ": no line added";
                EXPECT_TRUE(lines->item(count)->text().endsWith("," + QString::number(int(typed)))) << row << ": "
                    << lines->item(count)->text().toStdString();
                EXPECT_EQ(prompt_->messages.size(), told) << row << ": " << prompt_->messages.back();
            } else {
                EXPECT_EQ(lines->count(), count) << row << ": a line was added";
                ASSERT_EQ(prompt_->messages.size(), told + 1) << row << ": refused without a word";
                const std::string& said = prompt_->messages.back();
                EXPECT_NE(said.find("\"Thickness\""), std::string::npos) << row << ": " << said;
                EXPECT_EQ(said.find("ThicknessSpin"), std::string::npos) << row << ": " << said;
                EXPECT_EQ(FieldText(thickness), QString(value)) << row << ": the text typed went";
                EXPECT_TRUE(d.isVisible()) << row;
                TypeInto(thickness, was);
            }
            ++rows;
            if (list_) std::printf("%s -> %d lines\n", row.c_str(), lines->count());
        }
    }));
    EXPECT_EQ(rows, static_cast<int>(std::size(kValues)) + 1);
}

// The high-low discard of "Price Rhythm Zones" (Reports menu): the report in
// the PRZ column follows a percent once it is given (Enter, or Ok, which
// hides the window); anything else is told naming the field, which keeps it.
TEST_P(FieldWalkOtherWays, PriceRhythmZonesTakeADiscardWhenGiven) {
    MarkerOnAPivotOfReferenceSwings();
    const std::optional<TOpener> way = Way("Price Rhythm Zones (PRZ)");
    ASSERT_TRUE(way) << "no menu item opens the price rhythm zones";
    TfrmPriceRhythmZones* form = nullptr;
    const TGivenField given{"Reports > Price Rhythm Zones (PRZ)",
                            [&]() -> QWidget* {
                                OpenFromTheMenu(*way);
                                form = window_->findChild<TfrmPriceRhythmZones*>();
                                return KeysOnTheField(form);
                            },
                            [&]() -> std::optional<double> {
                                auto* column = window_->findChild<TQvPriceStudyBox*>("PRZColumn");
                                auto* report = column ? dynamic_cast<TPRZReport*>(column->Analysis()) : nullptr;
                                if (!report) return std::nullopt;
                                return report->DiscardPercent;
                            },
                            [&] { QTest::mouseClick(form->findChild<QPushButton*>("cmdOk"), Qt::LeftButton); }};
    WalkGivenField(given);
}

// The same discard of "Time Rhythm Zones", whose report stands in a pane of
// its own; "Cancel TRZ" closes the pane after each row, as a user does.
TEST_P(FieldWalkOtherWays, TimeRhythmZonesTakeADiscardWhenGiven) {
    MarkerOnAPivotOfReferenceSwings();
    const std::optional<TOpener> way = Way("Time Rhythm Zone (TRZ)");
    ASSERT_TRUE(way) << "no menu item opens the time rhythm zones";
    const int panes = window_->TimeStudies().PaneCount();
    TfrmTimeRhythmZones* form = nullptr;
    const TGivenField given{"Reports > Time Rhythm Zone (TRZ)",
                            [&]() -> QWidget* {
                                OpenFromTheMenu(*way);
                                form = window_->findChild<TfrmTimeRhythmZones*>();
                                return KeysOnTheField(form);
                            },
                            [&]() -> std::optional<double> {
                                auto* report = form && form->Pane ? dynamic_cast<TTRZReport*>(form->Pane->Analysis())
                                                                  : nullptr;
                                if (!report) return std::nullopt;
                                return report->DiscardPercent;
                            },
                            [&] { QTest::mouseClick(form->findChild<QPushButton*>("cmdOk"), Qt::LeftButton); }};
    WalkGivenField(given, [&] {
        if (!form) return;
        form->show();  // Ok hid it; its Cancel is where the user closes the pane
        QTest::mouseClick(form->findChild<QPushButton*>("cmdCancelTRZ"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(window_->TimeStudies().PaneCount(), panes) << "Cancel TRZ left its pane";
    });
}

// The count of "Future and Past Dates" (Tools menu), after a click on a bar
// of the chart: the dates follow a count once it is given (Enter, or Tab out
// of the field); anything else is told naming the field by its label
// ("Bars"), which keeps it. (Close leaves the window whatever it holds.)
TEST_P(FieldWalkOtherWays, FuturePastDatesTakeACountWhenGiven) {
    const std::optional<TOpener> way = Way("Future and Past Dates...");
    ASSERT_TRUE(way) << "no menu item opens the future and past dates";
    TQvChartBox* box = window_->ChartBox();
    TfrmFuturePastDates* form = nullptr;
    const TGivenField given{"Tools > Future and Past Dates...",
                            [&]() -> QWidget* {
                                OpenFromTheMenu(*way);
                                form = qobject_cast<TfrmFuturePastDates*>(PendingForms().FuturePastDates());
                                if (!form) return nullptr;
                                const int bar = box->View().LastVisibleBar - 10;
                                const QPoint at(box->BarToX(bar), box->PriceToPixel(box->GetChart()->GetClose(bar)));
                                QTest::mouseClick(box, Qt::LeftButton, {}, at);
                                QApplication::processEvents();
                                EXPECT_FALSE(form->DateAfter()->text().isEmpty()) << "the bar clicked gave no dates";
                                return KeysOnTheField(form);
                            },
                            [&]() -> std::optional<double> {
                                // The dates shown are those of the count taken.
                                if (!form || form->DateAfter()->text().isEmpty()) return std::nullopt;
                                return form->TimeUnits()->value();
                            },
                            [&] {
                                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                QApplication::processEvents();
                            }};
    WalkGivenField(given);
}

// "Daylight Savings Crossovers", reached by eSignal > "Symbol Defaults...",
// "Edit / New Symbol Type" and "Edit List": a rule made as a user does, its
// "Year" cells take a year of 1 to 9999 as typed; anything else is told
// naming "Year", the cell keeps what it held and the blank line adds no
// row. Closing the dialog writes the year the cell shows.
// Workspaces > "Build Workspaces from QuoteCom Symbol List..." (shown while
// that feed is the installation's), a symbol file chosen by "Browse...":
// "Number of bars" is taken by ">" (the chosen symbol) and ">>" (every
// symbol), each row added with the count typed; a text that is no count is
// refused once, naming the field, and adds no row. Enter in the field
// presses no button of this dialog. ("Build workspaces from portfolio" has
// no number field.)
TEST_P(FieldWalkOtherWays, BuildWorkspacesTakesACountOfBarsWhenGiven) {
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedQuoteCom);
    main_->HandleAppIdle();
    main_->UpdateCommandStates();
    const std::filesystem::path symbols = base_ / "walk_symbols.txt";
    std::ofstream(symbols, std::ios::binary) << "ES\r\nNQ\r\n";
    const TOpener opener{"Workspaces > Build Workspaces from QuoteCom Symbol List...", [this] {
                             main_->UpdateCommandStates();
                             QAction* item = main_->CommandAction(TCommandId::GroupofWorkspacesfromQuoteComSymbolListItem);
                             if (item && item->isVisible() && item->isEnabled()) item->trigger();
                         }};
    prepare_ = [&symbols](QDialog& d) {
        EXPECT_TRUE(ActivateForKeys(&d)) << "the dialog never took the keyboard";
        auto* form = qobject_cast<TBuildQuoteComWorkspacesForm*>(&d);
        ASSERT_TRUE(form);
        // The file chooser answers with the symbol file, as a user's choice in it does.
        form->browse_file = [&symbols](QWidget*, const std::string&) { return symbols.string(); };
        auto* browse = d.findChild<QPushButton*>("BrowseButton");
        ASSERT_TRUE(browse);
        QTest::mouseClick(browse, Qt::LeftButton);
    };
    std::vector<const char*> values(std::begin(kValues), std::end(kValues));
    values.push_back("12");
    ASSERT_TRUE(WithDialog(opener, [&](QDialog& d) {
        ASSERT_EQ(d.windowTitle(), "Build Workspaces");
        const std::vector<QWidget*> fields = NumberFieldsOf(&d);
        ASSERT_EQ(fields.size(), 1u);
        QWidget* bars = fields.front();
        ASSERT_EQ(NumberFieldCaption(bars), "Number of bars");
        EXPECT_EQ(PlainNumberControlsOf(&d), std::vector<std::string>{});
        auto* grid = d.findChild<QTableWidget*>("SymbolGrid");
        auto* list = d.findChild<QListWidget*>("SymbolList");
        ASSERT_TRUE(grid && list);
        ASSERT_EQ(list->count(), 2) << "the symbol file was not read";
        for (const auto& [name, adds] : {std::pair<const char*, int>{"AddButton", 1}, {"AddAllButton", 2}}) {
            auto* press = d.findChild<QPushButton*>(name);
            ASSERT_TRUE(press && press->isEnabled()) << name;
            const TGivenField given{"Build Workspaces (" + press->text().toStdString() + ")", [bars] { return bars; },
                                    [grid]() -> std::optional<double> {
                                        const int last = grid->rowCount() - 1;
                                        double v = 0;
                                        if (last < 0 || !numtext::ReadTyped(grid->item(last, 1)->text().toStdString(), v))
                                            return std::nullopt;
                                        return v;
                                    },
                                    [press] { QTest::mouseClick(press, Qt::LeftButton); }};
            for (const char* value : values) {
                const int rows = grid->rowCount();
                GiveValue(given, value, true);
                if (HasFatalFailure()) return;
                double typed = 0;
                const bool count = numtext::ReadTyped(value, typed) && Takes(bars, typed);
                EXPECT_EQ(grid->rowCount(), rows + (count ? adds : 0)) << given.window << " <- '" << value << "'";
            }
        }
    }));
    EXPECT_GT(refusals_, 0);
    EXPECT_GT(kept_rows_, 0);
    if (list_) std::printf("Build Workspaces, \"Number of bars\": %d refusals, %d kept rows\n", refusals_, kept_rows_);
}

TEST_P(FieldWalkOtherWays, CrossoverYearCellsRefuseWhatIsNoYear) {
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
    main_->HandleAppIdle();
    const std::optional<TOpener> way = Way("eSignal > Symbol Defaults...");
    ASSERT_TRUE(way) << "no menu item opens the symbol settings";
    step_ = ThroughDialogs({{"Symbol Settings", "EditExchangeButton"}, {"Exchanges", "EditListButton"}});
    prepare_ = [](QDialog& d) { EXPECT_TRUE(ActivateForKeys(&d)) << "the dialog never took the keyboard"; };
    std::vector<const char*> values(std::begin(kValues), std::end(kValues));
    values.push_back("2031");
    int rows = 0;
    ASSERT_TRUE(WithDialog(*way, [&](QDialog& d) {
        auto* form = qobject_cast<TDaylightSavingsCrossoverForm*>(&d);
        ASSERT_TRUE(form) << d.windowTitle().toStdString();
        // A rule of its own first: "New", its name, "Save".
        ASSERT_EQ(form->RuleGrid->count(), 0);
        QTableView* grid = NewCrossoverRule(form, "Walk");
        ASSERT_TRUE(grid);
        if (HasFatalFailure()) return;
        ASSERT_EQ(grid->model()->rowCount(), 2) << "a year on the blank line added no row";
        auto year = [grid](int row) { return grid->model()->index(row, 0).data(Qt::EditRole).toInt(); };
        for (const bool by_mouse : {false, true})
            for (const char* value : values) {
                const std::string how = by_mouse ? " (another cell clicked)" : " (Enter)";
                const std::string row = std::string("\"Year\" <- '") + value + "'" + how;
                TypeIntoCell(grid, 0, 0, "2027", by_mouse);
                if (HasFatalFailure()) return;
                ASSERT_EQ(year(0), 2027) << row;
                double typed = 0;
                const bool taken = numtext::ReadTyped(value, typed) && typed == std::floor(typed) && typed >= 1 &&
                                   typed <= 9999 && !QString(value).contains(',') && !QString(value).contains('.');
                // On the row, then on the blank line, where a year refused adds no row.
                for (const int at : taken ? std::vector<int>{0} : std::vector<int>{0, 1}) {
                    const std::string where = row + (at == 0 ? " on 2027" : " on the blank line");
                    const size_t told = prompt_->messages.size();
                    TypeIntoCell(grid, at, 0, value, by_mouse);
                    if (HasFatalFailure()) return;
                    ++rows;
                    EXPECT_EQ(grid->model()->rowCount(), 2) << where;
                    if (taken) {
                        EXPECT_EQ(year(0), int(typed)) << where;
                        EXPECT_EQ(prompt_->messages.size(), told) << where << ": " << prompt_->messages.back();
                        continue;
                    }
                    if (at == 0) {
                        EXPECT_EQ(year(0), 2027) << where << ": the cell did not keep what it held";
                    }
                    ASSERT_EQ(prompt_->messages.size(), told + 1) << where << ": refused without a word";
                    const std::string& said = prompt_->messages.back();
                    EXPECT_NE(said.find("\"Year\""), std::string::npos) << where << ": " << said;
                    EXPECT_EQ(said.find("DatesGrid"), std::string::npos) << where << ": " << said;
                    EXPECT_TRUE(d.isVisible()) << where;
                }
                if (list_) std::printf("%s -> %d\n", row.c_str(), year(0));
            }
        ASSERT_TRUE(form->CloseButton->isEnabled());
        QTest::mouseClick(form->CloseButton, Qt::LeftButton);
        ASSERT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(rows, 2 * (2 * static_cast<int>(std::size(kValues)) + 1)) << "not every value reached the cells";
    // The year the cell showed last is the one the table holds.
    TTableCopy crossovers;
    crossovers.Load(GetDbFolder(), "Crossovers");
    ASSERT_EQ(crossovers.RowCount(), 1);
    EXPECT_EQ(crossovers.Int(0, "Year"), 2031);
}

// eSignal > "Symbol Defaults...", "Edit / New Symbol Type", "Edit List": a
// rule made there with its dates typed key by key into the grid (with their
// separators and as digits alone) is in "Exchanges"' rule list the moment
// the list closes, so a new symbol type that observes daylight saving is
// saved with it; the dates are stored as typed.
TEST_P(FieldWalkOtherWays, ARuleMadeByEditListServesExchangesAtOnce) {
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
    main_->HandleAppIdle();
    const std::optional<TOpener> way = Way("eSignal > Symbol Defaults...");
    ASSERT_TRUE(way) << "no menu item opens the symbol settings";
    auto click = [](QWidget* in, const char* name) {
        auto* b = in->findChild<QPushButton*>(name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    bool rule_made = false, saved = false;
    WhenShown<TSymbolSettingsForm>([&](TSymbolSettingsForm* settings) {
        WhenShown<TEditExchangeGroupsForm>([&](TEditExchangeGroupsForm* exchanges) {
            ASSERT_TRUE(ActivateForKeys(exchanges));
            auto* rules = exchanges->findChild<QComboBox*>("RuleCombo");
            ASSERT_TRUE(rules);
            ASSERT_EQ(rules->findText("Walk Rule"), -1);
            WhenShown<TDaylightSavingsCrossoverForm>([&](TDaylightSavingsCrossoverForm* form) {
                ASSERT_TRUE(ActivateForKeys(form));
                QTableView* grid = NewCrossoverRule(form, "Walk Rule");
                ASSERT_TRUE(grid);
                if (HasFatalFailure()) return;
                TypeIntoCell(grid, 0, 1, "2027-03-14 02:00", false);
                TypeIntoCell(grid, 0, 2, "202711070200", true);
                EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2027-03-14 02:00");
                EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "2027-11-07 02:00");
                const size_t told = prompt_->messages.size();
                TypeIntoCell(grid, 0, 1, "2027-02-30 02:00", false);
                ASSERT_EQ(prompt_->messages.size(), told + 1) << "an impossible date taken without a word";
                EXPECT_NE(prompt_->messages.back().find("\"Start of Daylight Saving Time\""), std::string::npos)
                    << prompt_->messages.back();
                EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2027-03-14 02:00");
                QTest::mouseClick(form->CloseButton, Qt::LeftButton);
                rule_made = true;
            });
            click(exchanges, "EditListButton");
            ASSERT_TRUE(rule_made);
            ASSERT_NE(rules->findText("Walk Rule"), -1) << "the rule made is not in the list";
            SaveNewExchange(exchanges, "Walk Exchange", "9:30", "16:00", "Walk Rule");
            if (HasFatalFailure()) return;
            saved = true;
            click(exchanges, "CloseButton");
        });
        click(settings, "EditExchangeButton");
        if (auto* ok = settings->findChild<QPushButton*>("OKButton")) QTest::mouseClick(ok, Qt::LeftButton);
        else settings->accept();
    });
    OpenFromTheMenu(*way);
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(saved);
    TTableCopy rules, groups, crossovers;
    rules.Load(GetDbFolder(), "DayLightSavings");
    groups.Load(GetDbFolder(), "SymbolGroups");
    crossovers.Load(GetDbFolder(), "Crossovers");
    auto named = [](const TTableCopy& t, const std::string& name) {
        for (int r = 0; r < t.RowCount(); ++r)
            if (t.Text(r, "Name") == name) return r;
        return -1;
    };
    const int rule = named(rules, "Walk Rule");
    ASSERT_GE(rule, 0);
    const int group = named(groups, "Walk Exchange");
    ASSERT_GE(group, 0) << "the symbol type was not saved";
    EXPECT_EQ(groups.Int(group, "DaylightSavings_Number"), rules.Int(rule, "Record_Number"));
    EXPECT_TRUE(groups.Bool(group, "ObserveDST"));
    ASSERT_EQ(crossovers.RowCount(), 1);
    EXPECT_EQ(SerialToDateTime(crossovers.Float(0, "Daylight_DateTime")), QDateTime(QDate(2027, 3, 14), QTime(2, 0)));
    EXPECT_EQ(SerialToDateTime(crossovers.Float(0, "Standard_DateTime")), QDateTime(QDate(2027, 11, 7), QTime(2, 0)));
}

// The report window, opened by Reports > "Dynamic Time Projection (DTP)"
// and "Make a New Report", reads its boxes when its table page is opened (a
// click on its tab, or Ctrl+Tab): "Start  projection" and "Length of
// projection range in bars" on the setup page, "Show scores above" on the
// table page (also read by its OK). A text that is no number of its box is
// refused naming the box, which keeps it, its page shown and no report
// built from it; a number is what the report is built from.
TEST_P(FieldWalkOtherWays, ReportFormRefusesOrBuildsFromWhatWasTyped) {
    // Sets of the report's kinds, and swings on the chart to project from.
    WriteDefaultReportSets(base_);
    TfrmRunReport* report = OpenNewTimeProjectionReport();
    ASSERT_TRUE(report);
    // The report is hidden before the main window goes, as the program does, whatever the test meets.
    const std::unique_ptr<QWidget, void (*)(QWidget*)> hide_at_end(report, [](QWidget* w) { w->hide(); });
    ASSERT_TRUE(ActivateForKeys(report));
    QTabWidget* pages = report->Pages();
    QSpinBox* start = report->StartBox();
    QSpinBox* length = report->LengthBox();
    QSpinBox* threshold = report->ThresholdBox();
    const std::vector<QWidget*> fields = NumberFieldsOf(report);
    ASSERT_EQ(std::set<QWidget*>(fields.begin(), fields.end()), (std::set<QWidget*>{start, length, threshold}));
    EXPECT_EQ(PlainNumberControlsOf(report), std::vector<std::string>{});
    // The page a user opens: a click on its tab, or Ctrl+Tab from the page before.
    auto open_page = [&](int page, bool by_mouse) {
        if (by_mouse || page == 0) {
            QTabBar* bar = pages->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
        QApplication::processEvents();
    };
    open_page(1, true);
    ASSERT_EQ(pages->currentIndex(), 1) << "no report from the boxes as they open: "
                                        << (prompt_->messages.empty() ? "" : prompt_->messages.back());
    const struct {
        QSpinBox* box;
        const char* caption;
        int page;
        int TReportRequest::*read;
    } boxes[] = {{start, "Start  projection", 0, &TReportRequest::Start},
                 {length, "Length of projection range in bars", 0, &TReportRequest::Length},
                 {threshold, "Show scores above", 1, &TReportRequest::Threshold}};
    int rows = 0;
    for (const auto& b : boxes) {
        ASSERT_EQ(NumberFieldCaption(b.box), b.caption);
        const QString was = TypedText(b.box);
        for (const bool by_mouse : {true, false})
            for (const char* value : kValues) {
                const std::string row = std::string("\"") + b.caption + "\" <- '" + value + "'" +
                                        (by_mouse ? " (tab clicked)" : " (Ctrl+Tab)");
                open_page(0, true);
                ASSERT_EQ(pages->currentIndex(), 0) << row;
                if (b.page == 1) {
                    // Typed on the table page, then the page opened again.
                    open_page(1, true);
                    ASSERT_EQ(pages->currentIndex(), 1) << row;
                    TypeInto(b.box, value);
                    open_page(0, true);
                    ASSERT_EQ(pages->currentIndex(), 0) << row;
                    start->setFocus(Qt::MouseFocusReason);  // the user clicks into the setup page
                } else {
                    TypeInto(b.box, value);
                }
                const int request_before = report->Request().*b.read;
                const size_t told = prompt_->messages.size();
                open_page(1, by_mouse);
                ++rows;
                double typed = 0;
                if (numtext::ReadTyped(value, typed) && Takes(b.box, typed)) {
                    EXPECT_EQ(report->Request().*b.read, int(typed)) << row << ": the report was not built from it";
                    // Too short a range holds no target: said so, and the setup page stays.
                    if (prompt_->messages.size() > told)
                        EXPECT_EQ(prompt_->messages.back(), "No hits within projection range.") << row;
                    else
                        EXPECT_EQ(pages->currentIndex(), 1) << row;
                } else {
                    ASSERT_EQ(prompt_->messages.size(), told + 1) << row << ": refused without a word";
                    const std::string& said = prompt_->messages.back();
                    EXPECT_NE(said.find(std::string("\"") + b.caption + "\""), std::string::npos) << row << ": " << said;
                    EXPECT_EQ(said.find(b.box->objectName().toStdString()), std::string::npos) << row << ": " << said;
                    EXPECT_EQ(pages->currentIndex(), b.page) << row << ": the refused box's page is not shown";
                    EXPECT_EQ(FieldText(b.box), QString(value)) << row << ": the text typed went";
                    EXPECT_EQ(report->Request().*b.read, request_before) << row << ": a report was built";
                    if (b.page == 1) {
                        // The table page's OK reads it alike.
                        const size_t again = prompt_->messages.size();
                        QTest::mouseClick(report->findChild<QPushButton*>("ThresholdOk"), Qt::LeftButton);
                        EXPECT_EQ(prompt_->messages.size(), again + 1) << row << ": OK took it";
                        EXPECT_EQ(report->Request().*b.read, request_before) << row << ": OK built a report";
                    }
                }
                if (list_) std::printf("%s -> page %d\n", row.c_str(), pages->currentIndex());
                open_page(b.page, true);
                TypeInto(b.box, was);
            }
    }
    EXPECT_EQ(rows, 3 * 2 * static_cast<int>(std::size(kValues)));
}

// Every number field of every dialog the walk opens is named by what the
// user reads beside it (its caption or its label), never by the object name
// the code knows it by; a date field too, which shows the user's short date,
// and no date box of the toolkit's reads a typed date its own way, nor does
// any calendar take one. Under the C locale only: names do not change with it.
constexpr int kCaptionSlices = 4;
class FieldCaptionWalk : public FieldSweepBase, public ::testing::WithParamInterface<int> {
protected:
    const char* LocaleName() const override { return "C"; }
};
INSTANTIATE_TEST_SUITE_P(Slices, FieldCaptionWalk, ::testing::Range(0, kCaptionSlices),
                         [](const ::testing::TestParamInfo<int>& info) { return "slice" + std::to_string(info.param); });

TEST_P(FieldCaptionWalk, EveryFieldIsNamedByWhatTheUserReads) {
    const std::vector<TOpener> openers = Openers();
    int fields = 0;
    for (size_t n = 0; n < openers.size(); ++n) {
        if (static_cast<int>(n % kCaptionSlices) != GetParam()) continue;
        const TOpener& opener = openers[n];
        if (opener.path.starts_with("Backtest > New")) continue;  // as in the walk
        WithDialog(opener, [&](QDialog& d) {
            std::string line;
            for (QWidget* f : NumberFieldsOf(&d)) {
                ++fields;
                const QString caption = NumberFieldCaption(f);
                if (caption.trimmed().isEmpty() || (!f->objectName().isEmpty() && caption == f->objectName()))
                    ADD_FAILURE() << opener.path << " [" << d.windowTitle().toStdString() << "]: the field "
                                  << f->metaObject()->className() << " " << f->objectName().toStdString()
                                  << " is named \"" << caption.toStdString() << "\"";
                line += " \"" + caption.toStdString() + "\"";
            }
            // A date or a time is typed into the one date field, named alike;
            // the toolkit's own date boxes read a typed date their own way.
            for (QWidget* f : DateFieldsOf(&d)) {
                const QString caption = NumberFieldCaption(f);
                if (caption.trimmed().isEmpty() || (!f->objectName().isEmpty() && caption == f->objectName()))
                    ADD_FAILURE() << opener.path << " [" << d.windowTitle().toStdString() << "]: the date field "
                                  << f->objectName().toStdString() << " is named \"" << caption.toStdString() << "\"";
                line += " \"" + caption.toStdString() + "\" (date)";
            }
            for (QDateTimeEdit* box : d.findChildren<QDateTimeEdit*>())
                ADD_FAILURE() << opener.path << " [" << d.windowTitle().toStdString() << "]: the date box "
                              << box->objectName().toStdString() << " is not the one date field";
            // A date field shows the user's short date (a grid's cells their own year-first dates).
            for (QWidget* f : DateFieldsOf(&d)) {
                auto* date = qobject_cast<TDateField*>(f);
                const QString format = date->Format();
                if (date->HasDate() && format != UserShortDateFormat() && format != UserShortDateFormat(true))
                    ADD_FAILURE() << opener.path << " [" << d.windowTitle().toStdString() << "]: the date field "
                                  << NumberFieldCaption(f).toStdString() << " shows " << format.toStdString()
                                  << ", not the user's short date " << UserShortDateFormat().toStdString();
            }
            // Every calendar is the one that takes a day by click or arrows, never a typed date.
            for (QCalendarWidget* calendar : d.findChildren<QCalendarWidget*>())
                if (!qobject_cast<TDayCalendar*>(calendar) || calendar->isDateEditEnabled())
                    ADD_FAILURE() << opener.path << " [" << d.windowTitle().toStdString() << "]: the calendar "
                                  << calendar->objectName().toStdString() << " takes typed dates";
            if (list_ && !line.empty())
                std::printf("%s [%s]:%s\n", opener.path.c_str(), d.windowTitle().toStdString().c_str(), line.c_str());
        });
    }
    EXPECT_GT(fields, 0) << "the slice met no number field";
}

}  // namespace field_sweep_ui_test
