// A tool that asks inside its own step, and the program losing the focus
// while the question stands (the user clicks another program's window): the
// chart window's deactivation cancels the tool, but the tool lives until its
// step has returned; the answer takes effect, the tool is cancelled after
// the step, and the chart goes on taking tools. Driven in the real main
// window on the offscreen platform with the program's own question box, for
// the tools that ask whether to add their levels to a report: the Fib price
// tool of a custom price projection, the time tool of the custom time
// projection builder, and an end-of-wave tool reporting to a projection;
// for tools' message boxes on a chart without swings; and for Erase All,
// asked from a drawn object's popup, and the chart window's close question.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "core/ui/message_forms.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/swings_plugin.h"
#include "tools/add_to_report.h"
#include "tools/angle_tools.h"
#include "tools/erase_tool.h"
#include "tools/fib_price_tools.h"
#include "tools/fib_time_tools.h"
#include "tools/line_tool_factory.h"
#include "tools/primary_pivots.h"
#include "tools/projection_grid.h"
#include "tools/ui/cpp_grid_form.h"
#include "tools/ui/ctp_build_form.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"
#include "tools/ui/tools_windows.h"
#include "tools/wave_tools.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A projection that only counts what a tool reports to it.
class TCountingGrid final : public IProjectionGrid {
public:
    void AddProjectionRow(const TProjectionRow&) override { ++rows; }
    void SortByPrice() override {}
    void BuildBins() override {}
    void AddToReportSet(std::unique_ptr<TLineSet> set) override { sets.push_back(std::move(set)); }
    int rows = 0;
    std::vector<std::unique_ptr<TLineSet>> sets;
};

class QuestionUnderTool : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        std::ofstream(base_ / "QvDesk.Ini") << "[FibPriceRetRatios]\nR1=1,0.5\nR2=1,0.618\n"
                                            << "[FibPriceAppRatios]\nR1=1,1\nR2=1,1.618\n[FibWave2RetW1]\nR1=1,0.5\nR2=1,0.618\n";
        std::filesystem::create_directories(base_ / "sets");
        std::ofstream tcr(base_ / "sets" / "default.tcr");
        tcr << ",Ratio,Dist,TR.1,TR.3,TR.5,ATP1,ATP2,C:C,C,C:DC,DC:C\n";
        for (const char* r : {"0.382", "0.5", "0.618", "1", "1.618"}) tcr << "," << r << ",2,3,2,1,2,1,2,1,1,1\n";
        for (const char* kind : {"td", "cd"}) {
            std::ofstream counts(base_ / "sets" / (std::string("default.") + kind));
            counts << ",Count,Dist,7,6,5,4,3,2,1\n";
            for (int n : {3, 5, 8, 13, 21}) counts << "," << n << ",1,1,1,1,1,1,1,1\n";
        }
        RegisterSwings();
        ClearStartupFormMakers();
        RegisterToolsWindows();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1100, 760);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        const int32_t chart_no = AddTurningChart(
            "Turns", {{1, 60}, {25, 120}, {50, 90}, {75, 135}, {100, 100}, {125, 140}, {150, 105}, {175, 130}});
        window_ = OpenChartWithTab(*main_, chart_no, true);
        ASSERT_TRUE(window_);
        box_ = window_->ChartBox();
        auto* atr = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::SetupAutoATRSwingsButton));
        ASSERT_TRUE(atr);
        atr->click();
        QApplication::processEvents();
        ASSERT_TRUE(box_->HasPrimarySwings());
    }
    void TearDown() override {
        ActivateProgram();
        CloseModalWindows();
        LineToolSlot().CancelCurrentTool();
        if (TfrmCTPbuild* b = CtpBuilderWindow()) b->close();
        if (TfrmRunReport* r = RunReportWindow()) r->hide();
        if (TfrmFibPrice* fib = FibPriceWindow()) fib->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();
        ClearStartupFormMakers();
        PendingForms().ReportManager.Clear();
        CustomTimeBuilderWindow().Clear();
        CustomPriceProjectionWindow().Clear();
        for (const char* name : {"DTPAction", "FTBAction", "CTPAction"}) InstallCommandEntry(name, {});
        GlobalOptions().UseSnap = saved_snap_;
        TDemoChartFixture::TearDown();
    }

    // Another program's window takes the focus: the program as a whole goes inactive.
    static void DeactivateProgram() {
        QEvent leave(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &leave);
        QApplication::processEvents();
    }
    void ActivateProgram() {
        QEvent back(QEvent::ApplicationActivate);
        QApplication::sendEvent(qApp, &back);
        if (main_) main_->activateWindow();
        QApplication::processEvents();
    }
    bool ChartActive() const { return window_->windowState() & Qt::WindowActive; }

    void Press(QAbstractButton* b) {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString() << " " << b->text().toStdString();
        b->click();
        QApplication::processEvents();
    }
    QPoint At(int bar) const {
        TChartView& view = box_->View();
        return {view.BarToX(bar), view.PriceToY(box_->GetChart()->GetClose(bar))};
    }
    void ClickBars(const std::vector<int>& bars) {
        for (int bar : bars) {
            QTest::mouseMove(box_, At(bar) + QPoint(0, 8));
            QTest::mouseMove(box_, At(bar));
            QTest::mouseClick(box_, Qt::LeftButton, {}, At(bar));
        }
        QApplication::processEvents();
    }
    int Last() const { return box_->GetChart()->LastBarIndex(); }

    // Reports > CPP, "Make a New Report": the projection's grid.
    TCPPGridForm* NewPriceProjection() {
        TfrmReportManager* m = OpenReportManager(*main_, TCommandId::CPPAction);
        if (!m) return nullptr;
        Press(m->TypeButton(3));
        Press(m->NewButton());
        EXPECT_TRUE(FibPriceWindow() && FibPriceWindow()->CustomPriceMode());
        return qobject_cast<TCPPGridForm*>(window_->CPPGridForm());
    }
    // Reports > CTP, "Make a New Report", "Click to build a Custom Time Report...".
    TfrmCTPbuild* NewTimeBuilder() {
        TfrmReportManager* manager = OpenReportManager(*main_, TCommandId::CTPAction);
        if (!manager) return nullptr;
        Press(manager->NewButton());
        TfrmRunReport* report = RunReportWindow();
        EXPECT_TRUE(report && report->isVisible());
        if (!report) return nullptr;
        for (QPushButton* b : report->findChildren<QPushButton*>())
            if (b->text() == "Click to build a Custom Time Report...") Press(b);
        return CtpBuilderWindow();
    }

    // Runs `act`; the program's own box it shows, whose message holds
    // `text`, is answered by `answer` only after the program has lost the
    // focus under it and `meanwhile` has checked what stands then. The
    // program has the focus again afterwards.
    template <class Box>
    void AnswerWhenTheFocusLeft(const std::function<void()>& act, const std::string& text,
                                const std::function<QAbstractButton*(Box&)>& answer,
                                const std::function<void()>& meanwhile = {}) {
        const TQtPrompt boxes;  // the program's own boxes
        ASSERT_TRUE(ChartActive());
        bool answered = false;
        WhenShown<Box>([&](Box* box) {
            ASSERT_TRUE(box);
            const QLabel* message = box->MessageLabel;
            EXPECT_TRUE(message->text().contains(QString::fromStdString(text))) << message->text().toStdString();
            DeactivateProgram();
            ASSERT_FALSE(ChartActive()) << "the chart window lost the focus with the program";
            if (meanwhile) meanwhile();
            QAbstractButton* button = answer(*box);
            ASSERT_TRUE(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            answered = true;
        });
        act();
        QApplication::processEvents();
        EXPECT_TRUE(answered);
        ActivateProgram();
    }
    // Runs the clicks of a tool's step; the box that comes is answered only
    // after the program has lost the focus under it, while the tool stands
    // in the slot still.
    template <class Box>
    void AnswerAfterFocusLeaves(const std::function<void()>& clicks, const std::string& text,
                                const std::function<QAbstractButton*(Box&)>& answer) {
        TLineTool* tool = LineToolSlot().CurrentTool();
        ASSERT_TRUE(tool);
        AnswerWhenTheFocusLeft<Box>(clicks, text, answer, [tool] {
            EXPECT_EQ(LineToolSlot().CurrentTool(), tool) << "the tool waits for its step to end";
        });
        EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << "cancelled once its step returned";
        EXPECT_EQ(window_->MouseMode(), kMouseNormal);
    }
    static QAbstractButton* ButtonOf(TQVMessageDialogForm& box, int answer) {
        return answer == kMrYes ? box.YesButton : answer == kMrNo ? box.NoButton : box.CancelButton;
    }
    void AskedAfterFocusLeaves(const std::function<void()>& clicks, int answer) {
        AnswerAfterFocusLeaves<TQVMessageDialogForm>(
            clicks, kAddToReportQuestion, [answer](TQVMessageDialogForm& box) { return ButtonOf(box, answer); });
    }
    // The chart takes a new tool and draws it: a trend line of two clicks.
    void ExpectChartTakesATrendLine() {
        ASSERT_TRUE(LineToolSlot().StartTool(TLineToolKind::kTrend, box_));
        const int before = box_->Lines().Count();
        ClickBars({Last() - 40, Last() - 10});
        EXPECT_EQ(box_->Lines().Count(), before + 1);
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
    TQvChartBox* box_ = nullptr;
    bool saved_snap_ = true;
    // Anything asked outside the step under test is only recorded.
    TScriptedPrompt prompt_;
};

constexpr int kAnswers[] = {kMrNo, kMrYes};

// The retracement down of a new custom price projection, two clicks: the
// question comes, the program loses the focus, then No keeps no row and Yes
// adds the levels.
TEST_F(QuestionUnderTool, PriceProjectionToolAnsweredAfterTheFocusLeft) {
    TCPPGridForm* grid = NewPriceProjection();
    ASSERT_TRUE(grid);
    for (const int answer : kAnswers) {
        SCOPED_TRACE(answer == kMrYes ? "Yes" : "No");
        const int rows = grid->Projection().RowCount();
        auto* ret = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::cmdRETdn));
        Press(ret);
        ASSERT_TRUE(dynamic_cast<TFibPriceTool*>(LineToolSlot().CurrentTool()));
        AskedAfterFocusLeaves([&] { ClickBars({Last() - 60, Last() - 30}); }, answer);
        if (answer == kMrYes)
            EXPECT_GE(grid->Projection().RowCount(), rows + 2) << "Yes adds the levels";
        else
            EXPECT_EQ(grid->Projection().RowCount(), rows) << "No adds nothing";
    }
    ExpectChartTakesATrendLine();
}

// The builder's Time3 tool, three clicks: No takes its lines off, Yes adds a value.
TEST_F(QuestionUnderTool, TimeBuilderToolAnsweredAfterTheFocusLeft) {
    TfrmCTPbuild* builder = NewTimeBuilder();
    ASSERT_TRUE(builder && builder->isVisible());
    TfrmRunReport* report = RunReportWindow();
    ASSERT_TRUE(report);
    for (const int answer : kAnswers) {
        SCOPED_TRACE(answer == kMrYes ? "Yes" : "No");
        const size_t values = report->Request().Custom.size();
        const int lines = box_->FurtherSet(TQvChartBox::TFurtherSet::kCustomProjection)->Count();
        Press(builder->ToolButton(3));
        ASSERT_TRUE(dynamic_cast<TTime3ForCustomPriceReportTool*>(LineToolSlot().CurrentTool()));
        AskedAfterFocusLeaves([&] { ClickBars({Last() - 60, Last() - 40, Last() - 20}); }, answer);
        const int now = box_->FurtherSet(TQvChartBox::TFurtherSet::kCustomProjection)->Count();
        EXPECT_EQ(report->Request().Custom.size(), values + (answer == kMrYes ? 1 : 0));
        EXPECT_EQ(now, lines + (answer == kMrYes ? 1 : 0));
    }
    ExpectChartTakesATrendLine();
}

// An end-of-wave tool reporting to a projection: its second click asks.
TEST_F(QuestionUnderTool, WaveToolAnsweredAfterTheFocusLeft) {
    TCountingGrid grid;
    TWaveToolOptions options;
    options.Grid = &grid;
    options.ReportMode = true;
    const TPrimaryPivots pivots(box_->PaneSwings());
    ASSERT_GE(pivots.LastIndex(), 3);
    const int pivot = box_->GetChart()->FindBarIndex(pivots.Pivot(pivots.LastIndex()).Date);
    for (const int answer : kAnswers) {
        SCOPED_TRACE(answer == kMrYes ? "Yes" : "No");
        const int rows = grid.rows;
        ASSERT_TRUE(LineToolSlot().StartTool(
            [&](TChartView& view, ILineToolServices& services) { return CreateWaveTool(2, view, services, options); },
            box_, TToolStart{kReleaseNone}));
        AskedAfterFocusLeaves([&] { ClickBars({pivot, pivot - 5}); }, answer);
        if (answer == kMrYes)
            EXPECT_GT(grid.rows, rows);
        else
            EXPECT_EQ(grid.rows, rows);
    }
    ExpectChartTakesATrendLine();
}

// Tools whose first click on a chart without swings tells so in a message
// box: OK after the focus left. (Each step that tells something stands so.)
struct TTellingTool {
    const char* name;
    TLineToolMaker make;
    const char* message;
};

TEST_F(QuestionUnderTool, ToolMessageClosedAfterTheFocusLeft) {
    const TTellingTool tools[] = {
        {"end-of-wave 2",
         [](TChartView& view, ILineToolServices& services) { return CreateWaveTool(2, view, services, {}); },
         "A swing file must be loaded"},
        {"Fast Fib Time",
         [](TChartView& view, ILineToolServices& services) {
             return CreateLineTool(TLineToolKind::kAutoFibTime, view, services);
         },
         kNotEnoughPivotsMessage},
        {"Fast Fib retracement up",
         [](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
             return std::make_unique<TFibRetUpTool>(view, services, nullptr, 0xFF, false, true);
         },
         kPrimarySwingsRequired},
        {"automatic range angles",
         [](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
             auto tool = std::make_unique<TRetAnglesTool>(view, services);
             tool->Automatic = true;
             return tool;
         },
         "Load a Swing File and try again."},
    };
    box_->ClearPrimarySwings();
    for (const TTellingTool& t : tools) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(LineToolSlot().StartTool(t.make, box_, TToolStart{kReleaseNone}));
        AnswerAfterFocusLeaves<TQVMessageBox>([&] { ClickBars({Last() - 20}); }, t.message,
                                              [](TQVMessageBox& box) { return box.cmdOK; });
    }
    ExpectChartTakesATrendLine();
}

// A drawn object's popup, Erase All: the question is asked from the popup's
// item, outside any tool's step; the program loses the focus under it, then
// No keeps the objects and Yes takes them off.
TEST_F(QuestionUnderTool, EraseAllAnsweredAfterTheFocusLeft) {
    for (const int answer : kAnswers) {
        SCOPED_TRACE(answer == kMrYes ? "Yes" : "No");
        ExpectChartTakesATrendLine();
        LineToolSlot().CancelCurrentTool();
        const int objects = box_->Lines().Count();
        ASSERT_GT(objects, 0);
        const QPoint on_line = (At(Last() - 40) + At(Last() - 10)) / 2;
        QMenu* popup = RightClickOnPane(box_, on_line);
        ASSERT_TRUE(popup) << "the line's popup";
        QAction* erase_all = popup->findChild<QAction*>("EraseAllMenuItem");
        ASSERT_TRUE(erase_all && erase_all->isEnabled());
        AnswerWhenTheFocusLeft<TQVMessageDialogForm>(
            [&] { QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(erase_all).center()); },
            kEraseAllQuestion, [answer](TQVMessageDialogForm& box) { return ButtonOf(box, answer); });
        EXPECT_EQ(box_->Lines().Count(), answer == kMrYes ? 0 : objects);
    }
    ExpectChartTakesATrendLine();
}

// The chart window's close question, asked from its close while a trend
// line stands half drawn on it: the program loses the focus under the
// question (the tool is cancelled then), Cancel keeps the window taking
// tools, and No closes it with the program living on.
TEST_F(QuestionUnderTool, ChartCloseAnsweredAfterTheFocusLeft) {
    QPointer<TChartChildWindow> window(window_);
    for (const int answer : {kMrCancel, kMrNo}) {
        SCOPED_TRACE(answer == kMrCancel ? "Cancel" : "No");
        ASSERT_TRUE(window);
        ASSERT_TRUE(LineToolSlot().StartTool(TLineToolKind::kTrend, box_));
        ClickBars({Last() - 40});
        ASSERT_TRUE(LineToolSlot().CurrentTool());
        AnswerWhenTheFocusLeft<TQVMessageDialogForm>(
            [&] { window->close(); }, "save your current workspace",
            [answer](TQVMessageDialogForm& box) { return ButtonOf(box, answer); },
            [] { EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << "the chart's deactivation cancelled the tool"; });
        if (answer == kMrCancel) {
            ASSERT_TRUE(window && !window->IsClosed()) << "Cancel keeps the window";
            ExpectChartTakesATrendLine();
            LineToolSlot().CancelCurrentTool();
        } else {
            EXPECT_TRUE(WaitFor([&] { return !window || window->IsClosed(); }, 2000)) << "No closes the window";
        }
    }
    window_ = nullptr;
    box_ = nullptr;
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    main_->UpdateCommandStates();
    QAction* new_chart = main_->CommandAction(TCommandId::NewChart1);
    EXPECT_TRUE(new_chart && new_chart->isEnabled()) << "the program takes commands";
}

}  // namespace
