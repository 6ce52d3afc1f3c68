// restore_window.h — TForm1, the "QV Restore" window of the self-extracting backup:
// the destination ("Select..."), "Restore" with its progress bar and list of
// restored files, and "Cancel" (then "Exit"). It shows a TBackupRestore.
// While a restore runs, Restore and Select... are disabled and refused.
#pragma once
#include "installers/backupsea/restore_model.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class TForm1 : public QDialog {
    Q_OBJECT
public:
    TForm1(std::filesystem::path archive, QWidget* parent = nullptr);

    // The default destination: the folder of the per-user key "Path" that
    // the backup command keeps, when it exists; else empty.
    static QString DefaultDestination();

    // How messages are shown (a message box; tests record them).
    std::function<void(const QString&)> show_message;

    QLineEdit* DestinationEdit;
    QPushButton* SelectButton;
    QPushButton* RestoreButton;
    QPushButton* CancelButton;
    QProgressBar* ProgressBar;
    QListWidget* FileList;
    QLabel* CompleteLabel;

    void ReadRestoreInfo();
    void GetDestinationActionExecute();
    void RestoreActionExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetDestination(const QString& folder);

    std::filesystem::path archive_path_;
    std::unique_ptr<TBackupRestore> restore_;
    bool shown_once_ = false;
    // What the first reading found wrong, told once the window has painted
    // itself (a box over an unpainted window leaves it black).
    QString untold_;
    bool restoring_ = false;  // Restore and Select... wait for its end
};
