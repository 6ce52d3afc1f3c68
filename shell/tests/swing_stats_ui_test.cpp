// The swing statistics windows and the time bands inside the real main
// window, on the offscreen platform, reached as a user reaches them: "Swing
// Table, Graph, and Statistics..." and "Anniversary Statistics..." from the
// main window's menu, each printout written to a PDF file, and "Time Bands"
// from a time-study pane's popup, following the keyboard marker and handing
// its band to the pane.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/swings_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/ann_dates_form.h"
#include "swings/ui/stats_printing.h"
#include "swings/ui/swing_table_form.h"
#include "swings/ui/swings_plugin.h"
#include "tools/time_band_table.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/string_table_model.h"
#include "tools/ui/time_bands_form.h"

#include <QAction>
#include <QBarSet>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace swing_stats_main_test {

class SwingStatsFromMain : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        RegisterSwings();
        ClearStartupFormMakers();
        InstallTimeBandsWindow();
        SetStatsPrinterMaker([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(300);
            printer->setOutputFileName(QString::fromStdString(Pdf(++printed_).string()));
            return printer;
        });
        TMainWindowChartFixture::SetUp();
        WriteDemoTimeBands(GetSetsFolder());
        CreateStartupForms(*main_);
        UseListSwings();
        ASSERT_TRUE(box_->HasPrimarySwings());
        // All the chart's bars in view: several reference swings are visible.
        box_->View().SetRange(1, box_->GetChart()->LastBarIndex());
    }
    void TearDown() override {
        if (TTradeBnd* bands = TimeBandsWindow()) bands->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();  // the log window the start-up made goes with the application
        ClearStartupFormMakers();
        SetStatsPrinterMaker(nullptr);
        PendingForms().SwingTable.Clear();
        PendingForms().AnnDates.Clear();
        ChartWindowServices().TimeBands.Clear();
        // The swings' registrations go too, so later tests open panes without swings.
        SetSwingsManagerMaker(nullptr);
        ChartBoxSwingsKinds() = {};
        ChartMouseServices() = {};
        RegisterChartBoxPart("swings", {});
        TDemoChartFixture::TearDown();
    }
    // Fixed swings on the pane: a primary pivot every 15 bars from bar 10 (a
    // low first), a reference pivot on every third of them.
    // The time bands window of the chart's first time-study pane, as the
    // pane's popup item shows it.
    TTradeBnd* ShowTimeBands(TQvTimeStudyBox*& pane) {
        pane = window_->TimeStudies().GetOrAddPane(0);
        if (!pane) return nullptr;
        ChartWindowServices().TimeBands(*window_, *pane, box_->MarkerBarNumber());
        return TimeBandsWindow();
    }
    void UseListSwings() {
        const TChart& chart = *box_->GetChart();
        auto m = std::make_unique<swing_fixtures::TListManager>(MakeSwingsPane(*box_), &box_->GetState());
        std::vector<int> primary, reference;
        for (int bar = 10; bar <= chart.LastBarIndex() - 10; bar += 15) primary.push_back(bar);
        for (size_t k = 0; k < primary.size(); k += 3) reference.push_back(primary[k]);
        m->lists[1] = swing_fixtures::PivotsAt(chart, primary, false);
        m->lists[2] = swing_fixtures::PivotsAt(chart, reference, false);
        InstallSwingsManager(*box_, std::move(m));
    }
    std::filesystem::path Pdf(int n) const { return base_ / ("print" + std::to_string(n) + ".pdf"); }
    void ExpectPrinted(int count, const char* what) {
        ASSERT_EQ(printed_, count) << what;
        std::ifstream in(Pdf(count), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str().rfind("%PDF", 0), 0u) << what;
        EXPECT_GT(s.str().size(), 1000u) << what;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        main_->activateWindow();
        box_->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box_, key, modifiers);
        QApplication::processEvents();
    }

    int printed_ = 0;
};

}  // namespace swing_stats_main_test

using swing_stats_main_test::SwingStatsFromMain;

TEST_F(SwingStatsFromMain, SwingTableFromTheMenuPrintsItsThreePages) {
    FromMenu<TfrmSwingTable>(TCommandId::SwingTableGraphandStatistics1, [&](TfrmSwingTable& form) {
        EXPECT_GT(form.Grid().RowCount(), 1);
        form.findChild<QPushButton*>("cmdPrintTable")->click();
        form.Notebook()->setCurrentIndex(1);
        EXPECT_EQ(form.Series()->count(), form.PivotList()->Count()) << "by date: one bar per swing";
        form.findChild<QPushButton*>("cmdPrintGraph")->click();
        form.Notebook()->setCurrentIndex(2);
        form.findChild<QPushButton*>("cmdPrintStats")->click();
    });
    ExpectPrinted(3, "swing table, graph and statistics");
}

TEST_F(SwingStatsFromMain, AnniversaryFromTheMenuPrintsGraphAndTable) {
    FromMenu<TfrmAnnDates>(TCommandId::AnniversaryStatisticsReport1, [&](TfrmAnnDates& form) {
        EXPECT_GT(form.Grid().RowCount(), 1);
        EXPECT_EQ(form.Totals()->count(), 12);
        form.findChild<QPushButton*>("cmdPrintGraph")->click();
        form.findChild<QPushButton*>("cmdPrintTable")->click();
    });
    ExpectPrinted(2, "anniversary graph and table");
}

TEST_F(SwingStatsFromMain, TimeBandsFromThePanePopupFollowTheMarker) {
    TScriptedPrompt prompt;
    TQvTimeStudyBox* pane = window_->TimeStudies().GetOrAddPane(0);
    ASSERT_TRUE(pane);
    QApplication::processEvents();
    // The marker on the last primary pivot but one, as End and Left put it.
    box_->GetState().ShowSwings();
    box_->Marker().ShowMarker();
    box_->Marker().HandleKey(kKeyEnd, {});
    box_->Marker().HandleKey(kKeyLeft, {});
    // The user's right click on the pane, then "Time Bands".
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 10), pane->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(pane, &click);
    QApplication::processEvents();
    auto* menu = window_->findChild<QMenu*>("TimeStudyPopUpMenu");
    ASSERT_TRUE(menu && menu->isVisible());
    QAction* item = menu->findChild<QAction*>("TimeBandsMenuItem");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    menu->hide();
    QApplication::processEvents();

    TTradeBnd* form = TimeBandsWindow();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_TRUE(prompt.messages.empty());
    ASSERT_EQ(form->Table().RowCount(), 4) << "the demo table's three markets";
    // Every header ("L to H", "H to H", ...) and every market's name whole.
    const QTableView* grid = form->findChild<QTableView*>("grdTable");
    ASSERT_TRUE(grid && grid->horizontalHeader()->isVisible());
    EXPECT_EQ(clipped_texts::Find(form), std::vector<std::string>{});
    EXPECT_EQ(clipped_texts::NarrowSections(grid->horizontalHeader()), std::vector<std::string>{});
    ASSERT_TRUE(pane->TimeBand().shown);
    EXPECT_EQ(pane->TimeBand().name, "Demo Alpha");
    TSwingsManager* m = PaneSwingsManager(*box_);
    ASSERT_TRUE(m);
    auto group_after = [&](bool is_high) { return is_high ? kBullLow : kBullHigh; };
    EXPECT_EQ(form->GroupColumn(), group_after(form->IsHigh()));
    const TTimeBandValues row = TimeBandValuesOf(form->Table(), 1, form->GroupColumn());
    EXPECT_EQ(pane->TimeBand().top_left, row.top_left);
    EXPECT_EQ(pane->TimeBand().bottom_right, row.bottom_right);
    EXPECT_EQ(pane->TimeBand().time, box_->GetChart()->GetBar(box_->MarkerBarNumber()).Date);

    // Stepping the marker to the next pivot changes its kind: the group follows.
    // (The time bands window is active now: the key map hands the key to the marker.)
    const bool was_high = form->IsHigh();
    const int marker_before = box_->MarkerBarNumber();
    box_->Marker().HandleKey(kKeyRight, {});
    EXPECT_NE(box_->MarkerBarNumber(), marker_before);
    EXPECT_NE(form->IsHigh(), was_high);
    EXPECT_EQ(form->GroupColumn(), group_after(form->IsHigh()));
    EXPECT_FALSE(form->GroupButton(was_high ? kBullLow : kBullHigh)->isEnabled());
    EXPECT_EQ(pane->TimeBand().is_high, form->IsHigh());

    // Minimized and restored, the window still follows the marker.
    form->showMinimized();
    QApplication::processEvents();
    form->showNormal();
    QApplication::processEvents();
    ASSERT_TRUE(form->isVisible() && !form->isMinimized());
    const double time_before = pane->TimeBand().time;
    box_->Marker().HandleKey(kKeyLeft, {});
    ASSERT_NE(box_->GetChart()->GetBar(box_->MarkerBarNumber()).Date, time_before);
    EXPECT_EQ(pane->TimeBand().time, box_->GetChart()->GetBar(box_->MarkerBarNumber()).Date);
    EXPECT_EQ(pane->TimeBand().is_high, form->IsHigh());

    // An edit, then "Cancel": asked, and Yes closes with the band hidden.
    form->Model()->setData(form->Model()->IndexOfCell(2, 2), "99", Qt::EditRole);
    EXPECT_TRUE(form->Changed());
    prompt.Answer(kMrNo);
    form->findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_TRUE(form->isVisible()) << "No keeps the window open";
    EXPECT_TRUE(pane->TimeBand().shown) << "asked before the band goes: No keeps it";
    prompt.Answer(kMrYes);
    form->findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(pane->TimeBand().shown);
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[0].text, "Do you want to close without saving?");
    // The marker no longer reaches the hidden window.
    const double band_time = pane->TimeBand().time;
    box_->Marker().HandleKey(kKeyLeft, {});
    EXPECT_EQ(pane->TimeBand().time, band_time);
}

// The window carries the small tool windows' roll bar as its caption, not
// the window manager's: the bar's close button asks as Close does.
TEST_F(SwingStatsFromMain, TimeBandsWindowHasTheRollBarCaption) {
    TScriptedPrompt prompt;
    TQvTimeStudyBox* pane = nullptr;
    TTradeBnd* form = ShowTimeBands(pane);
    ASSERT_TRUE(form && form->isVisible());
    TQVRollBar* bar = form->RollBar();
    ASSERT_TRUE(bar && bar->isVisible()) << "a plain window-manager caption";
    EXPECT_EQ(bar->Caption(), "Time Bands");
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), form->width());
    for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != bar && w->isVisible()) { EXPECT_GE(w->geometry().top(), bar->height()) << w->objectName().toStdString(); }
    // Edited, then the bar's close: asked first; No keeps the window.
    form->Model()->setData(form->Model()->IndexOfCell(0, 2), "Edited", Qt::EditRole);
    ASSERT_TRUE(form->Changed());
    prompt.Answer(kMrNo);
    const TPixelRect r = bar->ButtonRects().close;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_TRUE(form->isVisible());
    prompt.Answer(kMrYes);
    form->findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(form->isVisible());
}

// A new row left empty goes on Save; the band stays on the market the user
// was on (the row the empty one was put before), not the table's first.
TEST_F(SwingStatsFromMain, SaveDroppingAnEmptyNewRowKeepsTheMarketShown) {
    TScriptedPrompt prompt;
    TQvTimeStudyBox* pane = nullptr;
    TTradeBnd* form = ShowTimeBands(pane);
    ASSERT_TRUE(form && form->isVisible());
    QTableView* grid = form->Grid();
    const QModelIndex beta = form->Model()->IndexOfCell(0, 2);
    ASSERT_EQ(form->Table().Cell(0, 2), "Demo Beta");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(beta).center());
    ASSERT_EQ(pane->TimeBand().name, "Demo Beta");

    form->findChild<QPushButton*>("cmdNewRow")->click();
    ASSERT_EQ(form->CurrentRow(), 2);
    ASSERT_EQ(form->Table().Cell(0, 3), "Demo Beta");
    form->findChild<QPushButton*>("cmdSave")->click();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(form->Table().RowCount(), 4) << "the empty row went";
    EXPECT_EQ(form->CurrentRow(), 2);
    EXPECT_EQ(pane->TimeBand().name, "Demo Beta");
    EXPECT_FALSE(form->Changed());
    form->findChild<QPushButton*>("cmdClose")->click();
}

// Esc, like the close box and Cancel, asks before edited cells are dropped.
TEST_F(SwingStatsFromMain, EscAsksBeforeDroppingEditedCells) {
    TScriptedPrompt prompt;
    TQvTimeStudyBox* pane = nullptr;
    TTradeBnd* form = ShowTimeBands(pane);
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_TRUE(ActivateForKeys(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible()) << "nothing edited: closed without a question";
    EXPECT_TRUE(prompt.questions.empty());

    ChartWindowServices().TimeBands(*window_, *pane, box_->MarkerBarNumber());
    ASSERT_TRUE(form->isVisible());
    form->Model()->setData(form->Model()->IndexOfCell(2, 2), "99", Qt::EditRole);
    ASSERT_TRUE(form->Changed());
    prompt.Answer(kMrNo);
    ASSERT_TRUE(ActivateForKeys(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "No keeps the window and its cells";
    EXPECT_EQ(form->Table().Cell(2, 2), "99");
    prompt.Answer(kMrYes);
    ASSERT_TRUE(ActivateForKeys(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[1].text, "Do you want to close without saving?");
}

TEST_F(SwingStatsFromMain, SavingOverAnUnreadableTableAsksFirst) {
    // More cells than a table may hold: the file is there but cannot be read.
    const std::filesystem::path path = TimeBandFilePath();
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(TStringTable::kMaxCells + 1, ',');
    }
    const auto size = std::filesystem::file_size(path);
    TScriptedPrompt prompt;
    TQvTimeStudyBox* pane = nullptr;
    TTradeBnd* form = ShowTimeBands(pane);
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to load " + path.string()});
    EXPECT_EQ(form->Table().RowCount(), 1);

    form->findChild<QPushButton*>("cmdNewRow")->click();
    form->Model()->setData(form->Model()->IndexOfCell(0, 1), "Gold", Qt::EditRole);
    prompt.Answer(kMrNo);
    form->findChild<QPushButton*>("cmdSave")->click();
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(path), size) << "No keeps the file";
    EXPECT_TRUE(form->Changed());
    prompt.Answer(kMrYes);
    form->findChild<QPushButton*>("cmdSave")->click();
    EXPECT_FALSE(form->Changed());
    TStringTable saved = NewTimeBandTable();
    LoadTimeBandTable(saved, path.string());
    EXPECT_EQ(saved.Cell(0, 1), "Gold");
    form->findChild<QPushButton*>("cmdSave")->click();
    EXPECT_EQ(prompt.questions.size(), 2u) << "a file it wrote itself is replaced without asking";
    form->findChild<QPushButton*>("cmdClose")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(pane->TimeBand().shown) << "Close applies the band";
}
