// The drawing tools' option dialogs and set buttons in the real main window
// on a real chart window, offscreen: "Chart Colors" and "Interval High Low"
// from the menus, "Wave Band Options" from a band button, "Tamtick Setup"
// when a tick chart opens, and the set buttons' sections following the Auto
// box and the count mode.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane_manager.h"
#include "chart/ui/tick_setup_prompt.h"
#include "core/chart_rec.h"
#include "core/date_locale.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/system_date_locale.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "shell/base/button_makers.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "studies/ui/indicator_panel_table.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/interval_high_low_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/ratios_with_sets_setup.h"
#include "tools/ui/select_set_buttons.h"
#include "tools/ui/tools_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QRegularExpression>
#include <QSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class OptionDialogsInMainWindow : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        // The set buttons' makers are installed before the main window is made, as at start-up.
        RegisterToolsWindows();
        InstallIndicatorPanels();
        TMainWindowChartFixture::SetUp();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ClearButtonMakers();
        TickSetupPrompt().Clear();
        PendingForms().ChartColors.Clear();
        PendingForms().IntervalHighLow.Clear();
        ClearIndicatorOptionForms();
    }
    // Runs `start` and lets `answer` work the modal dialog titled `title`
    // that it opens. The wait ends with the call, so a dialog that never came
    // up is told here and nothing is left waiting on this frame.
    static void Answer(const QString& title, std::function<void()> start, std::function<void(QDialog&)> answer) {
        const TModalWaitHandle wait = WhenModalShown(
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QDialog*>(w);
                ASSERT_NE(dialog, nullptr) << title.toStdString();
                answer(*dialog);
            },
            [&title](QWidget* w) { return w->windowTitle() == title; }, title.toStdString());
        start();
        EXPECT_TRUE(StopWaiting(wait)) << title.toStdString() << " never came up";
    }
    static void Press(QDialog& dialog, const char* button) {
        auto* b = dialog.findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button;
        b->click();
    }
    std::string Section(TCommandId id) const { return main_->CommandWidget(id)->property("IniSection").toString().toStdString(); }
};

TEST_F(OptionDialogsInMainWindow, ChartColorsFromTheColorsItem) {
    Answer("Chart Colors", [&] { main_->CommandAction(TCommandId::SetColorsItem)->trigger(); },
           [](QDialog& d) {
               SaveShot(&d, "chart-colors-main");
               Press(d, "OKButton");
           });
    // All 25 keys were written; the chart windows read them again.
    EXPECT_EQ(ReadMainIniInteger("Colors", "SwingDown", -1), 255);
    EXPECT_EQ(ReadMainIniInteger("WaveBand", "Butterflycolor1", -1), 16776960);
}

TEST_F(OptionDialogsInMainWindow, IntervalHighLowOfTheDailyChart) {
    const std::string csv = (base_ / "weeks.csv").string();
    Answer("Interval High Low", [&] { main_->CommandAction(TCommandId::IntervalHighLowAction)->trigger(); },
           [&](QDialog& d) {
               auto* grid = d.findChild<QTableWidget*>("IntervalGrid");
               ASSERT_TRUE(grid);
               const int weeks = grid->rowCount();
               EXPECT_GT(weeks, 10);
               EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "Open");
               d.findChild<QComboBox*>("IntervalComboBox")->setCurrentIndex(1);
               EXPECT_LT(grid->rowCount(), weeks);
               d.findChild<QCheckBox*>("UseClosesCheckBox")->setChecked(true);
               EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "First");
               SaveShot(&d, "interval-high-low");
               auto* form = dynamic_cast<TIntervalHighLowForm*>(&d);
               ASSERT_TRUE(form);
               EXPECT_TRUE(form->SaveTo(QString::fromStdString(csv)));
               Press(d, "CloseButton");
           });
    std::ifstream in(csv, std::ios::binary);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "First Date,First,High Date,High,Low Date,Low,Last Date,Last\r");
    std::string first_week;
    std::getline(in, first_week);
    EXPECT_EQ(std::count(first_week.begin(), first_week.end(), ','), 7) << first_week;
}

// An intraday chart under the user's German and French names: every date
// of the table keeps its minutes ("23-Sept.-26 Mi. 17:25" is a character
// longer than a date text holds; the names give way).
TEST_F(OptionDialogsInMainWindow, IntervalHighLowOfAnIntradayChartKeepsItsMinutes) {
    std::vector<TBar> bars;
    for (int i = 1; i <= box_->GetChart()->LastBarIndex(); ++i) {
        TBar b = box_->GetChart()->GetBar(i);
        b.Date = fixtures::At(2026, 9, 22, 9, 0) + (i - 1) * 5.0 / 1440.0;
        bars.push_back(b);
    }
    box_->SetChart(TChart::CreateFromBars('I', 2, bars));
    box_->View().SetRange(1, box_->GetChart()->LastBarIndex());
    const TDateLocale saved = CurrentDateLocale();
    const QRegularExpression time(" [0-9]{1,2}:[0-9]{2}$");
    Answer("Interval High Low", [&] { main_->CommandAction(TCommandId::IntervalHighLowAction)->trigger(); },
           [&](QDialog& d) {
               auto* grid = d.findChild<QTableWidget*>("IntervalGrid");
               auto* interval = d.findChild<QComboBox*>("IntervalComboBox");
               ASSERT_TRUE(grid && interval);
               for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                             QLocale(QLocale::French, QLocale::France)}) {
                   SetDateLocale(DateLocaleFrom(locale));
                   const std::string name = locale.name().toStdString();
                   // Monthly, then weekly again: the table is written anew.
                   interval->setCurrentIndex(1);
                   interval->setCurrentIndex(0);
                   ASSERT_GT(grid->rowCount(), 0) << name;
                   for (int r = 0; r < grid->rowCount(); ++r)
                       for (int c = 0; c < 8; c += 2) {
                           const QString text = grid->item(r, c)->text();
                           EXPECT_TRUE(time.match(text).hasMatch()) << name << ": " << text.toStdString();
                           EXPECT_LE(text.size(), 20) << name << ": " << text.toStdString();
                       }
               }
               Press(d, "CloseButton");
           });
    SetDateLocale(saved);
}

TEST_F(OptionDialogsInMainWindow, WaveBandOptionsFromABandButton) {
    // The band buttons work while the pane has primary swings, as if it had them.
    main_->CommandWidget(TCommandId::WaveBandsPanel)->show();
    main_->CommandAction(TCommandId::W3BandAction)->setEnabled(true);
    Answer("Wave Band Options", [&] { QTest::mouseClick(main_->CommandWidget(TCommandId::W3BandButton), Qt::RightButton); },
           [](QDialog& d) { Press(d, "CancelButton"); });
}

TEST_F(OptionDialogsInMainWindow, TamtickSetupWhenATickChartOpens) {
    TChartOpenRequest request;
    request.chart_no = charts_->AddTickChart(charts_->demo, "TICKS");
    request.vendor = "XT";

    // Cancel: the current tool goes and no tick chart opens.
    LineToolSlot().StartTool(TLineToolKind::kTrend, box_);
    ASSERT_NE(LineToolSlot().CurrentTool(), nullptr);
    TChartChildWindow* opened = window_;
    Answer("Tamtick Setup", [&] { opened = OpenChartWindow(*main_->ScreenManager(), request); },
           [](QDialog& d) { Press(d, "CancelButton"); });
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(TQvDeskIni().ReadInteger("Tamtick", "Bars per day", -1), -1);

    // OK: the pane takes the answers (bars per day merges at 99), whatever the tick files then hold.
    auto* window = new TChartChildWindow;
    main_->ScreenManager()->AdoptWindow(window);
    Answer("Tamtick Setup", [&] { window->OpenChart(request); },
           [](QDialog& d) {
               d.findChild<QSpinBox*>("BarsPerDayEdit")->setValue(12);
               d.findChild<QCheckBox*>("MergeLastBarCheckBox")->setChecked(false);
               Press(d, "OKButton");
           });
    const TTickBarSettings& ticks = window->ChartBox()->Request.tick_bars;
    EXPECT_TRUE(ticks.bars_per_day);
    EXPECT_EQ(ticks.bars, 12);
    EXPECT_EQ(ticks.extend_percent, 99);
    EXPECT_EQ(TQvDeskIni().ReadInteger("Tamtick", "Bars per day", -1), 12);
    window->close();
}

TEST_F(OptionDialogsInMainWindow, SetButtonsFollowTheAutoBoxAndTheCountMode) {
    for (TCommandId id : {TCommandId::cmdRETup, TCommandId::cmdAPPdn, TCommandId::cmdEXPup, TCommandId::xcmdPriceCounts,
                          TCommandId::FastFibTButton, TCommandId::CombinedTime3AppUpButton})
        EXPECT_TRUE(dynamic_cast<TSelectSetSpeedButton*>(main_->CommandWidget(id))) << CommandName(id);
    EXPECT_TRUE(dynamic_cast<TSelectFibTimeSpeedButton*>(main_->CommandWidget(TCommandId::FastFibTButton)));
    EXPECT_TRUE(dynamic_cast<TSelectCombinedSetSpeedButton*>(main_->CommandWidget(TCommandId::CombinedTime2RetraceUpButton)));

    auto* auto_box = qobject_cast<QCheckBox*>(main_->CommandWidget(TCommandId::AutoFibPriceCheckBox));
    auto_box->setChecked(false);
    EXPECT_EQ(Section(TCommandId::cmdRETup), "FibPriceRETRatios");
    EXPECT_EQ(Section(TCommandId::cmdAPPdn), "FibPriceAPPRatios");
    auto_box->click();
    for (TCommandId id : {TCommandId::cmdRETup, TCommandId::cmdRETdn})
        EXPECT_EQ(Section(id), "AutoFibPriceRETRatios");
    for (TCommandId id : {TCommandId::cmdAPPup, TCommandId::cmdAPPdn})
        EXPECT_EQ(Section(id), "AutoFibPriceAPPRatios");
    auto_box->click();
    EXPECT_EQ(Section(TCommandId::cmdRETdn), "FibPriceRETRatios");
    EXPECT_EQ(Section(TCommandId::cmdAPPup), "FibPriceAPPRatios");

    // A right click on an EXP button (its ratios dialog, cancelled) leaves
    // both on their one section.
    WhenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(main_->CommandWidget(TCommandId::cmdEXPdn), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(Section(TCommandId::cmdEXPup), "FibPriceExpRatios");
    EXPECT_EQ(Section(TCommandId::cmdEXPdn), "FibPriceExpRatios");

    // The count mode moves the time-counts button between its two kinds of set.
    auto* cd = qobject_cast<QToolButton*>(main_->CommandWidget(TCommandId::cmdCD));
    QWidget* counts = main_->CommandWidget(TCommandId::xcmdTimeCounts);
    if (cd->isChecked()) cd->click();
    EXPECT_EQ(counts->property("IniSection").toString().toStdString(), "TDTimeCounts");
    EXPECT_EQ(counts->property("Extension").toString().toStdString(), "TDC");
    cd->click();
    EXPECT_TRUE(box_->GetState().IsCalendarDays());
    EXPECT_EQ(counts->property("IniSection").toString().toStdString(), "CDTimeCounts");
    EXPECT_EQ(counts->property("Extension").toString().toStdString(), "CDC");
    cd->click();
    EXPECT_EQ(counts->property("IniSection").toString().toStdString(), "TDTimeCounts");
}

// The up and down buttons of a Fib price pair share their ratios dialog:
// after it, the twin of the pressed button shows the set the dialog left.
TEST_F(OptionDialogsInMainWindow, RatioDialogLeavesBothButtonsOfItsPairOnItsSet) {
    const struct {
        TCommandId pressed, twin;
        const char* title;
    } pairs[] = {
        {TCommandId::cmdRETup, TCommandId::cmdRETdn, "Price Retracement Ratios - RET"},
        {TCommandId::cmdAPPdn, TCommandId::cmdAPPup, "Alternate Price Projection Ratios - APP"},
        {TCommandId::cmdEXPup, TCommandId::cmdEXPdn, "Price Expansion Ratios - EXP"},
    };
    for (const auto& pair : pairs) {
        const std::string name = "Set " + std::string(CommandName(pair.pressed));
        QWidget* twin = main_->CommandWidget(pair.twin);
        ASSERT_NE(twin->toolTip().toStdString(), name);
        Answer(pair.title,
               [&] { QTest::mouseClick(main_->CommandWidget(pair.pressed), Qt::RightButton, {}, QPoint(3, 3)); },
               [&](QDialog& d) {
                   auto* panel = d.findChild<TQVRatiosWithSetsSetup*>("RatiosPanel");
                   ASSERT_TRUE(panel);
                   panel->SetSetName(name);
                   Press(d, "OKButton");
               });
        EXPECT_EQ(twin->toolTip().toStdString(), name) << pair.title;
        EXPECT_EQ(main_->CommandWidget(pair.pressed)->toolTip().toStdString(), name) << pair.title;
        LineToolSlot().CancelCurrentTool();
    }
}

TEST_F(OptionDialogsInMainWindow, TriangleMenuAndReleaseSteps) {
    std::filesystem::create_directories(base_ / "QVSets");
    std::ofstream(base_ / "QVSets" / "Quick.ga") << "<QV4><set><row selected=\"1\" value=\"1\"/></set></QV4>";
    auto* gann = dynamic_cast<TSelectSetSpeedButton*>(main_->CommandWidget(TCommandId::xcmdGannAngles));
    ASSERT_TRUE(gann);
    // The line-tools panel is a floating window; the button needs to be shown for its menu.
    main_->CommandWidget(TCommandId::LineToolsPanel)->show();
    const QPoint corner(gann->width() - 3, gann->height() - 3);
    // A right press on the triangle opens the sets, not the options dialog.
    QTest::mousePress(gann, Qt::RightButton, {}, corner);
    ASSERT_TRUE(gann->SetMenu()->isVisible());
    ASSERT_EQ(gann->SetMenu()->actions().size(), 1);
    // Choosing the set applies it and starts the Gann tool as a click would.
    gann->SetMenu()->actions()[0]->trigger();
    gann->SetMenu()->hide();
    EXPECT_EQ(TQvDeskIni().ReadString("GannOptions", "CurrentSet", ""), "Quick");
    EXPECT_NE(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_TRUE(gann->isChecked());

    // A Fib price tool releases the Fib time buttons; cancelling releases every set button.
    auto* fib_time = qobject_cast<QToolButton*>(main_->CommandWidget(TCommandId::xcmdFibTime2));
    auto* ret = qobject_cast<QToolButton*>(main_->CommandWidget(TCommandId::cmdRETup));
    fib_time->click();
    ASSERT_TRUE(fib_time->isChecked());
    ret->click();
    EXPECT_TRUE(ret->isChecked());
    EXPECT_FALSE(fib_time->isChecked());
    LineToolSlot().CancelCurrentTool();
    EXPECT_FALSE(ret->isChecked());
}

}  // namespace

namespace {

TEST_F(OptionDialogsInMainWindow, MovingAverageOscillatorFromTheIndicatorsItem) {
    auto* item = window_->findChild<QAction*>("mnutiMAOSC5");
    ASSERT_TRUE(item);
    // Cancel: the pane opened for it goes again.
    Answer("Moving Avg Oscillator", [&] { item->trigger(); }, [](QDialog& d) { Press(d, "CancelButton"); });
    EXPECT_EQ(window_->TimeStudies().PaneCount(), 0);
    // OK keeps the pane and writes the settings.
    Answer("Moving Avg Oscillator", [&] { item->trigger(); },
           [](QDialog& d) {
               d.findChild<QSpinBox*>("FastEdit")->setValue(8);
               Press(d, "OKButton");
           });
    EXPECT_EQ(window_->TimeStudies().PaneCount(), 1);
    EXPECT_EQ(TQvDeskIni().ReadInteger("MAOSC", "Fast", 0), 8);
}

}  // namespace
