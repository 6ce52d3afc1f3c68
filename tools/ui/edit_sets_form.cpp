// edit_sets_form.cpp — "Create and Edit Sets".
#include "tools/ui/edit_sets_form.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "core/ui/help.h"
#include "platform/file_lookup.h"
#include "tools/ui/string_table_model.h"
#include "tools/ui/table_printer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kHelpTopic = 8005;
// $00E8FFFF: pale yellow behind the ratio and distribution cells.
const QColor kPaleYellow(0xFF, 0xFF, 0xE8);

// Auto-default is turned off because a QDialog would otherwise let Return press one of its
// buttons, while Return is needed in the grid cells and the save-as name.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// Table column 0 is shown as the view's vertical header, so table column c is view column c - 1.
// For kBLT the header gets 29, table column 1 (view column 0) gets 38 and the rest 29.
void ApplyColumnWidths(QTableView* view, TSetKind kind) {
    const int cols = SetKindInfo(kind).grid_cols();
    switch (kind) {
    case TSetKind::kBLR:
        view->verticalHeader()->setFixedWidth(50);
        for (int c = 1; c < cols; ++c) view->setColumnWidth(c - 1, 50);
        break;
    case TSetKind::kBLC:
    case TSetKind::kBLT:
        view->verticalHeader()->setFixedWidth(29);
        view->setColumnWidth(0, 38);
        for (int c = 2; c < cols; ++c) view->setColumnWidth(c - 1, 29);
        break;
    default:
        for (int c = 1; c < cols; ++c) view->setColumnWidth(c - 1, 46);
        break;
    }
}

}  // namespace

// What one tab holds. The model is made over this table, so a new table is assigned into it and
// followed by model->Reset(). An empty path means the grid has no file yet. View and model belong
// to their Qt parents.
struct TfrmEditSets::TKindPage {
    TStringTable table;
    std::string path;
    QTableView* view = nullptr;
    TStringTableModel* model = nullptr;
};

// The form takes no set as an argument: the choice is stored first as the last-used kind or file,
// and showEvent reads it back. An empty path stores only the kind, so that kind's own last file is
// opened.
void EditReportSets(QWidget* owner, TSetKind kind, const std::string& set_path) {
    if (set_path.empty()) SetLastSetKind(kind);
    else SaveLastSetFile(kind, set_path);
    TfrmEditSets form(owner);
    form.exec();
}

TfrmEditSets::TfrmEditSets(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEditSets");
    setWindowTitle("Create and Edit Sets");
    auto* outer = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabSets");
    for (int k = 0; k < kSetKindCount; ++k) {
        const auto kind = static_cast<TSetKind>(k);
        auto& page = pages_[k];
        page = std::make_unique<TKindPage>();
        page->table = NewSetTable(kind);
        page->view = new QTableView(tabs_);
        page->view->setObjectName(QString("grid") + SetKindInfo(kind).tab);
        page->model = new TStringTableModel(page->table, page->view);
        page->model->SetEditable(true);
        page->model->SetCellColors([](int col, int) -> std::optional<TCellColors> {
            if (col == 1) return TCellColors{Qt::red, kPaleYellow};
            if (col == 2) return TCellColors{QColor(0, 0, 0x80), kPaleYellow};
            return std::nullopt;
        });
        page->view->setModel(page->model);
        page->view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        page->view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        page->view->verticalHeader()->setDefaultSectionSize(20);
        ApplyColumnWidths(page->view, kind);
        connect(page->model, &TStringTableModel::CellEdited, this, [this] { changed_ = true; });
        tabs_->addTab(page->view, SetKindInfo(kind).tab);
    }
    // Connected after the pages are in: the first addTab already emits currentChanged, and
    // TabChanged could then reach files_ and name_ before they exist.
    connect(tabs_, &QTabWidget::currentChanged, this, &TfrmEditSets::TabChanged);
    left->addWidget(tabs_, 1);
    auto* note = new QLabel("Distributions: use integers 0 to 4      Weights: use integers  0 to 3", this);
    note->setObjectName("lblNote");
    left->addWidget(note);

    save_as_line_ = new QWidget(this);
    save_as_line_->setObjectName("pnlSaveAs");
    auto* line = new QHBoxLayout(save_as_line_);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel("Save as:", save_as_line_));
    save_as_name_ = new QLineEdit(save_as_line_);
    save_as_name_->setObjectName("edtSaveAs");
    line->addWidget(save_as_name_, 1);
    save_as_ext_ = new QLabel(save_as_line_);
    save_as_ext_->setObjectName("lblSaveAsExt");
    line->addWidget(save_as_ext_);
    connect(Button(save_as_line_, line, "&Save", "btnSaveAsSave"), &QPushButton::clicked, this,
            &TfrmEditSets::SaveAsSaveClick);
    // Return in the name saves, as the line's "Save" does.
    connect(save_as_name_, &QLineEdit::returnPressed, this, &TfrmEditSets::SaveAsSaveClick);
    connect(Button(save_as_line_, line, "&Cancel", "btnSaveAsCancel"), &QPushButton::clicked, this,
            &TfrmEditSets::SaveAsCancelClick);
    left->addWidget(save_as_line_);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel("Current set:", this));
    name_ = new QLabel("Untitled", this);
    name_->setObjectName("lblSetName");
    current->addWidget(name_, 1);
    right->addLayout(current);
    auto* files_line = new QHBoxLayout;
    files_line->addWidget(new QLabel("Sets:", this));
    extension_ = new QLabel(this);
    extension_->setObjectName("lblExtension");
    files_line->addWidget(extension_, 1);
    right->addLayout(files_line);
    files_ = new QListWidget(this);
    files_->setObjectName("lstSetFiles");
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] { LoadClick(); });
    right->addWidget(files_, 1);

    buttons_ = new QWidget(this);
    auto* buttons = new QVBoxLayout(buttons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    connect(Button(buttons_, buttons, "&Load Set", "btnLoad"), &QPushButton::clicked, this, &TfrmEditSets::LoadClick);
    connect(Button(buttons_, buttons, "&Save", "btnSave"), &QPushButton::clicked, this, &TfrmEditSets::SaveClick);
    connect(Button(buttons_, buttons, "Save &As", "btnSaveAs"), &QPushButton::clicked, this,
            &TfrmEditSets::SaveAsClick);
    connect(Button(buttons_, buttons, "&Print", "btnPrint"), &QPushButton::clicked, this, &TfrmEditSets::PrintClick);
    connect(Button(buttons_, buttons, "&Delete Set", "btnDelete"), &QPushButton::clicked, this,
            &TfrmEditSets::DeleteClick);
    connect(Button(buttons_, buttons, "Close", "btnClose"), &QPushButton::clicked, this, &QDialog::close);
    connect(Button(buttons_, buttons, "Help", "btnHelp"), &QPushButton::clicked, this,
            [] { ShowHelp(kHelpTopic); });
    right->addWidget(buttons_);

    internal_ = new QCheckBox("* Show As Internal Ratios", this);
    internal_->setObjectName("chkInternal");
    // showEvent sets this box from the stored value; showing_ keeps that from counting as a user's
    // change.
    connect(internal_, &QCheckBox::toggled, this, [this] {
        if (!showing_) changed_ = true;
    });
    right->addWidget(internal_);
    internal_hint_ = new QLabel("If checked, rows 13 to 18\nwill be used for internal ratios", this);
    internal_hint_->setObjectName("lblInternalHint");
    right->addWidget(internal_hint_);
    outer->addLayout(right);
    resize(900, 520);
}

// Defined here, where TKindPage is complete, as the unique_ptr pages need in order to delete it.
TfrmEditSets::~TfrmEditSets() = default;

// Starts afresh each time the program shows the form. A spontaneous event comes from the window
// system, as when a minimized window is restored, and must not throw away the edits in the grid.
void TfrmEditSets::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    showing_ = true;
    for (auto& page : pages_) page->path.clear();
    name_->setText("Untitled");
    const TSetKind kind = GetLastSetKind();
    TKindPage& page = *pages_[static_cast<int>(kind)];
    page.table = NewSetTable(kind);
    page.model->Reset();
    {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(static_cast<int>(kind));
    }
    ShowSetKind(kind);
    ShowSaveAsLine(false);
    internal_->setChecked(ReadCT2UseInternal());
    changed_ = false;
    showing_ = false;
}

// Makes `kind` the shown one and opens its last file. shown_ is set first because RefreshFileList
// and LoadSetFile work on it. Edits in the grid are not asked about here, so TabChanged calls
// MayLeave beforehand.
void TfrmEditSets::ShowSetKind(TSetKind kind) {
    shown_ = kind;
    const TSetKindInfo& info = SetKindInfo(kind);
    if (tabs_->currentIndex() != static_cast<int>(kind)) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(static_cast<int>(kind));
    }
    const bool ct2 = kind == TSetKind::kCT2;
    internal_->setVisible(ct2);
    internal_hint_->setVisible(ct2);
    extension_->setText(QString("*") + info.extension);
    save_as_ext_->setText(info.extension);
    RefreshFileList();
    const std::string path = GetLastSetFile(kind);
    try {
        LoadSetFile(path);
    } catch (const std::exception& e) {
        // A last-used set that is gone leaves a new grid to fill; the user is told why.
        TKindPage& page = *pages_[static_cast<int>(kind)];
        // A failed read leaves the page untouched, so it may still hold an earlier set; it is
        // replaced here so that no old grid appears under "Untitled".
        page.table = NewSetTable(kind);
        page.model->Reset();
        page.path.clear();
        name_->setText("Untitled");
        ShowMessageBox(e.what());
    }
    changed_ = false;
}

// Reads into a local table first, so an exception from LoadSetTable leaves the page, its path and
// the changed mark as they were.
void TfrmEditSets::LoadSetFile(const std::string& path) {
    TKindPage& page = *pages_[static_cast<int>(shown_)];
    TStringTable loaded = LoadSetTable(path);
    const int cols = SetKindInfo(shown_).grid_cols();
    // Pads a short file to the kind's column count and to at least two rows: with 6 grid columns,
    // a file of 4 columns and 1 row becomes 6 by 2. Larger files keep their size.
    if (loaded.ColCount() < cols) loaded.SetColCount(cols);
    if (loaded.RowCount() < 2) loaded.SetRowCount(2);
    page.table = std::move(loaded);
    page.model->Reset();
    ApplyColumnWidths(page.view, shown_);
    page.path = path;
    name_->setText(QString::fromStdString(SetNameOf(path, shown_)));
    changed_ = false;
}

const std::string& TfrmEditSets::CurrentPath() const { return pages_[static_cast<int>(shown_)]->path; }
TStringTable& TfrmEditSets::Table(TSetKind kind) { return pages_[static_cast<int>(kind)]->table; }
QTableView* TfrmEditSets::Grid(TSetKind kind) const { return pages_[static_cast<int>(kind)]->view; }

// True when the edits may be dropped: there are none, or the user answered Yes. It leaves changed_
// alone, so a caller that goes on has to see that it is cleared.
bool TfrmEditSets::MayLeave() {
    if (!changed_) return true;
    return ShowMessageDialog(std::string("For your changes to take effect you must save this set. ") + kLineBreak +
                                 "Are you sure you want to leave without saving it?",
                             TMsgDlgType::mtConfirmation, kBtnYes | kBtnCancel) == kMrYes;
}

// The tab has already changed when this runs, so a refusal has to put the old one back, with
// signals blocked to avoid another call. The first test ignores -1, the index Qt gives for no tab,
// and the kind already shown.
void TfrmEditSets::TabChanged(int index) {
    if (index < 0 || index >= kSetKindCount || index == static_cast<int>(shown_)) return;
    if (!MayLeave()) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(static_cast<int>(shown_));
        return;
    }
    ShowSetKind(static_cast<TSetKind>(index));
}

void TfrmEditSets::closeEvent(QCloseEvent* event) {
    if (!MayLeave()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog; with the mark cleared, MayLeave
    // there does not ask a second time.
    changed_ = false;
    QDialog::closeEvent(event);
}

// Esc comes here without a closeEvent, so it has to ask on its own.
void TfrmEditSets::reject() {
    if (!MayLeave()) return;
    changed_ = false;
    QDialog::reject();
}

void TfrmEditSets::RefreshFileList() {
    files_->clear();
    for (const std::string& name : ListSetFiles(shown_)) files_->addItem(QString::fromStdString(name));
}

// Serves both the button and a double click in the list. The question comes only when a file is
// picked, and the set is remembered only once it has loaded.
void TfrmEditSets::LoadClick() {
    QListWidgetItem* item = files_->currentItem();
    if (!item || !MayLeave()) return;
    const std::string path = GetSetsFolder() + item->text().toStdString();
    LoadSetFile(path);
    SaveLastSetFile(shown_, path);
}

// Stops at the first bad cell and moves the grid to it before the message, so the user sees which
// one is meant. IndexOfCell turns the table position into the model's index.
bool TfrmEditSets::ValidateGrid() {
    TKindPage& page = *pages_[static_cast<int>(shown_)];
    const auto bad = FindInvalidSetCell(page.table, shown_);
    if (!bad) return true;
    page.view->setCurrentIndex(page.model->IndexOfCell(bad->col, bad->row));
    page.view->setFocus();
    ShowMessageBox(kInvalidSetMessage);
    return false;
}

void TfrmEditSets::WriteGrid(const std::string& path) {
    pages_[static_cast<int>(shown_)]->table.SaveToDelimitedFile(path);
}

// The default set is recognised by the shown name and refused before the grid is checked. A grid
// with no path goes to the save-as line, where SaveAsSaveClick does the writing.
void TfrmEditSets::SaveClick() {
    if (IsDefaultSetName(name_->text().toStdString())) {
        ShowMessageBox("Cannot replace the default set. Use Save As with a different file name.");
        return;
    }
    if (!ValidateGrid()) return;
    const std::string& path = CurrentPath();
    if (path.empty()) {
        SaveAsClick();
        return;
    }
    WriteGrid(path);
    changed_ = false;
    // The internal-ratios box is shown only for CT2, so only that kind passes its state on with
    // the table.
    if (shown_ == TSetKind::kCT2) WriteCT2Mirror(Table(shown_), internal_->isChecked());
}

// While the line is open the buttons and the tab bar are disabled, so Save or a click on another
// kind cannot cut across a name being typed for this kind's extension.
void TfrmEditSets::ShowSaveAsLine(bool on) {
    save_as_line_->setVisible(on);
    buttons_->setEnabled(!on);
    tabs_->tabBar()->setEnabled(!on);
}

void TfrmEditSets::SaveAsClick() {
    save_as_name_->setText(name_->text());
    ShowSaveAsLine(true);
    save_as_name_->setFocus();
    save_as_name_->selectAll();
}

void TfrmEditSets::SaveAsCancelClick() { ShowSaveAsLine(false); }

// Runs the checks before anything is written: default name, plain name, grid, then the question
// about an existing file. Each refusal returns with the line still open, so the name can be
// corrected.
void TfrmEditSets::SaveAsSaveClick() {
    // The kind's extension typed after the name is that extension, not part
    // of the name; every other dot belongs to the name.
    const std::string name =
        WithoutOwnExtension(Trim(save_as_name_->text().toStdString()), SetKindInfo(shown_).extension);
    if (IsDefaultSetName(name)) {
        ShowMessageBox("Cannot replace the default set. Use a different file name");
        return;
    }
    // A set is never written outside the sets folder.
    if (!IsPlainSetName(name)) {
        ShowMessageBox("A set name is a plain file name: it cannot hold \"/\", \"\\\" or \"..\".");
        return;
    }
    if (!ValidateGrid()) return;
    std::string path = GetSetsFolder() + name + SetKindInfo(shown_).extension;
    // A file of that name in another case is the one replaced, so no two
    // sets differ only by case.
    if (const auto existing = platform::FindPathNoCase(path)) {
        // From here the name on disk counts: typing "mine" when "Mine" exists asks about "Mine"
        // and writes to it.
        path = existing->string();
        if (ShowMessageDialog(SetNameOf(path, shown_) + " exists." + kLineBreak + "Do you want to replace it?",
                              TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) == kMrNo)
            return;
    }
    ForceFolder(GetSetsFolder());
    WriteGrid(path);
    changed_ = false;
    pages_[static_cast<int>(shown_)]->path = path;
    SaveLastSetFile(shown_, path);
    name_->setText(QString::fromStdString(SetNameOf(path, shown_)));
    RefreshFileList();
    ShowSaveAsLine(false);
}

// Works on the file picked in the list, which need not be the set in the grid. The grid and its
// path stay as they are, so there is no need to ask MayLeave.
void TfrmEditSets::DeleteClick() {
    QListWidgetItem* item = files_->currentItem();
    if (!item) return;
    const std::string file = item->text().toStdString();
    const std::string name = UpperCase(SetNameOf(file, shown_));
    if (IsDefaultSetName(name)) {
        ShowMessageBox("Cannot delete the default set.");
        return;
    }
    if (ShowMessageDialog(std::string("Are you sure you want to") + kLineBreak + "delete " + name + "?",
                          TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) == kMrNo)
        return;
    const std::string path = GetSetsFolder() + file;
    std::error_code ec;
    // fs::remove returns false with no error code for a file that is already gone, so that is
    // reported too; the list is reread either way.
    if (!fs::remove(path, ec) || ec) ShowMessageBox("An error occurred deleting " + path);
    RefreshFileList();
}

void TfrmEditSets::PrintClick() {
    const TKindPage& page = *pages_[static_cast<int>(shown_)];
    TTablePrintOptions options;
    options.title = page.path.empty() ? name_->text().toStdString() : fs::path(page.path).filename().string();
    // The header stands for table column 0 and comes first; after it, table column c takes the
    // width that view column c - 1 has on screen.
    options.col_widths.push_back(page.view->verticalHeader()->width());
    for (int c = 1; c < page.table.ColCount(); ++c) options.col_widths.push_back(page.view->columnWidth(c - 1));
    PrintStringTableWithDialog(this, page.table, options);
}
