// backup_form.cpp — see backup_form.h.
#include "shell/ui/backup_form.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/file_dialogs.h"
#include "platform/program_path.h"
#include "platform/user_keys.h"
#include "shell/base/command_entries.h"
#include "shell/ui/screen_manager.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <filesystem>

// Runs the backup command and shows its progress. RunBackupCommand records the base folder, checks
// with the screen manager, asks for a target and then passes a TbackupRestoreForm to MakeBackup,
// which reports through ShowStatus and ShowPercent. The form has no modal loop of its own: both
// methods pump events themselves while the backup runs.
TbackupRestoreForm::TbackupRestoreForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Progress");
    // A tool window without border icons: the backup cannot be closed halfway.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    StatusMeter = new QProgressBar(this);
    StatusMeter->setObjectName("StatusMeter");
    StatusMeter->setRange(0, 100);
    StatusMeter->setValue(0);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName("StatusLabel");
    StatusLabel->setMinimumWidth(420);
    layout->addWidget(StatusMeter);
    layout->addWidget(StatusLabel);
    adjustSize();
    if (owner) move(owner->geometry().center() - rect().center());
}

void TbackupRestoreForm::ShowStatus(const std::string& text) {
    StatusLabel->setText(QString::fromStdString(text));
    emit StatusShown(StatusLabel->text());
    // MakeBackup is called without a return to the event loop, so the new text would wait to be
    // painted until it finished.
    QApplication::processEvents();
}

void TbackupRestoreForm::ShowPercent(int percent) {
    // The meter starts at 0, so a first report of 0 returns here too, and repeats of a value cost
    // no event pass.
    if (percent == StatusMeter->value()) return;
    StatusMeter->setValue(percent);
    QApplication::processEvents();
}

namespace backup_command {

constexpr const char* kSection = "Backup";

QWidget* MainWindowOf(IShellHost& host) {
    auto* manager = dynamic_cast<TScreenManager*>(&host);
    return manager ? qobject_cast<QWidget*>(manager->parent()) : nullptr;
}

}  // namespace backup_command

void RunBackupCommand(IShellHost& host) {
    using backup_command::kSection;
    const std::string base = GetBaseFolder();
    platform::WriteUserKey("\\Software\\Ostrand\\QV", "Path", base);

    std::string message;
    // A host of another type skips this check; it then also has no main window, so the dialogs
    // open without an owner.
    if (auto* manager = dynamic_cast<TScreenManager*>(&host); manager && !manager->CanBackup(message)) {
        ShowMessageBox(message);
        return;
    }

    QWidget* owner = backup_command::MainWindowOf(host);
    const std::string folder =
        ReadIniString(GetDeskIniName(), kSection, "Directory", platform::HomeFolder().string());
    // The dialog gives the self-extracting file's name and has asked before
    // naming one that exists.
    const std::string chosen = BrowseSaveFile(owner, folder, "All files|*.*", kSelfExtractingExtension, "");
    if (chosen.empty()) return;
    // Kept before the backup is made, so it is remembered even if that fails: /data/saves/desk
    // gives /data/saves.
    WriteIniString(GetDeskIniName(), kSection, "Directory", std::filesystem::path(chosen).parent_path().string());

    TBackupOutcome outcome;
    {
        // The block destroys the progress form before the outcome box opens.
        TbackupRestoreForm form(owner);
        form.show();
        QApplication::processEvents();
        outcome = MakeBackup(chosen, SelectBackupFiles(), base, FindBackupStub(), GetLocalAppDataFolder(), form);
    }
    ShowMessageBox(BackupOutcomeText(outcome));
    WriteIniString(GetDeskIniName(), kSection, "Last backup", chosen);
}

void InstallBackupCommand() { InstallCommandEntry("BackupAction", &RunBackupCommand); }
