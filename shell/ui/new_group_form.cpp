// new_group_form.cpp — see new_group_form.h.
#include "shell/ui/new_group_form.h"

#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "shell/workspace_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Asks for a group name and closes as accepted only when the name passes the checks in OkClick.
// The constructor builds the fields and ties the OK button to the typed text, while GroupName
// hands the same trimmed text to the check and to the caller. Nothing is created on disk here;
// that is left to whoever reads GroupName after acceptance.
TnewGroupForm::TnewGroupForm(const QString& parent_folder, QWidget* parent)
    : QDialog(parent), parent_folder_(parent_folder) {
    setWindowTitle("New Group");
    auto* layout = new QFormLayout(this);
    ParentLabel = new QLabel(QDir(parent_folder).dirName(), this);
    ParentLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    layout->addRow("Create new group in:", ParentLabel);
    layout->addRow("New group name", NameEdit);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    OKButton->setStyleSheet("color: green;");
    CancelButton = new QPushButton("Cancel", this);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addRow(buttons);
    // Matches the box being empty at the start, because textChanged fires only on a later edit.
    OKButton->setEnabled(false);
    connect(NameEdit, &QLineEdit::textChanged, this,
            [this] { OKButton->setEnabled(!NameEdit->text().trimmed().isEmpty()); });
    connect(OKButton, &QPushButton::clicked, this, &TnewGroupForm::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TnewGroupForm::GroupName() const { return NameEdit->text().trimmed(); }

void TnewGroupForm::OkClick() {
    const QString name = GroupName();
    if (name.isEmpty()) return;
    // A plain file takes the name just as a folder does, since exists() does not tell them apart.
    const bool exists = QFileInfo::exists(QDir(parent_folder_).filePath(name));
    if (exists || !IsValidEntryName(name.toStdString())) {
        // Returning without accept() keeps the dialog open with the text in place, so the user can
        // correct it.
        ShowMessageBox(name.toStdString() + " is in use, or is not valid");
        return;
    }
    accept();
}
