// Swings and wave bands on a real chart window inside the real main window,
// on the offscreen platform, driven from the main window's buttons, menu
// items and keys as a user would: automatic swings from their button, the W3
// band from its "3" button, the marker stepped with Home and End, the
// workspace saved, closed and opened again with the same swings, bands and
// band pixels; and pivots edited with the mouse from the swings popup.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "common/civil_date.h"
#include "core/chart_rec.h"
#include "core/qv_state.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "swings/ui/swings_plugin.h"
#include "swings/ui/wave_bands.h"

#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kW3 = 1;

// The boxes of the W3 band as drawn: each box's caption and pixels.
struct TDrawnBox {
    std::string caption;
    QRect pixels;
    QImage image;
};

class SwingsOnChart : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        RegisterSwings();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1000, 700);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        TChartOpenRequest request;
        request.chart_no = AddZigzagChart();
        TChartChildWindow* window = OpenChartWindow(*main_->ScreenManager(), request);
        ASSERT_TRUE(window);
        main_->ScreenManager()->AddWindowTab(window);
        window->show();
        QApplication::processEvents();
        ASSERT_TRUE(Box());
        // The future bars the band boxes fall on are in sight.
        Box()->View().SetRange(1, 215);
    }
    void TearDown() override {
        SetSwingUpdatesPrompt(nullptr);
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        TDemoChartFixture::TearDown();
    }
    // A daily chart whose closes run straight between turning points and end
    // on the last one: from 25 up to 120, then 100, 130, 110, 140, 105, 125
    // and 95, a count on which the W3 band holds at the last pivot, its
    // boxes inside the chart's price range.
    int32_t AddZigzagChart() {
        return AddTurningChart("Zigzag", {{1, 25}, {31, 120}, {51, 100}, {71, 130}, {91, 110}, {111, 140},
                                           {131, 105}, {151, 125}, {171, 95}});
    }
    TQvChartBox* Box() const { return main_->ActiveChartBox(); }
    QAbstractButton* Button(TCommandId id) const {
        return qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
    }
    void Click(TCommandId id) {
        QAbstractButton* b = Button(id);
        ASSERT_TRUE(b) << CommandName(id);
        ASSERT_TRUE(b->isEnabled()) << CommandName(id);
        b->click();
        QApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        Box()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(Box(), key, modifiers);
        QApplication::processEvents();
    }
    std::vector<TDrawnBox> DrawnW3Boxes() {
        Box()->RepaintNow();
        TWaveBand* band = PaneWaveBands(*Box())->Band(kW3);
        std::vector<TDrawnBox> boxes;
        for (const TPriceTimeRect& r : band->Rects) {
            if (!r.Visible) continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            band->PixelBounds(r, left, top, right, bottom);
            const QRect pixels = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(Box()->Image().rect());
            boxes.push_back({r.Caption, pixels, Box()->Image().copy(pixels)});
        }
        return boxes;
    }
    int LastPivotBar() { return Box()->SwingsManager()->GetLastPrimaryPivot()->GetBarNumber(); }

    std::unique_ptr<TQuovaneMainForm> main_;
};

class TAcceptUpdates : public TSwingUpdatesPrompt {
public:
    bool AskSwingUpdates(int&, double&, bool, int&, double&) override { return true; }
};

}  // namespace

TEST_F(SwingsOnChart, AutoSwingsAndTheW3BandThroughASavedWorkspace) {
    EXPECT_FALSE(Box()->GetState().SwingsShown()) << "a new chart shows no swings";
    Click(TCommandId::SetupAutoATRSwingsButton);
    ASSERT_TRUE(Box()->HasAutoSwings());
    ASSERT_TRUE(Box()->HasPrimarySwings());
    EXPECT_TRUE(Box()->GetState().SwingsShown());
    EXPECT_TRUE(Button(TCommandId::SetupAutoATRSwingsButton)->isChecked());
    const int primary = Box()->SwingsManager()->GetPrimaryDegree();
    const int reference = Box()->SwingsManager()->GetReferenceDegree();
    ASSERT_GE(primary, 1);
    ASSERT_LE(primary, 4);
    const TCommandId degree_buttons[] = {TCommandId::Primary1Button, TCommandId::Primary2Button,
                                         TCommandId::Primary3Button, TCommandId::Primary4Button};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Button(degree_buttons[n - 1])->isChecked(), n == primary) << n;

    // The same degree button twice clears the primary degree and selects it again.
    Click(degree_buttons[primary - 1]);
    EXPECT_FALSE(Box()->HasPrimarySwings());
    Click(degree_buttons[primary - 1]);
    ASSERT_EQ(Box()->SwingsManager()->GetPrimaryDegree(), primary);

    Click(TCommandId::WaveBandButton);
    EXPECT_TRUE(main_->CommandWidget(TCommandId::WaveBandsPanel)->isVisible());
    Click(TCommandId::W3BandButton);
    ASSERT_TRUE(Box()->IsWaveBandVisible(kW3));
    EXPECT_TRUE(Button(TCommandId::W3BandButton)->isChecked());
    EXPECT_TRUE(Button(TCommandId::WaveBandsOnLastConfirmedPivotButton)->isChecked());

    // Home and End step the marker (M shows it); with the bands on the last
    // confirmed pivot they stay where they are.
    Key(Qt::Key_M);
    Key(Qt::Key_End);
    EXPECT_EQ(Box()->Marker().BarIndex(), LastPivotBar());
    const std::vector<TDrawnBox> at_last = DrawnW3Boxes();
    ASSERT_FALSE(at_last.empty()) << "the W3 count holds at the last pivot";
    Key(Qt::Key_Home);
    EXPECT_LT(Box()->Marker().BarIndex(), LastPivotBar());
    EXPECT_EQ(DrawnW3Boxes().size(), at_last.size());
    // Following the marker, the count moves back with it.
    Click(TCommandId::WaveBandsOnMarkerPivotButton);
    EXPECT_TRUE(Box()->WaveBandsFollowMarker());
    EXPECT_FALSE(Button(TCommandId::WaveBandsOnLastConfirmedPivotButton)->isChecked());
    const std::vector<TDrawnBox> following = DrawnW3Boxes();
    EXPECT_TRUE(following.size() != at_last.size() ||
                (!following.empty() && following[0].pixels != at_last[0].pixels));
    Click(TCommandId::WaveBandsOnLastConfirmedPivotButton);
    EXPECT_FALSE(Box()->WaveBandsFollowMarker());
    Key(Qt::Key_End);
    // The keys scrolled the chart; the boxes are brought into sight again.
    Box()->View().SetRange(1, 215);
    const std::vector<TDrawnBox> before = DrawnW3Boxes();
    ASSERT_EQ(before.size(), at_last.size());
    ASSERT_FALSE(before[0].pixels.isEmpty()) << "the W3 boxes are in sight";

    SaveCloseAndReopen(*main_->ScreenManager(), (base_ / "swings.wsp").string());
    ASSERT_TRUE(Box());
    ASSERT_TRUE(Box()->HasAutoSwings());
    EXPECT_EQ(Box()->SwingsManager()->GetPrimaryDegree(), primary);
    EXPECT_EQ(Box()->SwingsManager()->GetReferenceDegree(), reference);
    for (int i = 0; i < kWaveBandCount; ++i) EXPECT_EQ(Box()->IsWaveBandVisible(i), i == kW3) << i;
    main_->UpdateCommandStates();
    EXPECT_TRUE(Button(TCommandId::W3BandButton)->isChecked());
    const std::vector<TDrawnBox> after = DrawnW3Boxes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].caption, before[i].caption);
        EXPECT_EQ(after[i].pixels, before[i].pixels) << after[i].caption;
        EXPECT_TRUE(after[i].image == before[i].image) << after[i].caption;
    }

    // The automatic-swings button now hides and shows the swings.
    Click(TCommandId::SetupAutoATRSwingsButton);
    EXPECT_FALSE(Box()->GetState().SwingsShown());
    Click(TCommandId::SetupAutoATRSwingsButton);
    EXPECT_TRUE(Box()->GetState().SwingsShown());
}

// "Edit Swings With Mouse" turns the automatic swings into manual ones after
// the "Swing updates" question and a click on a bar adds a pivot to the set
// "Edit Primary" names; the item again ends the editing.
TEST_F(SwingsOnChart, PivotsEditedWithTheMouseFromTheSwingsPopup) {
    Click(TCommandId::SetupAutoATRSwingsButton);
    ASSERT_TRUE(Box()->HasPrimarySwings());
    TAcceptUpdates accept;
    SetSwingUpdatesPrompt(&accept);
    QAction* edit_reference = main_->CommandAction(TCommandId::EditReferenceMenuItem);
    QAction* edit_primary = main_->CommandAction(TCommandId::EditPrimaryMenuItem);
    edit_reference->trigger();
    EXPECT_FALSE(edit_primary->isChecked());
    edit_primary->trigger();
    EXPECT_TRUE(edit_primary->isChecked());
    EXPECT_FALSE(edit_reference->isChecked());

    QAction* mouse_edit = main_->CommandAction(TCommandId::MouseEditSwingsItem);
    main_->UpdateCommandStates();
    ASSERT_TRUE(mouse_edit->isEnabled());
    mouse_edit->trigger();
    ASSERT_TRUE(Box()->HasManualSwings());
    ASSERT_EQ(Box()->GetState().ToolMode(), kMouseSwingEdit);
    main_->UpdateCommandStates();
    EXPECT_TRUE(mouse_edit->isChecked());

    // A bar between the last two pivots, clicked well above its high.
    TChartBoxSwings& swings = *Box()->SwingsManager();
    const int last = LastPivotBar();
    const std::optional<TPivot> before_last = swings.GetPrimaryPivotBefore(swings.GetLastPrimaryPivot()->GetDate());
    ASSERT_TRUE(before_last);
    const int bar = (before_last->GetBarNumber() + last) / 2;
    ASSERT_FALSE(swings.IsPivotAtBar(true, bar));
    TChartView& view = Box()->View();
    const QPoint at(view.BarToX(bar), view.PriceToY(Box()->GetChart()->GetBar(bar).High) - 5);
    QTest::mouseClick(Box(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(Box()->SwingsManager()->IsPivotAtBar(true, bar));
    EXPECT_TRUE(Box()->PrimarySwingsModified());

    mouse_edit->trigger();
    EXPECT_EQ(Box()->GetState().ToolMode(), kMouseNormal);
}
