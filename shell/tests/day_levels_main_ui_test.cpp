// The "PDL" and "DPL" buttons of the real main window on a real chart window,
// offscreen: each button builds its own lines on the active chart pane when
// pressed down and takes only them away when released. The right mouse button
// opens the button's settings first: OK writes them and puts the button down,
// Cancel writes nothing and leaves it up.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "core/chart.h"
#include "core/qv_desk_ini.h"
#include "core/tests/chart_fixtures.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/ui/color_button.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

class DayLevelButtons : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        RegisterToolsWindows();
        TMainWindowChartFixture::SetUp();
    }
    void Click(TCommandId id) {
        auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(button);
        button->click();
    }
    // How many lines of each group the pane holds, as "previous-day pivots".
    std::string Groups() const {
        int ld = 0, pdl = 0;
        for (const auto& line : box_->Lines().Items()) {
            ld += std::string(line->ElementName()) == "ldProjPrice";
            pdl += std::string(line->ElementName()) == "pdl";
        }
        return std::to_string(ld) + " " + std::to_string(pdl);
    }
    void UseTwoDaysOfHourlyBars() { UseHourlyBars(4, 5); }
    // Four hourly bars a day from 10:00, days first..last of March 2024.
    void UseHourlyBars(int first, int last) {
        std::vector<TBar> bars;
        for (int d = first; d <= last; ++d)
            for (int h = 10; h <= 13; ++h)
                bars.push_back(fixtures::Bar(fixtures::At(2024, 3, d, h, 0), 50, 52, 48, 51));
        box_->SetChart(TChart::CreateFromBars('I', 2, bars));
        main_->UpdateCommandStates();
    }
    // Right-clicks the button and lets `answer` work the settings dialog it opens.
    void RightClick(TCommandId id, const QString& title, std::function<void(QDialog&)> answer) {
        RightClickDialog(main_->CommandWidget(id), title, std::move(answer));
    }
    static std::string IniText() {
        std::ifstream in(TQvDeskIni().Path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST_F(DayLevelButtons, PdlAndDplEachSwitchTheirOwnLines) {
    // Daily bars: "PDL" is not offered, the pivots come.
    main_->UpdateCommandStates();
    EXPECT_FALSE(main_->CommandWidget(TCommandId::PreviousDayProjectionButton)->isEnabled());
    Click(TCommandId::DailyPivotLevelsButton);
    EXPECT_TRUE(main_->DplAction()->isChecked());
    EXPECT_EQ(Groups(), "0 4");
    Click(TCommandId::DailyPivotLevelsButton);
    EXPECT_FALSE(main_->DplAction()->isChecked());
    EXPECT_EQ(Groups(), "0 0");

    // Two days of hourly bars.
    UseTwoDaysOfHourlyBars();
    Click(TCommandId::PreviousDayProjectionButton);
    EXPECT_TRUE(main_->PdlAction()->isChecked());
    Click(TCommandId::DailyPivotLevelsButton);
    EXPECT_EQ(Groups(), "4 4");
    EXPECT_TRUE(box_->GetState().PreviousDayLinesShown());
    EXPECT_TRUE(box_->GetState().DailyPivotLevelsShown());
    Click(TCommandId::PreviousDayProjectionButton);
    EXPECT_EQ(Groups(), "0 4");
    EXPECT_FALSE(box_->GetState().PreviousDayLinesShown());
}

TEST_F(DayLevelButtons, RightClickSettingsOkDrawsWithThemAndCancelLeavesTheButtonUp) {
    // "DPL": R2 off and thick lines, OK.
    RightClick(TCommandId::DailyPivotLevelsButton, "Daily Pivot Levels", [](QDialog& d) {
        d.findChild<QCheckBox*>("R2")->setChecked(false);
        d.findChild<QCheckBox*>("Thick")->setChecked(true);
        auto* color = d.findChild<TWin95ColorButton*>("LineColor");
        ASSERT_TRUE(color);
        EXPECT_FALSE(color->ColorDlgFullOpen()) << "no full colour dialog for the level lines";
        QTest::mouseClick(d.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    const TQvDeskIni ini;
    EXPECT_FALSE(ini.ReadBool("Daily Pivot Levels", "R2", true));
    EXPECT_TRUE(ini.ReadBool("Daily Pivot Levels", "Thick", false));
    EXPECT_TRUE(ini.ReadBool("Daily Pivot Levels", "S2", false));
    EXPECT_TRUE(main_->DplAction()->isChecked());
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::DailyPivotLevelsButton))->isChecked());
    EXPECT_EQ(Groups(), "0 3");
    for (const auto& line : box_->Lines().Items()) EXPECT_EQ(line->Width, 3);

    // "PDL" on an intraday chart, down: Cancel, even after an edit, writes
    // nothing, leaves the button up and takes its lines away.
    UseTwoDaysOfHourlyBars();
    Click(TCommandId::PreviousDayProjectionButton);
    ASSERT_EQ(Groups(), "4 3");
    const std::string before = IniText();
    RightClick(TCommandId::PreviousDayProjectionButton, "Previous Day Levels", [](QDialog& d) {
        EXPECT_FALSE(d.findChild<QCheckBox*>("Thick")) << "the previous day's lines have no width setting";
        EXPECT_FALSE(d.findChild<TWin95ColorButton*>("LineColor")->ColorDlgFullOpen());
        d.findChild<QCheckBox*>("high")->setChecked(false);
        QTest::mouseClick(d.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(IniText(), before);
    EXPECT_FALSE(main_->PdlAction()->isChecked());
    EXPECT_FALSE(box_->GetState().PreviousDayLinesShown());
    EXPECT_EQ(Groups(), "0 3");
}

// The price-label column comes with the first labelled level and goes with
// the last, at once: the chart pane gives it the room, and no resize is needed.
TEST_F(DayLevelButtons, LabelColumnFollowsTheLevelsAtOnce) {
    UseTwoDaysOfHourlyBars();
    window_->RepaintChart();
    auto* labels = window_->findChild<TQvPriceLabelBox*>("PriceLabelBox");
    ASSERT_TRUE(labels);
    ASSERT_TRUE(labels->isHidden());
    const int wide = box_->width();
    const int column = QFontMetrics(labels->PaneFont).horizontalAdvance("999 123/256 HHexp 2.000");
    struct Step { TCommandId button; bool shown; };
    const Step steps[] = {{TCommandId::PreviousDayProjectionButton, true},
                          {TCommandId::DailyPivotLevelsButton, true},
                          {TCommandId::PreviousDayProjectionButton, true},
                          {TCommandId::DailyPivotLevelsButton, false}};
    for (const Step& step : steps) {
        Click(step.button);
        ASSERT_TRUE(WaitFor([&] { return labels->isVisible() == step.shown; })) << Groups();
        if (step.shown) {
            EXPECT_EQ(labels->width(), column);
            EXPECT_EQ(box_->width(), wide - column) << "the pane makes room for the column";
            EXPECT_EQ(labels->x(), box_->geometry().right() + 1);
            EXPECT_EQ(labels->height(), box_->height());
        } else {
            EXPECT_EQ(box_->width(), wide);
        }
    }
}

// Levels read back with their workspace are built again when a new day
// arrives, as the levels drawn in the session are.
TEST_F(DayLevelButtons, LevelsReadWithTheWorkspaceFollowTheNewDay) {
    // A previous-day line on the file chart (what "PDL" builds on an
    // intraday chart), saved with the workspace.
    box_->AddDayLevel(0, box_->GetChart()->LastBarIndex(), 100, true, 26, 0xC0C0C0, false);
    ASSERT_EQ(Groups(), "1 0");
    const std::string path = (base_ / "levels.qvw").string();
    SaveCloseAndReopen(*main_->ScreenManager(), path);
    TChartChildWindow* window = nullptr;
    for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
        if (auto* chart = qobject_cast<TChartChildWindow*>(w); chart && !chart->IsClosed()) window = chart;
    ASSERT_TRUE(window);
    box_ = window->ChartBox();
    window_ = window;
    ASSERT_EQ(Groups(), "1 0") << "the line comes back with the workspace";
    EXPECT_TRUE(box_->GetState().PreviousDayLinesShown());

    // New bars, the last of them of a new day: the lines are those of the day before.
    UseHourlyBars(4, 6);
    window->AfterBarsChanged();
    ASSERT_EQ(Groups(), "4 0");
    for (const auto& line : box_->Lines().Items()) {
        const auto* price = dynamic_cast<const TPrice*>(line.get());
        ASSERT_TRUE(price);
        EXPECT_EQ(static_cast<int>(price->Point1.Date), static_cast<int>(fixtures::At(2024, 3, 5, 10, 0)))
            << "a line of the day before the new one";
    }
}
