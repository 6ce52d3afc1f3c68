// The formula study driven from the main window on the offscreen platform:
// "My Alerts..." of the Setups menu on Beta's pane, its "My Alerts" dialog
// (a group, a formula, OK), and the up bars marked on the pane; a formula
// whose window reaches before the first bar asks its question once.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ui/message_forms.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/study_services.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/formula_study.h"
#include "studies/study_table.h"
#include "studies/ui/edit_formula_frame.h"
#include "studies/ui/studies_plugin.h"
#include "studies/tests/unreadable_condition.h"
#include "studies/tests/ui/unreadable_condition_label.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace formula_study_ui_test {

// Picks stored formulas in the "My Alerts" dialog and compares the bars marked on the pane with
// bars worked out from the chart's own prices. SetUp writes two formulas to the alerts file, and
// some tests add another and save it before triggering the menu item. From there a formula passes
// from the file to the dialog's lists, into the editor frame and, on OK, through the scan to the
// pane's StudyHits(). The steps inside a dialog sit in a WhenModalShown callback, which has to be
// set before the trigger because the trigger returns only after the dialog closes.
class FormulaStudyRoad : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        RegisterStudies();
        // The user's alert formulas: close above open, in the group "Bars".
        TFormulaList alerts(GetFormulasFolder() + kMyAlertsFile);
        // Its group is blank, which is what produces the "<Not Grouped>" row in the dialog.
        alerts.Add(TFormulaItem("Other", "", "", clauses::EncodeFixedStringClause("CL < OP", "down"), false, false,
                                ""));
        alerts.Add(TFormulaItem("Up bar", "close above open", "Bars",
                                clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
                                    clauses::EncodeBarPriceClause("open"),
                                true, false, ""));
        // Added items stay in memory until this call.
        alerts.SaveToFile();
    }
    void TearDown() override {
        // The services and the formula chooser are held outside the fixture, so they are emptied
        // to keep them from reaching the next test.
        StudyServices() = TStudyServices{};
        SetFormulaChooser(nullptr);
        TMainWindowChartFixture::TearDown();
    }
};

TEST_F(FormulaStudyRoad, MyAlertsMarksTheUpBarsOfThePane) {
    QMenu* setups = main_->CommandMenu(TCommandId::StudiesMenuItem);
    QAction* item = setups->findChild<QAction*>("FormulaStudyItem");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(), "My Alerts...");

    std::string display;
    // Stays false if no dialog opens; without it the checks in the callback could be skipped
    // unnoticed.
    bool shown = false;
    WhenModalShown([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        shown = true;
        EXPECT_EQ(w->windowTitle(), "My Alerts");
        auto* groups = w->findChild<QListWidget*>("GroupListBox");
        auto* alerts = w->findChild<QListWidget*>("AlertsListBox");
        auto* frame = w->findChild<TEditFormulaFrame*>("EditFormulaFrame");
        ASSERT_TRUE(groups && alerts && frame);
        // A new study: nothing in the editor yet.
        EXPECT_TRUE(frame->Labels().empty());
        ASSERT_EQ(groups->count(), 2);
        EXPECT_EQ(groups->item(0)->text(), "<Not Grouped>");
        EXPECT_EQ(groups->item(1)->text(), "Bars");
        groups->setCurrentRow(1);
        // The file holds two formulas, so a count of one shows that the list is limited to the
        // chosen group.
        ASSERT_EQ(alerts->count(), 1);
        EXPECT_EQ(alerts->item(0)->text(), "Up bar");
        alerts->setCurrentRow(0);
        // One label for each encoded clause: the price "close", the comparison ">" and the price
        // "open".
        ASSERT_EQ(frame->Labels().size(), 3u);
        // Copied out before OK, since the frame belongs to the dialog.
        display = frame->GetDisplayText();
        w->findChild<QPushButton*>("cmdOk")->click();
    });
    item->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(display, "close>open");

    // The cast gives null both when the pane has no hits and when they are of another type, so one
    // check covers both.
    const auto* hits = dynamic_cast<const THits*>(box_->StudyHits());
    ASSERT_NE(hits, nullptr);
    const TChart* chart = box_->GetChart();
    std::vector<int> up_bars, marked;
    // Bar 1 is left out of the expected list, so the test fails if the scan marks it.
    for (int bar = 2; bar <= chart->LastBarIndex(); ++bar)
        if (chart->GetClose(bar) > chart->GetOpen(bar)) up_bars.push_back(bar);
    for (int i = 0; i < hits->Count(); ++i) marked.push_back(hits->Item(i).Bar);
    // Keeps two empty lists from passing as equal, and makes front() below valid.
    ASSERT_FALSE(up_bars.empty());
    // Equal vectors also mean that the hits are in ascending bar order with no bar marked twice.
    EXPECT_EQ(marked, up_bars);
    // Needed only for the call; the value it receives is not checked.
    int kind = -1;
    EXPECT_TRUE(hits->FindBar(up_bars.front(), kind));
}

// "HH(20) = HI" reaches before the first bar on the chart's first 19 bars,
// each failing with the same message. The user is asked once; `answer`
// (No or Yes) is pressed on every question asked. Returns the questions.
std::vector<std::string> ScanNewHighs(TQuovaneMainForm& main, int answer) {
    QAction* item = main.CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>("FormulaStudyItem");
    EXPECT_NE(item, nullptr);
    if (!item) return {};
    TQtPrompt prompt;
    std::vector<std::string> questions;
    // Answers every question box the scan shows while the menu item runs.
    QTimer answerer;
    // The timer keeps firing inside the nested event loops of modal windows. "My Alerts" is itself
    // modal but fails the cast, so it is left to the callback below.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TQVMessageDialogForm*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // Each box answered adds an entry, so a scan that asked again at every failing bar would
        // return 19 questions instead of one.
        questions.push_back(box->MessageLabel->text().toStdString());
        (answer == kMrYes ? box->YesButton : box->NoButton)->click();
    });
    answerer.start(5);
    WhenModalShown([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->windowTitle(), "My Alerts");
        auto* groups = w->findChild<QListWidget*>("GroupListBox");
        auto* alerts = w->findChild<QListWidget*>("AlertsListBox");
        ASSERT_TRUE(groups && alerts);
        // Found by name, because the groups from SetUp are listed too.
        const auto highs = groups->findItems("Highs", Qt::MatchExactly);
        ASSERT_EQ(highs.size(), 1);
        groups->setCurrentItem(highs.front());
        ASSERT_EQ(alerts->count(), 1);
        alerts->setCurrentRow(0);
        w->findChild<QPushButton*>("cmdOk")->click();
    });
    item->trigger();
    answerer.stop();
    return questions;
}

TEST_F(FormulaStudyRoad, AnEarlyWindowAsksOnceAndNoScansOn) {
    // Constructing the list reads the file, so saving it again keeps the formulas written by
    // SetUp.
    TFormulaList alerts(GetFormulasFolder() + kMyAlertsFile);
    alerts.Add(TFormulaItem("New high", "", "Highs", clauses::EncodeFixedStringClause("HH(20) = HI", "new high"),
                            false, false, ""));
    alerts.SaveToFile();

    const std::vector<std::string> questions = ScanNewHighs(*main_, kMrNo);
    // Stops here on a wrong count, since questions[0] is read next.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("Index > 1 called from MaxPrice"), std::string::npos) << questions[0];
    EXPECT_NE(questions[0].find("Do you want to quit now?"), std::string::npos) << questions[0];

    // Every bar from the 20th on whose high is the highest of its 20 bars.
    const TChart* chart = box_->GetChart();
    std::vector<int> new_highs, marked;
    for (int bar = 20; bar <= chart->LastBarIndex(); ++bar) {
        // The window of a bar runs from bar - 19 to bar: bars 1 to 20 for bar 20, while bar 19
        // would need a bar 0.
        float highest = chart->GetHigh(bar - 19);
        for (int j = bar - 18; j <= bar; ++j) highest = std::max(highest, chart->GetHigh(j));
        // Exact comparison is right here, as highest is a copy of one of the highs. A bar that
        // only equals an earlier high in its window counts too.
        if (highest == chart->GetHigh(bar)) new_highs.push_back(bar);
    }
    ASSERT_FALSE(new_highs.empty());
    const auto* hits = dynamic_cast<const THits*>(box_->StudyHits());
    ASSERT_NE(hits, nullptr);
    for (int i = 0; i < hits->Count(); ++i) marked.push_back(hits->Item(i).Bar);
    // Answering No must cost only the bars that failed; all later ones are still scanned.
    EXPECT_EQ(marked, new_highs);
}

TEST_F(FormulaStudyRoad, AnEarlyWindowAnsweredYesStopsTheScan) {
    TFormulaList alerts(GetFormulasFolder() + kMyAlertsFile);
    alerts.Add(TFormulaItem("New high", "", "Highs", clauses::EncodeFixedStringClause("HH(20) = HI", "new high"),
                            false, false, ""));
    alerts.SaveToFile();

    // Yes also gives a single question, but here the scan ends at it.
    EXPECT_EQ(ScanNewHighs(*main_, kMrYes).size(), 1u);
    const auto* hits = dynamic_cast<const THits*>(box_->StudyHits());
    // Either no hits object or an empty one will do.
    EXPECT_TRUE(!hits || hits->Count() == 0);
}

TEST_F(FormulaStudyRoad, CancelInMyAlertsMarksNothing) {
    QAction* item = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>("FormulaStudyItem");
    ASSERT_NE(item, nullptr);
    WhenModalShown([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        w->findChild<QPushButton*>("cmdCancel")->click();
    });
    item->trigger();
    // Stricter than an empty list: after Cancel the pane must have no hits object at all.
    EXPECT_EQ(box_->StudyHits(), nullptr);
}

// A formula of My Alerts whose clauses cannot be read (a price clause written
// "41,63" by an earlier build), picked in the study's "My Alerts", shows its
// text and why; neither OK nor Cancel marks anything or changes the entry.
TEST_F(FormulaStudyRoad, AFormulaThatCannotBeReadIsShownAndKept) {
    const std::string unreadable = unreadable_condition::CommaPriceClauseText();
    {
        // The block ends the list's life before the dialog opens, leaving the file as the only
        // copy.
        TFormulaList alerts(GetFormulasFolder() + kMyAlertsFile);
        alerts.Add(TFormulaItem("Old", "", "Kept", unreadable, false, false, ""));
        alerts.SaveToFile();
    }
    QAction* item = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>("FormulaStudyItem");
    ASSERT_NE(item, nullptr);
    // Both rounds use the same window and file, so the Cancel round finds the entry only if OK has
    // left it in place.
    for (const char* button : {"cmdOk", "cmdCancel"}) {
        SCOPED_TRACE(button);
        bool shown = false;
        WhenModalShown([&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(w->windowTitle(), "My Alerts");
            shown = true;
            auto* groups = w->findChild<QListWidget*>("GroupListBox");
            auto* alerts = w->findChild<QListWidget*>("AlertsListBox");
            auto* frame = w->findChild<TEditFormulaFrame*>("EditFormulaFrame");
            ASSERT_TRUE(groups && alerts && frame);
            const auto kept = groups->findItems("Kept", Qt::MatchExactly);
            ASSERT_EQ(kept.size(), 1);
            groups->setCurrentItem(kept.front());
            ASSERT_EQ(alerts->count(), 1);
            alerts->setCurrentRow(0);
            // Unreadable clauses give no labels, yet GetClauseText() below must still return the
            // raw text unchanged, so that an empty editor is not taken for an empty formula.
            EXPECT_TRUE(frame->Labels().empty());
            EXPECT_TRUE(unreadable_condition::TellsUnreadable(w, unreadable_condition::kCommaPriceShown,
                                                                unreadable_condition::kCommaPriceWhy));
            EXPECT_EQ(frame->GetClauseText(), unreadable);
            w->findChild<QPushButton*>(button)->click();
        });
        item->trigger();
        ASSERT_TRUE(shown);
        const auto* hits = dynamic_cast<const THits*>(box_->StudyHits());
        EXPECT_TRUE(!hits || hits->Count() == 0);
        // Read afresh from disk after the dialog has closed, so this checks the file and not a
        // list in memory.
        const TFormulaList stored(GetFormulasFolder() + kMyAlertsFile);
        const int index = stored.IndexOfFormula("Kept", "Old");
        // A negative index means that the entry is gone; it must not be used for the lookup below.
        ASSERT_GE(index, 0);
        EXPECT_EQ(stored.GetSyntaxFormula(index), unreadable);
    }
}

}  // namespace formula_study_ui_test
