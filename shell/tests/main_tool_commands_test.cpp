// The main window's services around the current tool, on a real chart window
// inside the real main window, offscreen, with a recording tool in place of
// the trend line and the flyout's tools: a start frees the tool held, the
// chart window's clicks reach the tool, a cancel keeps the pane's own mouse
// modes, the options dialog's Cancel, the price-line flyout, erase-all
// answered No, the Fib price window kept open while the charts are locked,
// the press-and-hold of the view buttons, snapping and each floating panel.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "shell/base/charts_lock.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/erase_tool.h"
#include "tools/line_tool.h"
#include "tools/line_tool_factory.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/time_tool_buttons.h"
#include "tools/ui/tool_option_dialogs.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// What the recording tools saw: which were made, which freed, the clicks.
struct TToolLog {
    std::vector<int> made, freed;
    std::vector<QPoint> clicks;
};
TToolLog g_log;

// Takes two clicks, then reports its drawing finished.
class TRecordingTool : public TLineTool {
public:
    TRecordingTool(TChartView& view, ILineToolServices& services, int code)
        : TLineTool(view, services), code_(code) {
        g_log.made.push_back(code);
    }
    ~TRecordingTool() override { g_log.freed.push_back(code_); }
    int Click1(const TChartPoint& p) override {
        g_log.clicks.push_back({p.X, p.Y});
        return kWaitClick2;
    }
    int Click2(const TChartPoint& p) override {
        g_log.clicks.push_back({p.X, p.Y});
        return kFinished;
    }
    int code_;
};

class TMainToolCommandsTest : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        TLineToolsWindowFixture::SetUp();
        g_log = {};
        // The flyout's codes and the trend line make recording tools.
        for (int code = 0; code <= static_cast<int>(TLineToolKind::kRegression); ++code)
            RegisterLineToolMaker(static_cast<TLineToolKind>(code),
                                  [code](TChartView& view, ILineToolServices& services) {
                                      return std::make_unique<TRecordingTool>(view, services, code);
                                  });
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        for (int code = 0; code <= static_cast<int>(TLineToolKind::kRegression); ++code)
            RegisterLineToolMaker(static_cast<TLineToolKind>(code), {});
        InstallLineTools();
        TLineToolsWindowFixture::TearDown();
    }
    QToolButton* Button(TCommandId id) const { return qobject_cast<QToolButton*>(main_->CommandWidget(id)); }
    int CurrentCode() const {
        auto* tool = dynamic_cast<TRecordingTool*>(LineToolSlot().CurrentTool());
        return tool ? tool->code_ : -1;
    }
    void ShowLineTools() {
        if (!main_->CommandWidget(TCommandId::LineToolsPanel)->isVisible())
            Button(TCommandId::ShowLineToolsButton)->click();
    }
};

const int kTrend = static_cast<int>(TLineToolKind::kTrend);

}  // namespace

// A start frees the tool held; two clicks on the chart reach the new one at
// their points through the chart window's mouse, and its finish returns to
// the default mouse mode with the default button down.
TEST_F(TMainToolCommandsTest, StartFreesTheHeldToolAndTheChartsClicksReachTheNewOne) {
    ShowLineTools();
    Button(TCommandId::xcmdTrendLine)->click();
    ASSERT_EQ(CurrentCode(), kTrend);
    Button(TCommandId::xcmdTrendLine)->click();
    EXPECT_EQ(g_log.made, (std::vector<int>{kTrend, kTrend}));
    EXPECT_EQ(g_log.freed, (std::vector<int>{kTrend})) << "the first tool goes when the second starts";
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

    const QPoint a(120, 80), b(260, 140);
    QTest::mouseClick(box_, Qt::LeftButton, {}, a);
    QTest::mouseClick(box_, Qt::LeftButton, {}, b);
    EXPECT_EQ(g_log.clicks, (std::vector<QPoint>{a, b}));
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << "the finished tool is freed";
    EXPECT_EQ(g_log.freed.size(), 2u);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    EXPECT_TRUE(Button(TCommandId::xcmdArrow)->isChecked());
}

// The cancel sets mouse mode 0, except the pane's own bar-picking modes 4 to 6.
TEST_F(TMainToolCommandsTest, CancelKeepsThePanesBarPickingModes) {
    const struct {
        uint8_t mode;
        uint8_t after;
    } cases[] = {{kMouseNormal, kMouseNormal},      {kMouseZoom, kMouseNormal},
                 {kMouseLineTool, kMouseNormal},    {kMousePickCompare, kMousePickCompare},
                 {kMousePickBetween, kMousePickBetween}, {kMousePickDates, kMousePickDates},
                 {kMouseSwingEdit, kMouseNormal}};
    for (const auto& c : cases) {
        window_->SetMouseMode(c.mode);
        LineToolSlot().CancelCurrentTool();
        EXPECT_EQ(window_->MouseMode(), c.after) << "mode " << int(c.mode);
    }
    window_->SetMouseMode(kMouseNormal);
}

// A right click on the trend-line button answered with Cancel leaves no tool
// and the default-mouse-mode button down.
TEST_F(TMainToolCommandsTest, OptionsDialogCancelledLeavesNoToolAndTheArrowDown) {
    ShowLineTools();
    Button(TCommandId::xcmdTrendLine)->click();
    ASSERT_NE(LineToolSlot().CurrentTool(), nullptr);
    InstallToolOptionDialog("Type of Trend Line", [](QWidget*) { return false; });
    QTest::mouseClick(Button(TCommandId::xcmdTrendLine), Qt::RightButton);
    InstallToolOptionDialog("Type of Trend Line", {});
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_TRUE(Button(TCommandId::xcmdArrow)->isChecked());
    EXPECT_FALSE(Button(TCommandId::xcmdTrendLine)->isChecked());
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
}

// The flyout: a left press starts the horizontal price line after start-up;
// choosing "High" changes the button's picture and the next left press.
TEST_F(TMainToolCommandsTest, FlyoutStartsItsToolAndTakesTheChosenItem) {
    QToolButton* flyout = Button(TCommandId::PriceLineFlyoutButton);
    flyout->click();
    EXPECT_EQ(CurrentCode(), static_cast<int>(TLineToolKind::kPriceLine));

    const QImage before = flyout->icon().pixmap(20, 20).toImage();
    // The menu opens on the right press; the user picks its second picture.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->objectName(), "PriceLinesPopUpMenu");
        ASSERT_EQ(menu->actions().size(), 6);
        QAction* high = menu->findChild<QAction*>("HighLineItem");
        ASSERT_TRUE(high);
        menu->setActiveAction(high);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(flyout, Qt::RightButton);
    EXPECT_EQ(CurrentCode(), static_cast<int>(TLineToolKind::kHighLine));
    EXPECT_EQ(LineToolSlot().FlyoutToolIndex(), 1);
    EXPECT_EQ(flyout->property("tag").toInt(), 1);
    EXPECT_TRUE(flyout->isChecked());
    EXPECT_FALSE(before == flyout->icon().pixmap(20, 20).toImage()) << "the button shows the high line";
    EXPECT_TRUE(flyout->icon().pixmap(20, 20).toImage() == FlyoutItemPicture(1).toImage());

    LineToolSlot().CancelCurrentTool();
    flyout->click();
    EXPECT_EQ(CurrentCode(), static_cast<int>(TLineToolKind::kHighLine)) << "the next left press starts it";

    // Codes 0 to 12 are the flyout's tools; others start nothing.
    for (int code : {0, 5, 6, 12}) {
        LineToolSlot().DoLineToolFlyout(code, box_);
        EXPECT_EQ(CurrentCode(), code);
    }
    LineToolSlot().CancelCurrentTool();
    LineToolSlot().DoLineToolFlyout(13, box_);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
}

// Erase all answered No erases nothing and still returns to the default mouse mode.
TEST_F(TMainToolCommandsTest, EraseAllAnsweredNoKeepsTheObjects) {
    InstallLineTools();   // the real trend line draws one object
    Button(TCommandId::ShowLineToolsButton)->click();
    Button(TCommandId::xcmdTrendLine)->click();
    const int last = box_->View().LastVisibleBar;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 10));
    const int objects = box_->Lines().Count();
    ASSERT_GT(objects, 0);

    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    LineToolSlot().StartEraseTool(TEraseTool::kEraseAll);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kEraseAllQuestion);
    EXPECT_EQ(box_->Lines().Count(), objects);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    EXPECT_TRUE(Button(TCommandId::xcmdArrow)->isChecked());

    // Any other kind holds an erase tool.
    LineToolSlot().StartEraseTool(0);
    EXPECT_TRUE(dynamic_cast<TEraseTool*>(LineToolSlot().CurrentTool()));
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);
}

// Opened by ShowFibPriceTool the Fib price window holds the charts and
// stays while another tool starts, also after another holder's lock came and
// went; it lets go of the charts as it closes, and the next start hides a
// Fib price window shown without the lock.
TEST_F(TMainToolCommandsTest, FibPriceWindowOpenedLockedStaysWhileItHoldsTheCharts) {
    LineToolSlot().ShowFibPriceTool(false);
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib);
    EXPECT_TRUE(fib->isVisible());
    EXPECT_TRUE(main_->ChartsLocked());
    EXPECT_EQ(fib->pos(), main_->ClientOrigin());

    LineToolSlot().StartTool(TLineToolKind::kTrend, box_);
    EXPECT_TRUE(fib->isVisible());
    {
        TChartsLock other;
        other.Take(main_->ScreenManager());
        other.Release();
    }
    EXPECT_TRUE(main_->ChartsLocked()) << "another holder's release ended the window's hold";
    LineToolSlot().StartTool(TLineToolKind::kTrend, box_);
    EXPECT_TRUE(fib->isVisible());
    EXPECT_TRUE(LineToolSlot().FibPriceLockedOpen());

    fib->hide();
    EXPECT_FALSE(main_->ChartsLocked());
    EXPECT_FALSE(LineToolSlot().FibPriceLockedOpen());
    main_->RunControlCommand("xcmdFibPrice");
    ASSERT_TRUE(fib->isVisible());
    LineToolSlot().StartTool(TLineToolKind::kTrend, box_);
    EXPECT_FALSE(fib->isVisible());
}

namespace {

class TScriptedTimer : public TRepeatTimer {
public:
    void Start(int ms) override { interval = ms, running = true; }
    void Stop() override { running = false; }
    int interval = 0;
    bool running = false;
};

}  // namespace

// Press-and-hold: the press makes one step, the first tick none, then one
// per tick; the release stops; a click makes exactly one step.
TEST_F(TMainToolCommandsTest, HeldViewButtonRepeatsAfterTheFirstTick) {
    TScriptedTimer timer;
    main_->SetRepeatTimer(&timer);
    TChartView& view = box_->View();
    QToolButton* more = Button(TCommandId::cmdMoreBars);
    auto shown = [&] { return view.LastVisibleBar - view.FirstVisibleBar; };
    view.ScrollTo(view.FirstVisibleBar + 40);
    const int start = shown();

    QTest::mousePress(more, Qt::LeftButton);
    EXPECT_EQ(shown(), start + 2) << "one step at once";
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.interval, 100);
    main_->RepeatTick();
    EXPECT_EQ(shown(), start + 2) << "the first tick is skipped";
    main_->RepeatTick();
    main_->RepeatTick();
    EXPECT_EQ(shown(), start + 6);
    QTest::mouseRelease(more, Qt::LeftButton);
    EXPECT_FALSE(timer.running);
    main_->RepeatTick();
    EXPECT_EQ(shown(), start + 6);

    QTest::mouseClick(Button(TCommandId::cmdFewerBars), Qt::LeftButton);
    EXPECT_EQ(shown(), start + 4) << "a click is one step";
    main_->SetRepeatTimer(nullptr);
}

// Taller bars at the margins' limit does nothing; shorter bars beyond it does nothing either.
TEST_F(TMainToolCommandsTest, MarginStepsStopAtTheirLimits) {
    TChartView& view = box_->View();
    view.TopMargin = view.DefaultTopMargin + 4;
    view.BottomMargin = view.DefaultBottomMargin + 20;
    QTest::mouseClick(Button(TCommandId::cmdTallerBars), Qt::LeftButton);
    EXPECT_EQ(view.TopMargin, view.DefaultTopMargin + 4);
    EXPECT_EQ(view.BottomMargin, view.DefaultBottomMargin + 20);

    const int room = main_->centralWidget()->height();
    view.TopMargin = room / 2;
    view.BottomMargin = room / 2;
    QTest::mouseClick(Button(TCommandId::cmdShorterBars), Qt::LeftButton);
    EXPECT_EQ(view.TopMargin, room / 2);
    view.ResetMargins();
    const int top = view.TopMargin;
    QTest::mouseClick(Button(TCommandId::cmdShorterBars), Qt::LeftButton);
    EXPECT_EQ(view.TopMargin, top + 4);
}

// The snap switch sets the program's flag and writes [options] UseSnap.
TEST_F(TMainToolCommandsTest, SnapButtonWritesUseSnap) {
    QToolButton* snap = Button(TCommandId::SetSnapToButton);
    snap->setChecked(false);
    snap->click();
    EXPECT_TRUE(GlobalOptions().UseSnap);
    EXPECT_TRUE(ReadMainIniBool("options", "UseSnap", false));
    snap->click();
    EXPECT_FALSE(GlobalOptions().UseSnap);
    EXPECT_FALSE(ReadMainIniBool("options", "UseSnap", true));
}

// Each floating panel opened from its button starts a tool on the chart.
TEST_F(TMainToolCommandsTest, EachFloatingPanelStartsOneOfItsTools) {
    InstallLineTools();
    const struct {
        TCommandId show, panel, tool;
    } panels[] = {
        {TCommandId::ShowLineToolsButton, TCommandId::LineToolsPanel, TCommandId::xcmdTrendLine},
        {TCommandId::CombinedPriceAndTimeButton, TCommandId::CombinedTimeAndPricePanel,
         TCommandId::CombinedTime2RetraceUpButton},
    };
    for (const auto& p : panels) {
        Button(p.show)->click();
        ASSERT_TRUE(main_->CommandWidget(p.panel)->isVisible()) << CommandName(p.panel);
        LineToolSlot().CancelCurrentTool();
        Button(p.tool)->click();
        EXPECT_NE(LineToolSlot().CurrentTool(), nullptr) << CommandName(p.tool);
        EXPECT_EQ(window_->MouseMode(), kMouseLineTool);
    }
    // The wave-band panel's buttons switch the bands of the pane.
    Button(TCommandId::WaveBandButton)->click();
    ASSERT_TRUE(main_->CommandWidget(TCommandId::WaveBandsPanel)->isVisible());
    // The Fib price and Fib time panels sit on the top bar.
    for (TCommandId id : {TCommandId::cmdRETup, TCommandId::xcmdFibTime2}) {
        LineToolSlot().CancelCurrentTool();
        Button(id)->click();
        EXPECT_NE(LineToolSlot().CurrentTool(), nullptr) << CommandName(id);
        EXPECT_TRUE(Button(TCommandId::xcmdArrow)->isChecked());
    }
    // A Fib time start raises the Fib price buttons.
    Button(TCommandId::cmdRETup)->click();
    ASSERT_TRUE(Button(TCommandId::cmdRETup)->isChecked());
    Button(TCommandId::xcmdFibTime2)->click();
    EXPECT_FALSE(Button(TCommandId::cmdRETup)->isChecked());
    EXPECT_TRUE(Button(TCommandId::xcmdFibTime2)->isChecked());
}
