// file_dialogs.cpp — the open and save file dialogs.
#include "core/ui/file_dialogs.h"

#include "core/file_names.h"
#include "core/message_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// The save dialog: it turns the typed name into the file by the one rule and
// asks before that file, or a companion of it, is replaced; on No the user
// stays in the dialog to choose another name.
class TSaveFileDialog final : public QFileDialog {
public:
    TSaveFileDialog(QWidget* owner, std::string extension, const TSaveFileOptions& options)
        : QFileDialog(owner), extension_(std::move(extension)), options_(options) {}
    const std::string& Chosen() const { return chosen_; }

    void accept() override {
        const QStringList files = selectedFiles();
        const QFileInfo typed(files.isEmpty() ? QString() : files.first());
        // A folder typed or picked is opened, as the dialog always does.
        if (files.isEmpty() || typed.fileName().isEmpty() || typed.isDir()) {
            QFileDialog::accept();
            return;
        }
        const TFileNameChoice choice = ChosenFileName(typed.absoluteFilePath().toStdString(), extension_,
                                                      options_.replaceable);
        if (choice.replaced) ShowMessageBox(ExtensionChangedMessage(typed.fileName().toStdString(), extension_));
        std::vector<std::string> targets{choice.path};
        for (const std::string& other : options_.companions)
            targets.push_back(CompanionPath(choice.path, extension_, other));
        std::error_code ec;
        for (const std::string& target : targets) {
            if (std::filesystem::is_directory(target, ec)) {
                ShowMessageBox("\"" + target + "\" is a folder. Choose another name.");
                return;
            }
        }
        for (const std::string& target : targets) {
            if (!std::filesystem::exists(target, ec)) continue;
            if (!ConfirmReplace(std::filesystem::path(target).filename().string())) return;
            break;  // one answer covers the set of files
        }
        chosen_ = choice.path;
        QFileDialog::accept();
    }

private:
    std::string extension_;
    TSaveFileOptions options_;
    std::string chosen_;
};

// The open dialog: a name typed without its extension finds the file that
// has it, by the same rule ("v1.5" opens "v1.5.al"). The toolkit's own
// acceptance looks for the name as typed, and while the name field holds
// the keyboard it keeps the field's text as typed even when told another
// file, so the file found is taken here, not handed back to it.
class TOpenFileDialog final : public QFileDialog {
public:
    TOpenFileDialog(QWidget* owner, std::string extension) : QFileDialog(owner), extension_(std::move(extension)) {}
    // The file found by its extension; empty when the toolkit took the name.
    const std::string& Chosen() const { return chosen_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QFileInfo typed(files.first());
            if (!typed.fileName().isEmpty() && !typed.exists()) {
                const std::string with = WithOwnExtension(typed.absoluteFilePath().toStdString(), extension_);
                if (QFileInfo(QString::fromStdString(with)).isFile()) {
                    chosen_ = with;
                    QDialog::accept();
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

private:
    std::string extension_;
    std::string chosen_;
};

void Prepare(QFileDialog& dialog, QFileDialog::AcceptMode mode, const std::string& title,
             const std::string& initial_folder, const std::string& filter, const std::string& file_name) {
    if (!title.empty()) dialog.setWindowTitle(QString::fromStdString(title));
    // The dialog of our own, the same on every desktop (and drivable in tests).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // The file the name stands for is asked about by our own rule.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setSizeGripEnabled(true);
    const QStringList filters = FileDialogNameFilters(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!initial_folder.empty()) dialog.setDirectory(QString::fromStdString(initial_folder));
    if (!file_name.empty()) dialog.selectFile(QString::fromStdString(file_name));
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
    TOpenFileDialog dialog(owner, default_extension);
    Prepare(dialog, QFileDialog::AcceptOpen, {}, initial_folder, filter, file_name);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (!dialog.Chosen().empty()) return dialog.Chosen();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

std::string BrowseSaveFile(QWidget* owner, const std::string& initial_folder, const std::string& filter,
                           const std::string& default_extension, const std::string& file_name,
                           const TSaveFileOptions& options) {
    TSaveFileDialog dialog(owner, default_extension, options);
    Prepare(dialog, QFileDialog::AcceptSave, options.title, initial_folder, filter, file_name);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (!dialog.Chosen().empty()) return dialog.Chosen();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}
