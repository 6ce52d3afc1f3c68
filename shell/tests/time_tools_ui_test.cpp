// The time tools inside the real main window on the offscreen platform,
// driven as a user would: each tool from its button (the flyout's vertical
// line from its menu), a two-date Fibonacci time set and time counts drawn
// with the mouse, the date-file tool started through "Date Counts" with
// a list picked there, and no XOR figure left behind.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/date_file_tool.h"
#include "tools/date_list.h"
#include "tools/fib_time_tools.h"
#include "tools/line_tool.h"
#include "tools/time_line_tools.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Each test follows one path: a press starts a tool in the shared line tool slot, clicks on the
// chart box feed it bar positions, and the finished figure is read back from the box's line list.
// Bar positions are counted back from the last visible bar, so they stay in view whatever the
// chart's length.
class TimeToolsWindow : public TLineToolsWindowFixture {
protected:
    void Press(TCommandId id) { PressButton(id); }
};

}  // namespace

TEST_F(TimeToolsWindow, EachTimeToolStartsFromItsButton) {
    // Each button is paired with a cast check, because the slot hands out a plain TLineTool
    // pointer and only the dynamic type tells which tool started.
    const std::pair<TCommandId, std::function<bool(TLineTool*)>> buttons[] = {
        {TCommandId::xcmdTimeCounts, [](TLineTool* t) { return dynamic_cast<TTimeCountsTool*>(t) != nullptr; }},
        {TCommandId::CycleAccordionToolButton,
         [](TLineTool* t) { return dynamic_cast<TCycleAccordionTool*>(t) != nullptr; }},
        {TCommandId::xcmdFibTime2, [](TLineTool* t) { return dynamic_cast<TFibTime2Tool*>(t) != nullptr; }},
        {TCommandId::xcmdFibTime3, [](TLineTool* t) { return dynamic_cast<TFibTime3Tool*>(t) != nullptr; }},
        {TCommandId::FastFibTButton, [](TLineTool* t) { return dynamic_cast<TAutoFibTimeTool*>(t) != nullptr; }},
    };
    // Nothing cancels a tool between passes, so each press after the first also covers switching
    // away from a tool that was just started.
    for (const auto& [id, is_right_kind] : buttons) {
        Press(id);
        EXPECT_TRUE(is_right_kind(LineToolSlot().CurrentTool())) << static_cast<int>(id);
        EXPECT_EQ(window_->MouseMode(), kMouseLineTool);
    }
    // The flyout's right press asks which line; its vertical line is the plain time line.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // An ASSERT in a lambda returns from the lambda only; the test itself goes on, and the
        // check on the slot's tool below still has to catch a failed pick.
        ASSERT_TRUE(menu);
        QAction* item = menu->findChild<QAction*>("VerticalLineItem");
        ASSERT_TRUE(item);
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The timer is queued before this press so that the menu's own event loop can run it; the slot
    // is read right after the click returns, so the choice must be made by then.
    QTest::mouseClick(main_->CommandWidget(TCommandId::PriceLineFlyoutButton), Qt::RightButton);
    TLineTool* tool = LineToolSlot().CurrentTool();
    // A cast to a base class also succeeds for a derived one, so the second cast rules out the
    // time counts tool.
    EXPECT_TRUE(dynamic_cast<TTimeLineTool*>(tool) && !dynamic_cast<TTimeCountsTool*>(tool));
}

TEST_F(TimeToolsWindow, TwoDateFibTimeAndTimeCountsDrawnWithTheMouse) {
    const int last = box_->View().LastVisibleBar;
    const int before = box_->Lines().Count();
    // The temporary stream closes at the end of this statement, so the ratios are on disk before
    // the button starts the tool.
    std::ofstream(base_ / "QvDesk.Ini") << "[Time2Ratios]\nR1=1,0.618\nR2=1,1.000\nR3=1,1.618\n";
    Press(TCommandId::xcmdFibTime2);
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 40));
    // Moving between the clicks makes the tool track the mouse, which gives the later check for
    // leftover XOR drawing something to prove.
    QTest::mouseMove(box_, At(last - 35));
    QTest::mouseMove(box_, At(last - 30));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    // Lines are indexed from zero, so the old count is the index of the newly added set.
    auto* set = dynamic_cast<TTimeLineSet*>(box_->Lines().GetLine(before));
    ASSERT_TRUE(set);
    // Two anchor dates plus the three ratios written above (0.618, 1.000 and 1.618) make 5.
    EXPECT_EQ(set->Count(), 5) << "the anchors and the ratio lines";
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    ExpectNoXorLeft("after the Fibonacci time set");

    Press(TCommandId::xcmdTimeCounts);
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 60));
    QTest::mouseMove(box_, At(last - 50));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 50));
    ASSERT_EQ(box_->Lines().Count(), before + 2);
    ExpectNoXorLeft("after the time counts");
    ASSERT_TRUE(window_->CanUndo());
    window_->UndoLast();
    // One undo takes back the time counts alone and leaves the Fibonacci set. The box is fetched
    // from the window again, so the check doesn't rely on box_ still being the current one.
    EXPECT_EQ(window_->ChartBox()->Lines().Count(), before + 1);
}

TEST_F(TimeToolsWindow, DateCountsPicksAListAndTheDateFileToolDrawsIt) {
    const TChart& chart = *box_->GetChart();
    const int last = box_->View().LastVisibleBar;
    // An output stream doesn't create missing folders, so the folder has to exist before the list
    // is written.
    std::filesystem::create_directories(base_ / "Dates");
    std::ofstream(base_ / "Dates" / "turns.txt")
        << "' two turning dates on the chart and one long before it\n"
        << FormatDateListDateTime(chart.GetBar(last - 20).Date, true) << ",Spring turn,Red,2\n"
        << FormatDateListDateTime(chart.GetBar(last - 8).Date, true) << ",Summer turn,Blue,1\n"
        << "1/2/1900,Too early,Green,1\n";

    // Set as the handler's last step, so it stays false if the dialog never appears or an ASSERT
    // leaves the handler early.
    bool picked = false;
    WhenShown<QDialog>([&picked](QDialog* dialog) {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Date Counts");
        auto* files = dialog->findChild<QListWidget*>("FileList");
        ASSERT_TRUE(files);
        const QList<QListWidgetItem*> found = files->findItems("turns.txt", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        files->setCurrentItem(found.front());
        dialog->findChild<QCheckBox*>("LabelsOnCheck")->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        picked = true;
    });
    Press(TCommandId::cmdDateFileCounts);
    ASSERT_TRUE(picked);
    ASSERT_TRUE(dynamic_cast<TDateFileTool*>(LineToolSlot().CurrentTool())) << "OK starts the tool";

    // Counted afresh after the tool starts, so that it gives the index of the set drawn next.
    const int before = box_->Lines().Count();
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 30));
    QTest::mouseMove(box_, At(last - 25));
    QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - 25));
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    auto* set = dynamic_cast<TTimeLineSet*>(box_->Lines().GetLine(before));
    ASSERT_TRUE(set);
    // The file's three dates give two lines: the one from 1900 is dropped, and unlike the
    // Fibonacci set the clicked anchors aren't counted.
    ASSERT_EQ(set->Count(), 2);
    EXPECT_EQ(set->GetLine(0)->Text, "Spring turn");
    // The date went out as text and came back through the list, so equality shows the round trip
    // keeps it exact. It also differs from both clicked bars, 30 and 25 back.
    EXPECT_EQ(set->GetLine(0)->GetDate1(), chart.GetBar(last - 20).Date);
    EXPECT_EQ(set->GetLine(1)->Text, "Summer turn");
    EXPECT_EQ(set->GetLine(1)->LabelType, 38) << "labels on, as ticked";
    ExpectNoXorLeft("after the date-file set");

    // Cancel in "Date Counts" ends the tool.
    WhenShown<QDialog>([](QDialog* dialog) {
        ASSERT_TRUE(dialog);
        dialog->reject();
    });
    Press(TCommandId::cmdDateFileCounts);
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
}
