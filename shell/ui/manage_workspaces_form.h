// manage_workspaces_form.h — the one dialog for workspaces and their groups:
// saving a workspace under a name, opening one, deleting workspaces and
// groups, and choosing or making a group. The user can never leave the tree
// of the groups folder in it.
#pragma once
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryListBoxEx;
class TFileListBoxEx;

class TManageWorkspacesForm : public QDialog {
    Q_OBJECT
public:
    explicit TManageWorkspacesForm(QWidget* parent = nullptr);

    // The help topic its Help button opens.
    static constexpr int kHelpContext = 2054;

    void SetSaveMode();
    void SetOpenMode();
    void SetDeleteMode();
    void SetGroupsMode();

    // Moves the folder list to `folder` when it exists.
    void SetFolder(const std::string& folder);
    // Selects the file (moving to its folder when needed); in save mode its
    // name goes to the name box. An empty path selects nothing.
    void SelectFile(const std::string& path);
    std::string SelectedPath() const;
    // The folder, a separator and the typed name's workspace file (WorkspaceSavePath).
    std::string SavePath() const;
    std::string Folder() const;

    TDirectoryListBoxEx* DirectoryList;
    QLabel* FolderLabel;
    TFileListBoxEx* FileList;
    QLabel* SaveAsLabel;
    QLineEdit* NameEdit;
    QPushButton* ActionButton;
    QPushButton* DeleteWorkspaceButton;
    QPushButton* HelpButton;
    QPushButton* CancelButton;
    QPushButton* NewGroupButton;
    QPushButton* DeleteGroupButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DirectoryChanged(const QString& folder);
    void UpdateButtons();
    void ActionClick();
    void DeleteWorkspaceClick();
    void DeleteGroupClick();
    void NewGroupClick();
    bool InsideRoot(const QString& path, bool allow_root) const;
    // Whether the folder shown can take a workspace; when not, the user is
    // told which folder and why.
    bool FolderUsable() const;

    bool save_mode_ = false;
    bool delete_mode_ = false;
    bool groups_mode_ = false;
    std::string root_;
};
