// "My Alerts" of the formula study on its own: the groups and formulas of
// the user's library, a formula's clauses in the editor, an edit there, and
// what OK hands the study. With QV_SHOT_DIR set, pictures of the dialog and
// of its clause editor are saved there.
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/ui/edit_formula_frame.h"
#include "studies/ui/study_formula_form.h"
#include "studies/tests/unreadable_condition.h"
#include "studies/tests/ui/unreadable_condition_label.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace study_formula_form_test {

class StudyFormulaFormTest : public ::testing::Test, public TTestBase {
protected:
    StudyFormulaFormTest() {
        TFormulaList alerts(GetFormulasFolder() + kMyAlertsFile);
        alerts.Add(TFormulaItem("Up bar", "", "Bars",
                                clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
                                    clauses::EncodeBarPriceClause("open"),
                                false, false, ""));
        alerts.Add(TFormulaItem("Close in a range", "", "Prices",
                                clauses::EncodePriceBetweenClause("<", "<", 2, 98.5, 104.25) +
                                    clauses::EncodeClause(clauses::kBinaryOperatorClause, "and", "") +
                                    clauses::EncodeFixedStringClause(" and VO > ", "volume above") +
                                    clauses::EncodeIntegerClause("5000"),
                                false, false, ""));
        alerts.Add(TFormulaItem("Broken", "", "Prices", clauses::EncodeClause(clauses::kTimeClause, "no date", "F"),
                                false, false, ""));
        alerts.SaveToFile();
    }
    // Saves a picture of the widget when QV_SHOT_DIR names a folder.
    static void Shot(QWidget* w, const char* name) {
        if (const char* dir = std::getenv("QV_SHOT_DIR")) w->grab().save(QString(dir) + "/" + name);
    }
};

TEST_F(StudyFormulaFormTest, PicksAFormulaEditsItAndHandsItBack) {
    TGetStudyFormulaForm form("", "");
    form.show();
    QApplication::processEvents();
    auto* groups = form.findChild<QListWidget*>("GroupListBox");
    auto* alerts = form.findChild<QListWidget*>("AlertsListBox");
    auto* frame = form.findChild<TEditFormulaFrame*>("EditFormulaFrame");
    ASSERT_TRUE(groups && alerts && frame);
    for (const char* name : {"cmdOk", "cmdCancel", "cmdHelp", "SyntaxHelpButton"})
        EXPECT_NE(form.findChild<QPushButton*>(name), nullptr) << name;
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->item(1)->text(), "Prices");

    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(groups->item(1)).center());
    ASSERT_EQ(alerts->count(), 2);
    EXPECT_EQ(alerts->item(0)->text(), "Close in a range");
    QTest::mouseClick(alerts->viewport(), Qt::LeftButton, {}, alerts->visualItemRect(alerts->item(0)).center());
    // Five labels of the range, none of the operator, the fixed text, the number.
    ASSERT_EQ(frame->Labels().size(), 7u);
    EXPECT_EQ(frame->GetDisplayText(), "98.50<P<104.25volume above5000");
    EXPECT_EQ(form.FormulaText(), "range(CL(),98.5,104.25) and VO > 5000");

    QTest::mouseClick(frame->Labels()[3], Qt::LeftButton);
    auto* combo = frame->findChild<QComboBox*>("ComboBox1");
    ASSERT_TRUE(combo->isVisible());
    Shot(&form, "my-alerts.png");
    Shot(frame, "clause-editor.png");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(frame->GetDisplayText(), "98.50<P<=104.25volume above5000");

    // A formula whose clauses cannot be read shows its text and why, and is
    // handed back as it is stored.
    TScriptedPrompt prompt;
    QTest::mouseClick(alerts->viewport(), Qt::LeftButton, {}, alerts->visualItemRect(alerts->item(1)).center());
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(frame->Labels().empty());
    auto* told = form.findChild<QLabel*>("UnreadableConditionLabel");
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->isVisible());
    EXPECT_TRUE(told->text().contains("This condition cannot be read: ")) << told->text().toStdString();
    EXPECT_EQ(form.ClauseText(), clauses::EncodeClause(clauses::kTimeClause, "no date", "F"));
    EXPECT_EQ(form.FormulaText(), "");
}

// The study's own condition, one the editor cannot read (a price clause
// written "41,63" by an earlier build), opens as its text and why, and OK
// hands it back unchanged, not an empty one.
TEST_F(StudyFormulaFormTest, AnUnreadableConditionComesBackOnOk) {
    const std::string unreadable = unreadable_condition::CommaPriceClauseText();
    TGetStudyFormulaForm form(unreadable, "cl>41.63");
    bool shown = false;
    WhenModalShown([&](QWidget* w) {
        ASSERT_EQ(w, &form);
        shown = true;
        EXPECT_TRUE(unreadable_condition::TellsUnreadable(&form, "cl>41.63", unreadable_condition::kCommaPriceWhy));
        QTest::mouseClick(form.findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    ASSERT_TRUE(shown);
    EXPECT_EQ(form.ClauseText(), unreadable);
    EXPECT_EQ(form.FormulaText(), "cl>41.63");
}

}  // namespace study_formula_form_test
