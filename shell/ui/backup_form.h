// backup_form.h — the Backup command of the main window and its "Progress"
// form: a meter and a status line shown while the backup is made.
#pragma once
#include "shell/backup.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class TbackupRestoreForm : public QDialog, public IBackupProgress {
    Q_OBJECT
public:
    explicit TbackupRestoreForm(QWidget* owner);

    void ShowStatus(const std::string& text) override;
    void ShowPercent(int percent) override;

    QProgressBar* StatusMeter;
    QLabel* StatusLabel;

signals:
    // Each status text as it is shown.
    void StatusShown(const QString& text);
};

class IShellHost;

// The command: keeps the base folder under the per-user key, refuses while
// windows are open, asks for the target and makes the backup.
void RunBackupCommand(IShellHost& host);
// Installs the command on the main window's "Backup" entry.
void InstallBackupCommand();
