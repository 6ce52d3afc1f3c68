// What a user makes in a chart window is never lost without a word, and
// nothing asks for nothing, on a real chart window inside the real main
// window on the offscreen platform, every subsystem registered as the program
// registers them. Each command, tool, popup item and dialog (by OK and by
// Cancel) runs from where the user reaches it on a freshly saved workspace;
// the verdict comes from the file: the chart's close asks "Do you want to save
// your current workspace first?" exactly when the element a save would write
// now differs from the one in the file (the view settings left out), and Yes
// writes that element.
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
#include "shell/tests/demo_swings.h"
#include "shell/tests/element_verdict.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/time_band_table.h"
#include "tools/ui/time_bands_form.h"
#include "tools/ui/up_down_form.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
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
        if (TTradeBnd* bands = TimeBandsWindow()) bands->hide();
        TLineToolsWindowFixture::TearDown();
        if (started_forms_) StopProgramServices();   // the log window the start-up made goes with the application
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

    struct TStep {
        const char* name;
        std::function<void()> before_save;   // may be empty
        std::function<void()> act;
    };
    // Each step on a freshly saved chart, then the chart's close: it asks
    // exactly when a save would write an element other than the file's,
    // and Yes writes that element. Each step's verdict goes into `verdicts_`.
    void Walk(const std::vector<TStep>& steps) {
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.name);
            if (!window_) ShowChartMaximized(3);
            ASSERT_TRUE(window_);
            if (step.before_save) step.before_save();
            FreshSavedChart();
            const std::string saved = FileChartElement(workspace_, window_->ChartId());
            {
                // Anything a step asks on its way is answered Yes.
                TScriptedPrompt along;
                for (int i = 0; i < 4; ++i) along.Answer(kMrYes);
                step.act();
            }
            ASSERT_TRUE(window_) << "the step closed the chart";
            const std::string id = window_->ChartId();
            const std::string now = ElementWouldWrite(*window_);
            const bool differs = now != saved || window_->HasUnsavedSwings();
            TScriptedPrompt prompt;
            prompt.Answer(kMrYes);
            ASSERT_TRUE(CloseChart());
            verdicts_[step.name] = differs;
            ASSERT_EQ(prompt.questions.size(), differs ? 1u : 0u)
                << (differs ? "not asked though a save writes another element" : "asked for nothing")
                << Parting(saved, now);
            if (differs) {
                EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
                EXPECT_EQ(FileChartElement(workspace_, id), now) << "Yes wrote what the window holds";
            } else {
                EXPECT_EQ(FileChartElement(workspace_, id), saved);
            }
        }
    }
    // The dialog the next step opens answered by the button with this text.
    static TModalWaitHandle Answer(const char* button) {
        return WhenModalShown([button](QWidget* w) {
            ASSERT_TRUE(w) << button;
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isVisible() && b->text().remove('&').compare(button, Qt::CaseInsensitive) == 0) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            FAIL() << "no " << button << " in " << w->windowTitle().toStdString();
        });
    }

    std::map<std::string, bool> verdicts_;
    bool started_forms_ = false;   // the windows the program makes at start-up, for a test that needs them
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
    Walk({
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
    Walk({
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

// Every item of the chart popup's Indicators menu (the price-pane
// indicators and every indicator of a new pane), its dialog answered OK,
// then Cancel; and the Trailing ATR alert.
class ChartEditMarksIndicators : public ChartEditMarks, public ::testing::WithParamInterface<const char*> {};

// The items of a menu and of its submenus.
std::vector<QAction*> AllItems(QMenu* menu) {
    std::vector<QAction*> items;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            const std::vector<QAction*> more = AllItems(a->menu());
            items.insert(items.end(), more.begin(), more.end());
        } else if (!a->isSeparator()) {
            items.push_back(a);
        }
    }
    return items;
}

// The names of the named items of a menu and of its submenus.
void NamedItems(QMenu* menu, std::vector<std::string>& items) {
    for (QAction* a : AllItems(menu))
        if (!a->objectName().isEmpty()) items.push_back(a->objectName().toStdString());
}

TEST_P(ChartEditMarksIndicators, EachIndicatorItemOfTheChartPopupAndTheMainMenu) {
    const char* const button = GetParam();
    if (!window_) ShowChartMaximized(3);
    std::vector<std::string> chart_items, main_items;
    {
        QMenu* popup = RightClickOnThePane();
        ASSERT_TRUE(popup);
        QMenu* menu = popup->findChild<QMenu*>("Indicators1");
        ASSERT_TRUE(menu);
        NamedItems(menu, chart_items);
        popup->hide();
    }
    QMenu* main_menu = main_->CommandMenu(TCommandId::Indicators1);
    ASSERT_TRUE(main_menu);
    NamedItems(main_menu, main_items);
    ASSERT_GE(chart_items.size(), 20u);
    ASSERT_GE(main_items.size(), 20u);
    std::vector<std::string> names;
    for (const std::string& item : chart_items) names.push_back("the chart's " + item + ", " + button);
    for (const std::string& item : main_items) names.push_back("Indicators > " + item + ", " + button);
    std::vector<TStep> steps;
    for (size_t i = 0; i < chart_items.size(); ++i)
        steps.push_back({names[i].c_str(), nullptr, [this, item = chart_items[i], button] {
                             QMenu* popup = RightClickOnThePane();
                             ASSERT_TRUE(popup);
                             Answer(button);
                             Choose(popup->findChild<QMenu*>("Indicators1"), item.c_str());
                         }});
    for (size_t i = 0; i < main_items.size(); ++i)
        steps.push_back({names[chart_items.size() + i].c_str(), nullptr, [this, item = main_items[i], button] {
                             main_->UpdateCommandStates();
                             QAction* a = nullptr;
                             for (QAction* each : AllItems(main_->CommandMenu(TCommandId::Indicators1)))
                                 if (each->objectName().toStdString() == item) a = each;
                             ASSERT_TRUE(a) << item;
                             if (!a->isEnabled()) return;
                             // Some items switch something and open no dialog.
                             const TModalWaitHandle wait = Answer(button);
                             a->trigger();
                             QApplication::processEvents();
                             StopWaiting(wait);
                         }});
    steps.push_back({"the chart's Alerts > Trailing ATR Alert", nullptr, [this, button] {
                         QMenu* popup = RightClickOnThePane();
                         ASSERT_TRUE(popup);
                         Answer(button);
                         Choose(popup->findChild<QMenu*>("AlertsItems"), "TrailingATRAlertItem");
                     }});
    // The same on a chart whose stop was made before the save: what the form
    // shows of it and puts back is no change.
    const auto trailing_atr = [this](const char* answer) {
        QMenu* popup = RightClickOnThePane();
        ASSERT_TRUE(popup);
        Answer(answer);
        Choose(popup->findChild<QMenu*>("AlertsItems"), "TrailingATRAlertItem");
    };
    steps.push_back({"the chart's Alerts > Trailing ATR Alert of a stop the chart holds",
                     [trailing_atr] { trailing_atr("OK"); }, [trailing_atr, button] { trailing_atr(button); }});
    Walk(steps);
    std::cout << "[ walked   ] " << steps.size() << " indicator items answered " << button << ", "
              << std::count_if(verdicts_.begin(), verdicts_.end(), [](const auto& v) { return v.second; })
              << " of them asked:";
    for (const auto& [name, asked] : verdicts_)
        if (asked) std::cout << " " << name << ";";
    std::cout << "\n";
    if (std::string(button) == "OK") {
        // OK builds the indicators: the road that asks is walked, not only the quiet one.
        EXPECT_GE(std::count_if(verdicts_.begin(), verdicts_.end(), [](const auto& v) { return v.second; }), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ChartEditMarksIndicators, ::testing::Values("OK", "Cancel"));

// The chart's own dialogs and switches, by OK and by Cancel: notes, the bar
// menus, the scale, the view controls and the show/hide switches.
TEST_F(ChartEditMarks, TheChartsDialogsAndSwitchesByOkAndByCancel) {
    auto notes = [this](const char* button, const char* text) {
        return [this, button, text] {
            WhenModalShown([button, text](QWidget* w) {
                ASSERT_TRUE(w);
                auto* memo = w->findChild<QPlainTextEdit*>("NotesMemo");
                ASSERT_TRUE(memo);
                QTest::keyClicks(memo, text);
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text().remove('&') == button) return QTest::mouseClick(b, Qt::LeftButton);
                FAIL() << button;
            });
            RunItem(TCommandId::Notes1);
        };
    };
    auto click = [this](TCommandId id) { return [this, id] { Click(id); }; };
    auto twice = [this](TCommandId id) {
        return [this, id] {
            Click(id);
            Click(id);
        };
    };
    Walk({
        {"Notes, OK", nullptr, notes("OK", "a note")},
        {"Notes, Cancel", nullptr, notes("Cancel", "a note")},
        {"Chart > Bar Type > Japanese Candle Sticks", nullptr, [this] { RunItem(TCommandId::CandleSticksMenuItem); }},
        {"the Log button", nullptr, click(TCommandId::LogButton)},
        {"thick bars", nullptr, click(TCommandId::ThickSpeedButton)},
        {"thick then thin bars", nullptr,
         [this] {
             Click(TCommandId::ThickSpeedButton);
             Click(TCommandId::ThinSpeedButton);
         }},
        {"Zoom in", nullptr, click(TCommandId::cmdZoomIn)},
        {"Zoom out", nullptr, click(TCommandId::cmdZoomOut)},
        {"More bars", nullptr, click(TCommandId::cmdMoreBars)},
        {"Shift bars left", nullptr, click(TCommandId::cmdScrollLeft)},
        {"Shift bars right", nullptr, click(TCommandId::cmdScrollRight)},
        {"Taller bars", nullptr, click(TCommandId::cmdTallerBars)},
        {"Shift bars up", nullptr, click(TCommandId::cmdScrollUp)},
        {"TB", nullptr, click(TCommandId::cmdToggleBars)},
        {"TS", nullptr, click(TCommandId::cmdToggleSwings)},
        {"CD", nullptr, click(TCommandId::cmdCD)},
        {"CD twice", nullptr, twice(TCommandId::cmdCD)},
        {"Hide Indicators", nullptr, click(TCommandId::HideIndicatorsButton)},
        {"W2 band shown", nullptr, click(TCommandId::W2BandButton)},
    });
}

// A pasted chart is in no file: its close asks, as a new chart's does, and
// Yes writes it into the workspace beside the chart it was copied from.
TEST_F(ChartEditMarks, APastedChartAsksAndYesWritesIt) {
    FreshSavedChart();
    ASSERT_TRUE(DrawTrend());
    ASSERT_TRUE(Manager().WriteWorkspaceFile(workspace_));
    const std::string original = FileChartElement(workspace_, window_->ChartId());
    RunItem(TCommandId::CopyChartAction);
    RunItem(TCommandId::PasteChartAction);
    auto* pasted = dynamic_cast<TChartChildWindow*>(Manager().GetActiveChild());
    ASSERT_TRUE(pasted && pasted != window_);
    EXPECT_FALSE(window_->IsModified()) << "the original";
    EXPECT_TRUE(pasted->IsModified());
    const std::string now = ElementWouldWrite(*pasted);
    // The copy holds what the original holds, under an id of its own.
    const std::regex id_attribute(" id=\"[^\"]*\"");
    EXPECT_EQ(std::regex_replace(now, id_attribute, ""), std::regex_replace(original, id_attribute, ""));
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    const std::string id = pasted->ChartId();
    QPointer<TChartChildWindow> p(pasted);
    pasted->close();
    ASSERT_TRUE(WaitFor([&] { return !p || p->IsClosed(); }, 2000));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
    EXPECT_EQ(FileChartElement(workspace_, id), now) << "Yes wrote the pasted chart";
}

// The indicator pane's popup and its windows, by OK and by Cancel: the
// indicator's properties, Time Bands left by Cancel and by Close, the pane's
// switches and sizes, and the pane removed; and the chart popup's items for
// all the panes.
TEST_F(ChartEditMarks, TheIndicatorPanesPopupAndItsWindows) {
    ASSERT_TRUE(WriteDemoTimeBands(GetSetsFolder()));
    // The Time Bands window is one the program makes at start-up.
    CreateStartupForms(*main_);
    started_forms_ = true;
    auto rsi_pane_and_swings = [this] {
        ::AddRsiPane(*window_, 1);
        InstallDemoSwings(*box_);
        ASSERT_TRUE(box_->HasPrimarySwings());
    };
    auto properties = [this](const char* button) {
        return [this, button] {
            Answer(button);
            PanePopupItem("Properties1");
        };
    };
    auto time_bands = [this](const char* button) {
        return [this, button] {
            PanePopupItem("TimeBandsMenuItem");
            TTradeBnd* bands = TimeBandsWindow();
            ASSERT_TRUE(bands && bands->isVisible());
            ASSERT_TRUE(window_->TimeStudies().PaneAt(1)->TimeBand().shown) << "the band shows while it is chosen";
            QTest::mouseClick(bands->findChild<QPushButton*>(button), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_FALSE(bands->isVisible());
        };
    };
    auto chart_item = [this](const char* item) { return [this, item] { Choose(RightClickOnThePane(), item); }; };
    Walk({
        {"the pane's Properties, OK", rsi_pane_and_swings, properties("OK")},
        {"the pane's Properties, Cancel", rsi_pane_and_swings, properties("Cancel")},
        {"the pane's Time Bands, Cancel", rsi_pane_and_swings, time_bands("cmdCancel")},
        {"the pane's Time Bands, Close", rsi_pane_and_swings, time_bands("cmdClose")},
        {"the pane's Remove Time Bands",
         [this, rsi_pane_and_swings] {
             rsi_pane_and_swings();
             PanePopupItem("TimeBandsMenuItem");
             QTest::mouseClick(TimeBandsWindow()->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
             QApplication::processEvents();
         },
         [this] { PanePopupItem("TurnOffTimeBandsMenuItem"); }},
        {"the pane's Tabbed", rsi_pane_and_swings, [this] { PanePopupItem("TabbedMenuItem"); }},
        {"the pane's Remove This Window", rsi_pane_and_swings, [this] { PanePopupItem("RemoveThisWindow1"); }},
        {"the chart's Hide All Indicator Windows", rsi_pane_and_swings, chart_item("Hidealltimewindows")},
        {"the chart's Remove All Indicator Windows", rsi_pane_and_swings, chart_item("CloseAllTimeWindowsMenuItem")},
    });
    std::cout << "[ walked   ] asked:";
    for (const auto& [name, asked] : verdicts_) std::cout << (asked ? " " + name + ";" : "");
    std::cout << "\n";
}

}  // namespace chart_edit_marks_ui_test
