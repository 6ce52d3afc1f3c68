// file_list_boxes.cpp — see file_list_boxes.h.
#include "core/ui/file_list_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>

namespace {
// Fills two list widgets for browsing a disk: one shows the path from the root to the current
// folder and then its sub-folders, the other the files of a folder that match a mask. Activating a
// folder row moves the folder list there, refills it and emits DirectoryChanged, through which an
// owner can pass the new folder on to the file list. Nothing here connects the two lists. A new
// mask is only stored, so the files shown change at the next SetDirectory or Reread. Both lists
// draw their icons from one shared provider, built at first use.
QFileIconProvider& FileListIcons() {
    static QFileIconProvider provider;
    return provider;
}
}  // namespace

TDirectoryListBoxEx::TDirectoryListBoxEx(QWidget* parent) : QListWidget(parent) {
    // The path is taken out of the item as a string of its own, because SetDirectory refills the
    // list and so deletes the activated item.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(Qt::UserRole).toString()); });
}

void TDirectoryListBoxEx::SetDirectory(const QString& folder) {
    const QDir dir(folder);
    // An empty name needs its own test, since QDir reads it as the working directory, which
    // exists. A refused folder leaves the list as it was and emits nothing.
    if (folder.isEmpty() || !dir.exists()) return;
    // Cleaning resolves ".." and doubled slashes, so that Fill can split the path into real
    // folders: "/home/a/../b" becomes "/home/b".
    directory_ = QDir::cleanPath(dir.absolutePath());
    Fill();
    emit DirectoryChanged(directory_);
}

void TDirectoryListBoxEx::Fill() {
    clear();
    const QStringList parts = directory_.split('/', Qt::SkipEmptyParts);
    QString path = "/";
    auto add = [this](const QString& text, const QString& full, int indent, QFileIconProvider::IconType icon) {
        // Made with the list as its parent, the item appends itself and belongs to the list, so
        // clear() deletes it.
        auto* item = new QListWidgetItem(FileListIcons().icon(icon), QString(indent, ' ') + text, this);
        item->setData(Qt::UserRole, full);
    };
    add("/", "/", 0, QFileIconProvider::Folder);
    for (int i = 0; i < parts.size(); ++i) {
        // The root already ends in a slash, hence its own case. "/home/ann" gives the rows "/",
        // "/home" and "/home/ann", so path_items_ becomes 3 and row 2 is made current.
        path = path == "/" ? "/" + parts[i] : path + "/" + parts[i];
        add(parts[i], path, i + 1, QFileIconProvider::Folder);
    }
    path_items_ = count();
    QDir dir(directory_);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(sub, dir.filePath(sub), parts.size() + 2, QFileIconProvider::Folder);
    setCurrentRow(path_items_ - 1);
}

QString TDirectoryListBoxEx::SelectedItemPath() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

TFileListBoxEx::TFileListBoxEx(QWidget* parent) : QListWidget(parent) {}

void TFileListBoxEx::SetDirectory(const QString& folder) {
    directory_ = folder;
    clear();
    QDir dir(folder);
    bool busy = false;
    for (const QString& pattern : mask_.split(';', Qt::SkipEmptyParts)) {
        // Each pattern is listed in turn, so names are sorted within a pattern, not over the whole
        // list.
        for (const QString& name : dir.entryList({pattern.trimmed()}, QDir::Files | QDir::Hidden | QDir::System,
                                                 QDir::Name | QDir::IgnoreCase)) {
            addItem(new QListWidgetItem(FileListIcons().icon(QFileInfo(name)), name));
            // A long folder takes a while to show: the hour-glass says so.
            if (count() == 101 && !busy) {
                busy = true;
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
        }
    }
    // Override cursors are stacked, so the one set above must be taken off exactly once.
    if (busy) QApplication::restoreOverrideCursor();
}

QString TFileListBoxEx::FileName() const {
    const QListWidgetItem* item = currentItem();
    // The current item of a list can be unselected, so being current is not enough to count as
    // chosen.
    if (!item || !item->isSelected()) return {};
    return QDir(directory_).filePath(item->text());
}

bool TFileListBoxEx::SelectName(const QString& name) {
    for (int i = 0; i < count(); ++i)
        if (item(i)->text() == name) {
            setCurrentRow(i);
            return true;
        }
    return false;
}
