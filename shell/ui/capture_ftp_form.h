// capture_ftp_form.h — "Upload File": a capture held in memory uploaded to
// an FTP server, with the server, user, password and folder kept in QV.INI
// [FTP]. The connection is an IFtpClient, so the dialog is also tested with
// a stand-in.
#pragma once
#include "shell/ftp_client.h"

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFTPForm : public QDialog {
public:
    // Uses the client (the libcurl client when none is given).
    explicit TFTPForm(QWidget* owner = nullptr, std::unique_ptr<IFtpClient> client = nullptr);
    ~TFTPForm() override;

    // Shows the form modally to upload the bytes as `file_name`.
    int UploadStream(const QByteArray& data, const std::string& file_name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateButtons();
    void SetStatus(const QString& text, bool upload_possible);
    void ConnectClick();
    void DisconnectClick();
    void UploadClick();
    void RefreshList();

    std::unique_ptr<IFtpClient> client_;
    QByteArray data_;
    bool upload_possible_ = false;
    QLabel* status_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox* save_password_ = nullptr;
    QLineEdit* destination_ = nullptr;
    QLabel* local_file_ = nullptr;
    QLabel* local_file_caption_ = nullptr;
    QListWidget* files_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QPushButton* upload_ = nullptr;
};

// How the "Upload File" dialogs get their client (tests set a stand-in;
// empty: the libcurl client).
void SetFtpClientMaker(std::function<std::unique_ptr<IFtpClient>()> maker);
std::unique_ptr<IFtpClient> MakeFtpClient();
