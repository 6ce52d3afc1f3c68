// Tests of the swing file dialogs on a chart window opened from the demo
// tables, driven as a user would: "Manual Swings" building and saving the
// primary and reference swings, the name dialog's refusals and questions,
// "Open Swings" and "Delete Swing Files" over the tables, and the update
// parameters asked while the manager waits, with Select Swing picking a
// swing on the chart and the chart window closed during the wait.
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/folders.h"
#include "core/qv_state.h"
#include "core/scripted_prompt.h"
#include "core/swings_rec.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "swings/manual_swings.h"
#include "swings/swing_file_tables.h"
#include "swings/swings.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/delete_swings_form.h"
#include "swings/ui/new_name_form.h"
#include "swings/ui/new_swings_form.h"
#include "swings/ui/open_swings_form.h"
#include "swings/ui/swing_file_dialogs.h"
#include "swings/ui/swing_update_form.h"
#include "swings/ui/swings_plugin.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// The same number opens the chart window and files the swing sets and histograms the tests store,
// so the dialogs set up for it list what was stored.
constexpr int32_t kBeta = 3;  // 400 daily bars

// A host that records the charts lock the update form asks for.
class TLockingHost : public TFakeShellHost {
public:
    // Both count calls, not whether a lock is held now. A wait that gave its lock back shows as
    // equal numbers, and forwarding to the base class keeps the host's usual behaviour.
    int locks = 0, unlocks = 0;
    void LockToActiveChart(const TChartsLock& holder) override {
        ++locks;
        TFakeShellHost::LockToActiveChart(holder);
    }
    void UnlockCharts(const TChartsLock& holder) override {
        ++unlocks;
        TFakeShellHost::UnlockCharts(holder);
    }
};

class SwingFileDialogsTest : public ::testing::Test, public TTestBase {
protected:
    // The chart window kind and the swings are registered before the window is opened. A failed
    // ASSERT here skips the test body, but TearDown still runs, so it has to cope with a window
    // that was not made.
    void SetUp() override {
        RegisterChartWindowKind();
        RegisterSwings();
        host_.show();
        TChartOpenRequest request;
        request.chart_no = kBeta;
        window_ = OpenChartWindow(host_, request);
        ASSERT_NE(window_, nullptr);
        box_ = window_->ChartBox();
        box_->UseManualSwings();
        ASSERT_NE(Manager(), nullptr);
    }
    // The slots set here outlive a single test, so they are emptied for the next one. The windows
    // are closed first, while the slots are still filled. Deleting a null pointer does nothing, so
    // the update form's line also serves tests that made no such form.
    void TearDown() override {
        host_.CloseAll();
        UnregisterSwingFileDialogs();
        delete SwingUpdateForm();
        SetSwingsManagerMaker(nullptr);
        ChartBoxSwingsKinds() = {};
        ChartMouseServices().toggle_pivot = nullptr;
        ChartMouseServices().bar_picked = nullptr;
        RegisterChartBoxPart("swings", {});
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        PendingForms() = TPendingForms{};
    }
    // Gives null once the chart box is destroyed, and also when the pane's swings manager is of
    // another kind. Tests that switch managers fetch it anew instead of keeping an old pointer.
    TManualSwings* Manager() { return box_ ? dynamic_cast<TManualSwings*>(PaneSwingsManager(*box_)) : nullptr; }
    std::filesystem::path Db() const { return GetDbFolder(); }

    // A swing file of Beta over pivots at the bars; UpdateMinBars 0 makes it
    // an older file without update parameters.
    int32_t StoreFile(const std::string& name, int32_t update_min_bars = 2) {
        TSwingParams p;
        p.SwingPct = 5;
        p.MinBars = 2;
        p.UpdateMinBars = update_min_bars;
        // Both update values are zero together: StoreFile(name, 0) stores 0 bars and 0 percent,
        // while the default stores 2 bars and 1 percent. These differ from the 5 percent the set
        // itself is filed with, so a test can tell which percent was read.
        p.UpdatePct = update_min_bars ? 1.0f : 0.0f;
        TChart& chart = *box_->GetChart();
        // Four pivots, 20 bars apart. Later tests rely on this: one counts 4 rows in the pivots
        // table, another picks bar 50 as lying between the pivots at 40 and 60.
        TSwings set(chart, TSwingsRec::Create(kBeta, 'D', p), swing_fixtures::PivotsAt(chart, {20, 40, 60, 80}, true));
        return set.SaveAs(kBeta, name);
    }
    static void TypeInto(QWidget* field, const QString& text) {
        // Selecting the old content makes the typed keys replace it instead of adding to it. A
        // spin box is not a line edit, so at most one of the two casts succeeds. Empty text sends
        // no keys and leaves the field as it was.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
        QTest::keyClicks(field, text);
    }
    // A dialog a failed check left open is closed, so the test goes on.
    static void CloseLater(QWidget* w) {
        // The timer fires inside the dialog's own event loop, which would otherwise block the test
        // for good. By then the dialog has normally been destroyed, hence the QPointer, which
        // turns null with it. Only a dialog still visible after 200 ms counts as a failure.
        QTimer::singleShot(200, [dialog = QPointer<QDialog>(qobject_cast<QDialog*>(w))] {
            if (dialog && dialog->isVisible()) {
                ADD_FAILURE() << "dialog left open";
                dialog->done(QDialog::Rejected);
            }
        });
    }
    // Types the name into the name dialog once it is up and presses OK.
    static void AnswerNameDialog(const QString& name) {
        // Call this before the click or call that opens the dialog, since that one does not return
        // until the dialog is answered. The name is captured by value because the handler runs
        // after this function has returned. CloseLater comes first, so that a failed ASSERT, which
        // leaves the handler early, still gets the dialog closed.
        WhenModalShown([name](QWidget* w) {
            CloseLater(w);
            auto* dialog = qobject_cast<TfrmNewName*>(w);
            ASSERT_NE(dialog, nullptr);
            TypeInto(dialog->txtNewName, name);
            QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        });
    }

    // Members are built in this order and destroyed in reverse, so the demo charts are there
    // before the host and outlast it.
    TDemoCharts charts_{root_};
    TLockingHost host_;
    // A plain pointer that does not notice the window's end. After a close, ask box_, which turns
    // null when the box is destroyed.
    TChartChildWindow* window_ = nullptr;
    QPointer<TQvChartBox> box_;
};

}  // namespace

// ---- "Manual Swings" ----

TEST_F(SwingFileDialogsTest, ManualSwingsBuildsLiveAndSavesWithUpdateParameters) {
    // The form is taken from the slot, as the program would ask for it. The cast then checks that
    // the slot makes the expected kind of form.
    std::unique_ptr<QDialog> made = PendingForms().NewSwings(window_, *box_);
    auto* form = dynamic_cast<TNewSwingsForm*>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Manual Swings");
    form->show();
    QApplication::processEvents();
    TManualSwings* m = Manager();
    // Shown: "Primary" chosen and built once from the defaults.
    ASSERT_TRUE(m->HasPrimary());
    EXPECT_TRUE(form->PrimaryRadioButton->isChecked());
    EXPECT_TRUE(form->PrimaryRadioButton->font().bold());
    EXPECT_EQ(m->GetPrimaryMinBars(), 1);
    // The manager holds a fraction, while the field and the stored record hold percents. The 2
    // typed below is therefore read back as 0.02 from the manager and as 2.0 from the record.
    EXPECT_NEAR(m->GetPrimarySwingFraction(), 0.01, 1e-6);

    // A change of minimum bars rebuilds the set: the set now held is built
    // with the new minimum. (What it holds is compared, never its address:
    // the old set is freed and its memory may serve the new one.)
    ASSERT_EQ(m->GetSet(true)->GetMinBars(), 1);
    TypeInto(form->MinBarsEdit, "3");
    ASSERT_NE(m->GetSet(true), nullptr);
    EXPECT_EQ(m->GetSet(true)->GetMinBars(), 3);
    EXPECT_EQ(m->GetPrimaryMinBars(), 3);
    TypeInto(form->PrimaryMinPercentEdit, "2");
    EXPECT_NEAR(m->GetPrimarySwingFraction(), 0.02, 1e-6);

    // Save asks the name and stores the set with its update parameters.
    AnswerNameDialog("Beta primary");
    // The click returns only after the name dialog has been answered and the set stored, so the
    // table can be searched right away.
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    const int32_t no = FindSwingSet(Db(), kBeta, "Beta primary");
    ASSERT_GT(no, 0);
    const TSwingsRec rec = TSwingsRec::CreateByKey(Db(), no);
    EXPECT_EQ(rec.MinBars, 3);
    EXPECT_NEAR(rec.SwingPct, 2.0f, 1e-4);
    // The update parameters are the same 3 bars and 2 percent the set was built with; the user is
    // not asked for them separately.
    EXPECT_EQ(rec.UpdateMinBars, 3);
    EXPECT_NEAR(rec.UpdatePct, 2.0f, 1e-4);
    // After the save the manager carries the number of the new file, so the swings on the chart
    // now belong to it.
    EXPECT_EQ(m->GetPrimarySwingsNo(), no);

    // Close keeps the swings on the chart.
    QTest::mouseClick(form->cmdClose, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Manager()->HasPrimary());
}

TEST_F(SwingFileDialogsTest, ManualSwingsKeepsEditsAndEachDegreesValues) {
    std::unique_ptr<QDialog> made = PendingForms().NewSwings(window_, *box_);
    auto* form = dynamic_cast<TNewSwingsForm*>(made.get());
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    TManualSwings* m = Manager();
    TypeInto(form->MinBarsEdit, "4");
    // Taken after the typing, because a change of the minimum bars replaces the set. From here on
    // this pointer stands for the set that must be kept.
    TSwings* primary = m->GetSet(true);
    ASSERT_NE(primary, nullptr);

    // An edit survives a percent change of under 0.1 point.
    const int pivots = m->LastPivotIndex(1);
    const int bar = m->GetPivotBar(1, 2) + 1;
    // The toggle adds a pivot only where there is none. On a bar that already had one it would
    // take it away, and the count below would not rise by one.
    ASSERT_FALSE(m->IsPivotAtBar(true, bar));
    m->TogglePivotAtBar(true, bar, box_->GetChart()->GetBar(bar).High + 1);
    ASSERT_EQ(m->LastPivotIndex(1), pivots + 1);
    // The set was built at 1 percent, so 1.05 differs by 0.05, which is under the 0.1 point limit.
    // The partial texts on the way, 1 and 1.0, read as 1 and cross no limit either.
    TypeInto(form->PrimaryMinPercentEdit, "1.05");
    // An equal address alone does not prove that the set was kept, since a rebuilt one may get the
    // freed memory. The extra pivot, still counted and still at its bar, does prove it.
    EXPECT_EQ(m->GetSet(true), primary);
    EXPECT_EQ(m->LastPivotIndex(1), pivots + 1);
    EXPECT_TRUE(m->IsPivotAtBar(true, bar));

    // "Reference" builds its own degree from its own values.
    QTest::mouseClick(form->ReferenceRadioButton, Qt::LeftButton);
    EXPECT_TRUE(form->ReferenceRadioButton->font().bold());
    EXPECT_FALSE(form->PrimaryRadioButton->font().bold());
    // The reference degree starts from its own default of 1, not from the 4 just typed for the
    // primary one.
    EXPECT_EQ(form->MinBarsEdit->value(), 1);
    ASSERT_TRUE(m->HasReference());
    TypeInto(form->MinBarsEdit, "6");
    form->chkUseCloses->click();
    // Taken after both the bars and the closes setting were changed, since either may replace the
    // set. The comparison at the end needs the final one.
    TSwings* reference = m->GetSet(false);
    EXPECT_TRUE(m->GetReferenceUseCloses());

    // Back and forth: each degree's values return, and nothing is rebuilt.
    QTest::mouseClick(form->PrimaryRadioButton, Qt::LeftButton);
    EXPECT_EQ(form->MinBarsEdit->value(), 4);
    EXPECT_NEAR(form->PrimaryMinPercentEdit->value(), 1.05, 1e-9);
    EXPECT_FALSE(form->chkUseCloses->isChecked());
    EXPECT_EQ(m->GetSet(true), primary);
    EXPECT_TRUE(m->IsPivotAtBar(true, bar));
    QTest::mouseClick(form->ReferenceRadioButton, Qt::LeftButton);
    EXPECT_EQ(form->MinBarsEdit->value(), 6);
    EXPECT_TRUE(form->chkUseCloses->isChecked());
    EXPECT_EQ(m->GetSet(false), reference);
}

TEST_F(SwingFileDialogsTest, ManualSwingsTakesTheLoadedFilesValuesAndItsBarButtons) {
    const int32_t no = StoreFile("loaded");
    // The file is loaded before the form is made, because the form's fields are checked without
    // showing it.
    box_->SelectPrimarySwings(no);
    ASSERT_TRUE(Manager()->HasPrimary());
    TNewSwingsForm form(window_, *box_);
    EXPECT_EQ(form.MinBarsEdit->value(), 2);
    // The 5 is the percent the set was filed with. Its update percent is 1, so this also shows
    // which of the two the form takes.
    EXPECT_NEAR(form.PrimaryMinPercentEdit->value(), 5.0, 1e-6);
    EXPECT_EQ(form.cmdFewerBars->text(), "+");
    EXPECT_EQ(form.cmdFewerBars->toolTip(), "More Bars");
    EXPECT_EQ(form.cmdClose->toolTip(), "Close and keep manual swings on chart");

    const int shown = box_->View().VisibleBarCount();
    QTest::mouseClick(form.cmdFewerBars, Qt::LeftButton);
    EXPECT_LT(box_->View().VisibleBarCount(), shown);
    QTest::mouseClick(form.cmdMoreBars, Qt::LeftButton);
    // One click on each button brings back exactly the count from before, not just a similar one.
    EXPECT_EQ(box_->View().VisibleBarCount(), shown);
    // The state is compared with what it was before the click, so the check does not depend on
    // whether bars start out hidden.
    const bool hidden = box_->GetState().BarsHidden();
    QTest::mouseClick(form.cmdToggleBars, Qt::LeftButton);
    EXPECT_NE(box_->GetState().BarsHidden(), hidden);
}

// ---- the name dialog ----

TEST_F(SwingFileDialogsTest, NameDialogRefusesEmptyAndAsksBeforeReplacing) {
    // Stored as Alpha and typed as ALPHA below: names are matched without regard to case, and the
    // question quotes the name as typed, not as stored.
    StoreFile("Alpha");
    const std::string swing_question =
        "A Swing File with the name \"ALPHA\" already exists.\n\rDo you want to destroy the existing \"ALPHA\" "
        "\n\rand replace it with the new one?";
    struct Case {
        const char* typed;
        int answer;             // to a question, when one comes
        const char* message;    // the message shown, or none
        const char* question;   // the question asked, or none
        bool closes;
    } cases[] = {
        {"", kMrNone, "The Name field is empty.", nullptr, false},
        {"    ", kMrNone, "The Name field is empty.", nullptr, false},
        {"ALPHA", kMrNo, nullptr, swing_question.c_str(), false},
        {"ALPHA", kMrYes, nullptr, swing_question.c_str(), true},
        {"  Beta", kMrNone, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        // An answer is queued only for rows that expect a question. In the other rows the count of
        // questions below must stay at 0.
        if (c.answer != kMrNone) prompt.Answer(c.answer);
        TfrmNewName dialog(window_);
        dialog.SetupForSwingFile(kBeta);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), "New Swing File Name");
        // This holds for the row after the Yes as well, so agreeing to replace a file only closes
        // the dialog and does not delete the old file.
        ASSERT_EQ(dialog.grdExistingNames->rowCount(), 1);
        TypeInto(dialog.txtNewName, c.typed);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        EXPECT_EQ(prompt.messages.size(), c.message ? 1u : 0u) << c.typed;
        if (c.message && !prompt.messages.empty()) {
            EXPECT_EQ(prompt.messages[0], c.message);
        }
        // An ASSERT, because the first question is read next and must exist.
        ASSERT_EQ(prompt.questions.size(), c.question ? 1u : 0u) << c.typed;
        if (c.question) {
            EXPECT_EQ(prompt.questions[0].text, c.question);
        }
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.typed;
        if (c.closes) {
            // Leading blanks are kept, so the name comes back as two blanks and Beta. Blanks
            // alone, however, are refused as an empty name.
            EXPECT_EQ(dialog.NewName(), c.typed) << "passed as typed";
        }
    }
}

TEST_F(SwingFileDialogsTest, NameDialogForHistogramsLimitsAndCancels) {
    {
        // The block ends the transaction and closes the table before the dialogs open it. Without
        // the commit the row would be lost and the lists would be empty.
        TTableDb db(Db(), {"HISTGRMS"});
        TTableTransaction tx(db, TTableTransaction::Write);
        db.InsertRow(db.Table("HISTGRMS"), TFieldList()
                                               .Add("HistogramNumber", int64_t{1})
                                               .Add("Name", std::string("Weekly"))
                                               .Add("ChartNo", int64_t{kBeta})
                                               .Add("ReportType", int64_t{0}));
        tx.Commit();
    }
    // The one stored histogram has report type 0. For type 1 the list is therefore empty and the
    // same name is free, so no question comes. The question of the other variant ends with one
    // more line break, which the exact comparison catches.
    struct Case {
        bool cpp;
        int report_type;
        const char* title;
        int listed;
        const char* question;
    } cases[] = {
        {false, 0, "New Histogram Name", 1,
         "A Histogram with the name \"weekly\" already exists.\n\rDo you want to destroy the existing \"weekly\" "
         "\n\rand replace it with the new one?"},
        {true, 0, "New CPP Histogram Name", 1,
         "A Histogram with the name \"weekly\" already exists.\n\rDo you want to destroy the existing \"weekly\" "
         "\n\rand replace it with the new one?\n\r"},
        {false, 1, "New Histogram Name", 0, nullptr},
    };
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        // Answering No leaves the existing histogram alone. In the row without a question the
        // answer stays unused.
        prompt.Answer(kMrNo);
        TfrmNewName dialog(window_);
        if (c.cpp) dialog.SetupForCppHistogram(kBeta, c.report_type, "proposed");
        else dialog.SetupForHistogram(kBeta, c.report_type);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.grdExistingNames->rowCount(), c.listed);
        EXPECT_EQ(dialog.txtNewName->text(), c.cpp ? "proposed" : "");
        // Typing replaces the proposed name rather than extending it, because TypeInto selects the
        // old text first.
        TypeInto(dialog.txtNewName, "weekly");
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        ASSERT_EQ(prompt.questions.size(), c.question ? 1u : 0u) << c.title;
        if (c.question) {
            EXPECT_EQ(prompt.questions[0].text, c.question);
        }
    }

    // 24 characters at most; a click on a listed name copies it.
    TfrmNewName dialog(window_);
    dialog.SetupForHistogram(kBeta, 0);
    dialog.show();
    QApplication::processEvents();
    TypeInto(dialog.txtNewName, QString(30, 'x'));
    EXPECT_EQ(dialog.txtNewName->text(), QString(24, 'x'));
    // The rectangle is in the coordinates of the list's viewport, so the click has to go to the
    // viewport and not to the table itself.
    const QRect cell = dialog.grdExistingNames->visualItemRect(dialog.grdExistingNames->item(0, 0));
    QTest::mouseClick(dialog.grdExistingNames->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialog.txtNewName->text(), "Weekly");

    // Through the slot: Cancel gives none.
    WhenModalShown([](QWidget* w) {
        CloseLater(w);
        auto* d = qobject_cast<TfrmNewName*>(w);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
    });
    // An empty optional means cancelled, which keeps it apart from any name, even an empty one.
    EXPECT_FALSE(PendingForms().NewHistogramName(window_, kBeta, 0).has_value());
}

TEST_F(SwingFileDialogsTest, SaveSwingsAsCancelledInTheNameDialogGivesMinusOne) {
    // This file has update parameters, so the save goes straight to the name dialog. A file
    // without them would make the manager wait for the update form first.
    box_->SelectPrimarySwings(StoreFile("kept"));
    WhenModalShown([](QWidget* w) {
        CloseLater(w);
        auto* d = qobject_cast<TfrmNewName*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "New Swing File Name");
        QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
    });
    EXPECT_EQ(Manager()->SaveSwingsAs(true), -1);
    // The one set counted is the file stored at the start; the cancelled save added nothing.
    EXPECT_EQ(CountSwingSets(Db(), kBeta), 1);
}

// Saving onto a table that cannot be read says so at once, before any name is
// asked for, with the table's own reason; the table and the swings stay.
TEST_F(SwingFileDialogsTest, SaveSwingsAsOnADamagedTableSaysSoBeforeAskingAName) {
    // The swings are loaded while the table is still whole, so there is something to save, and to
    // keep, when it is damaged afterwards.
    box_->SelectPrimarySwings(StoreFile("kept"));
    const std::filesystem::path table = Db() / "Swings.cds";
    const std::string damaged(3000, '\x5A');
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the save reads it.
    std::ofstream(table, std::ios::binary | std::ios::trunc) << damaged;
    TScriptedPrompt prompt;
    EXPECT_EQ(ModalWindowsDuring([&] { EXPECT_EQ(Manager()->SaveSwingsAs(true), -1); }), 0) << "a name was asked for";
    ASSERT_EQ(prompt.messages.size(), 1u);
    // A match at position 0 means the message begins with the general text. The table's own reason
    // is looked for anywhere in it.
    EXPECT_EQ(prompt.messages[0].rfind(kSwingTableDamaged, 0), 0u) << prompt.messages[0];
    EXPECT_NE(prompt.messages[0].find("Swings.cds: the file is not a table file"), std::string::npos)
        << prompt.messages[0];
    std::ifstream in(table, std::ios::binary);
    // The whole content is compared, so a table repaired, emptied or created anew by the save
    // would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    EXPECT_TRUE(Manager()->HasPrimary());
}

// ---- "Open Swings" ----

TEST_F(SwingFileDialogsTest, OpenSwingsWithAnEmptyListBeepsAndStaysOpen) {
    TScriptedPrompt prompt;
    int beeps = 0;
    TfrmOpenSwings dialog(window_);
    // The sound is replaced by a counter, so the test makes no noise and can tell that OK beeped
    // exactly once.
    dialog.SetBeep([&] { ++beeps; });
    dialog.SetupForPrimary(kBeta);
    EXPECT_EQ(dialog.windowTitle(), "Load Primary Swing File");
    dialog.show();
    QApplication::processEvents();
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "The Swings list is empty.");
    EXPECT_TRUE(dialog.isVisible());
}

// A damaged table is no empty list: OK says what failed, and the table stays as it is.
TEST_F(SwingFileDialogsTest, OpenSwingsOnADamagedTableSaysSo) {
    // Storing a file first makes sure there is a real table to overwrite, with an entry that an
    // empty list would hide.
    StoreFile("stored");
    const std::filesystem::path table = Db() / "Swings.cds";
    const std::string damaged(3000, '\x5A');
    std::ofstream(table, std::ios::binary | std::ios::trunc) << damaged;
    // In place before the dialog is filled, so the single message counted below covers the set-up,
    // the showing and the press of OK together.
    TScriptedPrompt prompt;
    TfrmOpenSwings dialog(window_);
    dialog.SetBeep([] {});
    dialog.SetupForReference(kBeta);
    dialog.show();
    QApplication::processEvents();
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("Swings.cds: the file is not a table file"), std::string::npos)
        << prompt.messages[0];
    EXPECT_TRUE(dialog.isVisible());
    std::ifstream in(table, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST_F(SwingFileDialogsTest, OpenSwingsGivesTheChosenFileOfTheChart) {
    StoreFile("first");
    // The second file is the one picked, so a dialog that simply gave back the first row would
    // fail.
    const int32_t second = StoreFile("second");
    WhenModalShown([](QWidget* w) {
        CloseLater(w);
        auto* d = qobject_cast<TfrmOpenSwings*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Load Reference Swing File");
        ASSERT_EQ(d->grdSwings->rowCount(), 2);
        EXPECT_EQ(d->grdSwings->item(1, 1)->text(), "second");
        const QRect cell = d->grdSwings->visualItemRect(d->grdSwings->item(1, 1));
        // The click selects the row, and the double click then answers the dialog without OK.
        QTest::mouseClick(d->grdSwings->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d->grdSwings->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // As the chart window's "open reference" command asks it.
    const std::optional<int> chosen = PendingForms().OpenSwings(window_, kBeta, false);
    ASSERT_TRUE(chosen.has_value());
    // The slot gives the number the file was stored under, not its row in the list.
    EXPECT_EQ(*chosen, second);
}

// ---- "Delete Swing Files" ----

TEST_F(SwingFileDialogsTest, DeletingTheOnlySwingFileEmptiesTheListAndBothTables) {
    const int32_t no = StoreFile("only");
    std::unique_ptr<QDialog> made = PendingForms().DeleteSwings(window_);
    auto* form = dynamic_cast<TDeleteSwingsForm*>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Delete Swing Files");
    form->show();
    QApplication::processEvents();
    // Demo portfolio first; the data files searched incrementally.
    ASSERT_GE(form->grdDataFiles->rowCount(), 3);
    // Two letters are enough for the search to move to Beta, and the swing list then follows the
    // selected data file.
    TypeInto(form->DataFileSearch, "be");
    ASSERT_EQ(form->grdSwings->rowCount(), 1);
    EXPECT_EQ(form->grdSwings->item(0, 1)->text(), "only");
    EXPECT_TRUE(form->cmdDelete->isEnabled());

    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(form->grdSwings->rowCount(), 1) << "No keeps it";
    prompt.Answer(kMrYes);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    // The prompt keeps its questions from both presses, so the one just answered with Yes is at
    // index 1.
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[1].text, "Are you sure you want to delete only?");
    EXPECT_EQ(form->grdSwings->rowCount(), 0);
    EXPECT_FALSE(form->cmdDelete->isEnabled());
    EXPECT_FALSE(form->DeleteAction->isEnabled());
    EXPECT_EQ(CountSwingSets(Db(), kBeta), 0);
    // The pivots have a table of their own, so the swing set's row being gone would not show
    // pivots left behind. They are counted directly by the set's number.
    TTableDb db(Db(), {"Pivots"});
    TStatement st = db.Prepare(db.Table("Pivots"), "SELECT COUNT(*) FROM Pivots WHERE SwingsNo = ?1");
    st.Bind(1, no);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.First(), 0);
}

TEST_F(SwingFileDialogsTest, AFailedDeleteLeavesThePivotsAndTheRow) {
    const int32_t no = StoreFile("guarded");
    // Opens the table anew at each call and so sees what is really stored. It gives -1 if the
    // query yields no row, which cannot be taken for a count.
    auto pivots = [&] {
        TTableDb db(Db(), {"Pivots"});
        TStatement st = db.Prepare(db.Table("Pivots"), "SELECT COUNT(*) FROM Pivots WHERE SwingsNo = ?1");
        st.Bind(1, no);
        return st.Step() ? st.First() : -1;
    };
    ASSERT_EQ(pivots(), 4);
    {
        // The row's delete fails after the pivots' delete has run.
        TTableDb db(Db(), {"Swings"});
        // The trigger is kept in the table file, so it also meets the connection that
        // DeleteSwingFile opens later. ABORT undoes only the failing statement, so the pivots
        // deleted before it come back only if both deletes share one transaction that is rolled
        // back.
        TStatement(db.Handle(),
                   "CREATE TRIGGER fail_delete BEFORE DELETE ON Swings BEGIN SELECT RAISE(ABORT, 'injected'); END",
                   "test")
            .Run();
    }
    EXPECT_THROW(DeleteSwingFile(Db(), no), std::exception);
    EXPECT_EQ(pivots(), 4);
    EXPECT_EQ(FindSwingSet(Db(), kBeta, "guarded"), no);
}

// The data folder made read-only under the program, as a disk remounted
// read-only would be; root cannot write there either. Mounting needs the
// right to mount; Why() says what stood in the way.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
        // The folder is mounted onto itself to become a mount point of its own. That takes two
        // calls, because the kernel ignores the read-only flag while making a bind mount and
        // applies it only on the remount.
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = std::string("the folder cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        // Set before the second call, so that Release takes the first mount off again if the
        // remount fails.
        mounted_ = true;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            why_ = std::string("the folder cannot be made read-only: ") + std::strerror(errno);
            // Afterwards ReadOnly() is false, as if nothing had been mounted. The error text was
            // built first, because unmounting could change errno.
            Release();
        }
    }
    ~TReadOnlyFolder() { Release(); }
    // A copy would unmount the same folder a second time.
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;
    bool ReadOnly() const { return mounted_; }
    const std::string& Why() const { return why_; }
    void Release() {
        // MNT_DETACH takes the mount out of the way even while a file in it is still open, where a
        // plain unmount would fail as busy.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

// A delete the disk refuses is told to the user; the swing file stays listed and stored.
TEST_F(SwingFileDialogsTest, ADeleteTheDiskRefusesIsToldAndKeepsTheFile) {
    const int32_t no = StoreFile("kept");
    std::unique_ptr<QDialog> made = PendingForms().DeleteSwings(window_);
    auto* form = dynamic_cast<TDeleteSwingsForm*>(made.get());
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    TypeInto(form->DataFileSearch, "be");
    ASSERT_EQ(form->grdSwings->rowCount(), 1);
    // Made only after the file is stored and the form has listed it, since storing needs a
    // writable folder. If the test ends early, the destructor lifts the mount before the fixture
    // is torn down.
    TReadOnlyFolder read_only(Db());
    if (!read_only.ReadOnly()) GTEST_SKIP() << read_only.Why();
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].rfind("Unable to delete kept: ", 0), 0u) << prompt.messages[0];
    EXPECT_NE(prompt.messages[0].find(".cds"), std::string::npos) << prompt.messages[0];
    ASSERT_EQ(form->grdSwings->rowCount(), 1);
    EXPECT_EQ(form->grdSwings->item(0, 1)->text(), "kept");
    // Writing is possible again before the file is looked up. The destructor's own Release then
    // does nothing.
    read_only.Release();
    EXPECT_EQ(FindSwingSet(Db(), kBeta, "kept"), no);
}

// ---- update parameters ----

class SwingUpdateWaitTest : public SwingFileDialogsTest {
protected:
    void SetUp() override {
        SwingFileDialogsTest::SetUp();
        ASSERT_TRUE(MakeSwingUpdateForm(&host_));
        form_ = SwingUpdateForm();
        ASSERT_NE(form_, nullptr);
        // With no update parameters in the file, SaveSwingsAs has to show the update form and wait
        // for it. The tests of this fixture act during that wait.
        older_ = StoreFile("older", 0);
        box_->SelectPrimarySwings(older_);
        ASSERT_TRUE(Manager()->HasPrimary());
    }
    // Acts on the update form once the manager waits for it.
    void WhenAsked(std::function<void()> act) {
        // Call this before SaveSwingsAs, which blocks; its wait delivers the timer. What the
        // action captures by reference must live until that call returns, as locals of the test
        // do. If the form is not up after 20 ms, the test fails and the action is skipped.
        QTimer::singleShot(20, [this, act] {
            ASSERT_TRUE(form_ && form_->isVisible());
            act();
        });
    }
    QPointer<TfrmSwingUpdate> form_;
    int32_t older_ = 0;
};

TEST_F(SwingUpdateWaitTest, SelectSwingTakesThePercentAndOkReachesTheSave) {
    const int bar = 50;  // inside the swing from bar 40 to bar 60
    // Bar 50 must be on screen, because it is picked by a click at its x position.
    box_->View().SetRange(1, 120);
    float expected = 0;
    WhenAsked([&] {
        EXPECT_EQ(form_->windowTitle(), "Swing File Update Parameters:");
        EXPECT_EQ(form_->GetMinBars(), 1);
        EXPECT_TRUE(form_->SelectSwingButton->isVisible());
        EXPECT_EQ(host_.locks, 1);
        QTest::mouseClick(form_->SelectSwingButton, Qt::LeftButton);
        EXPECT_EQ(box_->GetState().ToolMode(), kMousePickSwing);
        // Read here as the reference value, from the same set the click is about to measure.
        expected = Manager()->GetSwingPercent(true, bar);
        const int x = box_->View().BarToX(bar);
        QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(x, box_->height() / 2));
        // A single pick ends the picking, and the mouse goes back to its normal use without
        // another press of the button.
        EXPECT_EQ(box_->GetState().ToolMode(), kMouseNormal);
        EXPECT_NEAR(form_->GetPercent(), expected, 0.01);
        TypeInto(form_->txtMinBars, "7");
        // Once OK ends the wait, the save goes on to ask for a name, so the answer has to be ready
        // before the click.
        AnswerNameDialog("extended");
        QTest::mouseClick(form_->cmdOK, Qt::LeftButton);
    });
    const int32_t saved = Manager()->SaveSwingsAs(true);
    ASSERT_GT(saved, 0);
    // Also proves that the action ran as far as the pick, since the value starts at 0.
    EXPECT_GT(expected, 0);
    const TSwingsRec rec = TSwingsRec::CreateByKey(Db(), saved);
    EXPECT_EQ(rec.GetName(), "extended");
    EXPECT_EQ(rec.UpdateMinBars, 7);
    EXPECT_NEAR(rec.UpdatePct, expected, 0.01);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(host_.unlocks, 1);
}

// Return in either field of the update form presses its OK, as in every
// dialog with OK: the numbers typed reach the save.
TEST_F(SwingUpdateWaitTest, ReturnInEitherFieldPressesOk) {
    // Each row types into one field only. In the second row the minimum bars stay at their default
    // of 1; a percent of 0 in the first row means that the stored percent is not checked.
    const struct {
        const char* field;
        const char* typed;
        const char* name;
        int min_bars;
        double percent;
    } cases[] = {
        {"txtMinBars", "7", "bybars", 7, 0},
        {"txtUpdatePct", "2.5", "bypercent", 1, 2.5},
    };
    for (const auto& c : cases) {
        // The older file again: one without update parameters asks for them.
        box_->SelectPrimarySwings(older_);
        ASSERT_TRUE(Manager()->HasPrimary()) << c.field;
        bool left_by_return = false;
        WhenAsked([&] {
            // A field takes the keyboard focus only in an active window. Without it, the keys
            // below would not reach the field as a user's would.
            ASSERT_TRUE(ActivateForKeys(form_));
            auto* field = form_->findChild<QAbstractSpinBox*>(c.field);
            ASSERT_TRUE(field) << c.field;
            field->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); })) << c.field;
            TypeInto(QApplication::focusWidget(), c.typed);
            // Each row saves under its own name. The file of the row before still exists, and
            // using its name again would bring up the question about replacing it.
            AnswerNameDialog(c.name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Noted before the fallback click, which hides the form too and would otherwise cover
            // up that Return did nothing.
            left_by_return = !form_->isVisible();
            // Never left waiting: the form is answered by its button then.
            if (form_->isVisible()) QTest::mouseClick(form_->cmdOK, Qt::LeftButton);
        });
        const int32_t saved = Manager()->SaveSwingsAs(true);
        EXPECT_TRUE(left_by_return) << c.field << ": Return pressed nothing";
        ASSERT_GT(saved, 0) << c.field;
        const TSwingsRec rec = TSwingsRec::CreateByKey(Db(), saved);
        EXPECT_EQ(rec.GetName(), c.name);
        EXPECT_EQ(rec.UpdateMinBars, c.min_bars) << c.field;
        if (c.percent > 0) {
            EXPECT_NEAR(rec.UpdatePct, c.percent, 0.001) << c.field;
        }
        EXPECT_FALSE(form_->isVisible()) << c.field;
    }
}

TEST_F(SwingUpdateWaitTest, CancelReachesTheSaveAsRefused) {
    WhenAsked([&] {
        TypeInto(form_->txtMinBars, "9");
        QTest::mouseClick(form_->cmdCancel, Qt::LeftButton);
    });
    EXPECT_EQ(Manager()->SaveSwingsAs(true), -1);
    EXPECT_EQ(CountSwingSets(Db(), kBeta), 1);
    // The 9 typed before Cancel must not reach the stored file, which still has no update
    // parameters.
    EXPECT_EQ(TSwingsRec::CreateByKey(Db(), older_).UpdateMinBars, 0);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(host_.unlocks, 1);
}

TEST_F(SwingUpdateWaitTest, TheChartWindowOrItsSwingsGoingEndTheWaitAsCancel) {
    // The order matters: replacing the swings leaves the box usable for the next row, while
    // closing the window does not, so it comes last.
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"swings replaced", [this] { box_->UseAutoSwings(); }},
        {"window closed", [this] { window_->close(); }},
    };
    for (const Case& c : cases) {
        if (!box_) break;
        // The row before may have left the box on automatic swings, so manual ones are set up and
        // the file loaded again.
        box_->UseManualSwings();
        box_->SelectPrimarySwings(older_);
        TManualSwings* m = Manager();
        ASSERT_TRUE(m && m->HasPrimary()) << c.what;
        TScriptedPrompt prompt;
        prompt.Answer(kMrNo);  // a close asking to save the workspace goes on without
        // Select Swing is pressed first, so the wait is ended while a pick on the chart is still
        // pending.
        WhenAsked([this, &c] {
            QTest::mouseClick(form_->SelectSwingButton, Qt::LeftButton);
            c.act();
        });
        // Nothing of the manager is touched once the answer is false.
        EXPECT_EQ(m->SaveSwingsAs(true), -1) << c.what;
        EXPECT_FALSE(form_->isVisible()) << c.what;
        // The counts run on over the rows, so they are compared with each other and not with a
        // fixed number.
        EXPECT_EQ(host_.locks, host_.unlocks) << c.what;
    }
    // The closed window is freed once its deferred delete is delivered.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box_.isNull());
    // Neither ended wait stored a set; only the older file is there.
    EXPECT_EQ(CountSwingSets(Db(), kBeta), 1);
}
