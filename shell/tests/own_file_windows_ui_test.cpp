// The windows that keep unsaved work in files of their own, on the real main
// window on the offscreen platform: every way out of the workspace (the
// chart's close box, Close Workspace, Open and New Workspace, Flip Next,
// File > Exit) asks them, as their own close asks, before the workspace's
// question and before anything closes, in one order: the custom price
// projection, then Time Bands, then the workspace. A No that keeps a window
// (or a Cancel) keeps everything, whatever was answered before it.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "platform/tests/child_process_support.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/ways_out_steps.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/fib_price_tools.h"
#include "tools/add_to_report.h"
#include "tools/time_band_table.h"
#include "tools/ui/cpp_grid_form.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/price_histogram.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/time_bands_form.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace own_file_windows_ui_test {

const char* const kCloseUnsaved = "Do you want to close without saving?";

class OwnFileWindows : public TMainWindowFixture {
protected:
    void SetUp() override {
        RegisterToolsWindows();
        TMainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterStudies();
        RegisterSwings();
        // Time Bands and the Fib price window are made at start-up.
        CreateStartupForms(*main_);
        PendingForms().NewCppHistogramName.Fill(
            [](QWidget*, int, int, const std::string&) -> std::optional<std::string> { return "Mine"; });
        ASSERT_TRUE(WriteDemoTimeBands(GetSetsFolder()));
        // Two ratios, so the retracement reports levels to the projection.
        std::ofstream(base_ / "QvDesk.Ini") << "[FibPriceRetRatios]\nR1=1,0.5\nR2=1,0.618\n";
        bands_file_ = TimeBandFilePath();
        ASSERT_TRUE(OpenChartWithTab(*main_, 3, true));
        ChartWithPaneAndSwings();
        workspace_ = KeptWorkspace(*main_);
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        if (TTradeBnd* bands = TimeBandsWindow()) bands->hide();
        if (TfrmFibPrice* fib = FibPriceWindow()) fib->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        StopProgramServices();
        PendingForms().NewCppHistogramName.Clear();
        TMainWindowFixture::TearDown();
    }

    TChartChildWindow* Window() const { return main_->GetActiveChartWindow(); }
    TQvChartBox* Box() const { return main_->ActiveChartBox(); }
    void Click(TCommandId id) {
        auto* b = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(b) << CommandName(id);
        b->click();
        QApplication::processEvents();
    }
    // The chart's automatic swings and an RSI pane under it, as the
    // workspace holds them (a pane read back from the file is kept).
    void ChartWithPaneAndSwings() {
        ASSERT_TRUE(Window());
        if (!Box()->HasPrimarySwings()) Click(TCommandId::SetupAutoATRSwingsButton);
        ASSERT_TRUE(Box()->HasPrimarySwings());
        if (Window()->TimeStudies().PaneCount() == 0) AddRsiPane(*Window(), 1);
    }
    // The chart as the way before it left it: opened again from the file.
    void ChartAgain() {
        if (!Window()) {
            main_->ScreenManager()->ReadWorkspaceFile(workspace_.string(), false);
            QApplication::processEvents();
        }
        ChartWithPaneAndSwings();
    }
    // The pane's popup > "Time Bands", then a cell of the table typed over
    // as a user does: a double click, the keys, Return. The window, edited.
    TTradeBnd* EditedTimeBands() {
        TQvTimeStudyBox* pane = Window()->TimeStudies().PaneAt(1);
        if (!pane) return nullptr;
        emit pane->customContextMenuRequested(QPoint(5, 5));
        QMenu* menu = Window()->findChild<QMenu*>("TimeStudyPopUpMenu");
        QAction* item = menu ? menu->findChild<QAction*>("TimeBandsMenuItem") : nullptr;
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        menu->hide();
        QApplication::processEvents();
        TTradeBnd* bands = TimeBandsWindow();
        if (!bands || !bands->isVisible() || bands->Changed()) return nullptr;
        QTableView* grid = bands->Grid();
        const QRect cell = grid->visualRect(grid->model()->index(0, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        if (!editor) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, "77");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return bands->Changed() ? bands : nullptr;
    }
    // Reports > CPP, "Make a New Report", a retracement's levels added: a
    // projection with rows not saved.
    TfrmFibPrice* UnsavedProjection(TScriptedPrompt& prompt) {
        TfrmReportManager* m = OpenReportManager(*main_, TCommandId::CPPAction);
        if (!m) return nullptr;
        m->TypeButton(3)->click();
        m->NewButton()->click();
        QApplication::processEvents();
        TfrmFibPrice* fib = FibPriceWindow();
        if (!fib || !fib->isVisible()) return nullptr;
        AddRetracement(prompt, 60, 30);
        return Grid() && Grid()->Changed() ? fib : nullptr;
    }
    // The main window's RET button, then two clicks at the closes of these
    // bars back from the last: the levels go into the projection.
    void AddRetracement(TScriptedPrompt& prompt, int from, int to) {
        Click(TCommandId::cmdRETdn);
        prompt.AnswerEach(kAddToReportQuestion, kMrYes);
        TChartView& view = Box()->View();
        for (int back : {from, to}) {
            const int bar = view.LastVisibleBar - back;
            const QPoint at(view.BarToX(bar), view.PriceToY(Box()->GetChart()->GetClose(bar)));
            QTest::mouseMove(Box(), at + QPoint(0, 8));
            QTest::mouseMove(Box(), at);
            QTest::mouseClick(Box(), Qt::LeftButton, {}, at);
        }
        QApplication::processEvents();
    }
    TCPPGridForm* Grid() const { return qobject_cast<TCPPGridForm*>(Window()->CPPGridForm()); }
    bool ChartOpen(TChartChildWindow* window) const {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (w == window && !window->IsClosed()) return true;
        return false;
    }
    // The questions asked since the `from`th, in order.
    static std::vector<std::string> AskedSince(const TScriptedPrompt& prompt, size_t from) {
        std::vector<std::string> asked;
        for (size_t i = from; i < prompt.questions.size(); ++i) asked.push_back(prompt.questions[i].text);
        return asked;
    }

    std::filesystem::path workspace_;
    std::string bands_file_;
};

// Table edits in Time Bands working on the chart, on every way out: No to
// closing without saving keeps everything and asks nothing more; Yes, then
// Cancel to the workspace's question keeps everything; Yes, then No closes
// Time Bands with its chart, its file as it was.
TEST_F(OwnFileWindows, TimeBandsAskOnEveryWayOut) {
    const std::string stored = child_process::FileText(bands_file_);
    for (const TWayOut& way : WaysOut()) {
        SCOPED_TRACE(way.name);
        ChartAgain();
        TTradeBnd* bands = EditedTimeBands();
        ASSERT_TRUE(bands) << "Time Bands did not take the edit";
        TChartChildWindow* chart = Window();
        ASSERT_TRUE(chart->IsModified()) << "the band shown is the workspace's to ask for";
        const struct {
            const char* name;
            std::vector<int> answers;
            std::vector<std::string> asked;
        } keeping[] = {
            {"No", {kMrNo}, {kCloseUnsaved}},
            {"Yes, then Cancel", {kMrYes, kMrCancel}, {kCloseUnsaved, kSaveWorkspaceFirst}},
        };
        for (const auto& answers : keeping) {
            TScriptedPrompt prompt;
            for (int a : answers.answers) prompt.Answer(a);
            way.take(*main_);
            EXPECT_EQ(AskedSince(prompt, 0), answers.asked) << answers.name;
            EXPECT_TRUE(bands->isVisible()) << answers.name << " closed Time Bands";
            EXPECT_TRUE(bands->Changed()) << answers.name << " dropped the edit";
            EXPECT_TRUE(ChartOpen(chart)) << answers.name << " closed the chart";
            EXPECT_TRUE(main_->isVisible()) << answers.name << " ended the program";
        }
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        prompt.Answer(kMrNo);
        way.take(*main_);
        EXPECT_EQ(AskedSince(prompt, 0), (std::vector<std::string>{kCloseUnsaved, kSaveWorkspaceFirst}));
        EXPECT_FALSE(bands->isVisible()) << "Time Bands stayed after its chart";
        EXPECT_FALSE(ChartOpen(chart));
        EXPECT_EQ(child_process::FileText(bands_file_), stored) << "the declined edit was written";
    }
    EXPECT_FALSE(main_->isVisible()) << "File > Exit ended the program";
}

// Without edits Time Bands asks nothing and goes with its chart; on another
// chart's close it is not asked and stays.
TEST_F(OwnFileWindows, TimeBandsWithoutEditsGoWithTheirChartOnly) {
    TScriptedPrompt prompt;
    prompt.AnswerEach(kSaveWorkspaceFirst, kMrNo);
    TTradeBnd* bands = EditedTimeBands();
    ASSERT_TRUE(bands);
    bands->Save();
    ASSERT_FALSE(bands->Changed());
    TChartChildWindow* first = Window();
    TChartChildWindow* other = OpenChartWithTab(*main_, 3, false);
    ASSERT_TRUE(other && other != first);
    other->close();
    QApplication::processEvents();
    EXPECT_TRUE(bands->isVisible()) << "another chart's close took Time Bands";
    first->close();
    QApplication::processEvents();
    EXPECT_FALSE(ChartOpen(first));
    EXPECT_FALSE(bands->isVisible()) << "Time Bands outlived the chart it works on";
    for (const auto& q : prompt.questions) EXPECT_EQ(q.text, kSaveWorkspaceFirst);
}

// A projection's rows and Time Bands' edits on one chart are asked in the
// one order of every way out: the projection, Time Bands, the workspace. No
// to the projection, then No to closing Time Bands unsaved, keeps
// everything: the projection with its rows and the saved projection it
// names (for the workspace to write).
TEST_F(OwnFileWindows, ProjectionThenTimeBandsThenTheWorkspaceAndNoThenStayKeepsAll) {
    TfrmFibPrice* fib = nullptr;
    TTradeBnd* bands = nullptr;
    int number = -1, rows = 0;
    for (const TWayOut& way : WaysOut()) {
        SCOPED_TRACE(way.name);
        if (!fib || !fib->isVisible()) {
            ChartAgain();
            TScriptedPrompt drawing;
            fib = UnsavedProjection(drawing);
            ASSERT_TRUE(fib);
            // Saved under a name, then rows added that are not.
            fib->SaveButton()->click();
            QApplication::processEvents();
            ASSERT_TRUE(Grid()->Histogram());
            number = Grid()->Histogram()->HistogramNumber();
            ASSERT_GE(number, 0);
            ASSERT_FALSE(Grid()->Changed());
            AddRetracement(drawing, 50, 20);
            ASSERT_TRUE(Grid()->Changed());
            rows = Grid()->Projection().RowCount();
            bands = EditedTimeBands();
            ASSERT_TRUE(bands);
        }
        // The projection holds the charts: what the lock refuses is no way out.
        if (RefusedByTheLock(*main_, way)) continue;
        TChartChildWindow* chart = Window();
        TCPPGridForm* grid = Grid();
        {
            TScriptedPrompt prompt;
            prompt.Answer(kMrNo);   // the projection's rows
            prompt.Answer(kMrNo);   // closing Time Bands unsaved: it stays
            way.take(*main_);
            EXPECT_EQ(AskedSince(prompt, 0), (std::vector<std::string>{kCppChangedQuestion, kCloseUnsaved}));
        }
        EXPECT_TRUE(ChartOpen(chart));
        EXPECT_TRUE(main_->isVisible());
        EXPECT_TRUE(fib->isVisible() && fib->CustomPriceMode()) << "the projection's window closed";
        EXPECT_EQ(grid->Projection().RowCount(), rows) << "the projection's rows went";
        EXPECT_TRUE(grid->Changed());
        ASSERT_TRUE(grid->Histogram());
        EXPECT_EQ(grid->Histogram()->HistogramNumber(), number) << "the column no longer names its projection";
        EXPECT_TRUE(bands->isVisible() && bands->Changed());

        // All three asked in that order; No, Yes, No closes them all.
        TScriptedPrompt prompt;
        prompt.Answer(kMrNo);
        prompt.Answer(kMrYes);
        prompt.Answer(kMrNo);
        way.take(*main_);
        EXPECT_EQ(AskedSince(prompt, 0),
                  (std::vector<std::string>{kCppChangedQuestion, kCloseUnsaved, kSaveWorkspaceFirst}));
        EXPECT_FALSE(ChartOpen(chart));
        EXPECT_FALSE(fib->isVisible());
        EXPECT_FALSE(bands->isVisible());
    }
    EXPECT_FALSE(main_->isVisible()) << "File > Exit ended the program";
}

}  // namespace own_file_windows_ui_test
