// The field walk through windows its way in by the menus does not open as
// they are meant: the ATR indicator panel with "MA Band" unticked, "Window
// Size" behind "Capture or Print", the rows of "% of Price", the ATR Alert
// form closed by Enter, the swing table's graph and statistics fields on a
// chart with reference swings, and the Fib price window's "Bar width" in its
// custom price projection layout, which is no dialog and acts as its number
// is given, left by its Close, its close box or the window manager's close;
// the four fields of "Swing updates", asked before automatic swings are
// edited by hand; the settings of a feed the installation is set to (eSignal,
// Quote.Com) and eSignal's Exchanges, whose "Save" keeps the dialog; the
// three spread factors of "Load a Data File" (Ctrl+N), whose OK opens the
// spread chart and keeps nothing for the dialog to show again. The
// same values as the whole walk, under the C locale and a comma locale,
// typed as keys into the widget that has the keyboard. With QV_SWEEP_LIST
// set, the windows and the fields reached are printed.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "swings/manual_swings.h"
#include "swings/ui/swings_plugin.h"
#include "core/bar_list.h"
#include "core/ini_access.h"
#include "live/live_feeds.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/field_sweep_fixture.h"
#include "shell/ui/capture_setup_form.h"
#include "swings/ui/swing_table_form.h"
#include "tools/ui/cpp_grid_form.h"
#include "tools/ui/report_manager_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace field_sweep_ui_test {

enum class TFurtherWindow {
    kAtrPanelBandOff,
    kCaptureSize,
    kPercentOfPrice,
    kAtrAlert,
    kSwingTable,
    kFibPriceBarWidth,
    kAutoUpdateOptions,
    kESignalSettings,
    kQuoteComSettings,
    kAutoFlipInterval,
    kConfiguration,
    kExchanges,
    kSpreadFactor1,
    kSpreadFactor2,
    kSpreadFactor3,
    kSwingUpdatesPrimaryBars,
    kSwingUpdatesPrimaryPercent,
    kSwingUpdatesReferenceBars,
    kSwingUpdatesReferencePercent,
};

struct TFurtherRow {
    TFurtherWindow window;
    const char* name;
};

const TFurtherRow kFurtherRows[] = {
    {TFurtherWindow::kAtrPanelBandOff, "AtrPanelBandOff"}, {TFurtherWindow::kCaptureSize, "CaptureSize"},
    {TFurtherWindow::kPercentOfPrice, "PercentOfPrice"},   {TFurtherWindow::kAtrAlert, "AtrAlert"},
    {TFurtherWindow::kSwingTable, "SwingTable"},           {TFurtherWindow::kFibPriceBarWidth, "FibPriceBarWidth"},
    {TFurtherWindow::kAutoUpdateOptions, "AutoUpdateOptions"},
    {TFurtherWindow::kESignalSettings, "ESignalSettings"},
    {TFurtherWindow::kQuoteComSettings, "QuoteComSettings"},
    {TFurtherWindow::kAutoFlipInterval, "AutoFlipInterval"},
    {TFurtherWindow::kConfiguration, "Configuration"},
    {TFurtherWindow::kExchanges, "Exchanges"},
    {TFurtherWindow::kSpreadFactor1, "SpreadFactor1"},
    {TFurtherWindow::kSpreadFactor2, "SpreadFactor2"},
    {TFurtherWindow::kSpreadFactor3, "SpreadFactor3"},
    {TFurtherWindow::kSwingUpdatesPrimaryBars, "SwingUpdatesPrimaryBars"},
    {TFurtherWindow::kSwingUpdatesPrimaryPercent, "SwingUpdatesPrimaryPercent"},
    {TFurtherWindow::kSwingUpdatesReferenceBars, "SwingUpdatesReferenceBars"},
    {TFurtherWindow::kSwingUpdatesReferencePercent, "SwingUpdatesReferencePercent"},
};

class FurtherFieldWalk : public FieldSweepBase,
                         public ::testing::WithParamInterface<std::tuple<const char*, TFurtherRow>> {
protected:
    const char* LocaleName() const override { return std::get<0>(GetParam()); }

    // The way in whose path ends with `ending`, of all a user has.
    TOpener OpenerEndingWith(const std::string& ending) {
        for (const TOpener& o : Openers())
            if (o.path.size() >= ending.size() && o.path.compare(o.path.size() - ending.size(), ending.size(), ending) == 0)
                return o;
        ADD_FAILURE() << "no way in ends with \"" << ending << "\"";
        return {ending, [] {}};
    }

    // The live-data feed of the installation, as its settings name it; the
    // running program has no command that chooses it.
    void ChooseFeed(int feed) {
        WriteIniInteger("QV.INI", "Livedata", "DataFeed", feed);
        main_->HandleAppIdle();
        main_->UpdateCommandStates();
        ASSERT_EQ(SelectedDataFeed(), feed);
    }

    // Every value, OK clicked and Enter, through the dialog `opener` opens;
    // its number fields are those named `fields`.
    void WalkDialog(const TOpener& opener, const std::vector<std::string>& fields, bool enter_presses_ok) {
        std::string title;
        std::vector<std::string> names;
        WithDialog(opener, [&](QDialog& d) {
            title = d.windowTitle().toStdString();
            for (QWidget* f : NumberFieldsOf(&d)) names.push_back(NumberFieldCaption(f).toStdString());
            EXPECT_EQ(PlainNumberControlsOf(&d), std::vector<std::string>{}) << title;
        });
        ASSERT_EQ(names, fields) << opener.path << " [" << title << "]: the number fields reached";
        for (const bool by_mouse : {true, false})
            for (const char* value : kValues) {
                SweepValue(opener, title, value, by_mouse);
                if (HasFatalFailure()) return;
            }
        if (enter_presses_ok) {
            EXPECT_EQ(enter_ignored_, std::set<std::string>{}) << "Enter presses no OK";
        }
        List(opener.path + " [" + title + "]", names);
    }

    void List(const std::string& window, const std::vector<std::string>& names) const {
        if (!list_) return;
        std::printf("%s:", window.c_str());
        for (const std::string& name : names) std::printf(" \"%s\"", name.c_str());
        std::printf(" (%d refusals, %d kept rows)\n", refusals_, kept_rows_);
        std::fflush(stdout);
    }

    // Reports > "Custom Price Projection (CPP)", the price projections, "Make a New Report".
    TfrmFibPrice* NewProjection() {
        main_->UpdateCommandStates();
        QAction* cpp = main_->CommandAction(TCommandId::CPPAction);
        if (!cpp || !cpp->isEnabled()) return nullptr;
        cpp->trigger();
        QApplication::processEvents();
        TfrmReportManager* manager = ReportManagerWindow();
        if (!manager || !manager->isVisible()) return nullptr;
        manager->TypeButton(3)->click();
        manager->NewButton()->click();
        QApplication::processEvents();
        TfrmFibPrice* fib = FibPriceWindow();
        return fib && fib->isVisible() && fib->CustomPriceMode() ? fib : nullptr;
    }

    // How the Fib price window is left once "Bar width" is typed.
    enum class TBarWidthWay { kCloseButton, kEnter, kCloseBox, kWindowManager };
    // "Bar width": the grid takes a bin size only when it is given (Enter or
    // closing the window by its Close, its close box or the window manager's
    // close); one it takes is in [CPP] BinSize once the window is closed. A
    // refused one is told by Enter naming the field, the window staying and
    // nothing kept; every way of closing leaves the window all the same,
    // without a word, dropping it: [CPP] BinSize keeps what it held.
    void WalkBarWidth() {
        int reached = 0;
        const struct {
            TBarWidthWay way;
            const char* name;
        } ways[] = {{TBarWidthWay::kCloseButton, "Close"},
                    {TBarWidthWay::kEnter, "Enter"},
                    {TBarWidthWay::kCloseBox, "the close box"},
                    {TBarWidthWay::kWindowManager, "the window manager's close"}};
        for (const auto& way : ways)
            for (const char* value : kValues) {
                const std::string row = std::string("Bar width <- '") + value + "' (" + way.name + ")";
                TfrmFibPrice* fib = NewProjection();
                ASSERT_TRUE(fib) << row << ": no custom price projection window";
                TCPPGridForm* grid = fib->ReportGrid();
                ASSERT_TRUE(grid) << row;
                QWidget* field = fib->BinSizeField();
                ASSERT_EQ(NumberFieldsOf(fib), std::vector<QWidget*>{field}) << row;
                ASSERT_EQ(NumberFieldCaption(field), "Bar width");
                ++reached;
                const QString was = TypedText(field);
                const double size_before = grid->BinSize();
                const auto stored_before = Stored();
                const double bin_size_stored = ReadDeskFloat("CPP", "BinSize", -1);
                TypeInto(field, value);
                EXPECT_DOUBLE_EQ(grid->BinSize(), size_before) << row << ": the grid took a number still being typed";
                double typed = 0;
                const bool takes = numtext::ReadTyped(value, typed) && Takes(field, typed);
                const size_t told = prompt_->messages.size();
                QPushButton* close = fib->findChild<QPushButton*>("CloseButton");
                ASSERT_TRUE(close);
                const auto leave = [&](TBarWidthWay how) {
                    switch (how) {
                        case TBarWidthWay::kCloseButton: QTest::mouseClick(close, Qt::LeftButton); break;
                        case TBarWidthWay::kEnter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
                        case TBarWidthWay::kCloseBox: fib->close(); break;
                        case TBarWidthWay::kWindowManager: fib->windowHandle()->close(); break;
                    }
                    QApplication::processEvents();
                };
                leave(way.way);
                if (takes) {
                    EXPECT_EQ(prompt_->messages.size(), told) << row << ": " << prompt_->messages.back();
                    if (way.way == TBarWidthWay::kEnter) {
                        EXPECT_DOUBLE_EQ(grid->BinSize(), typed) << row;
                        leave(TBarWidthWay::kCloseButton);
                    }
                    EXPECT_FALSE(fib->isVisible()) << row;
                    EXPECT_TRUE(SameNumber(ReadDeskFloat("CPP", "BinSize", -1), typed)) << row;
                    ++kept_rows_;
                    continue;
                }
                if (way.way != TBarWidthWay::kEnter) {
                    EXPECT_EQ(prompt_->messages.size(), told) << row << ": " << prompt_->messages.back();
                    EXPECT_FALSE(fib->isVisible()) << row << ": the window stayed";
                    EXPECT_DOUBLE_EQ(ReadDeskFloat("CPP", "BinSize", -1), bin_size_stored) << row << ": stored";
                    ++refusals_;
                    continue;
                }
                ASSERT_GT(prompt_->messages.size(), told) << row << ": refused without a word";
                EXPECT_NE(prompt_->messages.back().find("\"Bar width\""), std::string::npos)
                    << row << ": " << prompt_->messages.back();
                EXPECT_TRUE(fib->isVisible()) << row;
                EXPECT_EQ(FieldText(field).trimmed(), QString(value).trimmed()) << row << ": the text typed went";
                EXPECT_DOUBLE_EQ(grid->BinSize(), size_before) << row;
                EXPECT_EQ(Stored(), stored_before) << row << ": a refusal wrote to a file";
                ++refusals_;
                TypeInto(field, was);
                leave(TBarWidthWay::kCloseButton);
                EXPECT_FALSE(fib->isVisible()) << row << ": closed with its own bin size typed back";
                EXPECT_EQ(prompt_->messages.size(), told + 1) << row;
            }
        EXPECT_GT(reached, 0);
        List("Fib Price (Cust Price Proj.)", {"Bar width"});
    }

    // "Swing updates", asked when automatic swings are to be edited by hand:
    // the automatic-swings button, then "Edit Swings With Mouse" of the
    // Swings menu (a ticked item the menu walk leaves alone). Each field
    // (`name`, on the reference panel when `reference`) takes every value; OK
    // turns the swings into manual ones that grow by the number typed, or
    // refuses it naming the field and turns nothing.
    void WalkSwingUpdates(const char* name, bool reference, bool percent) {
        const TOpener opener{"Swings > Edit Swings With Mouse (automatic swings)", [this] {
                                 TQvChartBox* box = window_->ChartBox();
                                 main_->UpdateCommandStates();
                                 QAction* edit = main_->CommandAction(TCommandId::MouseEditSwingsItem);
                                 if (!edit) return;
                                 if (edit->isChecked()) edit->trigger();  // the editing of the last row ends
                                 // The swings the last row turned are unsaved: the question whether to drop them, Yes.
                                 if (box->PrimarySwingsModified() || box->ReferenceSwingsModified())
                                     prompt_->Answer(kMrYes);
                                 auto* automatic = qobject_cast<QAbstractButton*>(
                                     main_->CommandWidget(TCommandId::SetupAutoATRSwingsButton));
                                 if (!automatic) return;
                                 QTest::mouseClick(automatic, Qt::LeftButton);
                                 QApplication::processEvents();
                                 if (!box->HasAutoSwings()) return;
                                 main_->UpdateCommandStates();
                                 if (edit->isEnabled()) edit->trigger();
                             }};
        const TDialogGivenField given{opener, "Swing updates",
                                      [name](QDialog& d) -> QWidget* { return d.findChild<QWidget*>(name); },
                                      [this, reference, percent]() -> std::optional<double> {
                                          TQvChartBox* box = window_->ChartBox();
                                          auto* manual = dynamic_cast<TManualSwings*>(PaneSwingsManager(*box));
                                          if (!manual) return std::nullopt;
                                          const int degree = reference ? manual->ReferenceDegree : manual->PrimaryDegree;
                                          if (percent) return manual->GetUpdatePercent(degree);
                                          return manual->GetUpdateMinBars(degree);
                                      }};
        for (const bool by_mouse : {true, false})
            for (const char* value : kValues) {
                GiveInDialog(given, value, by_mouse);
                if (HasFatalFailure()) return;
            }
        List("Swing updates", {name});
    }

    // The spread chart asked for by the last OK of "Load a Data File"; closed once read.
    std::optional<TSpreadRequest> TakeOpenedSpread() {
        std::optional<TSpreadRequest> spread;
        for (TChartChildWindow* w : main_->findChildren<TChartChildWindow*>())
            if (w != window_ && w->isVisible() && w->ChartBox() && w->ChartBox()->Request.spread.is_spread) {
                spread = w->ChartBox()->Request.spread;
                w->close();
            }
        QApplication::processEvents();
        return spread;
    }

    // File > "New Chart..." by Ctrl+N, "Spreads, Ratios, and Products"
    // ticked, Beta chosen as both charts ("1" and "2"): the factor of place
    // `i` (the three read "Factor", each named with its place) takes every
    // value; OK opens the spread chart with the factor typed, or refuses it
    // naming the factor and opens nothing: a number the field takes too, when
    // with the other factors at 1 it would make every price of the spread 0.
    void WalkSpreadFactor(int i) {
        const TOpener opener{"Ctrl+N (File > New Chart...)", [this] {
                                 main_->activateWindow();
                                 QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : main_.get();
                                 QTest::keyClick(keys, Qt::Key_N, Qt::ControlModifier);
                             }};
        prepare_ = [](QDialog& d) {
            EXPECT_TRUE(ActivateForKeys(&d)) << "the dialog never took the keyboard";
            auto click_row = [](QTableWidget* grid, const char* name) {
                ASSERT_TRUE(grid);
                const QList<QTableWidgetItem*> found = grid->findItems(name, Qt::MatchExactly);
                ASSERT_FALSE(found.isEmpty()) << "no " << name << " to choose";
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(found.front()).center());
            };
            click_row(d.findChild<QTableWidget*>("grdPortfolios"), "Demo");
            click_row(d.findChild<QTableWidget*>("grdCharts"), "Beta");
            auto* spread = d.findChild<QCheckBox*>("chkMakeSpread");
            ASSERT_TRUE(spread);
            if (!spread->isChecked()) QTest::mouseClick(spread, Qt::LeftButton, {}, QPoint(4, spread->height() / 2));
            for (const char* name : {"cmdSelectDataFile1", "cmdSelectDataFile2"}) {
                auto* b = d.findChild<QPushButton*>(name);
                ASSERT_TRUE(b && b->isEnabled()) << name;
                QTest::mouseClick(b, Qt::LeftButton);
            }
        };
        std::vector<std::string> names;
        WithDialog(opener, [&](QDialog& d) {
            for (QWidget* f : NumberFieldsOf(&d)) names.push_back(NumberFieldCaption(f).toStdString());
            EXPECT_EQ(PlainNumberControlsOf(&d), std::vector<std::string>{});
        });
        ASSERT_EQ(names, (std::vector<std::string>{"Factor 1", "Factor 2", "Factor 3"})) << "the number fields reached";
        ASSERT_FALSE(TakeOpenedSpread()) << "Cancel opened a chart";
        {
            const TDialogGivenField given{opener, "Load a Data File",
                                          [i](QDialog& d) -> QWidget* {
                                              return d.findChild<QWidget*>(QString("Factor%1Edit").arg(i + 1));
                                          },
                                          [this, i]() -> std::optional<double> {
                                              const auto spread = TakeOpenedSpread();
                                              if (!spread) return std::nullopt;
                                              return i == 0 ? spread->factor1 : i == 1 ? spread->factor2 : spread->factor3;
                                          },
                                          [i](double v) {
                                              double f[3] = {1, 1, 1};
                                              f[i] = v;
                                              return SpreadFactorProblem('-', f[0], f[1], f[2]).has_value();
                                          }};
            for (const bool by_mouse : {true, false})
                for (const char* value : kValues) {
                    GiveInDialog(given, value, by_mouse);
                    if (HasFatalFailure()) return;
                }
        }
        List("Load a Data File", {names[i]});
    }
};

INSTANTIATE_TEST_SUITE_P(Locales, FurtherFieldWalk,
                         ::testing::Combine(::testing::ValuesIn(kNumberLocales), ::testing::ValuesIn(kFurtherRows)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, TFurtherRow>>& info) {
                             return LocaleTestName({std::get<0>(info.param), info.index}) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_P(FurtherFieldWalk, EveryNumberFieldRefusesOrKeepsWhatWasTyped) {
    switch (std::get<1>(GetParam()).window) {
        case TFurtherWindow::kAtrPanelBandOff: {
            // Unticked, the band's boxes are passed as they are: OK still keeps only numbers.
            prepare_ = [](QDialog& d) {
                if (auto* band = d.findChild<QCheckBox*>("MABandCheckBox"); band && band->isChecked())
                    QTest::mouseClick(band, Qt::LeftButton, {}, QPoint(4, band->height() / 2));
            };
            TOpener opener = OpenerEndingWith("ATR...");
            WalkDialog(opener, {"ATR Length", "MA Length", "Upper", "Lower"}, false);
            break;
        }
        case TFurtherWindow::kCaptureSize: {
            // F7, then "Window Size..." on "Capture or Print".
            step_ = [](QDialog& d) {
                auto* setup = dynamic_cast<TsnapshotSetupForm*>(&d);
                if (!setup) return false;
                if (!setup->property("walkStepped").toBool()) {
                    setup->setProperty("walkStepped", true);
                    if (auto* size = setup->findChild<QPushButton*>("WindowSizeButton"))
                        QTimer::singleShot(0, size, [size] { QTest::mouseClick(size, Qt::LeftButton); });
                }
                return true;
            };
            // Opened over "Capture or Print", it takes the keyboard as a user's click gives it.
            prepare_ = [](QDialog& d) { EXPECT_TRUE(ActivateForKeys(&d)) << "the dialog never took the keyboard"; };
            const TOpener opener{"Capture or Print Image... > Window Size...", [this] {
                                     main_->UpdateCommandStates();
                                     main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
                                 }};
            WalkDialog(opener, {"Width", "Height"}, true);
            break;
        }
        case TFurtherWindow::kPercentOfPrice: {
            std::vector<std::string> rows;
            for (int i = 1; i <= 12; ++i) rows.push_back("Row " + std::to_string(i));
            WalkDialog(OpenerEndingWith("Right click on xcmdPctPrice"), rows, false);
            break;
        }
        case TFurtherWindow::kAtrAlert: {
            // The chart popup's item is ticked while the chart has a stop: the
            // menu walk leaves such items alone, a user opens the form by it.
            const TOpener opener{"Chart popup > Alerts > Trailing ATR Alert", [this] {
                                     QMenu* popup = window_->CurrentChartPopup();
                                     QAction* item = popup ? popup->findChild<QAction*>("TrailingATRAlertItem") : nullptr;
                                     if (!item) return;
                                     if (QMenu* alerts = qobject_cast<QMenu*>(item->parent())) emit alerts->aboutToShow();
                                     item->trigger();
                                 }};
            // Made without an owner, the form takes the keyboard as a user's click gives it.
            prepare_ = [](QDialog& d) { EXPECT_TRUE(ActivateForKeys(&d)) << "the form never took the keyboard"; };
            WalkDialog(opener, {"Length", "Factor"}, true);
            break;
        }
        case TFurtherWindow::kSwingTable: {
            // Reference swings give the graph and statistics pages; sorted by
            // "Swing%", the graph counts swings in bins.
            InstallDemoSwings(*window_->ChartBox());
            prepare_ = [](QDialog& d) {
                auto* table = d.findChild<QTableView*>("grdSwTable");
                if (!table) return;
                QHeaderView* header = table->horizontalHeader();
                const int x = header->sectionViewportPosition(6) + header->sectionSize(6) / 2;
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
            };
            const TOpener opener{"Statistics > Swing Table, Graph, and Statistics...", [this] {
                                     main_->UpdateCommandStates();
                                     main_->CommandAction(TCommandId::SwingTableGraphandStatistics1)->trigger();
                                 }};
            WalkDialog(opener, {"Lower percent", "Bins"}, false);
            break;
        }
        case TFurtherWindow::kFibPriceBarWidth:
            WalkBarWidth();
            break;
        case TFurtherWindow::kAutoUpdateOptions: {
            // The chart window's auto-update button, right-clicked.
            const TOpener opener{"Right click on the chart window's AutoUpdateButton", [this] {
                                     auto* button = window_->findChild<QToolButton*>("AutoUpdateButton");
                                                                          if (!button || !button->isVisible()) return;
                                     // Through the window, as the system gives a right click, so that
                                     // the button hears it as a request for its context menu.
                                     QWidget* top = button->window();
                                     QTest::mouseClick(top->windowHandle(), Qt::RightButton, {},
                                                       button->mapTo(top, QPoint(3, 3)));
                                 }};
            WalkDialog(opener, {"Update bars every"}, true);
            break;
        }
        case TFurtherWindow::kESignalSettings:
            // The menu of a feed shows while that feed is the installation's own.
            ChooseFeed(kDataFeedESignal);
            WalkDialog(OpenerEndingWith("eSignal > eSignal Settings..."), {"Time-out (seconds)", "CPU", "Time Slice"},
                       true);
            break;
        case TFurtherWindow::kQuoteComSettings:
            ChooseFeed(kDataFeedQuoteCom);
            WalkDialog(OpenerEndingWith("quote.com > Settings..."),
                       {"% of requested bars", "Try up to (times)", "Pause (miliseconds)",
                        "Try up to (times for server acknowledgement)"},
                       true);
            break;
        case TFurtherWindow::kAutoFlipInterval: {
            // The prompt for one number: the menu walk leaves the Workspaces
            // menu alone, as its items open and close workspaces.
            const TOpener opener{"Workspaces > Set Auto Flip Interval...", [this] {
                                     main_->UpdateCommandStates();
                                     QAction* item = main_->CommandAction(TCommandId::SetAutoFlipIntervalItem);
                                     if (item && item->isEnabled()) item->trigger();
                                 }};
            WalkDialog(opener, {"Interval (seconds)"}, true);
            break;
        }
        case TFurtherWindow::kConfiguration: {
            // "Live Data" chosen and "Limit bars when loading workspaces"
            // ticked, as a user does to reach the two counts; "Save" takes
            // them and keeps the dialog, "Close" then ends it.
            prepare_ = [](QDialog& d) {
                if (auto* pages = d.findChild<QTabWidget*>("PageControl")) {
                    QTabBar* bar = pages->tabBar();
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
                }
                if (auto* limit = d.findChild<QCheckBox*>("LimitBarsCheckBox"); limit && !limit->isChecked())
                    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(4, limit->height() / 2));
            };
            ok_name_ = "SaveButton";
            finish_ = [](QDialog& d) {
                if (auto* close = d.findChild<QPushButton*>("CloseButton"); close && close->isEnabled())
                    QTest::mouseClick(close, Qt::LeftButton);
            };
            WalkDialog(OpenerEndingWith("Tools > Configure..."), {"Bars", "Days"}, false);
            break;
        }
        case TFurtherWindow::kExchanges: {
            // eSignal > "Symbol Defaults...", its "Edit / New Symbol Type";
            // the first time, the user makes a symbol type to edit ("New
            // 24-Hour", a name and an offset, DST unticked, "Save"). "Save"
            // takes the fields and keeps the dialog, "Close" then ends it and
            // writes the table, which the dialog opened again reads back.
            ChooseFeed(kDataFeedESignal);
            step_ = ThroughDialogs({{"Symbol Settings", "EditExchangeButton"}});
            prepare_ = [](QDialog& d) {
                EXPECT_TRUE(ActivateForKeys(&d)) << "the dialog never took the keyboard";
                auto* types = d.findChild<QListWidget*>("GroupGrid");
                if (!types || types->count() > 0) return;
                auto click = [](QDialog& in, const char* name) {
                    auto* b = in.findChild<QPushButton*>(name);
                    ASSERT_TRUE(b && b->isEnabled()) << name;
                    QTest::mouseClick(b, Qt::LeftButton);
                };
                click(d, "New24Button");
                TypeInto(d.findChild<QLineEdit*>("NameEdit"), "Walk");
                TypeInto(d.findChild<QLineEdit*>("TimeZoneEdit"), "-5");
                TypeInto(d.findChild<QLineEdit*>("DstOffsetEdit"), "60");
                if (auto* dst = d.findChild<QCheckBox*>("ObserveDstCheck"); dst && dst->isChecked())
                    QTest::mouseClick(dst, Qt::LeftButton, {}, QPoint(4, dst->height() / 2));
                click(d, "SaveButton");
                EXPECT_EQ(types->count(), 1) << "no symbol type made";
            };
            ok_name_ = "SaveButton";
            finish_ = [](QDialog& d) {
                if (auto* close = d.findChild<QPushButton*>("CloseButton"); close && close->isEnabled())
                    QTest::mouseClick(close, Qt::LeftButton);
            };
            WalkDialog(OpenerEndingWith("eSignal > Symbol Defaults..."), {"Time Zone Offset", "Daylight Saving Offset"},
                       false);
            break;
        }
        case TFurtherWindow::kSpreadFactor1:
            WalkSpreadFactor(0);
            break;
        case TFurtherWindow::kSpreadFactor2:
            WalkSpreadFactor(1);
            break;
        case TFurtherWindow::kSpreadFactor3:
            WalkSpreadFactor(2);
            break;
        case TFurtherWindow::kSwingUpdatesPrimaryBars:
            WalkSwingUpdates("PrimaryMinBarsEdit", false, false);
            break;
        case TFurtherWindow::kSwingUpdatesPrimaryPercent:
            WalkSwingUpdates("PrimaryMinPercentEdit", false, true);
            break;
        case TFurtherWindow::kSwingUpdatesReferenceBars:
            WalkSwingUpdates("ReferenceMinBarsEdit", true, false);
            break;
        case TFurtherWindow::kSwingUpdatesReferencePercent:
            WalkSwingUpdates("ReferenceMinPercentEdit", true, true);
            break;
    }
}

}  // namespace field_sweep_ui_test
