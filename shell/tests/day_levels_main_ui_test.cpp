// The "PDL" and "DPL" buttons of the real main window on a real chart window,
// offscreen: each button builds its own lines on the active chart pane when
// pressed down and takes only them away when released.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DayLevelButtons : public TMainWindowChartFixture {
protected:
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
    std::vector<TBar> bars;
    for (int d = 4; d <= 5; ++d)
        for (int h = 10; h <= 13; ++h) bars.push_back(fixtures::Bar(fixtures::At(2024, 3, d, h, 0), 50, 52, 48, 51));
    box_->SetChart(TChart::CreateFromBars('I', 2, bars));
    main_->UpdateCommandStates();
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
