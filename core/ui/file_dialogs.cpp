// file_dialogs.cpp — the open and save file dialogs.
#include "core/ui/file_dialogs.h"

#include <QFileDialog>

namespace {

std::string Browse(QWidget* owner, QFileDialog::AcceptMode mode, const std::string& initial_folder,
                   const std::string& filter, const std::string& default_extension, const std::string& file_name,
                   const std::string& title = {}) {
    QFileDialog dialog(owner);
    if (!title.empty()) dialog.setWindowTitle(QString::fromStdString(title));
    // The dialog of our own, the same on every desktop (and drivable in tests).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setSizeGripEnabled(true);
    const QStringList filters = FileDialogNameFilters(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    QString ext = QString::fromStdString(default_extension);
    while (ext.startsWith('.')) ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    if (!initial_folder.empty()) dialog.setDirectory(QString::fromStdString(initial_folder));
    if (!file_name.empty()) dialog.selectFile(QString::fromStdString(file_name));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

}  // namespace

QStringList FileDialogNameFilters(const std::string& filter) {
    // Patterns as one blank-separated text, for comparing.
    auto normal = [](QString t) { return t.replace(';', ' ').replace(',', ' ').simplified(); };
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : normal(parts[i + 1]).split(' ', Qt::SkipEmptyParts))
            patterns << (p == "*.*" ? QStringLiteral("*") : p);
        if (patterns.isEmpty()) patterns << "*";
        // The dialog reads the patterns from the last brackets of the text, so
        // a description that ends in its own patterns drops them.
        const qsizetype open = description.lastIndexOf('(');
        if (open >= 0 && description.endsWith(')') &&
            normal(description.mid(open + 1).chopped(1)) == normal(parts[i + 1]))
            description = description.left(open).trimmed();
        const QString joined = patterns.join(' ');
        out << (description.isEmpty() ? joined : description) + " (" + joined + ")";
    }
    return out;
}

std::string BrowseOpenFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name) {
    return Browse(owner, QFileDialog::AcceptOpen, initial_folder, filter, default_extension, file_name);
}

std::string BrowseSaveFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name,
                           const std::string& title) {
    return Browse(owner, QFileDialog::AcceptSave, initial_folder, filter, default_extension, file_name, title);
}
