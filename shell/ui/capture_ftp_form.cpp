// capture_ftp_form.cpp — see capture_ftp_form.h.
#include "shell/ui/capture_ftp_form.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "platform/file_lookup.h"
#include "shell/ftp_client.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <exception>

namespace {

// Runs the upload dialog against an FTP client that it owns. UploadStream stores the bytes and
// opens the form; showing it loads the saved server fields, ConnectClick opens the session, and
// UploadClick stores the bytes under the chosen name. Button states come from UpdateButtons, which
// combines the client's own connection state with upload_possible_, set through SetStatus. The
// settings are written only after a store has succeeded, so a failed upload leaves them as they
// were.
constexpr const char* kFtpSection = "FTP";
std::function<std::unique_ptr<IFtpClient>()> g_ftp_client_maker;

std::string FtpField(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

void SetFtpClientMaker(std::function<std::unique_ptr<IFtpClient>()> maker) { g_ftp_client_maker = std::move(maker); }

std::unique_ptr<IFtpClient> MakeFtpClient() { return g_ftp_client_maker ? g_ftp_client_maker() : MakeCurlFtpClient(); }

// The client is settled before the fields are made, because UpdateButtons asks it for its state. A
// maker set later reaches only forms built after that.
TFTPForm::TFTPForm(QWidget* owner, std::unique_ptr<IFtpClient> client)
    : QDialog(owner), client_(client ? std::move(client) : MakeFtpClient()) {
    setObjectName("FTPForm");
    setWindowTitle("Upload File");
    auto edit = [this](const char* name, bool password = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (password) e->setEchoMode(QLineEdit::Password);
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
        return e;
    };
    status_ = new QLabel("Not Connected", this);
    status_->setObjectName("StatusLabel");
    host_ = edit("HostEdit");
    user_ = edit("UserNameEdit");
    password_ = edit("PasswordEdit", true);
    folder_ = edit("DirectoryEdit");
    save_password_ = new QCheckBox("Save password", this);
    save_password_->setObjectName("SavePasswordCheckBox");
    destination_ = edit("DestinationEdit");
    local_file_caption_ = new QLabel("Upload", this);
    local_file_caption_->setObjectName("UploadLabel");
    local_file_ = new QLabel(this);
    local_file_->setObjectName("LocalFileLabel");
    files_ = new QListWidget(this);
    files_->setObjectName("FileList");
    connect_ = MakeDialogButton(this, "Connect", "ConnectButton");
    disconnect_ = MakeDialogButton(this, "Disconnect", "DisconnectButton");
    upload_ = MakeDialogButton(this, "Upload", "UploadButton");
    auto* close = MakeDialogButton(this, "Close", "CloseButton");

    auto* server = new QFormLayout;
    server->addRow("FTP host", host_);
    server->addRow("User name", user_);
    server->addRow("Password", password_);
    server->addRow("", save_password_);
    server->addRow("Folder", folder_);
    auto* connection = new QHBoxLayout;
    connection->addWidget(connect_);
    connection->addWidget(disconnect_);
    connection->addStretch();
    connection->addWidget(status_);
    auto* local = new QHBoxLayout;
    local->addWidget(local_file_caption_);
    local->addWidget(local_file_, 1);
    auto* target = new QFormLayout;
    target->addRow("Save as", destination_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(upload_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(server);
    layout->addLayout(connection);
    layout->addWidget(files_, 1);
    layout->addLayout(local);
    layout->addLayout(target);
    layout->addLayout(buttons);

    connect(connect_, &QPushButton::clicked, this, [this] { ConnectClick(); });
    connect(disconnect_, &QPushButton::clicked, this, [this] { DisconnectClick(); });
    connect(upload_, &QPushButton::clicked, this, [this] { UploadClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    UpdateButtons();
}

TFTPForm::~TFTPForm() = default;

// The name set here survives the show, since showEvent loads the server fields but not this one.
// The result tells how the form was closed, 1 for Close and 0 for Escape, not whether anything was
// uploaded.
int TFTPForm::UploadStream(const QByteArray& data, const std::string& file_name) {
    data_ = data;
    destination_->setText(QString::fromStdString(file_name));
    local_file_->hide();
    local_file_caption_->hide();
    exec();
    return result();
}

void TFTPForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    SetStatus("Not Connected", false);
    const std::string ini = GetMainIniName();
    host_->setText(QString::fromStdString(ReadIniString(ini, kFtpSection, "HostSite", "")));
    user_->setText(QString::fromStdString(ReadIniString(ini, kFtpSection, "UserName", "")));
    password_->setText(QString::fromStdString(ReadIniString(ini, kFtpSection, "Password", "")));
    folder_->setText(QString::fromStdString(ReadIniString(ini, kFtpSection, "Directory", "")));
    save_password_->setChecked(ReadIniBool(ini, kFtpSection, "SavePassword", false));
    if (password_->text().isEmpty()) password_->setFocus();
    else destination_->setFocus();
    UpdateButtons();
}

void TFTPForm::SetStatus(const QString& text, bool upload_possible) {
    status_->setText(text);
    upload_possible_ = upload_possible;
    UpdateButtons();
}

void TFTPForm::UpdateButtons() {
    // upload_ is the last member widget the constructor makes; until it exists the others cannot
    // be relied on.
    if (!upload_) return;
    const bool connected = client_->Connected();
    // The folder is optional and plays no part here. Blanks count as filled in these three fields,
    // unlike in the target name below, which is trimmed.
    connect_->setEnabled(!connected && !host_->text().isEmpty() && !user_->text().isEmpty() &&
                         !password_->text().isEmpty());
    disconnect_->setEnabled(connected);
    upload_->setEnabled(upload_possible_ && !Trim(FtpField(destination_)).empty());
}

void TFTPForm::ConnectClick() {
    try {
        client_->Connect(FtpField(host_), FtpField(user_), FtpField(password_));
    } catch (const std::exception&) {
        SetStatus("Not Connected", false);
        ShowMessageBox("Unable to connect to ftp site.");
        return;
    }
    SetStatus("Connected", true);
    const std::string folder = FtpField(folder_);
    // With no folder the session stays where the server put it. A folder that cannot be opened is
    // reported but does not end the connection, so the list and any upload then use the directory
    // the client is still in.
    if (!folder.empty()) {
        try {
            client_->ChangeDir(folder);
        } catch (const std::exception&) {
            ShowMessageBox("Cannot connect to directory \"" + folder + "\". ");
        }
    }
    RefreshList();
}

void TFTPForm::DisconnectClick() {
    client_->Disconnect();
    files_->clear();
    SetStatus("Disconnected", false);
}

void TFTPForm::RefreshList() {
    files_->clear();
    try {
        // List returns before the first name is added, so a failure there leaves the list empty
        // rather than half filled.
        for (const std::string& name : client_->List()) files_->addItem(QString::fromStdString(name));
    } catch (const std::exception& e) {
        // The error text takes the status label, and Upload stays possible only if the client
        // still reports a connection.
        SetStatus(QString::fromStdString(e.what()), client_->Connected());
    }
}

void TFTPForm::UploadClick() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Trimmed as in UpdateButtons, so the name sent is the one that enabled the button. Zero
        // bytes in the picture are kept, as the string is built with the array's length.
        client_->Store(Trim(FtpField(destination_)), data_.toStdString());
        const std::string ini = GetMainIniName();
        // Unticked, the write below stores an empty password and so clears one saved earlier.
        const bool save = save_password_->isChecked();
        WriteIniString(ini, kFtpSection, "HostSite", FtpField(host_));
        WriteIniString(ini, kFtpSection, "Directory", FtpField(folder_));
        WriteIniString(ini, kFtpSection, "UserName", FtpField(user_));
        // QV.INI becomes its owner's alone with the write that holds the password.
        TIniFile(GetMainIniPath()).WritePrivateString(kFtpSection, "Password", save ? FtpField(password_) : std::string());
        WriteIniBool(ini, kFtpSection, "SavePassword", save);
        // A listing error is caught inside RefreshList, so it cannot turn a finished upload into a
        // reported failure.
        RefreshList();
        QGuiApplication::restoreOverrideCursor();
        ShowMessageBox("File upload complete.");
    } catch (const std::exception& e) {
        // The cursor is restored on both paths before the box opens, so each path must do it
        // exactly once.
        QGuiApplication::restoreOverrideCursor();
        ShowMessageBox(std::string("File upload failed! ") + "\n\r" + e.what());
    }
}
