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
class TDateField;
class QLabel;
class QLineEdit;
class QSpinBox;
class TSimplePriceEdit;

// A condition as it is stored: its clause text, and the formula and display
// texts written with it (empty where the store keeps none).
struct TStoredCondition {
    std::string clause_text, formula, display;
};

class TEditFormulaFrame : public QFrame {
    Q_OBJECT
public:
    explicit TEditFormulaFrame(QWidget* parent = nullptr);

    void SetClauseText(const std::string& text) { clause_text_ = text; }
    // Hides the editors and builds the labels of the clause text set last;
    // throws when a clause's price, date or number cannot be read.
    void Initialize();
    // Builds the labels of a stored condition. One the frame cannot read (a
    // clause whose price, date or number cannot be read, text outside any
    // clause, a formula without clauses) is kept as it came: the frame shows
    // its text and what cannot be read in it in place of the labels, and the
    // getters give the stored texts unchanged, so that a host saving what
    // the frame holds never puts an empty condition in its place. Returns
    // what cannot be read; empty when the labels show the condition.
    std::string ShowCondition(const TStoredCondition& stored);
    // Whether the frame keeps a condition it cannot read (see ShowCondition).
    bool ConditionKept() const { return kept_; }
    // What cannot be read in a kept condition; empty when none is kept.
    const std::string& KeptReason() const { return kept_reason_; }
    // Removes every clause and label, and a kept condition.
    void ClearClauses();
    std::string GetClauseText() const { return kept_ ? stored_.clause_text : clauses_.GetClauseText(); }
    std::string GetFormulaText() const { return kept_ ? stored_.formula : clauses_.GetFormulaText(); }
    std::string GetDisplayText() const { return kept_ ? stored_.display : clauses_.GetDisplayText(); }
    void HideEditors();
    void LayoutLabels();

    // The labels in order, with the clause each shows.
    const std::vector<QLabel*>& Labels() const { return labels_; }
    // The width a label takes: its text and one blank in its own font.
    static int ClauseLabelWidth(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MakeTokenLabel(clauses::TClauseControl* control);
    // Blue with a hand cursor where the label's clause can be edited and the
    // frame is enabled; black otherwise.
    void ColourLabel(size_t index);
    void LabelClicked(int index);
    // Ends the edit in progress with what its editor holds; `next` then moves
    // the focus on to the next control.
    void EndEdit(bool next = false);
    QWidget* EditorOf(clauses::TClauseEditorKind kind) const;

    QWidget* panel_;
    // Tells a kept condition and what cannot be read in it.
    QLabel* unreadable_;
    QComboBox* combo_;
    QLineEdit* edit_;
    QSpinBox* spin_;
    TSimplePriceEdit* price_;
    TDateField* date_;
    TNumberField* real_;
    std::string clause_text_;
    clauses::TClauseList clauses_;
    std::vector<QLabel*> labels_;
    std::vector<clauses::TClauseControl*> label_controls_;
    int editing_ = -1;
    clauses::TClauseEditorInfo editor_info_;
    TStoredCondition stored_;
    bool kept_ = false;
    std::string kept_reason_;
};
