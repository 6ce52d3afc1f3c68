// scan_formula_edit_form.cpp — see scan_formula_edit_form.h.
#include "portfolio/ui/scan_formula_edit_form.h"

#include "core/log.h"
#include "core/ui/control_helpers.h"
#include "portfolio/scan_items.h"
#include "studies/ui/edit_formula_frame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TEditFormulaForm::TEditFormulaForm(const std::string& clause_text, const std::string& formula_text, QWidget* parent)
    : QDialog(parent) {
    setObjectName("EditFormulaForm");
    setWindowTitle("Edit");
    setWindowFlags(windowFlags() | Qt::Tool);
    auto* top = new QVBoxLayout(this);
    frame_ = new TEditFormulaFrame(this);
    frame_->setObjectName("EditFormulaFrame");
    top->addWidget(frame_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = MakeDialogButton(this, "Ok", "OkButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    row->addWidget(ok);
    row->addWidget(cancel);
    top->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 160);
    // ShowCondition returns a reason when it cannot show the condition and an empty string
    // otherwise. The reason is only logged, and the dialog opens either way.
    const std::string reason = frame_->ShowCondition({clause_text, formula_text, {}});
    if (!reason.empty()) Log().LogWarning("A scan formula cannot be shown: " + reason);
}

// The frame is a child widget that the base destructor deletes after this body, so the pointer is
// still valid here.
TEditFormulaForm::~TEditFormulaForm() { frame_->ClearClauses(); }

std::string TEditFormulaForm::ClauseText() const { return frame_->GetClauseText(); }
std::string TEditFormulaForm::FormulaText() const { return frame_->GetFormulaText(); }

void InstallScanFormulaEditor() {
    // Both strings are in-out: they are overwritten only after "Ok". On cancel the runner returns
    // false and leaves them as they were.
    SetFormulaEditRunner([](QWidget* owner, std::string& clause_text, std::string& formula_text) {
        TEditFormulaForm form(clause_text, formula_text, owner);
        if (form.exec() != QDialog::Accepted) return false;
        // The texts are copied out while the form lives, since they are read from its frame and
        // the form ends with this call.
        clause_text = form.ClauseText();
        formula_text = form.FormulaText();
        return true;
    });
}
