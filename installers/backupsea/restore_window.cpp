// restore_window.cpp — see restore_window.h.
#include "installers/backupsea/restore_window.h"

#include "platform/user_keys.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QSizePolicy>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {
// Heights before and after the first restore: the constructor opens the window at 195, and
// RestoreActionExecute grows it to 369 when it shows the file list and the progress bar.
constexpr int kShortHeight = 195;
constexpr int kTallHeight = 369;
}  // namespace

// The archive is not read here but in showEvent, so a caller can replace show_message between
// construction and show() and still receive the message of the first reading.
TForm1::TForm1(std::filesystem::path archive, QWidget* parent)
    : QDialog(parent), archive_path_(std::move(archive)) {
    setWindowTitle("QV Restore");
    show_message = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Restore To:", this), 0, 0);
    DestinationEdit = new QLineEdit(this);
    DestinationEdit->setObjectName("DestinationEdit");
    DestinationEdit->setReadOnly(true);
    DestinationEdit->setFrame(true);
    grid->addWidget(DestinationEdit, 0, 1);
    SelectButton = new QPushButton("Select...", this);
    SelectButton->setToolTip("Select or change Restore destination");
    grid->addWidget(SelectButton, 0, 2);
    grid->addWidget(new QLabel("Destination must be location of existing QV installation.", this), 1, 1);
    // The installation folder as this system lays it out: the base folder
    // holding the programs' "bin" folder, the tables' "db" folder and QV.INI.
    auto* where = new QLabel("(The QV folder that holds \"bin\", \"db\" and QV.INI.)", this);
    where->setObjectName("InstallationFolderNote");
    grid->addWidget(where, 2, 1);
    RestoreButton = new QPushButton("Restore", this);
    CancelButton = new QPushButton("Cancel", this);
    grid->addWidget(RestoreButton, 3, 2);
    grid->addWidget(CancelButton, 4, 2);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    grid->addWidget(ProgressBar, 3, 0, 1, 2);
    FileList = new QListWidget(this);
    FileList->setObjectName("FileList");
    grid->addWidget(FileList, 4, 0, 2, 2);
    CompleteLabel = new QLabel("Restore Complete", this);
    grid->addWidget(CompleteLabel, 6, 0, 1, 2);
    // "Restore Complete" comes and goes in a place of its own, and the list
    // takes any height to spare, so that nothing above moves when a
    // destination is chosen after a restore.
    QSizePolicy keep = CompleteLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    CompleteLabel->setSizePolicy(keep);
    grid->setRowStretch(5, 1);
    CompleteLabel->hide();
    connect(SelectButton, &QPushButton::clicked, this, &TForm1::GetDestinationActionExecute);
    connect(RestoreButton, &QPushButton::clicked, this, &TForm1::RestoreActionExecute);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FileList->hide();
    ProgressBar->hide();
    resize(560, kShortHeight);
    // Must follow the creation of DestinationEdit and RestoreButton, since SetDestination writes
    // to both. An empty default leaves Restore disabled until a folder is chosen.
    SetDestination(DefaultDestination());
}

QString TForm1::DefaultDestination() {
    const auto path = platform::ReadUserKey("\\Software\\Ostrand\\QV", "Path");
    std::error_code ec;
    // With an error_code, is_directory returns false for a path that cannot be examined, where the
    // form without one would throw.
    if (!path || path->empty() || !std::filesystem::is_directory(*path, ec)) return {};
    return QString::fromStdString(*path);
}

// Text and button change together, which keeps Restore enabled just when a destination is set;
// TRestoreEnds applies the same test when a restore ends.
void TForm1::SetDestination(const QString& folder) {
    DestinationEdit->setText(folder);
    RestoreButton->setEnabled(!folder.isEmpty());
}

void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_once_) return;
    shown_once_ = true;
    ReadRestoreInfo();
}

// untold_ is emptied as the timer is queued, so another paint before the timer fires finds nothing
// and the message is told once. The timer has this window as its context and is dropped if the
// window is destroyed first.
void TForm1::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (untold_.isEmpty()) return;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this, message = std::exchange(untold_, QString())] { show_message(message); });
}

// Replaces restore_ with a fresh reading and destroys the one before. An error is reported but
// does not disable Restore, because the button follows the destination alone.
void TForm1::ReadRestoreInfo() {
    restore_ = std::make_unique<TBackupRestore>(archive_path_);
    FileList->clear();
    if (restore_->Error().empty()) return;
    const QString message = QString::fromStdString(restore_->Error());
    // During the first show the window is not exposed yet, so the message waits in untold_ for
    // paintEvent; after Select... the window is on screen and the message is told at once.
    if (windowHandle() && windowHandle()->isExposed())
        show_message(message);
    else
        untold_ = message;
}

void TForm1::GetDestinationActionExecute() {
    // The restore in progress reads the backup this would read afresh.
    if (restoring_) return;
    QFileDialog dialog(this, "Select QV Folder", DestinationEdit->text());
    // Qt's own dialog is a widget whose "fileNameEdit" child the tests look up and fill in; a
    // native dialog would offer them no such child.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SetDestination(dialog.selectedFiles().first());
    CompleteLabel->hide();
    ReadRestoreInfo();
}

// Needs restore_, which ReadRestoreInfo creates when the window is first shown.
void TForm1::RestoreActionExecute() {
    if (restoring_ || DestinationEdit->text().isEmpty()) return;
    // The progress bar lets clicks run while the restore works: neither a
    // second restore nor another destination may start under it.
    restoring_ = true;
    SelectButton->setEnabled(false);
    RestoreButton->setEnabled(false);
    // The destructor puts the flag and both buttons back on each way out of the method: success,
    // the early return on failure, or an exception passing through.
    struct TRestoreEnds {
        TForm1& form;
        ~TRestoreEnds() {
            form.restoring_ = false;
            form.SelectButton->setEnabled(true);
            form.RestoreButton->setEnabled(!form.DestinationEdit->text().isEmpty());
        }
    } ends{*this};
    resize(width(), kTallHeight);
    FileList->show();
    ProgressBar->show();
    FileList->clear();
    const TBackupRestore::TResult result = restore_->Restore(
        DestinationEdit->text().toStdString(),
        [this](const std::string& name) { FileList->addItem(QString::fromStdString(name)); },
        // The window is brought up to date once for each step of the bar.
        [this](int percent) {
            if (percent == ProgressBar->value()) return;
            ProgressBar->setValue(percent);
            QApplication::processEvents();
        });
    // Runs before the test of result.done, so refused names are listed even when the restore
    // fails.
    for (const std::string& name : result.refused) FileList->addItem("Not restored: " + QString::fromStdString(name));
    if (!result.done) {
        show_message(QString::fromStdString(result.error));
        return;
    }
    // Refused members do not make a restore fail: after this message the window still shows
    // "Restore Complete".
    if (!result.refused.empty())
        show_message(QString("%1 members lie outside the backed-up folder and were not restored.")
                         .arg(result.refused.size()));
    CompleteLabel->show();
    CancelButton->setText("Exit");
}
