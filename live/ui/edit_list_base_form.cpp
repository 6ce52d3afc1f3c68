// edit_list_base_form.cpp — see edit_list_base_form.h.
#include "live/ui/edit_list_base_form.h"

#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/ini_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace {
// LoadList and SaveList must name the same section, or the edited list would not replace the one
// that was read.
constexpr const char* kEditListSymbolsSection = "Symbols";
}

// The buttons change only the list widget; the stored list is first touched when OK calls
// SaveList, so Cancel has nothing to undo. Loading waits for showEvent, because a virtual call
// made in this constructor would not reach a derived class's override.
TEditListBaseForm::TEditListBaseForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditListBaseForm");
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    const auto button = [this](const char* caption, const char* name) { return MakeDialogButton(this, caption, name); };
    DeleteButton = button("Delete", "DeleteButton");
    UpButton = button("Move Up", "UpButton");
    DownButton = button("Move Down", "DownButton");
    SortedCheck = new QCheckBox("Sorted", this);
    SortedCheck->setObjectName("SortedCheck");
    ClearAllButton = button("Clear All", "ClearAllButton");
    OKButton = button("OK", "OKButton");
    CancelButton = button("Cancel", "CancelButton");
    OKButton->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ListBox, 0, 0, 8, 1);
    layout->addWidget(DeleteButton, 0, 1);
    layout->addWidget(UpButton, 1, 1);
    layout->addWidget(DownButton, 2, 1);
    layout->addWidget(SortedCheck, 3, 1);
    layout->addWidget(ClearAllButton, 4, 1);
    layout->setRowStretch(5, 1);
    layout->addWidget(OKButton, 6, 1);
    layout->addWidget(CancelButton, 7, 1);

    connect(ListBox, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        const int row = ListBox->currentRow();
        if (row < 0) return;
        // takeItem passes ownership to the caller, hence the delete.
        delete ListBox->takeItem(row);
        if (ListBox->count() > 0) ListBox->setCurrentRow(std::min(row, ListBox->count() - 1));
        // Called explicitly because the number of rows counts as well as the current row. Deleting
        // row 1 of three can leave row 1 current, but it is now the last row and Move Down must go
        // grey.
        UpdateButtons();
    });
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(SortedCheck, &QCheckBox::toggled, this, [this](bool on) {
        ListBox->setSortingEnabled(on);
        // Enabling sorting governs later insertions; this call orders the entries already there.
        // Unticking the box keeps the sorted order and does not bring the earlier one back.
        if (on) ListBox->sortItems();
        UpdateButtons();
    });
    connect(ClearAllButton, &QPushButton::clicked, this, [this] {
        if (!ConfirmYesNo("Are you sure you want to delete your symbol history?")) return;
        ListBox->clear();
        UpdateButtons();
    });
    connect(OKButton, &QPushButton::clicked, this, [this] {
        SaveList();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditListBaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show, such as after the window was minimized, must not load the stored list over the
    // user's edits.
    if (loaded_) return;
    loaded_ = true;
    SetCaption();
    LoadList();
    UpdateButtons();
}

void TEditListBaseForm::SetCaption() { setWindowTitle("Edit Symbol History"); }

void TEditListBaseForm::LoadList() {
    LoadListBoxFromIni(kEditListSymbolsSection, ListBox);
    // Signals are blocked because the list already has its sorted state; the toggled handler would
    // only sort it again.
    SortedCheck->blockSignals(true);
    SortedCheck->setChecked(ListBox->isSortingEnabled());
    SortedCheck->blockSignals(false);
}

void TEditListBaseForm::SaveList() { SaveListBoxToIni(kEditListSymbolsSection, ListBox); }

void TEditListBaseForm::MoveSelected(int step) {
    const int row = ListBox->currentRow();
    const int to = row + step;
    // Nothing moves without a chosen row, past either end, or while the list is sorted, when an
    // entry's place is not the user's to choose.
    if (row < 0 || to < 0 || to >= ListBox->count() || ListBox->isSortingEnabled()) return;
    QListWidgetItem* item = ListBox->takeItem(row);
    // The target needs no correction for the removed row. Moving row 1 down gives 2: the former
    // row 2 has slipped to 1, and inserting at 2 lands just behind it.
    ListBox->insertItem(to, item);
    ListBox->setCurrentRow(to);
    UpdateButtons();
}

// With three entries, row 0 can only move down and row 2 only up. With no row chosen the index is
// -1, which also disables Delete.
void TEditListBaseForm::UpdateButtons() {
    const int row = ListBox->currentRow();
    const bool sorted = ListBox->isSortingEnabled();
    DeleteButton->setEnabled(row >= 0);
    UpButton->setEnabled(!sorted && row > 0);
    DownButton->setEnabled(!sorted && row >= 0 && row < ListBox->count() - 1);
    ClearAllButton->setEnabled(ListBox->count() > 0);
}

void TEditListBaseForm::EditSymbolHistory(QWidget* parent) {
    TEditListBaseForm form(parent);
    form.exec();
}
