// date_counts_form.cpp — "Date Counts".
#include "tools/ui/date_counts_form.h"

TDateFileCountsForm::TDateFileCountsForm(QWidget* parent) : QDialog(parent) { setWindowTitle("Date Counts"); }
std::string TDateFileCountsForm::SelectedPath() const { return {}; }

bool ExecuteDateCounts(QWidget* parent, TDateFileOptions& options) {
    TDateFileCountsForm form(parent);
    if (form.exec() != QDialog::Accepted) return false;
    options = form.Options();
    return true;
}
