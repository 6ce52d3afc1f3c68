// What a user makes in a chart window is never lost without a word, on a real
// chart window inside the real main window on the offscreen platform, every
// subsystem registered as the program registers them: each command that
// makes, edits, moves or deletes something the workspace keeps is driven
// from where the user reaches it (a tool button and presses on the pane, a
// menu item, a popup item, a dialog's OK) on a freshly saved workspace; then
// the chart's close asks "Do you want to save your current workspace
// first?", and Yes writes the change into the file. Moving the view and the
// show/hide switches change nothing saved and ask nothing.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/study_services.h"
#include "shell/command_ids.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/up_down_form.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace chart_edit_marks_ui_test {

const char* const kSaveFirst = "Do you want to save your current workspace first?";

class ChartEditMarks : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        ClearTimeStudyAnalysisMakers();
        TLineToolsWindowFixture::SetUp();
        // As the program starts: the indicators, bands, the ATR alert and the swings.
        RegisterStudies();
        RegisterSwings();
        const std::filesystem::path folder = std::filesystem::path(GetGroupsFolder()) / "Marks";
        std::filesystem::create_directories(folder);
        workspace_ = (folder / "marks.qvw").string();
    }
    void TearDown() override {
        TLineToolsWindowFixture::TearDown();
        StudyServices() = TStudyServices{};
        RegisterChartBoxIndicators({});
        ClearTimeStudyAnalysisMakers();
        SetHistogramAnalysisMaker(nullptr);
        ClearIndicatorOptionForms();
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
    }

    TScreenManager& Manager() { return *main_->ScreenManager(); }
    std::string Saved() const {
        std::ifstream in(workspace_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QAbstractButton* Button(TCommandId id) const { return qobject_cast<QAbstractButton*>(main_->CommandWidget(id)); }
    void Click(TCommandId id) {
        QAbstractButton* b = Button(id);
        ASSERT_TRUE(b) << CommandName(id);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The line-tools panel shown by its button when it is not.
    void ShowLineTools() {
        QWidget* panel = main_->CommandWidget(TCommandId::LineToolsPanel);
        ASSERT_TRUE(panel);
        if (!panel->isVisible()) Click(TCommandId::ShowLineToolsButton);
        ASSERT_TRUE(panel->isVisible());
    }
    void RunItem(TCommandId id) {
        main_->UpdateCommandStates();
        QAction* a = main_->CommandAction(id);
        ASSERT_TRUE(a && a->isEnabled()) << CommandName(id);
        a->trigger();
        QApplication::processEvents();
    }
    // Presses on the pane at the closes of these bars back from the last
    // one, the mouse moved there first as a hand does.
    void PressAt(std::initializer_list<int> backs) {
        const int last = box_->View().LastVisibleBar;
        for (int back : backs) {
            QTest::mouseMove(box_, At(last - back) + QPoint(0, 6));
            QTest::mouseMove(box_, At(last - back));
            QTest::mouseClick(box_, Qt::LeftButton, {}, At(last - back));
        }
        QApplication::processEvents();
    }
    // A tool button pressed, then presses on the pane; the pane holds more
    // drawn objects afterwards.
    void Draw(TCommandId button, std::initializer_list<int> backs) {
        const int before = box_->Lines().Count();
        Click(button);
        ASSERT_TRUE(LineToolSlot().CurrentTool()) << CommandName(button);
        PressAt(backs);
        EXPECT_GT(box_->Lines().Count(), before) << CommandName(button);
    }
    // A trend line drawn with its tool, the tool ended; the line.
    TLine* DrawTrend() {
        ShowLineTools();
        Click(TCommandId::xcmdTrendLine);
        PressAt({40, 10});
        QTest::mouseClick(box_, Qt::RightButton, {}, At(box_->View().LastVisibleBar - 10));
        QApplication::processEvents();
        return box_->Lines().Count() ? box_->Lines().GetLine(box_->Lines().Count() - 1) : nullptr;
    }
    QPoint NearLine(const TLine& line) const {
        TChartView& view = box_->View();
        const int x = (view.DateToX(line.Point1.Date) + view.DateToX(line.Point2.Date)) / 2;
        const int y = (view.PriceToY(line.Point1.Price) + view.PriceToY(line.Point2.Price)) / 2;
        return {x, y + 4};
    }
    // The drawn object's popup, opened by a right click beside it.
    QMenu* RightClickOn(const TLine& line) { return RightClickOnPane(box_, NearLine(line)); }
    // The pane's own popup, opened by a right click on an empty spot.
    QMenu* RightClickOnThePane() { return RightClickOnEmptyPane(box_); }
    static void Choose(QMenu* menu, const char* item) {
        ASSERT_TRUE(menu) << item;
        QAction* a = menu->findChild<QAction*>(item);
        ASSERT_TRUE(a) << item;
        a->trigger();
        menu->hide();
        QApplication::processEvents();
    }
    // Chooses the item of the popup and presses the button of the dialog it opens.
    static void ChooseForDialog(QMenu* menu, const char* item, const char* button) {
        bool pressed = false;
        WhenModalShown([&](QWidget* w) {
            ASSERT_TRUE(w) << item;
            auto* b = w->findChild<QPushButton*>(button);
            ASSERT_TRUE(b) << item << ": " << button;
            QTest::mouseClick(b, Qt::LeftButton);
            pressed = true;
        });
        Choose(menu, item);
        EXPECT_TRUE(pressed) << item;
    }
    // The first time-study pane's popup, with `item` chosen.
    void PanePopupItem(const char* item) {
        TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(1);
        ASSERT_TRUE(pane);
        emit pane->customContextMenuRequested(QPoint(5, 5));
        QMenu* menu = window_->findChild<QMenu*>("TimeStudyPopUpMenu");
        ASSERT_TRUE(menu);
        Choose(menu, item);
    }

    // A new chart window of Beta, the active one, its workspace just saved.
    void FreshSavedChart() {
        if (!window_) ShowChartMaximized(3);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(Manager().WriteWorkspaceFile(workspace_));
        ASSERT_FALSE(window_->IsModified()) << "just saved";
    }
    // The chart's close as its close box gives it; true when the window went.
    bool CloseChart() {
        QPointer<TChartChildWindow> w(window_);
        w->close();
        QApplication::processEvents();
        const bool gone = WaitFor([&] { return !w || w->IsClosed(); }, 2000);
        if (gone) {
            window_ = nullptr;
            box_ = nullptr;
        }
        return gone;
    }

    struct TEdit {
        const char* name;
        std::function<void()> before_save;   // may be empty
        std::function<void()> edit;
    };
    // Each edit on a freshly saved chart: the close asks, Yes writes the
    // change into the workspace file and the window goes.
    void WalkEdits(const std::vector<TEdit>& edits) {
        for (const TEdit& e : edits) {
            SCOPED_TRACE(e.name);
            if (!window_) ShowChartMaximized(3);
            ASSERT_TRUE(window_);
            if (e.before_save) e.before_save();
            FreshSavedChart();
            const std::string before = Saved();
            {
                // Anything an edit asks on its way is answered Yes.
                TScriptedPrompt along;
                for (int i = 0; i < 4; ++i) along.Answer(kMrYes);
                e.edit();
            }
            EXPECT_TRUE(window_->IsModified()) << e.name;
            TScriptedPrompt prompt;
            prompt.Answer(kMrYes);
            ASSERT_TRUE(CloseChart()) << e.name;
            // Each edit is told on its own: the walk goes on to the next.
            EXPECT_EQ(prompt.questions.size(), 1u) << e.name;
            if (!prompt.questions.empty()) {
                EXPECT_EQ(prompt.questions[0].text, kSaveFirst) << e.name;
            }
            EXPECT_TRUE(Saved() != before) << e.name << ": Yes wrote the change";
        }
    }

    std::string workspace_;
};

// A trend line drawn with the tool, which stays armed for the next line: the
// chart's close, Close Workspace and the program's close all ask; Yes writes
// the workspace, and the line is there when it opens again.
TEST_F(ChartEditMarks, ADrawingIsAskedForOnEveryRoadOutAndComesBackAfterYes) {
    struct TRoad {
        const char* name;
        std::function<bool()> close;   // true when the chart went
    };
    const TRoad roads[] = {
        {"the chart's close box", [this] { return CloseChart(); }},
        {"Close Workspace",
         [this] {
             RunItem(TCommandId::CloseWorkspaceMenuItem);
             return !Manager().HasWindows();
         }},
        {"the program's close", [this] { return main_->close(); }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.name);
        if (!window_) {
            Manager().ReadWorkspaceFile(workspace_, false);
            QApplication::processEvents();
            window_ = dynamic_cast<TChartChildWindow*>(Manager().GetActiveChild());
            ASSERT_TRUE(window_);
            box_ = window_->ChartBox();
        }
        FreshSavedChart();
        const int before = box_->Lines().Count();
        ShowLineTools();
        const std::string saved = Saved();
        Draw(TCommandId::xcmdTrendLine, {40, 10});
        ASSERT_EQ(box_->Lines().Count(), before + 1);
        ASSERT_EQ(window_->MouseMode(), kMouseLineTool) << "the tool stays armed: it never reports finished";
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        ASSERT_TRUE(road.close());
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
        window_ = nullptr;
        box_ = nullptr;
        EXPECT_FALSE(Manager().HasWindows());
        EXPECT_TRUE(Saved() != saved) << "Yes wrote the line";
        // The program's close is the last road: nothing opens after it.
        if (&road == &roads[std::size(roads) - 1]) break;

        Manager().ReadWorkspaceFile(workspace_, false);
        QApplication::processEvents();
        auto* again = dynamic_cast<TChartChildWindow*>(Manager().GetActiveChild());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->ChartBox()->Lines().Count(), before + 1) << "the line was saved";
        EXPECT_FALSE(again->IsModified());
        window_ = again;
        box_ = again->ChartBox();
    }
}

// The drawing tools, from their buttons with presses on the pane, and the
// drawn object's popup: each press that commits marks the window, also for
// the tools that stay armed.
TEST_F(ChartEditMarks, DrawingToolsAndTheObjectPopupMarkTheWindow) {
    auto trend = [this] { ASSERT_TRUE(DrawTrend()); };
    auto last_line = [this]() -> TLine& { return *box_->Lines().GetLine(box_->Lines().Count() - 1); };
    WalkEdits({
        {"trend line", nullptr,
         [this] {
             ShowLineTools();
             Draw(TCommandId::xcmdTrendLine, {40, 10});
         }},
        {"Gann angles", nullptr,
         [this] {
             ShowLineTools();
             Draw(TCommandId::xcmdGannAngles, {40, 10});
         }},
        {"range angles", nullptr,
         [this] {
             ShowLineTools();
             Draw(TCommandId::xcmdRetAngles, {50, 30, 10});
         }},
        {"RET down", nullptr, [this] { Draw(TCommandId::cmdRETdn, {60, 30}); }},
        // A level is placed by a press and taken by the next.
        {"price line", nullptr, [this] { Draw(TCommandId::PriceLineFlyoutButton, {20, 18}); }},
        {"vertical line",
         nullptr,
         [this] {
             // Its item picked in the flyout's menu, which starts its tool.
             QTimer::singleShot(0, [] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 ASSERT_TRUE(menu);
                 QAction* vertical = menu->findChild<QAction*>("VerticalLineItem");
                 ASSERT_TRUE(vertical);
                 menu->setActiveAction(vertical);
                 QTest::keyClick(menu, Qt::Key_Return);
             });
             const int before = box_->Lines().Count();
             QTest::mouseClick(Button(TCommandId::PriceLineFlyoutButton), Qt::RightButton);
             ASSERT_TRUE(LineToolSlot().CurrentTool());
             PressAt({25, 23});
             EXPECT_GT(box_->Lines().Count(), before);
         }},
        {"date label", nullptr, [this] { Draw(TCommandId::xcmdDates, {15}); }},
        {"box", nullptr, [this] { Draw(TCommandId::BoxButton, {40, 20}); }},
        {"the object's Thick", trend,
         [this, last_line] { Choose(RightClickOn(last_line()), "ThickItem"); }},
        {"the object's Erase", trend,
         [this, last_line] {
             const int before = box_->Lines().Count();
             Choose(RightClickOn(last_line()), "EraseLineMenuItem");
             EXPECT_EQ(box_->Lines().Count(), before - 1);
         }},
        {"the erase tool from the chart's popup", trend,
         [this, last_line] {
             const int before = box_->Lines().Count();
             const QPoint at = NearLine(last_line()) - QPoint(0, 4);
             Choose(RightClickOnThePane(), "EraseMenuItem");
             ASSERT_TRUE(LineToolSlot().CurrentTool());
             QTest::mouseClick(box_, Qt::LeftButton, {}, at);
             QApplication::processEvents();
             EXPECT_EQ(box_->Lines().Count(), before - 1);
         }},
        {"the object's Move Selection", trend,
         [this, last_line] {
             Choose(RightClickOn(last_line()), "ShiftSelectionItem");
             QPointer<TUpDownForm> pad;
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* form = qobject_cast<TUpDownForm*>(w); form && form->isVisible()) pad = form;
             ASSERT_TRUE(pad);
             QTest::mouseClick(pad->Button(TArrowDirection::kUp), Qt::LeftButton);
             pad->close();
             QApplication::processEvents();
         }},
    });
}

// Indicators and overlays from the main window's menus, the chart's popups,
// the overlays dialog and the bar menus: each marks the window.
TEST_F(ChartEditMarks, IndicatorsOverlaysAndBarChoicesMarkTheWindow) {
    auto rsi_pane = [this] { ::AddRsiPane(*window_, 1); };
    WalkEdits({
        {"Indicators > Bollinger bands, OK", nullptr,
         [this] {
             bool pressed = false;
             WhenModalShown([&](QWidget* w) {
                 ASSERT_TRUE(w);
                 QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
                 pressed = true;
             });
             main_->CommandMenu(TCommandId::Indicators1)->findChild<QAction*>("mnutiBOLL")->trigger();
             QApplication::processEvents();
             EXPECT_TRUE(pressed);
         }},
        {"the chart's Indicators > Keltner bands, OK", nullptr,
         [this] {
             QMenu* popup = RightClickOnThePane();
             ASSERT_TRUE(popup);
             ChooseForDialog(popup->findChild<QMenu*>("Indicators1"), "mnutiATRBND5", "cmdOK");
         }},
        {"the chart's Alerts > Trailing ATR Alert, OK", nullptr,
         [this] {
             QMenu* popup = RightClickOnThePane();
             ASSERT_TRUE(popup);
             ChooseForDialog(popup->findChild<QMenu*>("AlertsItems"), "TrailingATRAlertItem", "btnOK");
         }},
        {"an overlay chart added with the + button", nullptr,
         [this] {
             QToolButton* plus = window_->ChartOverlaysButton();
             ASSERT_TRUE(plus && plus->isVisible());
             bool added = false;
             WhenModalShown([&](QWidget* m) {
                 ASSERT_TRUE(m);
                 WhenModalShown([](QWidget* w) {
                     auto* open = qobject_cast<TfrmOpenChart*>(w);
                     ASSERT_NE(open, nullptr);
                     open->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);
                     open->findChild<QTableWidget*>("grdCharts")->selectRow(2);
                     QTest::mouseClick(open->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
                 });
                 QTest::mouseClick(m->findChild<QPushButton*>("xcmdNew"), Qt::LeftButton);
                 added = true;
                 qobject_cast<QDialog*>(m)->accept();
             });
             QTest::mouseClick(plus, Qt::LeftButton);
             QApplication::processEvents();
             EXPECT_TRUE(added);
         }},
        {"Remove This Window", rsi_pane,
         [this] {
             PanePopupItem("RemoveThisWindow1");
             EXPECT_EQ(window_->TimeStudies().PaneCount(), 0);
         }},
        {"Remove All Indicator Windows", rsi_pane,
         [this] {
             Choose(RightClickOnThePane(), "CloseAllTimeWindowsMenuItem");
             EXPECT_EQ(window_->TimeStudies().PaneCount(), 0);
         }},
        {"Chart > Bar Type > Japanese Candle Sticks", nullptr, [this] { RunItem(TCommandId::CandleSticksMenuItem); }},
        {"the Log button", nullptr, [this] { Click(TCommandId::LogButton); }},
    });
}

// Scrolling, zooming, the margins and the TB, TS and CD switches change
// nothing the workspace keeps: the close asks nothing.
TEST_F(ChartEditMarks, MovingTheViewAndTheShowHideSwitchesAskNothing) {
    struct TControl {
        const char* name;
        TCommandId button;
    };
    const TControl controls[] = {
        {"Zoom in", TCommandId::cmdZoomIn},       {"Shift bars left", TCommandId::cmdScrollLeft},
        {"Taller bars", TCommandId::cmdTallerBars}, {"Shift bars up", TCommandId::cmdScrollUp},
        {"Toggle bars", TCommandId::cmdToggleBars}, {"Toggle swings", TCommandId::cmdToggleSwings},
        {"Calendar days", TCommandId::cmdCD},
    };
    for (const TControl& c : controls) {
        SCOPED_TRACE(c.name);
        FreshSavedChart();
        Click(c.button);
        Click(c.button);
        EXPECT_FALSE(window_->IsModified()) << c.name;
        TScriptedPrompt prompt;
        ASSERT_TRUE(CloseChart()) << c.name;
        EXPECT_TRUE(prompt.questions.empty()) << c.name << ": " << prompt.questions.front().text;
    }
    // A level placed by a press but never taken, the tool cancelled by the
    // right button: nothing was drawn, nothing is asked.
    FreshSavedChart();
    Click(TCommandId::PriceLineFlyoutButton);
    ASSERT_TRUE(LineToolSlot().CurrentTool());
    PressAt({20});
    QTest::mouseClick(box_, Qt::RightButton, {}, At(box_->View().LastVisibleBar - 20));
    QApplication::processEvents();
    ASSERT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(box_->Lines().Count(), 0);
    EXPECT_FALSE(window_->IsModified()) << "a half-placed level";
    {
        TScriptedPrompt prompt;
        ASSERT_TRUE(CloseChart());
        EXPECT_TRUE(prompt.questions.empty());
    }
    // The view scrolled and the "R" of the top panel putting it back.
    FreshSavedChart();
    box_->View().SetRange(box_->View().FirstVisibleBar - 5, box_->View().LastVisibleBar - 5);
    if (auto* reset = window_->findChild<QToolButton*>("ResetMargins")) QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_FALSE(window_->IsModified());
}

}  // namespace chart_edit_marks_ui_test
