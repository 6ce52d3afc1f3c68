// The swing file dialogs inside the real main window on the offscreen
// platform: "Delete Swing File..." from the Tools menu deleting a swing file
// with its pivots, and the update parameters asked while the manager waits,
// with the charts locked to the active chart, until the chart window is
// closed underneath the wait.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/qv_table.h"
#include "core/scripted_prompt.h"
#include "core/swings_rec.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "shell/command_ids.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/shell_start.h"
#include "swings/manual_swings.h"
#include "swings/swings.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/delete_swings_form.h"
#include "swings/ui/swing_file_dialogs.h"
#include "swings/ui/swing_update_form.h"
#include "swings/ui/swings_plugin.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kBeta = 3;

int64_t PivotRows(int32_t swings_no) {
    TTableDb db(GetDbFolder(), {"Pivots"});
    TStatement st = db.Prepare(db.Table("Pivots"), "SELECT COUNT(*) FROM Pivots WHERE SwingsNo = ?1");
    st.Bind(1, swings_no);
    return st.Step() ? st.First() : -1;
}

void ResetSwingsRegistrations() {
    UnregisterSwingFileDialogs();
    ChartMouseServices().bar_picked = nullptr;
    ChartMouseServices().toggle_pivot = nullptr;
    PendingForms() = TPendingForms{};
}

class DeleteSwingFileFromMenu : public TDemoChartFixture {
protected:
    void TearDown() override {
        ResetSwingsRegistrations();
        TDemoChartFixture::TearDown();
    }
};

class SwingUpdateInMainWindow : public TMainWindowChartFixture {
protected:
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ResetSwingsRegistrations();
        // The start-up forms include the log window, which must go before the program does.
        StopProgramServices();
    }
};

}  // namespace

TEST_F(DeleteSwingFileFromMenu, TheToolsMenuDeletesAFileWithItsPivots) {
    RegisterSwings();
    auto main = std::make_unique<TQuovaneMainForm>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // A swing file of Beta with two pivots, written as the tables hold them.
    TSwingParams p;
    p.MinBars = 2;
    TSwingsRec rec = TSwingsRec::Create(kBeta, 'D', p);
    rec.SetName("old file");
    rec.Insert(GetDbFolder());
    {
        TTableDb db(GetDbFolder(), {"Pivots"});
        TTableTransaction tx(db, TTableTransaction::Write);
        for (double date : {44600.0, 44610.0})
            db.InsertRow(db.Table("Pivots"), TFieldList().Add("SwingsNo", int64_t{rec.GetKey()}).Add("Date", date));
        tx.Commit();
    }
    ASSERT_EQ(PivotRows(rec.GetKey()), 2);

    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    bool shown = false;
    WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<TDeleteSwingsForm*>(w);
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_EQ(form->windowTitle(), "Delete Swing Files");
        form->DataFileSearch->setFocus();
        QTest::keyClicks(form->DataFileSearch, "Be");
        ASSERT_EQ(form->grdSwings->rowCount(), 1);
        QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
        EXPECT_EQ(form->grdSwings->rowCount(), 0);
        EXPECT_FALSE(form->cmdDelete->isEnabled());
        QTest::mouseClick(form->cmdClose, Qt::LeftButton);
    });
    main->CommandAction(TCommandId::DeleteSwingFile1)->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Are you sure you want to delete old file?");
    EXPECT_EQ(CountSwingSets(GetDbFolder(), kBeta), 0);
    EXPECT_EQ(PivotRows(rec.GetKey()), 0);
    main.reset();
}

TEST_F(SwingUpdateInMainWindow, ClosingTheChartDuringTheWaitCancelsAndUnlocks) {
    RegisterSwings();
    CreateStartupForms(*main_);
    QPointer<TfrmSwingUpdate> form = SwingUpdateForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->parentWidget(), main_.get());
    // An older swing file: no update parameters, so a save asks for them.
    TSwingParams p;
    p.MinBars = 2;
    p.SwingPct = 5;
    TChart& chart = *box_->GetChart();
    TSwings older(chart, TSwingsRec::Create(kBeta, 'D', p), swing_fixtures::PivotsAt(chart, {20, 40, 60}, true));
    const int32_t no = older.SaveAs(kBeta, "older");
    ASSERT_GT(no, 0);
    box_->UseManualSwings();
    box_->SelectPrimarySwings(no);
    auto* manager = dynamic_cast<TManualSwings*>(PaneSwingsManager(*box_));
    ASSERT_TRUE(manager && manager->HasPrimary());

    QPointer<TChartChildWindow> window = window_;
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);  // close without saving the workspace
    bool locked = false;
    QTimer::singleShot(20, [&] {
        ASSERT_TRUE(form->isVisible());
        locked = main_->ChartsLocked();
        QTest::mouseClick(form->SelectSwingButton, Qt::LeftButton);
        window->close();
    });
    EXPECT_EQ(manager->SaveSwingsAs(true), -1);
    EXPECT_TRUE(locked);
    EXPECT_FALSE(main_->ChartsLocked());
    EXPECT_FALSE(form->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(TSwingsRec::CreateByKey(GetDbFolder(), no).UpdateMinBars, 0);
    window_ = nullptr;
    box_ = nullptr;
}

namespace {

class SwingDialogsFromMainWindow : public TMainWindowChartFixture {
protected:
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ResetSwingsRegistrations();
    }
    // Opens the swings popup from its button and chooses the item, as a user does.
    void ChooseFromSwingsPopup(const char* item) {
        QMenu* popup = main_->findChild<QMenu*>("SwingsPopupMenu");
        ASSERT_TRUE(popup);
        QTest::mouseClick(main_->CommandWidget(TCommandId::MakeSwingsButton), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        QAction* chosen = nullptr;
        for (QAction* a : popup->actions())
            if (a->objectName() == item) chosen = a;
        ASSERT_TRUE(chosen) << item;
        ASSERT_TRUE(chosen->isEnabled()) << item;
        popup->hide();
        chosen->trigger();
    }
    // The chart's data file gets a saved swing set "older".
    void SaveOlderSwings() {
        TSwingParams p;
        p.MinBars = 2;
        p.SwingPct = 5;
        TChart& chart = *box_->GetChart();
        TSwings older(chart, TSwingsRec::Create(kBeta, 'D', p), swing_fixtures::PivotsAt(chart, {20, 40, 60}, true));
        ASSERT_GT(older.SaveAs(kBeta, "older"), 0);
    }
};

}  // namespace

// "Setup Auto Swings" from the right button on the automatic-swings button,
// "Open Swings" from "Load Primary Swing File..." and "Manual Swings" from
// "Make New Manual Swing File..." of the swings popup, each opened from the
// running main window.
TEST_F(SwingDialogsFromMainWindow, SwingButtonsAndPopupOpenTheSwingDialogs) {
    RegisterSwings();
    SaveOlderSwings();
    if (HasFatalFailure()) return;

    std::vector<std::string> titles;
    WhenModalShown([&](QWidget* w) {
        ASSERT_TRUE(w);
        titles.push_back(w->windowTitle().toStdString());
        QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    QTest::mouseClick(main_->CommandWidget(TCommandId::SetupAutoATRSwingsButton), Qt::RightButton);
    EXPECT_TRUE(box_->HasAutoSwings());

    WhenModalShown([&](QWidget* w) {
        ASSERT_TRUE(w);
        titles.push_back(w->windowTitle().toStdString());
        auto* grid = w->findChild<QTableWidget*>("grdSwings");
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rowCount(), 1);
        grid->selectRow(0);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    ChooseFromSwingsPopup("mnuSwingsLoadPriSwings");
    ASSERT_TRUE(box_->HasPrimarySwings());
    std::string name;
    PaneSwingsManager(*box_)->GetPrimaryName(name);
    EXPECT_EQ(name, "older");

    WhenModalShown([&](QWidget* w) {
        ASSERT_TRUE(w);
        titles.push_back(w->windowTitle().toStdString());
        QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ChooseFromSwingsPopup("MakenewmanualswingfileItem");
    EXPECT_EQ(titles, (std::vector<std::string>{"Setup Auto Swings", "Load Primary Swing File", "Manual Swings"}));
}

namespace {

// Whether every column of `grid` shows whole inside its view: as wide as its
// header's text and its cells, none past the view's right edge.
std::string CutColumns(const QTableWidget& grid) {
    std::string cut;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int width = grid.columnWidth(c);
        const bool whole = width >= grid.horizontalHeader()->sectionSizeHint(c) &&
                           width >= static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(c) &&
                           grid.columnViewportPosition(c) + width <= grid.viewport()->width();
        if (!whole) cut += grid.horizontalHeaderItem(c)->text().toStdString() + " ";
    }
    return cut;
}

}  // namespace

// "Load Primary Swing File" and "Load Reference Swing File", each opened from
// the swings popup of the running main window, show their table whole; the
// place each took as it showed holds as the table is laid out and the window
// widened for it: over the main window, owned by it, its title on the screen.
TEST_F(SwingDialogsFromMainWindow, BothOpenSwingsDialogsShowTheirTableWhole) {
    RegisterSwings();
    SaveOlderSwings();
    if (HasFatalFailure()) return;

    std::vector<std::string> titles;
    const auto check_and_pick = [&](QWidget* w) {
        ASSERT_TRUE(w);
        titles.push_back(w->windowTitle().toStdString());
        const QPoint shown_at = w->pos();
        auto* grid = w->findChild<QTableWidget*>("grdSwings");
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rowCount(), 1);
        QApplication::processEvents();
        EXPECT_EQ(CutColumns(*grid), "") << titles.back() << " at " << w->width() << " px";
        EXPECT_GE(w->width(), grid->minimumWidth()) << titles.back();
        EXPECT_EQ(w->pos(), shown_at) << titles.back() << ": moved after it showed";
        EXPECT_TRUE(main_->screen()->availableGeometry().contains(w->frameGeometry())) << titles.back();
        EXPECT_TRUE(w->frameGeometry().intersects(main_->frameGeometry())) << titles.back();
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), main_->windowHandle()) << titles.back();
        grid->selectRow(0);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    };
    WhenModalShown(check_and_pick);
    ChooseFromSwingsPopup("mnuSwingsLoadPriSwings");
    ASSERT_TRUE(box_->HasPrimarySwings());
    WhenModalShown(check_and_pick);
    ChooseFromSwingsPopup("mnuSwingsLoadRefSwings");
    EXPECT_EQ(titles, (std::vector<std::string>{"Load Primary Swing File", "Load Reference Swing File"}));
}
