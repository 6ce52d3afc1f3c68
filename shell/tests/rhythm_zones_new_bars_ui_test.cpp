// The rhythm-zone windows when new bars come while they are up: the user
// presses U, the chart takes the bars appended to its file and its swings
// are computed again. A window keeps projecting from the pivot it names;
// where that pivot is gone (the last swing now ends later) it follows the
// pivot that took its place and names that one. Either way its label names
// the pivot its report is built from, at once and at every rebuild after.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/command_ids.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/run_command.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "swings/ui/swings_plugin.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rz_new_bars_test {

// Swings that are computed again after new bars: the primary pivots then
// stand at `next_primary` (alternating from a high, as before).
class TRecomputedSwings : public swing_fixtures::TListManager {
public:
    using TListManager::TListManager;
    std::vector<int> next_primary;
    void Recompute() override {
        if (!next_primary.empty()) lists[1] = swing_fixtures::PivotsAt(*Chart(), next_primary, true);
    }
};

struct TNewBarsCase {
    const char* what;
    bool time_window;            // TRZ, else PRZ
    int marker_bar;              // the project-from pivot when the window opens
    std::vector<int> after;      // the primary pivots after U
    int project_from_after;      // the project-from pivot's bar after U
};

const TNewBarsCase kCases[] = {
    // The pivot at 380 stays where it is, two places further down the list.
    {"PRZ, a swing found before the pivot", false, 380,
     {300, 310, 320, 330, 333, 336, 340, 350, 360, 370, 380, 390, 403}, 380},
    {"TRZ, a swing found before the pivot", true, 380,
     {300, 310, 320, 330, 333, 336, 340, 350, 360, 370, 380, 390, 403}, 380},
    // The last swing (down to 390) runs on to 403: the low of 390 is gone.
    {"PRZ, the last swing runs on", false, 390, {300, 310, 320, 330, 340, 350, 360, 370, 380, 403}, 403},
    {"TRZ, the last swing runs on", true, 390, {300, 310, 320, 330, 340, 350, 360, 370, 380, 403}, 403},
};

class RhythmZonesUnderNewBars : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        ClearTimeStudyAnalysisMakers();
        TMainWindowChartFixture::SetUp();
        RegisterSwings();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ResetChartWindowServices();
        ClearTimeStudyAnalysisMakers();
    }
    // Beta's swings: primary pivots every tenth bar from 300 to 390, highs
    // first, reference pivots at 300, 350 and 380; bars 280 to 400 in view.
    TRecomputedSwings& InstallSwings() {
        auto m = std::make_unique<TRecomputedSwings>(MakeSwingsPane(*box_), &box_->GetState());
        TRecomputedSwings& swings = *m;
        m->lists[1] =
            swing_fixtures::PivotsAt(*box_->GetChart(), {300, 310, 320, 330, 340, 350, 360, 370, 380, 390}, true);
        m->lists[2] = swing_fixtures::PivotsAt(*box_->GetChart(), {300, 350, 380}, true);
        InstallSwingsManager(*box_, std::move(m));
        box_->View().SetRange(280, 400);
        box_->GetState().ShowSwings();
        box_->Marker().ShowMarker();
        return swings;
    }
    // Beta's file gets `count` bars (its 400 first unchanged).
    void WriteBetaBars(int count) {
        using fixtures::Day;
        using fixtures::Weekdays;
        csi::WriteFolder(charts_->data, {{"ALPHA CO", "ALFA", Weekdays(Day(2022, 1, 3), 400, 50, 0.1f)},
                                         {"BETA CO", "BETA", Weekdays(Day(2022, 1, 3), count, 80, 0.05f)},
                                         {"GAMMA CO", "GAMA", Weekdays(Day(2022, 1, 3), 300, 20, 0.02f)}});
    }
    // A key as the window system sends it: to the chart pane, which the user
    // gives the keyboard with a click.
    void PressChartKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        if (QApplication::focusWidget() != box_) {
            ASSERT_TRUE(ActivateForKeys(main_.get()));
            QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 2, 5));
        }
        ASSERT_EQ(QApplication::focusWidget(), box_);
        QTest::keyClick(box_, key, modifiers);
        QApplication::processEvents();
    }
    // The bar of the project-from pivot the shown report is built from; 0 without one.
    int ReportedBar(bool time_window) {
        if (time_window) {
            if (window_->TimeStudies().PaneCount() < 1) return 0;
            auto* r = dynamic_cast<TTRZReport*>(window_->TimeStudies().PaneAt(1)->Analysis());
            return r ? r->ProjectFromBar : 0;
        }
        auto* column = window_->findChild<TQvPriceStudyBox*>("PRZColumn");
        auto* r = column ? dynamic_cast<TPRZReport*>(column->Analysis()) : nullptr;
        return r ? r->ProjectFromBar : 0;
    }
    QString DateText(int bar) {
        return QString::fromStdString(FormatDatePattern("dd-mmm-yy", box_->GetChart()->GetBar(bar).Date));
    }
};

}  // namespace rz_new_bars_test

using rz_new_bars_test::RhythmZonesUnderNewBars;

TEST_F(RhythmZonesUnderNewBars, TheLabelNamesThePivotTheReportProjectsFromAfterU) {
    for (const auto& c : rz_new_bars_test::kCases) {
        SCOPED_TRACE(c.what);
        // Each case on Beta as its file first was, opened anew.
        ASSERT_TRUE(main_->ScreenManager()->CloseWorkspace(false));
        QApplication::processEvents();
        WriteBetaBars(400);
        ASSERT_NO_FATAL_FAILURE(ShowChartMaximized(3));
        rz_new_bars_test::TRecomputedSwings& swings = InstallSwings();
        // The marker by the chart's keys, before the window opens and again
        // under it (which follows it): End to the last pivot, Shift+Left one back.
        const auto place_marker = [&] {
            PressChartKey(Qt::Key_End);
            if (c.marker_bar == 380) PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
            ASSERT_EQ(box_->MarkerBarNumber(), c.marker_bar);
            box_->View().SetRange(280, 400);   // End scrolled the view; the first pivot back in sight
        };
        ASSERT_NO_FATAL_FAILURE(place_marker());
        RunMainCommand(*main_, c.time_window ? TCommandId::TRZAction : TCommandId::PRZAction);
        ASSERT_NO_FATAL_FAILURE(place_marker());
        TRhythmZoneWindow* form = c.time_window ? static_cast<TRhythmZoneWindow*>(window_->findChild<TfrmTimeRhythmZones*>())
                                                : window_->findChild<TfrmPriceRhythmZones*>();
        ASSERT_TRUE(form && form->isVisible());
        auto* label = form->findChild<QLabel*>("lblProjectFromDate");
        ASSERT_EQ(ReportedBar(c.time_window), c.marker_bar);
        ASSERT_EQ(label->text(), DateText(c.marker_bar));

        // Five bars appended to the file, U: the swings come out as `after`.
        swings.next_primary = c.after;
        WriteBetaBars(405);
        PressChartKey(Qt::Key_U);
        ASSERT_TRUE(WaitFor([&] { return box_->GetChart()->LastBarIndex() == 405; }));
        ASSERT_TRUE(WaitFor([&] { return ReportedBar(c.time_window) == c.project_from_after; }))
            << "projects from bar " << ReportedBar(c.time_window);
        EXPECT_EQ(label->text(), DateText(c.project_from_after));
        EXPECT_TRUE(form->isVisible());

        // The next rebuilds (the discard up and down by its keys) keep that pivot and its name.
        auto* discard = form->findChild<QSpinBox*>("txtHighLowDiscard");
        ASSERT_TRUE(ActivateForKeys(form));
        discard->setFocus();
        ASSERT_TRUE(WaitFor([discard] { return discard->hasFocus(); }));
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QApplication::processEvents();
            EXPECT_EQ(ReportedBar(c.time_window), c.project_from_after) << "after " << (key == Qt::Key_Up ? "up" : "down");
            EXPECT_EQ(label->text(), DateText(c.project_from_after));
        }
        EXPECT_EQ(discard->value(), 10);

        form->hide();
    }
}
