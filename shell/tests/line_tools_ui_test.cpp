// The line tools on a real chart window inside the real main window, on the
// offscreen platform, driven as a user would: the line-tools panel shown by
// its button, the trend and pitchfork tools started from their buttons,
// drawn with the mouse, the pane after each commit equal to a fresh repaint,
// Undo, a right click cancelling a half-drawn tool; the options dialogs on
// the right mouse button; the tool's prompts in the status panels and Page
// Down going to the tool.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"
#include "tools/angle_tools.h"
#include "tools/channel_tools.h"
#include "tools/erase_tool.h"
#include "tools/label_tools.h"
#include "tools/line_tool.h"
#include "tools/trend_tools.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tool_option_dialogs.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LineToolsWindow : public TLineToolsWindowFixture {
protected:
    QAbstractButton* Button(TCommandId id) const {
        return qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
    }
    QWidget* Panel() const { return main_->CommandWidget(TCommandId::LineToolsPanel); }
    // The line-tools panel shown by its button on the left panel.
    void ShowPanel() {
        if (Panel()->isVisible()) return;
        Button(TCommandId::ShowLineToolsButton)->click();
        ASSERT_TRUE(Panel()->isVisible());
        EXPECT_TRUE(Button(TCommandId::ShowLineToolsButton)->isChecked());
    }
    void PressToolButton(TCommandId id) {
        ShowPanel();
        ASSERT_TRUE(Button(id));
        Button(id)->click();
    }
    void PressTrendButton() { PressToolButton(TCommandId::xcmdTrendLine); }
};

}  // namespace

TEST_F(LineToolsWindow, TrendLinesDrawnWithTheMouseFromTheLineToolsButton) {
    PressTrendButton();
    ASSERT_TRUE(dynamic_cast<TTrendTool*>(LineToolSlot().CurrentTool()));
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

    const int last = box_->View().LastVisibleBar;
    const int lines_before = box_->Lines().Count();
    const QImage before = box_->Image().copy();
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    QTest::mouseMove(box_, At(last - 20));
    QTest::mouseMove(box_, At(last - 12));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 10));
    ASSERT_EQ(box_->Lines().Count(), lines_before + 1);
    EXPECT_FALSE(before == box_->Image()) << "the committed line is painted";
    ExpectNoXorLeft("after the first commit");
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool) << "the trend tool waits for the next line";

    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 25));
    QTest::mouseMove(box_, At(last - 15));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 5));
    ASSERT_EQ(box_->Lines().Count(), lines_before + 2);
    ExpectNoXorLeft("after the second commit");

    // A right click on a half-drawn line cancels it and ends the tool.
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
    QTest::mouseMove(box_, At(last - 35));
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 35));
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    EXPECT_EQ(box_->Lines().Count(), lines_before + 2);
    ExpectNoXorLeft("after the right click");

    // Undo removes the last line only.
    ASSERT_TRUE(window_->CanUndo());
    window_->UndoLast();
    EXPECT_EQ(window_->ChartBox()->Lines().Count(), lines_before + 1);
}

// A line drawn and taken back with Ctrl+Z leaves the chart as it was saved:
// nothing is left to ask about when it closes.
TEST_F(LineToolsWindow, ALineDrawnAndTakenBackWithCtrlZLeavesNothingToSave) {
    window_->MarkSaved();
    ASSERT_FALSE(window_->IsModified());
    const int lines_before = box_->Lines().Count();
    PressTrendButton();
    const int last = box_->View().LastVisibleBar;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    QTest::mouseMove(box_, At(last - 20));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 10));
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 40));   // the tool ends
    ASSERT_EQ(box_->Lines().Count(), lines_before + 1);
    ASSERT_TRUE(window_->IsModified());
    main_->activateWindow();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : main_.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(box_->Lines().Count(), lines_before) << "Ctrl+Z took the line back";
    EXPECT_FALSE(window_->IsModified());
    TScriptedPrompt prompt;
    window_->close();
    EXPECT_TRUE(prompt.questions.empty()) << prompt.questions.front().text;
}

// Training mode starts the cut-off tool; a click on a bar cuts the chart
// there and ends the tool; the "Training mode - choose cutoff bar" button
// starts it again for a further cut.
TEST_F(LineToolsWindow, TrainingModeCutsTheChartAtTheClickedBar) {
    window_->MarkSaved();
    window_->SetTrainingMode(true);
    ASSERT_TRUE(window_->IsTrainingMode());
    ASSERT_TRUE(dynamic_cast<TTrainingModeCutoffTool*>(LineToolSlot().CurrentTool()));
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

    const int cut = box_->View().LastVisibleBar - 10;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(cut));
    EXPECT_EQ(box_->GetChart()->LastBarIndex(), cut);
    EXPECT_EQ(window_->TrainingLastBar(), cut);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);

    auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::TrainingModeCutoffButton));
    ASSERT_TRUE(button);
    button->click();
    ASSERT_TRUE(dynamic_cast<TTrainingModeCutoffTool*>(LineToolSlot().CurrentTool()));
    const int again = box_->View().LastVisibleBar - 5;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(again));
    EXPECT_EQ(box_->GetChart()->LastBarIndex(), again);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
}

// The pitchfork from its button: three clicks build the median, the prongs
// and the rest as one set in one undo step; a right click on a half-drawn
// pitchfork leaves nothing; the panel's "X" hides it and releases its button.
TEST_F(LineToolsWindow, PitchforkDrawnWithTheMouseFromTheLineToolsPanel) {
    PressToolButton(TCommandId::xcmdAndrewsLine);
    ASSERT_TRUE(dynamic_cast<TAndrewsTool*>(LineToolSlot().CurrentTool()));

    const int last = box_->View().LastVisibleBar;
    const int lines_before = box_->Lines().Count();
    const QImage before = box_->Image().copy();
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
    QTest::mouseMove(box_, At(last - 30));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 25));
    QTest::mouseMove(box_, At(last - 20));
    QTest::mouseMove(box_, At(last - 16));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 15));
    ASSERT_EQ(box_->Lines().Count(), lines_before + 1);
    auto* fork = dynamic_cast<TLineSet*>(box_->Lines().GetLine(box_->Lines().Count() - 1));
    ASSERT_TRUE(fork);
    EXPECT_GE(fork->Count(), 4) << "median, two prongs and the trigger line";
    EXPECT_FALSE(before == box_->Image()) << "the committed pitchfork is painted";
    ExpectNoXorLeft("after the pitchfork");
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << "the pitchfork tool ends with its set";
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);

    Button(TCommandId::xcmdAndrewsLine)->click();
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 35));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 20));
    QTest::mouseMove(box_, At(last - 10));
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 10));
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(box_->Lines().Count(), lines_before + 1);
    ExpectNoXorLeft("after the right click");

    window_->UndoLast();
    EXPECT_EQ(window_->ChartBox()->Lines().Count(), lines_before);

    Button(TCommandId::CloseLineToolsPanelButton)->click();
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(Button(TCommandId::ShowLineToolsButton)->isChecked());
}

// The right mouse button on a tool button opens the tool's options dialog:
// OK starts the tool, anything else leaves none and the button up; the
// parallel line's colour dialog never starts its tool.
TEST_F(LineToolsWindow, RightButtonOpensTheOptionsAndOnlyOkStartsTheTool) {
    ShowPanel();
    int shown = 0;
    bool ok = false;
    for (const char* caption : {"Gann Angles Options", "Parallel line color"})
        InstallToolOptionDialog(caption, [&](QWidget*) {
            ++shown;
            return ok;
        });
    QAbstractButton* gann = Button(TCommandId::xcmdGannAngles);
    QTest::mouseClick(gann, Qt::RightButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_FALSE(gann->isChecked());

    ok = true;
    QTest::mouseClick(gann, Qt::RightButton);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(dynamic_cast<TGannAnglesTool*>(LineToolSlot().CurrentTool()));
    EXPECT_TRUE(gann->isChecked());
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);

    QTest::mouseClick(Button(TCommandId::xcmdParallelLine), Qt::RightButton);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    for (const char* caption : {"Gann Angles Options", "Parallel line color"}) InstallToolOptionDialog(caption, {});
}

// A right click on a floating panel's button, the panel being the window the
// user is in, opens the button's dialog over the main window, as the same
// dialogs opened from the main window's buttons: the main window owns it,
// not the small panel (over which it would open at the screen's top edge).
TEST_F(LineToolsWindow, OptionDialogsOfTheFloatingPanelsOpenOverTheMainWindow) {
    const struct {
        TCommandId show, panel, button;
        const char* title;
    } kButtons[] = {
        {TCommandId::ShowLineToolsButton, TCommandId::LineToolsPanel, TCommandId::xcmdGannAngles, "Gann Angles Options"},
        {TCommandId::ShowLineToolsButton, TCommandId::LineToolsPanel, TCommandId::xcmdRetAngles, "Range  Angle Options"},
        {TCommandId::ShowLineToolsButton, TCommandId::LineToolsPanel, TCommandId::xcmdPTSquares,
         "Squaring Price and Time"},
        {TCommandId::CombinedPriceAndTimeButton, TCommandId::CombinedTimeAndPricePanel,
         TCommandId::CombinedTime2RetraceUpButton, "Price and Time"},
        {TCommandId::WaveBandButton, TCommandId::WaveBandsPanel, TCommandId::W3BandButton, "Wave Band Options"},
    };
    // The main window in the middle of the screen, not filling it.
    main_->showNormal();
    const QRect screen = main_->screen()->availableGeometry();
    main_->setGeometry(screen.x() + screen.width() / 4, screen.y() + screen.height() / 4, screen.width() / 2,
                       screen.height() / 2);
    QApplication::processEvents();
    for (const auto& b : kButtons) {
        QWidget* panel = main_->CommandWidget(b.panel);
        ASSERT_TRUE(panel) << b.title;
        if (!panel->isVisible()) Button(b.show)->click();
        ASSERT_TRUE(panel->isVisible()) << b.title;
        panel->move(screen.topLeft());  // dragged to the screen's corner, away from the main window's middle
        ASSERT_TRUE(ActivateForKeys(panel)) << b.title;
        // The band buttons work while the pane has primary swings, as if it had them.
        if (b.button == TCommandId::W3BandButton) main_->CommandAction(TCommandId::W3BandAction)->setEnabled(true);
        bool seen = false;
        WhenModalShown([&](QWidget* w) {
            seen = true;
            QApplication::processEvents();
            EXPECT_EQ(w->windowTitle().toStdString(), b.title);
            EXPECT_EQ(w->parentWidget() ? w->parentWidget()->window() : nullptr, main_.get())
                << b.title << " belongs to the main window";
            EXPECT_TRUE(w->frameGeometry().contains(main_->frameGeometry().center()))
                << b.title << " stands over the main window's middle";
            qobject_cast<QDialog*>(w)->reject();
        });
        QTest::mouseClick(Button(b.button), Qt::RightButton);
        EXPECT_TRUE(seen) << b.title;
        LineToolSlot().CancelCurrentTool();
    }
}

namespace {

class TPageCountingTool : public TLineTool {
public:
    using TLineTool::TLineTool;
    void PageDownKey() override { ++pages; }
    int pages = 0;
};

}  // namespace

// While a tool takes the clicks, the status panels show its prompts in blue
// and Page Down goes to it (the workspace does not flip).
TEST_F(LineToolsWindow, StatusPanelsAndPageDownReachTheCurrentTool) {
    PressTrendButton();
    auto* tool = dynamic_cast<TTrendTool*>(LineToolSlot().CurrentTool());
    ASSERT_TRUE(tool);
    // Two moves: a move to where the pointer already is (an earlier test may
    // have left it there) brings no event.
    QTest::mouseMove(box_, At(box_->View().LastVisibleBar - 21));
    QTest::mouseMove(box_, At(box_->View().LastVisibleBar - 20));
    ASSERT_FALSE(tool->StatusText1.empty());
    auto* primary = main_->findChild<QLabel*>("panSwingFileName");
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->text().toStdString(), tool->StatusText1);
    EXPECT_EQ(TStatusPanel::TextColor(primary), TStatusPanel::kPromptColor);

    auto counting = std::make_unique<TPageCountingTool>(box_->View(), LineToolSlot());
    TPageCountingTool* pager = counting.get();
    LineToolSlot().SetupForNewTool(std::move(counting));
    QTest::keyClick(main_.get(), Qt::Key_PageDown);
    EXPECT_EQ(pager->pages, 1);
    EXPECT_EQ(LineToolSlot().CurrentTool(), pager);
}

// Erase-all with no tool running clears the active chart after its question.
TEST_F(LineToolsWindow, EraseAllActsOnTheActiveChartWithoutATool) {
    PressTrendButton();
    const int last = box_->View().LastVisibleBar;
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 10));
    QTest::mouseClick(box_, Qt::RightButton, {}, At(last - 10));
    ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr);
    ASSERT_GT(box_->Lines().Count(), 0);

    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    LineToolSlot().EraseAllLines();
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kEraseAllQuestion);
    EXPECT_EQ(box_->Lines().Count(), 0);
    EXPECT_EQ(window_->MouseMode(), kMouseNormal);
}
