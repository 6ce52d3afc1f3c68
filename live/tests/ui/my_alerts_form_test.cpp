// My Alerts offscreen: saving over an entry asks to replace it, "Save"
// waits for a group and a name, and every change is written at once.
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/my_alerts_form.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/ui/edit_formula_frame.h"
#include "studies/tests/unreadable_condition.h"
#include "studies/tests/ui/unreadable_condition_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace my_alerts_form_test {

// The tests store three alerts in two groups, work TMyAlertsForm through its buttons and lists,
// and read the alerts file again to see what was written. MyAlertsClause joins three encoded
// clauses into the one formula text that the seeded entries share, and MyAlertsCaptions reduces a
// list to "group/caption" strings. Answers to questions are queued in the scripted prompt before
// the click that asks. Where the form runs modally, the callback is registered before ShowSaveMode
// and must close the form, or the call would not return.
std::string MyAlertsClause() {
    return clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
           clauses::EncodeFixedStringClause("OP", "the open");
}

// The strings keep the list's order and spelling, so one comparison catches a moved, lost, doubled
// or renamed entry.
std::vector<std::string> MyAlertsCaptions(const TFormulaList& list) {
    std::vector<std::string> captions;
    for (int i = 0; i < list.Count(); ++i) captions.push_back(list.Item(i).menuGroup + "/" + list.Item(i).caption);
    return captions;
}

class MyAlertsTest : public ::testing::Test {
protected:
    // The file is written before a test constructs its form. "Up" comes first on purpose, so
    // replacing it covers index 0.
    void SetUp() override {
        std::unique_ptr<TFormulaList> list = TFormulaList::Create(kMyAlertsFile);
        list->Add(TFormulaItem("Up", "", "Trend", MyAlertsClause(), false, false, "going up"));
        list->Add(TFormulaItem("Down", "", "Trend", MyAlertsClause(), true, true, "going down"));
        list->Add(TFormulaItem("Spike", "", "Vol", MyAlertsClause(), false, false, ""));
        list->SaveToFile();
    }
    // Loads a new list from the file on each call, so it shows what was saved and not what the
    // form holds in memory.
    static std::vector<std::string> Stored() { return MyAlertsCaptions(*TFormulaList::Create(kMyAlertsFile)); }
    // Sends a real mouse click to the middle of the row. The group must be listed: front() on an
    // empty result is undefined.
    static void ClickGroup(TMyAlertsForm& form, const QString& group) {
        QListWidgetItem* item = form.GroupsList->findItems(group, Qt::MatchExactly).front();
        QTest::mouseClick(form.GroupsList->viewport(), Qt::LeftButton, {},
                          form.GroupsList->visualItemRect(item).center());
    }

    TTestBase base_;
    // Keeps the questions and messages in the order they came, so back() is the latest one.
    TScriptedPrompt prompt_;
};

TEST_F(MyAlertsTest, SavingOverAnEntryAsksToReplaceItAlsoTheFirst) {
    // Shows that the callback ran; without it the test would pass even if the form never opened.
    bool ran = false;
    TMyAlertsForm form;
    WhenModalShown([&](QWidget*) {
        ran = true;
        EXPECT_TRUE(form.EditPanel->isVisible());
        EXPECT_FALSE(form.GroupsList->isEnabled());
        EXPECT_FALSE(form.CloseButton->isEnabled());
        // The frame has parsed the clause text and gives back exactly the same text.
        EXPECT_EQ(form.FormulaFrame->GetClauseText(), MyAlertsClause());
        EXPECT_FALSE(form.SaveButton->isEnabled());
        // Name and group are typed in lower case: "trend/up" must be found to match the stored
        // "Trend/Up".
        form.NameEdit->setText("up");
        // A group of blanks counts as none, so the name alone does not enable "Save".
        form.GroupCombo->setEditText("  ");
        EXPECT_FALSE(form.SaveButton->isEnabled());
        form.GroupCombo->setEditText("trend");
        ASSERT_TRUE(form.SaveButton->isEnabled());
        // No leaves the panel open for another try and the file with its three entries.
        prompt_.Answer(kMrNo);
        form.SaveButton->click();
        ASSERT_EQ(prompt_.questions.size(), 1u);
        EXPECT_EQ(prompt_.questions[0].text, "\"trend/up\" already exists.\n\rDo you want to replace it?");
        EXPECT_TRUE(form.EditPanel->isVisible());
        EXPECT_EQ(Stored().size(), 3u);
        prompt_.Answer(kMrYes);
        form.SaveButton->click();
        EXPECT_FALSE(form.EditPanel->isVisible());
        EXPECT_TRUE(form.GroupsList->isEnabled());
        // The group keeps the spelling it had; the new entry is listed in it.
        ASSERT_NE(form.GroupsList->currentItem(), nullptr);
        EXPECT_EQ(form.GroupsList->currentItem()->text(), "Trend");
        // "Down" and the new "up": the replaced entry is no longer listed.
        EXPECT_EQ(form.AlertsList->count(), 2);
        form.CloseButton->click();
    });
    form.ShowSaveMode(MyAlertsClause(), "mine", true, false);
    ASSERT_TRUE(ran);
    const auto stored = TFormulaList::Create(kMyAlertsFile);
    // Replacing removes the old entry and appends the new one, so "Up" at index 0 becomes
    // "trend/up" at index 2. The file keeps the group as it was typed, although the window lists
    // it under "Trend".
    EXPECT_EQ(MyAlertsCaptions(*stored), (std::vector<std::string>{"Trend/Down", "Vol/Spike", "trend/up"}));
    EXPECT_EQ(stored->Item(2).comment, "mine");
    EXPECT_TRUE(stored->Item(2).completeBarOnly);
}

// The edit panel shows a group's name whole in its group box, as wide as
// the name field beside it gives room for, the empty group's name too.
TEST_F(MyAlertsTest, TheGroupBoxShowsItsGroupWhole) {
    bool ran = false;
    TMyAlertsForm form;
    WhenModalShown([&](QWidget*) {
        ran = true;
        ASSERT_TRUE(form.EditPanel->isVisible());
        for (const char* group : {"<Not Grouped>", "Breakouts daily", "Trend"}) {
            form.GroupCombo->setEditText(group);
            // Lets pending layout work finish, so the widths measured next belong to this text.
            QApplication::processEvents();
            const int need = form.GroupCombo->fontMetrics().horizontalAdvance(group);
            EXPECT_GE(form.GroupCombo->lineEdit()->width(), need) << group << " in " << form.GroupCombo->width() << " px";
            EXPECT_EQ(clipped_texts::Find(form.EditPanel), std::vector<std::string>{}) << group;
        }
        // Cancelling the edit closes only the panel; reject() then ends the modal form.
        form.CancelEditButton->click();
        form.reject();
    });
    form.ShowSaveMode(MyAlertsClause(), "mine", false, false);
    EXPECT_TRUE(ran);
}

TEST_F(MyAlertsTest, OpensWithTheFirstGroupChosenAndItsAlertsListed) {
    TMyAlertsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Three entries but two groups: "Up" and "Down" share "Trend".
    ASSERT_EQ(form.GroupsList->count(), 2);
    ASSERT_NE(form.GroupsList->currentItem(), nullptr);
    EXPECT_EQ(form.GroupsList->currentItem()->text(), "Trend");
    EXPECT_TRUE(form.GroupsList->currentItem()->isSelected());
    ASSERT_EQ(form.AlertsList->count(), 2);
    // The alerts stand in file order; sorted by name, "Down" would come first.
    EXPECT_EQ(form.AlertsList->item(0)->text(), "Up");
    EXPECT_EQ(form.AlertsList->item(1)->text(), "Down");
    EXPECT_TRUE(form.DeleteGroupButton->isEnabled());
}

TEST_F(MyAlertsTest, MovesKeepTheSelectionAndDeletesAreWrittenAtOnce) {
    TMyAlertsForm form;
    form.show();
    EXPECT_FALSE(form.EditPanel->isVisible());
    ASSERT_EQ(form.GroupsList->count(), 2);
    ClickGroup(form, "Trend");
    ASSERT_EQ(form.AlertsList->count(), 2);
    form.AlertsList->setCurrentRow(0);
    EXPECT_EQ(form.CommentText->text(), "going up");
    EXPECT_FALSE(form.MoveUpButton->isEnabled());
    // The move swaps "Up" with "Down", and the selection goes along with "Up" to row 1.
    form.MoveDownButton->click();
    EXPECT_EQ(form.AlertsList->currentRow(), 1);
    EXPECT_EQ(form.AlertsList->currentItem()->text(), "Up");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Trend/Down", "Trend/Up", "Vol/Spike"}));
    form.MoveUpButton->click();
    EXPECT_EQ(form.AlertsList->currentRow(), 0);
    EXPECT_EQ(form.AlertsList->currentItem()->text(), "Up");

    // "Edit..." fills the panel from the entry.
    form.AlertsList->setCurrentRow(1);
    form.EditButton->click();
    EXPECT_EQ(form.NameEdit->text(), "Down");
    EXPECT_EQ(form.CommentEdit->text(), "going down");
    // The entry cannot be deleted while it is open in the edit panel.
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    form.CancelEditButton->click();
    EXPECT_FALSE(form.EditPanel->isVisible());

    // Deleting the last entry of a group leaves the group listed.
    ClickGroup(form, "Vol");
    form.AlertsList->setCurrentRow(0);
    prompt_.Answer(kMrYes);
    form.DeleteButton->click();
    EXPECT_EQ(prompt_.questions.back().text, "Are you sure you want to\n\rdelete \"Spike\"?");
    EXPECT_EQ(form.AlertsList->count(), 0);
    // The emptied "Vol" stays in the window although the file has no entry for it any more.
    EXPECT_EQ(form.GroupsList->count(), 2);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Trend/Up", "Trend/Down"}));

    ClickGroup(form, "Trend");
    prompt_.Answer(kMrYes);
    form.DeleteGroupButton->click();
    EXPECT_EQ(prompt_.questions.back().text,
              "Are you sure you want to delete the group \"Trend\" and the alerts it contains");
    EXPECT_TRUE(Stored().empty());
    // Two groups become none: deleting "Trend" also drops the empty "Vol" from the list.
    EXPECT_EQ(form.GroupsList->count(), 0);
    EXPECT_EQ(form.AlertsList->count(), 0);
}

// An entry whose clause text the frame cannot read (a price clause written
// "41,63" by an earlier build) opens in the edit panel as its text with what
// cannot be read in it; neither Save nor Cancel puts an empty formula in the
// file in its place.
TEST_F(MyAlertsTest, AnUnreadableFormulaSurvivesSaveAndCancel) {
    const std::string unreadable = unreadable_condition::CommaPriceClauseText();
    {
        // Saved in a block of its own before the form is constructed, so the form finds "Old" in
        // the file.
        std::unique_ptr<TFormulaList> list = TFormulaList::Create(kMyAlertsFile);
        list->Add(TFormulaItem("Old", "", "Kept", unreadable, false, false, "from before"));
        list->SaveToFile();
    }
    TMyAlertsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Save goes first, so the Cancel pass opens the entry that Save has just rewritten and shows
    // that its text survives a second round.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Cancel");
        ClickGroup(form, "Kept");
        ASSERT_EQ(form.AlertsList->count(), 1);
        form.AlertsList->setCurrentRow(0);
        QTest::mouseClick(form.EditButton, Qt::LeftButton);
        ASSERT_TRUE(form.EditPanel->isVisible());
        EXPECT_TRUE(prompt_.messages.empty());
        EXPECT_TRUE(unreadable_condition::TellsUnreadable(&form, unreadable_condition::kCommaPriceShown,
                                                            unreadable_condition::kCommaPriceWhy));
        // No clause labels are built for a formula that cannot be read; the panel shows its text
        // instead.
        EXPECT_TRUE(form.FormulaFrame->Labels().empty());
        form.CommentEdit->setText(save ? "saved" : "dropped");
        if (save) prompt_.Answer(kMrYes);  // replace the entry of that name
        QTest::mouseClick(save ? form.SaveButton : form.CancelEditButton, Qt::LeftButton);
        ASSERT_FALSE(form.EditPanel->isVisible());
        const auto stored = TFormulaList::Create(kMyAlertsFile);
        // Looked up by group and name, because a save that replaces an entry can change its index.
        const int index = stored->IndexOfFormula("Kept", "Old");
        ASSERT_GE(index, 0);
        EXPECT_EQ(stored->GetSyntaxFormula(index), unreadable);
        // Both passes expect "saved": the first writes it, and the second must not let "dropped"
        // reach the file.
        EXPECT_EQ(stored->GetComment(index), "saved") << "Save took the rest of the panel";
    }
}

}  // namespace my_alerts_form_test
