// date_counts_form.cpp — "Date Counts". The file list shows one folder: the
// Dates folder, or the folder of the list chosen last time when it still
// exists, filtered by the chosen mask.
#include "tools/ui/date_counts_form.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "tools/ui/color_button.h"
#include "tools/ui/date_count_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// One choice of the filter box; `extension` has to be lower case with its dot, since SameExtension
// lowers only the file's side.
struct TFilter {
    const char* caption;
    const char* extension;  // empty: every file
};
// The order matters twice: Refresh looks up the entry by the box's index, and NewFile passes the
// same index to the editor as its Save As extension.
const TFilter kFilters[] = {{"All files", ""}, {"Geo files (*.geo)", ".geo"}, {"Helio files (*.hel)", ".hel"}};

// Compares what follows the last dot, whatever its case on disk: "Moon.GEO" gives ".GEO", lowered
// to ".geo", which matches the Geo entry.
bool SameExtension(const fs::path& file, const std::string& extension) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == extension;
}

}  // namespace

TDateFileCountsForm::TDateFileCountsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Date Counts");
    folder_ = GetDatesFolder();  // made when missing; a failure shows as an empty list

    filter_ = new QComboBox(this);
    filter_->setObjectName("FilterCombo");
    for (const TFilter& f : kFilters) filter_->addItem(f.caption);
    files_ = new QListWidget(this);
    files_->setObjectName("FileList");
    files_->setSelectionMode(QAbstractItemView::SingleSelection);

    long_lines_ = new QCheckBox("Long lines", this);
    long_lines_->setObjectName("LongLinesCheck");
    labels_on_ = new QCheckBox("Labels on", this);
    labels_on_->setObjectName("LabelsOnCheck");
    color_ = new TWin95ColorButton(this);
    color_->setObjectName("ColorButton");
    color_->setFixedSize(40, 22);
    color_->SetColorDlgFullOpen(false);
    const auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    ok_ = button("OK", "OKBtn");
    ok_->setDefault(true);
    auto* cancel = button("Cancel", "CancelBtn");
    edit_ = button("Edit file", "EditFileBtn");
    auto* new_file = button("New File", "NewFileBtn");
    delete_ = button("Delete", "DeleteBtn");

    auto* left = new QVBoxLayout;
    left->addWidget(files_, 1);
    left->addWidget(filter_);
    auto* color_row = new QHBoxLayout;
    color_row->addWidget(new QLabel("Color", this));
    color_row->addWidget(color_);
    color_row->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(long_lines_);
    right->addWidget(labels_on_);
    right->addLayout(color_row);
    right->addSpacing(8);
    for (QPushButton* b : {ok_, cancel, edit_, new_file, delete_}) right->addWidget(b);
    right->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);
    resize(420, 300);

    long_lines_->setChecked(options_.LongLines);
    labels_on_->setChecked(options_.ShowLabels);
    color_->SetColor(options_.LineColor);

    std::string chosen;
    // The last list's folder replaces the Dates folder only while it exists. The error code keeps
    // is_directory from throwing, and a bare file name has an empty parent path, so it too leaves
    // the Dates folder in place.
    if (!options_.DataFileName.empty()) {
        std::error_code ec;
        const fs::path last(options_.DataFileName);
        if (fs::is_directory(last.parent_path(), ec)) {
            folder_ = last.parent_path().string();
            chosen = last.filename().string();
        }
    }
    // The list has to be filled before the last file can be looked up in it. The box stands at
    // "All files" here, so that file is found whatever its extension.
    Refresh();
    if (!chosen.empty()) {
        const QList<QListWidgetItem*> found = files_->findItems(QString::fromStdString(chosen), Qt::MatchExactly);
        if (!found.isEmpty()) files_->setCurrentItem(found.front());
    }
    // No signal is connected yet, so the selection made just above reaches the buttons only
    // through this call.
    UpdateButtons();

    connect(filter_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(files_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ok_, &QPushButton::clicked, this, [this] { AcceptChoice(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit_, &QPushButton::clicked, this, [this] { EditFile(); });
    connect(new_file, &QPushButton::clicked, this, [this] { NewFile(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteFile(); });
}

// Goes by the selection, not the current item, since a list can have a current item with nothing
// selected. The path is then empty and the callers do nothing.
std::string TDateFileCountsForm::SelectedPath() const {
    const QList<QListWidgetItem*> selected = files_->selectedItems();
    if (selected.isEmpty()) return {};
    return (fs::path(folder_) / selected.front()->text().toStdString()).string();
}

// Rereads the folder from disk and restores the selection by file name, because clear() destroys
// the items.
void TDateFileCountsForm::Refresh() {
    const QString kept = files_->currentItem() && files_->currentItem()->isSelected() ? files_->currentItem()->text()
                                                                                        : QString();
    const std::string extension = kFilters[std::max(0, filter_->currentIndex())].extension;
    std::vector<std::string> names;
    std::error_code ec;
    // increment(ec) stands in for ++, which would throw. A folder that cannot be opened gives an
    // empty list, and an error midway keeps the names read so far.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // A code of its own, so an entry whose type cannot be read is skipped without ending the
        // loop through `ec`.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (!extension.empty() && !SameExtension(it->path(), extension)) continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    files_->clear();
    for (const std::string& n : names) files_->addItem(QString::fromStdString(n));
    if (!kept.isEmpty()) {
        const QList<QListWidgetItem*> found = files_->findItems(kept, Qt::MatchExactly);
        if (!found.isEmpty()) files_->setCurrentItem(found.front());
    }
    UpdateButtons();
}

void TDateFileCountsForm::UpdateButtons() {
    const bool selected = !files_->selectedItems().isEmpty();
    ok_->setEnabled(selected);
    edit_->setEnabled(selected);
    delete_->setEnabled(selected);
}

void TDateFileCountsForm::AcceptChoice() {
    const std::string path = SelectedPath();
    if (path.empty()) return;
    // The options are filled and saved before accept(), because ExecuteDateCounts copies them as
    // soon as exec() returns.
    options_.LongLines = long_lines_->isChecked();
    options_.ShowLabels = labels_on_->isChecked();
    options_.LineColor = color_->Color();
    options_.DataFileName = path;
    options_.Save();
    accept();
}

void TDateFileCountsForm::EditFile() {
    const std::string path = SelectedPath();
    if (path.empty()) return;
    TDateCountEditor editor(this);
    editor.Execute(false, 0, path);
    // Done whatever the editor returned: its Save As can have added a file before it was closed.
    Refresh();
}

void TDateFileCountsForm::NewFile() {
    TDateCountEditor editor(this);
    // Filter index 0, 1 or 2 becomes the editor's ".txt", ".geo" or ".hel", so with the Helio
    // filter on, a new list is offered as ".hel".
    editor.Execute(true, std::max(0, filter_->currentIndex()), "");
    Refresh();
}

void TDateFileCountsForm::DeleteFile() {
    const std::string path = SelectedPath();
    if (path.empty() || !ConfirmDeleteQuoted(path)) return;
    std::error_code ec;
    if (!fs::remove(path, ec) || ec) {
        // The file is still there, so the list keeps showing it.
        ShowMessageBox("Cannot delete \"" + path + "\".");
        return;
    }
    // Deleting the item also takes it out of the list widget, so no reread is needed. The
    // selection is then cleared so that a second press of Delete cannot act on a neighbouring file
    // that became current.
    delete files_->currentItem();
    files_->clearSelection();
    UpdateButtons();
}

bool ExecuteDateCounts(QWidget* parent, TDateFileOptions& options) {
    TDateFileCountsForm form(parent);
    if (form.exec() != QDialog::Accepted) return false;
    options = form.Options();
    return true;
}
