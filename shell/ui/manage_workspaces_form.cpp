// manage_workspaces_form.cpp — see manage_workspaces_form.h.
#include "shell/ui/manage_workspaces_form.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "core/ui/file_list_boxes.h"
#include "shell/ui/new_group_form.h"
#include "shell/workspace_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

// The constructor builds the groups list on the left, the workspace files on the right and the
// buttons below, then ends in open mode; a caller picks another mode afterwards. The signals are
// connected before the first SetDirectory because the folder label and the file list get their
// folder only in DirectoryChanged. root_ is set before that too, since UpdateButtons measures the
// selected group against it.
TManageWorkspacesForm::TManageWorkspacesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ManageWorkspacesForm");
    setFixedSize(692, 488);
    auto* grid = new QGridLayout(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Groups", this));
    DirectoryList = new TDirectoryListBoxEx(this);
    DirectoryList->setObjectName("DirectoryList");
    left->addWidget(DirectoryList, 1);
    auto* group_buttons = new QHBoxLayout;
    NewGroupButton = new QPushButton("&New Group...", this);
    DeleteGroupButton = new QPushButton("Delete Group...", this);
    group_buttons->addWidget(NewGroupButton);
    group_buttons->addWidget(DeleteGroupButton);
    left->addLayout(group_buttons);
    grid->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout;
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(new QLabel("Workspaces in", this));
    FolderLabel = new QLabel(this);
    FolderLabel->setObjectName("FolderLabel");
    folder_row->addWidget(FolderLabel, 1);
    right->addLayout(folder_row);
    FileList = new TFileListBoxEx(this);
    FileList->setObjectName("FileList");
    right->addWidget(FileList, 1);
    SaveAsLabel = new QLabel("Save as", this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    right->addWidget(SaveAsLabel);
    right->addWidget(NameEdit);
    grid->addLayout(right, 0, 1);

    auto* buttons = new QHBoxLayout;
    ActionButton = new QPushButton("Open", this);
    ActionButton->setObjectName("ActionButton");
    DeleteWorkspaceButton = new QPushButton("Delete Workspace...", this);
    HelpButton = new QPushButton("Help", this);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    buttons->addStretch();
    for (QPushButton* b : {ActionButton, DeleteWorkspaceButton, HelpButton, CancelButton}) buttons->addWidget(b);
    // Enter anywhere in the dialog (the name box above all) is "Save" or
    // "Open", never whichever button happened to come first.
    for (QPushButton* b : {NewGroupButton, DeleteGroupButton, DeleteWorkspaceButton, HelpButton, CancelButton})
        b->setAutoDefault(false);
    ActionButton->setDefault(true);
    grid->addLayout(buttons, 1, 0, 1, 2);

    connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    connect(DirectoryList, &TDirectoryListBoxEx::DirectoryChanged, this, &TManageWorkspacesForm::DirectoryChanged);
    connect(DirectoryList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // In save mode, picking a listed file copies its name into the name box, so saving over it
    // needs no typing. The isSelected test matters because a list can keep a current item after
    // its selection is cleared; the typed name is then left alone.
    connect(FileList, &QListWidget::itemSelectionChanged, this, [this] {
        if (save_mode_ && FileList->currentItem() && FileList->currentItem()->isSelected())
            NameEdit->setText(FileList->currentItem()->text());
        UpdateButtons();
    });
    // A double click accepts without passing through ActionClick. Save mode is excluded so that
    // the name checks and the replace question cannot be skipped, and delete mode because there a
    // file is picked only to be deleted.
    connect(FileList, &QListWidget::itemDoubleClicked, this, [this] {
        if (!save_mode_ && !delete_mode_) accept();
    });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(ActionButton, &QPushButton::clicked, this, &TManageWorkspacesForm::ActionClick);
    connect(DeleteWorkspaceButton, &QPushButton::clicked, this, &TManageWorkspacesForm::DeleteWorkspaceClick);
    connect(DeleteGroupButton, &QPushButton::clicked, this, &TManageWorkspacesForm::DeleteGroupClick);
    connect(NewGroupButton, &QPushButton::clicked, this, &TManageWorkspacesForm::NewGroupClick);
    // groups_mode_ is read at the click, not here, so SetGroupsMode can still turn this button
    // into a "Close" that accepts.
    connect(CancelButton, &QPushButton::clicked, this, [this] { groups_mode_ ? accept() : reject(); });

    root_ = GetGroupsFolder();
    DirectoryList->SetDirectory(QString::fromStdString(root_));
    SetOpenMode();
}

// Call this before SelectFile: that method fills the name box only when save_mode_ is already set.
void TManageWorkspacesForm::SetSaveMode() {
    save_mode_ = true;
    setWindowTitle("Save Workspace");
    ActionButton->setText("Save");
    ActionButton->setVisible(true);
    SaveAsLabel->setVisible(true);
    NameEdit->setVisible(true);
    UpdateButtons();
}

// Also the base of the delete and groups modes, which call it first and then override the title
// and the buttons. save_mode_ must change before UpdateButtons, which reads it to decide whether
// the action button is enabled.
void TManageWorkspacesForm::SetOpenMode() {
    save_mode_ = false;
    setWindowTitle("Open Workspace");
    ActionButton->setText("Open");
    SaveAsLabel->setVisible(false);
    NameEdit->setVisible(false);
    UpdateButtons();
}

void TManageWorkspacesForm::SetDeleteMode() {
    SetOpenMode();
    delete_mode_ = true;
    setWindowTitle("Delete Workspace");
    ActionButton->setVisible(false);
    NewGroupButton->setVisible(false);
}

void TManageWorkspacesForm::SetGroupsMode() {
    SetOpenMode();
    groups_mode_ = true;
    setWindowTitle("Groups");
    ActionButton->setVisible(false);
    CancelButton->setText("Close");
    CancelButton->setStyleSheet("color: black;");
}

// An empty or missing folder leaves the list where it is. NewGroupClick relies on this when its
// folder could not be made.
void TManageWorkspacesForm::SetFolder(const std::string& folder) {
    if (!folder.empty() && QDir(QString::fromStdString(folder)).exists())
        DirectoryList->SetDirectory(QString::fromStdString(folder));
}

// The list moves to the file's folder first, because the name is selected among the files listed
// there. A relative path is resolved against the process's current directory. In save mode the
// name goes into the box even if no such file is listed, so a new name can be proposed.
void TManageWorkspacesForm::SelectFile(const std::string& path) {
    if (path.empty()) return;
    const QFileInfo info(QString::fromStdString(path));
    if (QDir::cleanPath(info.absolutePath()) != DirectoryList->Directory()) SetFolder(info.absolutePath().toStdString());
    if (save_mode_) NameEdit->setText(info.fileName());
    FileList->SelectName(info.fileName());
}

std::string TManageWorkspacesForm::SelectedPath() const { return FileList->FileName().toStdString(); }

std::string TManageWorkspacesForm::SavePath() const {
    return WorkspaceSavePath(Folder(), NameEdit->text().toStdString());
}

std::string TManageWorkspacesForm::Folder() const { return DirectoryList->Directory().toStdString(); }

// allow_root separates the two uses: browsing may stand on the groups folder itself (true), while
// deleting needs a folder below it (false).
bool TManageWorkspacesForm::InsideRoot(const QString& path, bool allow_root) const {
    return IsInsideFolder(path.toStdString(), root_, allow_root);
}

void TManageWorkspacesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The root is read again at each showing, so a groups folder changed since construction is the
    // one that bounds browsing and deleting.
    root_ = GetGroupsFolder();
    if (!save_mode_) FileList->setFocus();
    // Empty lists alone would not say why: a groups folder that cannot be
    // used is told as soon as the dialog is up.
    if (Folder().empty()) QMetaObject::invokeMethod(this, [this] { FolderUsable(); }, Qt::QueuedConnection);
}

// An empty Folder() means the list has no directory, so the root is examined in its place. Even if
// no problem is found with the root, the result is still false, with "it could not be read" as the
// reason; an empty folder therefore never passes.
bool TManageWorkspacesForm::FolderUsable() const {
    const std::string folder = Folder().empty() ? root_ : Folder();
    const std::string problem = Folder().empty() && WorkspaceFolderProblem(folder).empty()
                                    ? std::string("it could not be read")
                                    : WorkspaceFolderProblem(folder);
    if (problem.empty()) return true;
    ShowMessageBox("The workspace folder \"" + folder + "\" cannot be used: " + problem + ".");
    return false;
}

// The bound applies only while the dialog is visible, so a folder set beforehand may lie outside
// the root. The early return keeps the label and the file list from taking the outside folder.
void TManageWorkspacesForm::DirectoryChanged(const QString& folder) {
    // The user cannot leave the groups folder's tree.
    if (isVisible() && !InsideRoot(folder, true)) {
        DirectoryList->SetDirectory(QString::fromStdString(root_));
        return;
    }
    FolderLabel->setText(folder);
    FileList->SetDirectory(folder);
    UpdateButtons();
}

void TManageWorkspacesForm::UpdateButtons() {
    const bool file_selected = !FileList->FileName().isEmpty();
    // "Save" stays enabled: pressed without a name it says the name is missing.
    ActionButton->setEnabled(save_mode_ || file_selected);
    DeleteWorkspaceButton->setEnabled(file_selected);
    const QString item = DirectoryList->SelectedItemPath();
    DeleteGroupButton->setEnabled(!item.isEmpty() && InsideRoot(item, false));
}

// Accepting only closes the dialog; nothing is written here. In save mode the checks run from name
// to folder to existing file, so the path is built only from a valid name, and each refusal leaves
// the dialog open with the text kept.
void TManageWorkspacesForm::ActionClick() {
    if (!save_mode_) {
        if (!FileList->FileName().isEmpty()) accept();
        return;
    }
    const std::string name = NameEdit->text().toStdString();
    if (NameEdit->text().trimmed().isEmpty()) {
        ShowMessageBox("The workspace name is missing.");
        NameEdit->setFocus();
        return;
    }
    if (!IsValidEntryName(name)) {
        ShowMessageBox("\"" + name + "\" is not a valid workspace name");
        return;
    }
    if (!FolderUsable()) return;
    const std::string path = SavePath();
    // With the error code, a path that cannot be examined counts as not existing instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !ConfirmReplace(path)) return;
    accept();
}

void TManageWorkspacesForm::DeleteWorkspaceClick() {
    const QString file = FileList->FileName();
    if (file.isEmpty()) return;
    if (!ConfirmDeleteQuoted(QFileInfo(file).fileName().toStdString())) return;
    QFile::remove(file);
    // The list is read from disk again whatever the removal gave, so a file that could not be
    // removed stays listed.
    FileList->Reread();
    UpdateButtons();
}

void TManageWorkspacesForm::DeleteGroupClick() {
    const QString item = DirectoryList->SelectedItemPath();
    if (item.isEmpty() || !InsideRoot(item, false)) return;
    const int row = DirectoryList->currentRow();
    // The path above is taken before the deletion, while the rows still match: for row 3 it is the
    // path of row 2. Row 0 has nothing above it and keeps the present directory.
    const QString above = row > 0 ? DirectoryList->item(row - 1)->data(Qt::UserRole).toString() : QString();
    ShellDeleteFolder(item.toStdString());
    if (row > 0) {
        // The list moves to the folder of the item above the deleted one.
        DirectoryList->SetDirectory(QDir(above).exists() ? above : QString::fromStdString(root_));
    } else {
        DirectoryList->SetDirectory(DirectoryList->Directory());
    }
}

void TManageWorkspacesForm::NewGroupClick() {
    const QString parent = DirectoryList->Directory();
    TnewGroupForm form(parent, this);
    if (form.exec() != QDialog::Accepted || form.GroupName().isEmpty()) return;
    const QString folder = QDir(parent).filePath(form.GroupName());
    // mkdir also fails when the folder already exists, but SetFolder looks only at existence, so
    // naming an existing group simply opens it.
    QDir().mkdir(folder);  // a folder that cannot be made leaves the list where it was
    SetFolder(folder.toStdString());
}
