// study_formula_form.h — "My Alerts": picks a formula of the user's alert
// formulas ("MyAlerts.xml") for the formula study. Groups on the left, the
// group's formulas beside them, and the chosen formula's clauses in the
// clause editor below, where its variable parts can be changed before OK.
#pragma once
#include <QDialog>

#include <memory>
#include <string>

class QListWidget;
class TEditFormulaFrame;
class TFormulaList;

class TGetStudyFormulaForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 11026;
    static constexpr int kSyntaxHelpContext = 11028;

    // Opens the list of the formulas folder; the study's condition, its
    // `clause_text` and `formula_text`, is loaded into the clause editor
    // (both empty: none).
    TGetStudyFormulaForm(const std::string& clause_text, const std::string& formula_text,
                         QWidget* parent = nullptr);
    ~TGetStudyFormulaForm() override;

    // What the clause editor holds.
    std::string ClauseText() const;
    std::string FormulaText() const;

private:
    void FormCreate();
    void GroupListBoxClick();
    void AlertsListBoxClick();
    // Loads a condition into the editor; one that cannot be read is shown as
    // its text with what cannot be read in it, and OK hands it back as it came.
    void ShowClauses(const std::string& clause_text, const std::string& formula_text);

    std::unique_ptr<TFormulaList> formulas_;
    QListWidget* groups_;
    QListWidget* alerts_;
    TEditFormulaFrame* frame_;
};
