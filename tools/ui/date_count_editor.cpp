// date_count_editor.cpp — "Date Count Editor".
#include "tools/ui/date_count_editor.h"

TDateCountEditor::TDateCountEditor(QWidget* parent) : QDialog(parent) { setWindowTitle("Date Count Editor"); }
int TDateCountEditor::Execute(bool, int, const std::string& path) {
    path_ = path;
    return exec();
}
std::vector<std::string> TDateCountEditor::Lines() const { return {}; }
void TDateCountEditor::reject() { QDialog::reject(); }
