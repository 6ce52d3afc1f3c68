// edit_sets_form.cpp — "Create and Edit Sets".
#include "tools/ui/edit_sets_form.h"

#include "tools/ui/string_table_model.h"

#include <QTableView>

struct TfrmEditSets::TKindPage {
    TStringTable table;
    std::string path;
    QTableView* view = nullptr;
    TStringTableModel* model = nullptr;
};

void EditReportSets(QWidget* owner, TSetKind kind, const std::string& set_path) {
    if (set_path.empty()) SetLastSetKind(kind);
    else SaveLastSetFile(kind, set_path);
    TfrmEditSets form(owner);
    form.exec();
}

TfrmEditSets::TfrmEditSets(QWidget* parent) : QDialog(parent) {
    for (auto& p : pages_) p = std::make_unique<TKindPage>();
}
TfrmEditSets::~TfrmEditSets() = default;

void TfrmEditSets::ShowSetKind(TSetKind kind) { shown_ = kind; }
void TfrmEditSets::LoadSetFile(const std::string&) {}
bool TfrmEditSets::ValidateGrid() { return false; }
const std::string& TfrmEditSets::CurrentPath() const { return pages_[static_cast<int>(shown_)]->path; }
TStringTable& TfrmEditSets::Table(TSetKind kind) { return pages_[static_cast<int>(kind)]->table; }
QTableView* TfrmEditSets::Grid(TSetKind kind) const { return pages_[static_cast<int>(kind)]->view; }
void TfrmEditSets::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void TfrmEditSets::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
void TfrmEditSets::reject() { QDialog::reject(); }
bool TfrmEditSets::MayLeave() { return true; }
void TfrmEditSets::TabChanged(int) {}
void TfrmEditSets::LoadClick() {}
void TfrmEditSets::SaveClick() {}
void TfrmEditSets::SaveAsClick() {}
void TfrmEditSets::SaveAsSaveClick() {}
void TfrmEditSets::SaveAsCancelClick() {}
void TfrmEditSets::PrintClick() {}
void TfrmEditSets::DeleteClick() {}
void TfrmEditSets::RefreshFileList() {}
void TfrmEditSets::ShowSaveAsLine(bool) {}
void TfrmEditSets::WriteGrid(const std::string&) {}
