// file_list_boxes.h — a folder list (the path from the top down to the current
// folder, then its sub-folders) and the list of a folder's files matching a
// mask, each with the desktop's small icons; the workspace dialog and the
// ASCII layout dialog choose their folder and file with them.
#pragma once
#include <QListWidget>

class TDirectoryListBoxEx : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBoxEx(QWidget* parent = nullptr);
    QString Directory() const { return directory_; }
    // Moves to `folder` when it exists; emits DirectoryChanged.
    void SetDirectory(const QString& folder);
    // The folder of the selected item, empty for none.
    QString SelectedItemPath() const;
    // Rows of the path items; the sub-folders follow them.
    int PathItemCount() const { return path_items_; }
signals:
    void DirectoryChanged(const QString& folder);

private:
    void Fill();
    QString directory_;
    int path_items_ = 0;
};

class TFileListBoxEx : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBoxEx(QWidget* parent = nullptr);
    // Lists the files of `folder` matching the mask (patterns separated by ";").
    void SetDirectory(const QString& folder);
    void SetMask(const QString& mask) { mask_ = mask; }
    void Reread() { SetDirectory(directory_); }
    QString Directory() const { return directory_; }
    // Full path of the selected file, empty for none.
    QString FileName() const;
    // Selects the file of that name in the list; false when it is not listed.
    bool SelectName(const QString& name);

private:
    QString directory_;
    QString mask_ = "*.*";
};
