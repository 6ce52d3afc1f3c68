// The measuring windows reached from the running program's menus, on a real
// chart window inside the real main window: made at start-up, each opened
// from its Tools menu item takes the chart's clicks in its mouse mode and
// locks the main window to the chart until it closes.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/scripted_prompt.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_start.h"
#include "swings/swings_manager.h"
#include "swings/ui/date_tool_forms.h"
#include "swings/ui/swings_plugin.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DateToolsFromMenus : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        RegisterSwings();
        TMainWindowChartFixture::SetUp();
        CreateStartupForms(*main_);
        main_->UpdateCommandStates();
        main_->UpdateActionStates();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();  // the main window frees the start-up windows
        StopProgramServices();
        TPendingForms& forms = PendingForms();
        for (auto* slot : {&forms.CompareTwoSwings, &forms.TimeBetweenDates, &forms.FuturePastDates, &forms.Calendar})
            slot->Clear();
        forms.AutoSwingsSetup.Clear();
        SetSwingUpdatesPrompt(nullptr);
        SetSwingsManagerMaker(nullptr);
        ChartMouseServices() = {};
    }
    template <class TForm>
    TForm* OpenFromMenu(TCommandId id, const TStartupWindow& slot) {
        QAction* item = main_->CommandAction(id);
        EXPECT_TRUE(item && item->isEnabled());
        if (!item) return nullptr;
        item->trigger();
        QApplication::processEvents();
        auto* form = dynamic_cast<TForm*>(slot());
        EXPECT_TRUE(form && form->isVisible());
        EXPECT_EQ(form ? form->parentWidget() : nullptr, main_.get()) << "made at start-up for the main window";
        return form;
    }
    void ClickBar(int bar) {
        const QPoint at(box_->BarToX(bar), box_->PriceToPixel(box_->GetChart()->GetClose(bar)));
        QTest::mouseClick(box_, Qt::LeftButton, {}, at);
    }
};

}  // namespace

TEST_F(DateToolsFromMenus, EachMeasuringWindowFromItsMenuItem) {
    auto* between = OpenFromMenu<TTimeBetweenDatesForm>(TCommandId::mnuReportTimeBet2Dates,
                                                        PendingForms().TimeBetweenDates);
    ASSERT_TRUE(between);
    EXPECT_EQ(window_->MouseMode(), kMousePickBetween);
    EXPECT_TRUE(main_->ChartsLocked());
    const int last = box_->View().LastVisibleBar;
    ClickBar(last - 5);
    ClickBar(last - 10);
    EXPECT_EQ(between->Grid()->item(0, 2)->text(), "-5");
    between->close();
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    EXPECT_FALSE(main_->ChartsLocked());

    auto* dates = OpenFromMenu<TfrmFuturePastDates>(TCommandId::PastandFutureDates1, PendingForms().FuturePastDates);
    ASSERT_TRUE(dates);
    EXPECT_EQ(window_->MouseMode(), kMousePickDates);
    dates->close();
    EXPECT_FALSE(main_->ChartsLocked());
    EXPECT_FALSE(dates->isVisible());

    // Comparing swings needs primary swings: the automatic ones from their button.
    auto* auto_swings = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::SetupAutoATRSwingsButton));
    ASSERT_TRUE(auto_swings);
    auto_swings->click();
    QApplication::processEvents();
    main_->UpdateCommandStates();
    auto* compare = OpenFromMenu<TCompareTwoSwingsForm>(TCommandId::mnuReportComp2Swings,
                                                        PendingForms().CompareTwoSwings);
    ASSERT_TRUE(compare);
    EXPECT_EQ(window_->MouseMode(), kMousePickCompare);
    TSwingsManager* m = PaneSwingsManager(*box_);
    ASSERT_TRUE(m && m->GetPrimaryLastIndex() >= 2);
    const int last_index = m->GetPrimaryLastIndex();
    const int start = m->GetPivotBar(m->PrimaryDegree, last_index - 1);
    const int end = m->GetPivotBar(m->PrimaryDegree, last_index);
    box_->View().SetRange(std::max(1, start - 20), box_->View().LastVisibleBar);
    window_->RepaintChart();
    ClickBar((start + end) / 2);
    EXPECT_EQ(compare->Prompt()->text(), "Click on bar to select second swing.");
    EXPECT_EQ(compare->Grid()->item(0, 1)->text().toStdString(), box_->GetChart()->FormatBarDateLabel(start));
    compare->close();
    EXPECT_FALSE(main_->ChartsLocked());

    QAction* calendar = main_->CommandAction(TCommandId::Calendar1);
    ASSERT_TRUE(calendar);
    calendar->trigger();
    EXPECT_TRUE(PendingForms().Calendar()->isVisible());
}

// A measuring window is the main window's, made at start-up: its chart
// window closing ends it and lets the charts go, so nothing is left greyed;
// the program ending with it up goes cleanly (the sanitizers would tell a
// use of the main window once it is going).
TEST_F(DateToolsFromMenus, AMeasuringWindowHoldsTheChartsUntilItEnds) {
    TScriptedPrompt prompt;
    auto* between = OpenFromMenu<TTimeBetweenDatesForm>(TCommandId::mnuReportTimeBet2Dates,
                                                        PendingForms().TimeBetweenDates);
    ASSERT_TRUE(between);
    ASSERT_TRUE(main_->ChartsLocked());
    prompt.Answer(kMrNo);
    window_->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    window_ = nullptr;
    box_ = nullptr;
    EXPECT_FALSE(between->isVisible()) << "it stayed without its chart";
    EXPECT_FALSE(main_->ChartsLocked());
    EXPECT_TRUE(main_->CommandAction(TCommandId::File1)->isEnabled());

    ShowChartMaximized(3);
    main_->UpdateCommandStates();
    ASSERT_TRUE(OpenFromMenu<TTimeBetweenDatesForm>(TCommandId::mnuReportTimeBet2Dates,
                                                    PendingForms().TimeBetweenDates));
    ASSERT_TRUE(main_->ChartsLocked());
    main_.reset();
    for (auto* slot : {&PendingForms().CompareTwoSwings, &PendingForms().TimeBetweenDates,
                       &PendingForms().FuturePastDates, &PendingForms().Calendar})
        slot->Clear();
    main_ = std::make_unique<TQuovaneMainForm>();
    main_->show();
    EXPECT_FALSE(main_->ChartsLocked());
}
