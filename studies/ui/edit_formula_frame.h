// edit_formula_frame.h — the clause editor: a clause text shown as a line of
// labels, blue where a part can be edited. A click on a blue label puts the
// editor of its kind over it (one shared combo, spin, price, date or number
// field); ending the edit writes the new value into the clause and lays the
// labels out again, so the clause, formula and display texts follow.
#pragma once
#include "studies/formula_clauses.h"

#include "core/ui/number_field.h"

#include <QFrame>

#include <string>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class TSimplePriceEdit;

class TEditFormulaFrame : public QFrame {
    Q_OBJECT
public:
    explicit TEditFormulaFrame(QWidget* parent = nullptr);

    void SetClauseText(const std::string& text) { clause_text_ = text; }
    // Hides the editors and builds the labels of the clause text set last;
    // throws when a clause's price, date or number cannot be read.
    void Initialize();
    // Removes every clause and label.
    void ClearClauses();
    std::string GetClauseText() const { return clauses_.GetClauseText(); }
    std::string GetFormulaText() const { return clauses_.GetFormulaText(); }
    std::string GetDisplayText() const { return clauses_.GetDisplayText(); }
    void HideEditors();
    void LayoutLabels();

    // The labels in order, with the clause each shows.
    const std::vector<QLabel*>& Labels() const { return labels_; }
    // The width a label takes: its text and one blank in its own font.
    static int ClauseLabelWidth(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeTokenLabel(clauses::TClauseControl* control);
    void LabelClicked(int index);
    // Ends the edit in progress with what its editor holds; `next` then moves
    // the focus on to the next control.
    void EndEdit(bool next = false);
    QWidget* EditorOf(clauses::TClauseEditorKind kind) const;

    QWidget* panel_;
    QComboBox* combo_;
    QLineEdit* edit_;
    QSpinBox* spin_;
    TSimplePriceEdit* price_;
    QDateTimeEdit* date_;
    TNumberField* real_;
    std::string clause_text_;
    clauses::TClauseList clauses_;
    std::vector<QLabel*> labels_;
    std::vector<clauses::TClauseControl*> label_controls_;
    int editing_ = -1;
    clauses::TClauseEditorInfo editor_info_;
};
