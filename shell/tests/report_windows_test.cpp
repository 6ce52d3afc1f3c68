// The projection reports on a real chart window inside the real main
// window, on the offscreen platform, driven as a user would: the Reports
// menu's DTP item opens "Report  Manager", its radio buttons list the chart's
// saved histograms per type, "Make a New Report" switches a daily chart to
// calendar days and opens the report window, whose table page follows the
// keyboard marker and whose Close asks to save the histogram.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/markee.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/date_locale.h"
#include "core/ui/system_date_locale.h"
#include "core/folders.h"
#include "core/qv_state.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/element_verdict.h"
#include "shell/tests/report_sets_fixture.h"
#include "shell/tests/ways_out_steps.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "studies/histogram_analysis.h"
#include "studies/ui/studies_plugin.h"
#include "studies/ui/time_study_adapter.h"
#include "swings/ui/swings_plugin.h"
#include "core/histogram_tables.h"
#include "tools/histogram_store.h"
#include "tools/report_sets.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/report_histogram_panes.h"
#include "tools/ui/study_histogram_panes.h"
#include "tools/ui/edit_sets_form.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCandlestickSeries>
#include <QDateTimeAxis>
#include <QCandlestickSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The saved histogram a time-study pane shows; none for another analysis.
THistogramAnalysis* HistogramIn(TQvTimeStudyBox* pane) {
    auto* adapter = pane ? dynamic_cast<TTimeStudyAnalysisAdapter*>(pane->Analysis()) : nullptr;
    return adapter ? dynamic_cast<THistogramAnalysis*>(adapter->Analysis()) : nullptr;
}

class ReportWindows : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        WriteSets();
        RegisterSwings();
        ClearStartupFormMakers();
        InstallReportWindows();
        // The studies' histogram analysis in the chart window's own panes.
        ClearTimeStudyAnalysisMakers();
        RegisterStudies();
        InstallStudyHistogramPanes();
        PendingForms().NewHistogramName.Fill(
            [this](QWidget*, int, int) -> std::optional<std::string> { return next_name_; });
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1000, 700);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        ASSERT_TRUE(OpenChartWithTab(*main_, AddZigzagChart(), true));
        ASSERT_TRUE(Box());
        Click(TCommandId::SetupAutoATRSwingsButton);
        ASSERT_TRUE(Box()->HasPrimarySwings());
        Key(Qt::Key_M);
        Key(Qt::Key_End);
        chart_no_ = Box()->GetChart()->ChartNumber();
    }
    void TearDown() override {
        if (TfrmRunReport* r = RunReportWindow()) r->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();  // the log window the start-up made goes with the application
        ClearStartupFormMakers();
        PendingForms().ReportManager.Clear();
        PendingForms().NewHistogramName.Clear();
        for (const char* name : {"DTPAction", "FTBAction", "CTPAction"}) InstallCommandEntry(name, {});
        SetHistogramPanes(nullptr);
        SetHistogramAnalysisMaker(nullptr);
        ClearTimeStudyAnalysisMakers();
        ClearIndicatorOptionForms();
        ResetChartWindowServices();
        TDemoChartFixture::TearDown();
    }
    // Default sets of the three DTP kinds in the sets folder.
    void WriteSets() { WriteDefaultReportSets(base_); }
    // A daily chart whose closes run straight between turning points.
    int32_t AddZigzagChart() {
        return AddTurningChart("Zigzag", {{1, 25}, {21, 120}, {41, 100}, {61, 130}, {81, 110}, {101, 140},
                                           {121, 105}, {141, 125}, {161, 95}, {181, 135}, {201, 100}, {221, 128}});
    }
    TQvChartBox* Box() const { return main_->ActiveChartBox(); }
    void Click(TCommandId id) {
        auto* b = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(b) << CommandName(id);
        b->click();
        QApplication::processEvents();
    }
    // The user clicks into the chart and presses the key.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        main_->activateWindow();
        Box()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(Box(), key, modifiers);
        QApplication::processEvents();
    }
    // The Reports menu's item of a report type.
    TfrmReportManager* OpenManager(TCommandId action) { return OpenReportManager(*main_, action); }
    std::vector<std::string> Listed(TfrmReportManager& m) const {
        std::vector<std::string> names;
        if (!m.List()->isVisible()) return names;
        for (int r = 0; r < m.List()->rowCount(); ++r) names.push_back(m.List()->item(r, 1)->text().toStdString());
        return names;
    }
    void Press(QAbstractButton* b) {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        b->click();
        QApplication::processEvents();
    }

    // Reports > DTP > "Make a New Report", then its table page: the report built.
    TfrmRunReport* NewDtpReportTable() {
        TfrmReportManager* m = OpenManager(TCommandId::DTPAction);
        if (!m) return nullptr;
        m->NewButton()->click();
        QApplication::processEvents();
        TfrmRunReport* r = RunReportWindow();
        if (!r || !r->isVisible()) return nullptr;
        r->Pages()->setCurrentIndex(1);
        QApplication::processEvents();
        return r->Pages()->currentIndex() == 1 ? r : nullptr;
    }
    TChartChildWindow* Window() const { return main_->GetActiveChartWindow(); }
    // The zigzag chart opened again, its automatic swings on and the marker
    // on its last pivot, as SetUp leaves it.
    void OpenChartAgain() {
        ASSERT_TRUE(OpenChartWithTab(*main_, chart_no_, true));
        ASSERT_TRUE(Box());
        Click(TCommandId::SetupAutoATRSwingsButton);
        ASSERT_TRUE(Box()->HasPrimarySwings());
        Key(Qt::Key_M);
        Key(Qt::Key_End);
    }
    bool ChartOpen(TChartChildWindow* window) const {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (w == window && !window->IsClosed()) return true;
        return false;
    }
    TTimeStudyManager& Panes() const { return Window()->TimeStudies(); }
    // Opens a time-study pane's popup, so that its items act on that pane.
    void PopUp(TQvTimeStudyBox& pane) {
        emit pane.customContextMenuRequested(QPoint(5, 5));
        if (auto* menu = Window()->findChild<QMenu*>("TimeStudyPopUpMenu")) menu->hide();
    }
    void PopupItem(TQvTimeStudyBox& pane, const char* name) {
        PopUp(pane);
        QAction* a = Window()->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name;
        a->trigger();
        QApplication::processEvents();
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    std::optional<std::string> next_name_ = std::string("Mine");
    int chart_no_ = 0;
};

TEST_F(ReportWindows, ManagerListsPerTypeSwitchesToCalendarDaysAndRefusesAHistogramInUse) {
    const std::string db = GetDbFolder();
    const int old = SaveHistogramTables(db, "Old", chart_no_, 0, {{45000, 10}});
    SaveHistogramTables(db, "Blitz", chart_no_, 1, {{45000, 20}});
    SaveHistogramTables(db, "Elsewhere", chart_no_ + 1, 0, {{45000, 30}});
    TScriptedPrompt prompt;

    TfrmReportManager* m = OpenManager(TCommandId::FTBAction);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->TypeButton(1)->isChecked()) << "the command stored its type as the last report";
    EXPECT_EQ(Listed(*m), std::vector<std::string>{"Blitz"});
    Press(m->TypeButton(0));
    EXPECT_EQ(Listed(*m), std::vector<std::string>{"Old"});
    Press(m->TypeButton(2));
    EXPECT_TRUE(Listed(*m).empty());
    EXPECT_TRUE(m->NoneLabel()->isVisible());
    EXPECT_FALSE(m->LoadButton()->isEnabled());
    EXPECT_FALSE(m->DeleteButton()->isEnabled());
    Press(m->TypeButton(0));

    // Loading a DTP histogram on a daily chart counting bars switches it first.
    Box()->GetState().SetCountMode(TQvState::kCountBars);
    Press(m->LoadButton());
    EXPECT_FALSE(m->isVisible());
    ASSERT_EQ(prompt.messages, std::vector<std::string>{"Switching to Calendar Day mode."});
    EXPECT_TRUE(Box()->GetState().IsCalendarDays());
    ASSERT_EQ(Panes().PaneCount(), 1) << "the Reports menu's manager loads into a new pane";
    ASSERT_TRUE(HistogramIn(Panes().PaneAt(1)));
    EXPECT_EQ(HistogramIn(Panes().PaneAt(1))->HistogramNumber(), old);

    // Shown in a pane, it cannot be deleted.
    m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    EXPECT_EQ(Listed(*m), std::vector<std::string>{"Old"});
    prompt.Answer(kMrYes);
    Press(m->DeleteButton());
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Are you sure you want to delete Old?");
    EXPECT_EQ(prompt.messages.back(), "This histogram is currently in use. Close the histogram window first.");
    EXPECT_EQ(ListHistograms(db, chart_no_, 0).size(), 1u);
    // Closed there, it goes.
    main_->GetActiveChartWindow()->TimeStudies().CloseAll();
    prompt.Answer(kMrYes);
    Press(m->DeleteButton());
    EXPECT_TRUE(ListHistograms(db, chart_no_, 0).empty());
    EXPECT_TRUE(m->NoneLabel()->isVisible());

    // Close stores the type chosen last.
    Press(m->TypeButton(1));
    Press(m->CloseButton());
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(GetLastReportType(), 1);
}

// The dialog keeps one width whichever type is chosen, opened on a chart
// with nothing saved, on a type with nothing saved or on one with the
// longest name (24 characters, of the widest letter too), and that width
// shows every type's list whole.
TEST_F(ReportWindows, ManagerKeepsItsWidthAsTheTypeChanges) {
    const std::string db = GetDbFolder();
    TfrmReportManager* bare = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(bare);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bare));
    const int width = bare->width();
    Press(bare->CloseButton());
    SaveHistogramTables(db, "Weekly swing retracement", chart_no_, 2, {{45000, 10}});
    SaveHistogramTables(db, "Blitz", chart_no_, 1, {{45000, 20}});
    SaveHistogramTables(db, std::string(24, 'W'), chart_no_, 0, {{45000, 30}});
    const TCommandId first_of[] = {TCommandId::DTPAction, TCommandId::CTPAction};
    for (TCommandId first : first_of) {
        SCOPED_TRACE(CommandName(first));
        TfrmReportManager* m = OpenManager(first);
        ASSERT_TRUE(m);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
        EXPECT_EQ(m->width(), width) << "as on a chart without histograms";
        for (int type : {0, 2, 3, 1, 2, 0}) {
            Press(m->TypeButton(type));
            if (type == 2) {
                EXPECT_EQ(Listed(*m), std::vector<std::string>{"Weekly swing retracement"});
            }
            EXPECT_EQ(m->width(), width) << "type " << type;
            EXPECT_EQ(clipped_texts::Find(m), std::vector<std::string>{}) << "type " << type;
            if (m->List()->isVisible()) {
                EXPECT_EQ(clipped_texts::NarrowSections(m->List()->horizontalHeader()), std::vector<std::string>{})
                    << "type " << type;
            }
        }
        Press(m->CloseButton());
    }
}

// An intraday chart under the user's German and French names: the dates of
// the projection range keep their minutes ("23-Sept.-26 Mi. 17:25" is a
// character longer than a date text holds; the names give way).
TEST_F(ReportWindows, ProjectionRangeOfAnIntradayChartKeepsItsMinutes) {
    TScriptedPrompt prompt;
    std::vector<TBar> bars;
    for (int i = 1; i <= Box()->GetChart()->LastBarIndex(); ++i) {
        TBar b = Box()->GetChart()->GetBar(i);
        b.Date = fixtures::At(2026, 9, 22, 9, 0) + (i - 1) * 5.0 / 1440.0;
        bars.push_back(b);
    }
    Box()->SetChart(TChart::CreateFromBars('I', 2, bars));
    ASSERT_TRUE(Box()->HasPrimarySwings());
    TfrmReportManager* m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    Press(m->NewButton());
    TfrmRunReport* r = RunReportWindow();
    ASSERT_TRUE(r && r->isVisible());
    r->Pages()->setCurrentIndex(0);
    QApplication::processEvents();
    const TDateLocale saved = CurrentDateLocale();
    const QRegularExpression time(" [0-9]{1,2}:[0-9]{2}$");
    int start = 0;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::French, QLocale::France)}) {
        SetDateLocale(DateLocaleFrom(locale));
        const std::string name = locale.name().toStdString();
        // The user types a new start: the range's dates are written again.
        QSpinBox* box = r->StartBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(++start));
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_EQ(box->value(), start) << name;
        for (const QLabel* label : {r->BeginLabel(), r->EndLabel()}) {
            EXPECT_TRUE(time.match(label->text()).hasMatch()) << name << ": " << label->text().toStdString();
            EXPECT_LE(label->text().size(), 20) << name << ": " << label->text().toStdString();
        }
    }
    SetDateLocale(saved);
}

TEST_F(ReportWindows, ReportFollowsTheMarkerAndAsksToSaveOnClose) {
    TScriptedPrompt prompt;
    Box()->GetState().SetCountMode(TQvState::kCountBars);
    TfrmReportManager* m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    Press(m->NewButton());
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Switching to Calendar Day mode."});
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::cmdCD))->isChecked());
    TfrmRunReport* r = RunReportWindow();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->isVisible());
    EXPECT_EQ(r->windowTitle().toStdString(), "Dynamic time projection");
    // Both pages name the primary swings: the automatic short-term degree.
    ASSERT_EQ(Box()->SwingsManager()->GetPrimaryDegree(), 1);
    for (const char* label : {"SwingFileLabel", "TableSwingFileLabel"})
        EXPECT_EQ(r->findChild<QLabel*>(label)->text(), "ST") << label;
    EXPECT_FALSE(r->SaveButton()->isVisible());
    EXPECT_EQ(r->SetCombo(TSetKind::kTCR)->currentText().toStdString(), "default.tcr");
    EXPECT_FALSE(r->EditButton(TSetKind::kBLR)->isEnabled()) << "blitz sets serve the FTB report only";

    // An edit button opens "Create and Edit Sets" on the combo's set.
    bool editor_shown = false;
    WhenShown<TfrmEditSets>([&](TfrmEditSets* editor) {
        editor_shown = true;
        editor->close();
    });
    Press(r->EditButton(TSetKind::kTCR));
    EXPECT_TRUE(editor_shown);
    EXPECT_EQ(GetLastSetKind(), TSetKind::kTCR);

    // The table page builds the report.
    r->Pages()->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(r->Pages()->currentIndex(), 1) << (prompt.messages.empty() ? "" : prompt.messages.back());
    EXPECT_TRUE(r->SaveButton()->isVisible());
    ASSERT_GT(r->TableCells().RowCount(), 1);
    const int hist_rows = r->HistogramCells().RowCount() - 1;
    ASSERT_GT(hist_rows, 0);
    EXPECT_EQ(r->RedBars()->count() + r->BlackBars()->count(), hist_rows);
    EXPECT_EQ(r->TableCells().Cell(0, 0), "Target Date");
    const double begin = r->Engine().Range().Begin;
    EXPECT_DOUBLE_EQ(begin, Box()->GetChart()->GetBar(Box()->Marker().BarIndex()).Date);

    // The marker one pivot back: the report follows.
    const int marker_before = Box()->Marker().BarIndex();
    Key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_LT(Box()->Marker().BarIndex(), marker_before);
    EXPECT_LT(r->Engine().Range().Begin, begin);
    EXPECT_DOUBLE_EQ(r->Engine().Range().Begin, Box()->GetChart()->GetBar(Box()->Marker().BarIndex()).Date);
    EXPECT_TRUE(r->IsUnsaved());

    // Close asks; Yes saves under the name given and keeps the window open.
    prompt.Answer(kMrYes);
    Press(r->CloseButton());
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Do you want to save this histogram?");
    EXPECT_TRUE(r->isVisible());
    const auto saved = ListHistograms(GetDbFolder(), chart_no_, 0);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Name, "Mine");
    EXPECT_EQ(static_cast<int>(LoadHistogramScores(GetDbFolder(), saved[0].Number).size()), hist_rows);
    // The next Close closes without asking.
    Press(r->CloseButton());
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_FALSE(r->isVisible());
}

constexpr const char* kSaveHistogram = "Do you want to save this histogram?";

// Every road that closes the chart under a report with an unsaved histogram
// asks the report first, as its own Close asks: Cancel keeps both the report
// and the chart, No closes both and saves nothing.
TEST_F(ReportWindows, ClosingTheChartAsksTheReportToSaveItsHistogram) {
    TScriptedPrompt prompt;
    prompt.AnswerEach("Do you want to save your current workspace first?", kMrNo);
    const struct {
        const char* name;
        std::function<void()> close;
    } roads[] = {
        {"the chart window's close box", [this] { Window()->close(); }},
        {"Workspaces > Close Workspace",
         [this] { main_->CommandAction(TCommandId::CloseWorkspaceMenuItem)->trigger(); }},
        // The File menu is greyed while the report holds the charts.
        {"the main window's close box", [this] { main_->close(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        if (!Window()) OpenChartAgain();
        TfrmRunReport* r = NewDtpReportTable();
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->IsUnsaved());
        TChartChildWindow* chart = Window();
        ASSERT_TRUE(chart);
        const auto asked = [&] {
            return std::count_if(prompt.questions.begin(), prompt.questions.end(),
                                 [](const auto& q) { return q.text == kSaveHistogram; });
        };
        const auto before = asked();

        prompt.AnswerEach(kSaveHistogram, kMrCancel);
        road.close();
        QApplication::processEvents();
        EXPECT_EQ(asked(), before + 1) << "the histogram was not asked for";
        EXPECT_TRUE(r->isVisible()) << "Cancel closed the report";
        EXPECT_TRUE(r->IsUnsaved());
        EXPECT_TRUE(ChartOpen(chart)) << "Cancel closed the chart";
        EXPECT_TRUE(main_->isVisible());

        prompt.AnswerEach(kSaveHistogram, kMrNo);
        road.close();
        QApplication::processEvents();
        EXPECT_EQ(asked(), before + 2);
        EXPECT_FALSE(r->isVisible());
        EXPECT_FALSE(ChartOpen(chart));
        EXPECT_TRUE(ListHistograms(GetDbFolder(), chart_no_, 0).empty()) << "No saved a histogram";
    }
    EXPECT_FALSE(main_->isVisible()) << "the main window's close box did not end the program";
}

// Yes saves the histogram and keeps the report, as its own Close does, so
// the chart stays too; the next close asks nothing and takes both.
TEST_F(ReportWindows, YesOnClosingTheChartSavesTheHistogramAndKeepsTheReport) {
    TScriptedPrompt prompt;
    prompt.AnswerEach("Do you want to save your current workspace first?", kMrNo);
    TfrmRunReport* r = NewDtpReportTable();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->IsUnsaved());
    TChartChildWindow* chart = Window();
    const auto asked = [&] {
        return std::count_if(prompt.questions.begin(), prompt.questions.end(),
                             [](const auto& q) { return q.text == kSaveHistogram; });
    };
    prompt.AnswerEach(kSaveHistogram, kMrYes);
    chart->close();
    QApplication::processEvents();
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(r->isVisible());
    EXPECT_FALSE(r->IsUnsaved());
    EXPECT_TRUE(ChartOpen(chart));
    const auto saved = ListHistograms(GetDbFolder(), chart_no_, 0);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Name, "Mine");

    chart->close();
    QApplication::processEvents();
    EXPECT_EQ(asked(), 1) << "asked again after the save";
    EXPECT_FALSE(r->isVisible());
    EXPECT_FALSE(ChartOpen(chart));
}

// Every question of a way out comes before anything goes: after No to the
// histogram, a Cancel to saving the workspace, or a Yes whose save the
// unsaved swings keep from leaving, keeps the report with its histogram
// unsaved and the chart, on every way out; the workspace file is written
// only by a save answered Yes. No to both then closes both, nothing saved.
TEST_F(ReportWindows, NoThenAnAnswerThatStaysKeepsEverythingOnEveryWayOut) {
    MakeUnsavedManualSwings(*main_);
    TfrmRunReport* r = NewDtpReportTable();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->IsUnsaved());
    TChartChildWindow* chart = Window();
    EveryWayOutKeeps(*main_, KeptWorkspace(*main_), kSaveHistogram, [&](const char*) {
        EXPECT_TRUE(r->isVisible()) << "the report closed";
        EXPECT_TRUE(r->IsUnsaved()) << "the histogram was dropped";
        EXPECT_TRUE(ChartOpen(chart)) << "the chart closed";
    });
    TScriptedPrompt prompt;
    prompt.AnswerEach(kSaveHistogram, kMrNo);
    prompt.AnswerEach(kSaveWorkspaceFirst, kMrNo);
    main_->CommandAction(TCommandId::CloseWorkspaceMenuItem)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(r->isVisible());
    EXPECT_FALSE(ChartOpen(chart));
    EXPECT_TRUE(ListHistograms(GetDbFolder(), chart_no_, 0).empty()) << "No saved a histogram";
}

// The histogram's rows as the pane shows them and as the tables hold them.
void ExpectRowsOf(THistogramAnalysis* shown, const std::vector<THistogramScore>& saved) {
    ASSERT_TRUE(shown);
    ASSERT_FALSE(saved.empty());
    const auto& rows = shown->Vector().Entries();
    ASSERT_EQ(rows.size(), saved.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(rows[i].Date, saved[i].Date) << "row " << i;
        EXPECT_EQ(rows[i].Score, saved[i].Score) << "row " << i;
    }
}

TEST_F(ReportWindows, SavedShownRemovedAndLoadedBackFromTheReportsMenu) {
    TScriptedPrompt prompt;
    TfrmRunReport* r = NewDtpReportTable();
    ASSERT_TRUE(r);

    // Saved and shown below the chart, in a new pane.
    Press(r->SaveShowButton());
    const auto saved = ListHistograms(GetDbFolder(), chart_no_, 0);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(Panes().PaneCount(), 1);
    EXPECT_EQ(HistogramIn(Panes().PaneAt(1))->HistogramNumber(), saved[0].Number);
    EXPECT_TRUE(r->ShownHistogram());

    // "Remove This Window": the report lets go of it.
    PopupItem(*Panes().PaneAt(1), "RemoveThisWindow1");
    EXPECT_EQ(Panes().PaneCount(), 0);
    EXPECT_FALSE(r->ShownHistogram());
    Press(r->CloseButton());
    EXPECT_FALSE(r->isVisible());

    // Reports > DTP > the saved one > Load: a new pane with its rows.
    TfrmReportManager* m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    ASSERT_EQ(Listed(*m), std::vector<std::string>{"Mine"});
    m->List()->selectRow(0);
    Press(m->LoadButton());
    EXPECT_FALSE(m->isVisible());
    ASSERT_EQ(Panes().PaneCount(), 1);
    ExpectRowsOf(HistogramIn(Panes().PaneAt(1)), LoadHistogramScores(GetDbFolder(), saved[0].Number));
    EXPECT_TRUE(Panes().PaneAt(1)->isVisible());
}

TEST_F(ReportWindows, TimeReportsOfAPaneLoadsIntoThatPane) {
    TScriptedPrompt prompt;
    const int number = SaveHistogramTables(GetDbFolder(), "Here", chart_no_, 0, {{45000, 10}, {45010, 30}});
    ASSERT_TRUE(Panes().GetOrAddPane(0));
    ASSERT_TRUE(Panes().GetOrAddPane(0));
    Window()->ArrangePanes();
    QApplication::processEvents();

    PopupItem(*Panes().PaneAt(2), "TimeReports1");
    TfrmReportManager* m = ReportManagerWindow();
    ASSERT_TRUE(m && m->isVisible());
    EXPECT_EQ(m->Pane(), Panes().PaneAt(2));
    Press(m->TypeButton(0));
    ASSERT_EQ(Listed(*m), std::vector<std::string>{"Here"});
    Press(m->LoadButton());
    ASSERT_EQ(Panes().PaneCount(), 2);
    EXPECT_FALSE(HistogramIn(Panes().PaneAt(1)));
    ExpectRowsOf(HistogramIn(Panes().PaneAt(2)), LoadHistogramScores(GetDbFolder(), number));

    // A new report made from the pane's manager goes to that pane too.
    PopupItem(*Panes().PaneAt(1), "TimeReports1");
    m = ReportManagerWindow();
    ASSERT_TRUE(m && m->isVisible());
    Press(m->NewButton());
    ASSERT_TRUE(RunReportWindow()->isVisible());
    EXPECT_EQ(RunReportWindow()->Pane(), Panes().PaneAt(1));
}

// The report keeps the pane it was made for, not its place: removing an
// earlier pane leaves another pane's histogram alone, and once the report's
// own pane is gone the histogram goes into a new pane.
TEST_F(ReportWindows, SaveAndShowGoesToItsOwnPaneWhicheverPanesAreRemoved) {
    TScriptedPrompt prompt;
    const int other = SaveHistogramTables(GetDbFolder(), "Other", chart_no_, 0, {{45000, 10}});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Panes().GetOrAddPane(0));
    Window()->ArrangePanes();
    QApplication::processEvents();
    // The third pane shows another histogram, loaded there from its popup.
    PopupItem(*Panes().PaneAt(3), "TimeReports1");
    TfrmReportManager* m = ReportManagerWindow();
    ASSERT_TRUE(m && m->isVisible());
    Press(m->TypeButton(0));
    ASSERT_EQ(Listed(*m), std::vector<std::string>{"Other"});
    Press(m->LoadButton());
    TQvTimeStudyBox* others = Panes().PaneAt(3);
    ASSERT_TRUE(HistogramIn(others));

    // A report made from the second pane's popup.
    TQvTimeStudyBox* own = Panes().PaneAt(2);
    PopupItem(*own, "TimeReports1");
    m = ReportManagerWindow();
    ASSERT_TRUE(m && m->isVisible());
    Press(m->NewButton());
    TfrmRunReport* r = RunReportWindow();
    ASSERT_TRUE(r && r->isVisible());
    r->Pages()->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(r->Pages()->currentIndex(), 1);

    // The first pane goes: the other histogram's pane is now the second.
    PopupItem(*Panes().PaneAt(1), "RemoveThisWindow1");
    ASSERT_EQ(Panes().PaneCount(), 2);
    ASSERT_EQ(Panes().PaneAt(2), others);
    Press(r->SaveShowButton());
    EXPECT_EQ(Panes().PaneCount(), 2);
    ASSERT_TRUE(HistogramIn(others));
    EXPECT_EQ(HistogramIn(others)->HistogramNumber(), other) << "another pane's histogram was replaced";
    ASSERT_TRUE(HistogramIn(own)) << "the histogram is not in the pane the report was made for";
    EXPECT_NE(HistogramIn(own)->HistogramNumber(), other);

    // Its own pane removed: the next save goes into a new pane.
    PopupItem(*own, "RemoveThisWindow1");
    ASSERT_EQ(Panes().PaneCount(), 1);
    EXPECT_FALSE(r->Pane());
    next_name_ = "Again";
    Press(r->SaveShowButton());
    ASSERT_EQ(Panes().PaneCount(), 2);
    EXPECT_EQ(HistogramIn(others)->HistogramNumber(), other);
    ASSERT_TRUE(HistogramIn(Panes().PaneAt(2)));
    EXPECT_NE(HistogramIn(Panes().PaneAt(2))->HistogramNumber(), other);
}

TEST_F(ReportWindows, LoadSaysWhyWhenTheHistogramOrAPaneIsMissing) {
    TScriptedPrompt prompt;
    const int number = SaveHistogramTables(GetDbFolder(), "Gone", chart_no_, 0, {{45000, 10}});
    SaveHistogramTables(GetDbFolder(), "Kept", chart_no_, 0, {{45000, 20}});

    // Deleted behind the open manager's back.
    TfrmReportManager* m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    ASSERT_EQ(Listed(*m), (std::vector<std::string>{"Gone", "Kept"}));
    m->List()->selectRow(0);
    DeleteHistogram(GetDbFolder(), number);
    Press(m->LoadButton());
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.back(), "The histogram Gone no longer exists.");
    EXPECT_EQ(Panes().PaneCount(), 0);

    // Nine panes: no tenth.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(Panes().GetOrAddPane(0));
    m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    ASSERT_EQ(Listed(*m), std::vector<std::string>{"Kept"});
    Press(m->LoadButton());
    EXPECT_EQ(prompt.messages.back(), "Unable to open a new window. Close an existing time study window and try again.");
    EXPECT_EQ(Panes().PaneCount(), 9);
}

// The score chart at the window's default size: a date axis over the
// projection range, every bar at its date, and labels whole, upright and apart.
TEST_F(ReportWindows, ScoreChartIsADateAxisOverTheRangeWithLabelsApart) {
    TScriptedPrompt prompt;
    TfrmRunReport* r = NewDtpReportTable();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->RollBar()->Caption().toStdString(), "Dynamic time projection");

    QChart* chart = r->ScoreChart()->chart();
    auto* x = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(x) << "the bottom axis is a date axis";
    const TProjectionRange& range = r->Engine().Range();
    ASSERT_GT(range.End, range.Begin);
    const QDate day0(1899, 12, 30);
    EXPECT_EQ(x->min().date(), day0.addDays(static_cast<qint64>(range.Begin)));
    EXPECT_EQ(x->max().date(), day0.addDays(static_cast<qint64>(range.End)));
    // One bar per histogram date (a score spread before the range's start
    // lies left of the axis), at its date.
    const int hist_rows = r->HistogramCells().RowCount() - 1;
    ASSERT_GT(hist_rows, 1);
    ASSERT_EQ(r->RedBars()->count() + r->BlackBars()->count(), hist_rows);
    std::set<qreal> at;
    int inside = 0;
    for (QCandlestickSeries* series : {r->RedBars(), r->BlackBars()})
        for (QCandlestickSet* set : series->sets()) {
            EXPECT_TRUE(at.insert(set->timestamp()).second) << "one bar per date";
            EXPECT_GT(set->high(), 0);
            inside += set->timestamp() >= x->min().toMSecsSinceEpoch() && set->timestamp() <= x->max().toMSecsSinceEpoch();
        }
    EXPECT_GT(inside, 1);

    // The labels under the plot: at least two, none cut short, none turned, none overlapping.
    r->ScoreChart()->repaint();
    QApplication::processEvents();
    const QRectF plot = chart->plotArea();
    std::vector<QRectF> labels;
    for (QGraphicsItem* item : r->ScoreChart()->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const QRectF at = text->sceneBoundingRect();
        if (at.top() < plot.bottom() - 1) continue;
        EXPECT_FALSE(text->toPlainText().contains("...") || text->toPlainText().contains(QChar(0x2026)))
            << text->toPlainText().toStdString();
        EXPECT_EQ(text->rotation(), 0);
        labels.push_back(at);
    }
    ASSERT_GE(labels.size(), 2u);
    SaveShot(r, "report-window");
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " " << j;
}


// The date labels under the score chart, left to right.
std::vector<std::string> ScoreDateLabels(TfrmRunReport& r) {
    r.ScoreChart()->repaint();
    QApplication::processEvents();
    const QRectF plot = r.ScoreChart()->chart()->plotArea();
    std::vector<std::pair<qreal, std::string>> at;
    for (QGraphicsItem* item : r.ScoreChart()->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        if (text->sceneBoundingRect().top() < plot.bottom() - 1) continue;
        at.emplace_back(text->sceneBoundingRect().left(), text->toPlainText().toStdString());
    }
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (auto& [x, label] : at) out.push_back(label);
    return out;
}

// A short projection range, typed as the user types it: a few days under a
// chart as wide as before, and each date on the axis once.
TEST_F(ReportWindows, ScoreChartOfAShortRangeNamesEachDateOnce) {
    TScriptedPrompt prompt;
    TfrmRunReport* r = NewDtpReportTable();
    ASSERT_TRUE(r);
    for (int length : {66, 8, 3}) {
        r->Pages()->setCurrentIndex(0);
        QApplication::processEvents();
        QSpinBox* box = r->LengthBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(length));
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_EQ(box->value(), length);
        r->Pages()->setCurrentIndex(1);
        QApplication::processEvents();
        ASSERT_TRUE(r->ScoreChart()->isVisible()) << length << ": " << (prompt.messages.empty() ? "" : prompt.messages.back());
        const TProjectionRange& range = r->Engine().Range();
        ASSERT_GT(range.End, range.Begin) << length;
        const auto labels = ScoreDateLabels(*r);
        ASSERT_GE(labels.size(), 2u) << length;
        const std::set<std::string> once(labels.begin(), labels.end());
        EXPECT_EQ(once.size(), labels.size()) << length << ": " << ::testing::PrintToString(labels);
    }
}

}  // namespace

// The report goes when Close Workspace takes its chart away; the panes of
// the workspace read back name their tabs, the one behind the selected tab
// too; the report's "Start  projection" opens at 0.
TEST_F(ReportWindows, ReportGoesWithItsWorkspaceAndPanesComeBackNamed) {
    TScriptedPrompt prompt;
    TfrmReportManager* m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    Press(m->NewButton());
    TfrmRunReport* r = RunReportWindow();
    ASSERT_TRUE(r && r->isVisible());
    EXPECT_EQ(r->StartBox()->text(), "0");
    EXPECT_EQ(r->StartBox()->value(), 0);
    r->Pages()->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(r->Pages()->currentIndex(), 1);

    // Two panes: the report's histogram, saved and shown, and the same
    // histogram loaded into a second pane, which is selected.
    Press(r->SaveShowButton());
    ASSERT_EQ(Panes().PaneCount(), 1);
    Press(r->CloseButton());
    ASSERT_FALSE(r->isVisible());
    m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    m->List()->selectRow(0);
    Press(m->LoadButton());
    ASSERT_EQ(Panes().PaneCount(), 2);
    auto* tabs = Window()->findChild<QTabBar*>("IndicatorTabControl");
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(Panes().IsTabbed());
    ASSERT_EQ(tabs->currentIndex(), 1);
    const QStringList named{tabs->tabText(0), tabs->tabText(1)};
    for (const QString& text : named) ASSERT_NE(text, "No Data");

    // A new report open, then Close Workspace: the report goes with its chart.
    m = OpenManager(TCommandId::DTPAction);
    ASSERT_TRUE(m);
    Press(m->NewButton());
    ASSERT_TRUE(r->isVisible());
    const std::string path = (base_ / "report.qvw").string();
    ASSERT_TRUE(main_->ScreenManager()->WriteWorkspaceFile(path));
    ASSERT_TRUE(main_->ScreenManager()->CloseWorkspace(false));
    EXPECT_TRUE(WaitFor([r] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !r->isVisible();
    })) << "the report stayed open without its chart";

    // Opened again: both tabs read their histograms, the one behind too.
    main_->ScreenManager()->ReadWorkspaceFile(path, false);
    QApplication::processEvents();
    ASSERT_TRUE(Window());
    tabs = Window()->findChild<QTabBar*>("IndicatorTabControl");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1)}), named);
    for (const std::string& message : prompt.messages)
        EXPECT_EQ(message, "Switching to Calendar Day mode.") << "only the report's own notice";
}

// A histogram put in an indicator pane is the user's work the workspace
// keeps, by both roads: the pane popup's Time Reports... > Load, into the
// pane of an indicator, and the report window's "Save histogram and show
// below chart". On a freshly saved workspace the chart's close asks, Yes
// writes the element a save writes now, and the workspace opens again with
// the histogram in the pane (not the indicator it replaced).
TEST_F(ReportWindows, AHistogramPutInAPaneByEitherRoadIsAskedForAndOpensAgain) {
    TScriptedPrompt prompt;
    const std::filesystem::path folder = std::filesystem::path(GetGroupsFolder()) / "Marks";
    std::filesystem::create_directories(folder);
    const std::string workspace = (folder / "histograms.qvw").string();
    TScreenManager& manager = *main_->ScreenManager();
    const int stored = SaveHistogramTables(GetDbFolder(), "Stored", chart_no_, 0, {{45000, 10}, {45010, 30}});
    struct TRoad {
        const char* name;
        std::function<void()> put;
    };
    const TRoad roads[] = {
        {"Time Reports... > Load into an indicator's pane",
         [&] {
             ::AddRsiPane(*Window(), 1);
             ASSERT_TRUE(manager.WriteWorkspaceFile(workspace));
             PopupItem(*Panes().PaneAt(1), "TimeReports1");
             TfrmReportManager* m = ReportManagerWindow();
             ASSERT_TRUE(m && m->isVisible());
             Press(m->TypeButton(0));
             ASSERT_EQ(Listed(*m), std::vector<std::string>{"Stored"});
             m->List()->selectRow(0);
             Press(m->LoadButton());
         }},
        {"Save histogram and show below chart",
         [&] {
             ASSERT_TRUE(manager.WriteWorkspaceFile(workspace));
             TfrmRunReport* r = NewDtpReportTable();
             ASSERT_TRUE(r);
             Press(r->SaveShowButton());
             Press(r->CloseButton());
         }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.name);
        TChartChildWindow* chart = Window();
        ASSERT_TRUE(chart);
        road.put();
        ASSERT_FALSE(HasFailure());
        ASSERT_GE(Panes().PaneCount(), 1);
        THistogramAnalysis* shown = HistogramIn(Panes().PaneAt(Panes().PaneCount()));
        ASSERT_TRUE(shown);
        const int number = shown->HistogramNumber();
        const std::string id = chart->ChartId();
        const std::string saved = FileChartElement(workspace, id);
        const std::string now = ElementWouldWrite(*chart);
        ASSERT_NE(now, saved) << "a save writes the histogram's pane";
        prompt.questions.clear();
        prompt.Answer(kMrYes);
        chart->close();
        QApplication::processEvents();
        ASSERT_FALSE(ChartOpen(chart));
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, "Do you want to save your current workspace first?");
        EXPECT_EQ(FileChartElement(workspace, id), now) << "Yes wrote it";

        manager.ReadWorkspaceFile(workspace, false);
        QApplication::processEvents();
        ASSERT_TRUE(Window());
        EXPECT_FALSE(Window()->IsModified()) << "as it was read";
        ASSERT_EQ(Panes().PaneCount(), 1) << "one pane, holding the histogram";
        THistogramAnalysis* again = HistogramIn(Panes().PaneAt(1));
        ASSERT_TRUE(again) << "the pane opens with the histogram, not what it replaced";
        EXPECT_EQ(again->HistogramNumber(), number);
        if (&road == &roads[0]) {
            EXPECT_EQ(number, stored);
        }
        // The next road starts from a chart without panes, its swings as SetUp leaves them.
        PopupItem(*Panes().PaneAt(1), "RemoveThisWindow1");
        ASSERT_EQ(Panes().PaneCount(), 0);
        Click(TCommandId::SetupAutoATRSwingsButton);
        if (!Box()->HasPrimarySwings()) Click(TCommandId::SetupAutoATRSwingsButton);
        ASSERT_TRUE(Box()->HasPrimarySwings());
        Key(Qt::Key_M);
        Key(Qt::Key_End);
    }
}
