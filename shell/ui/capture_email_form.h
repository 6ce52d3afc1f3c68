// capture_email_form.h — "Email": a chart capture sent as the attachment of
// a mail, through the program's one mail sender. Mail goes through a small
// transport so the dialog is also tested with a stand-in; the program's
// transport is the SMTP sender of the alerts.
#pragma once
#include "live/alert_email.h"

#include <QDialog>
#include <QImage>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

struct TMailMessage {
    std::string server, user, password, from, recipients, subject, body, attachment_file;
};

class IMailTransport {
public:
    virtual ~IMailTransport() = default;
    // Sends the message; false with the reason when it could not be sent.
    virtual bool Send(const TMailMessage& message, std::string& reason) = 0;
};

// The SMTP sender, to the message's server at the target's port.
class TSmtpMailTransport final : public IMailTransport {
public:
    TSmtpTarget target;
    bool Send(const TMailMessage& message, std::string& reason) override;
};

// The transport the "Email" dialog uses: the SMTP sender unless another is set.
IMailTransport& CaptureMailTransport();
// Sets another transport (nullptr: the SMTP sender again); the caller keeps it.
void SetCaptureMailTransport(IMailTransport* transport);

class TSetupEmailForm : public QDialog {
public:
    explicit TSetupEmailForm(QWidget* owner = nullptr);

    // Shows the form modally for the picture and its attachment name; the
    // form sends the mail itself. 1 when sent (or tried), 2 on Cancel.
    int Execute(const QImage& picture, const std::string& attachment_name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateSend();
    void SendClick();

    QImage picture_;
    QLineEdit* server_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* save_password_ = nullptr;
    QWidget* server_panel_ = nullptr;
    QPushButton* configure_ = nullptr;
    QLineEdit* sender_ = nullptr;
    QPlainTextEdit* recipients_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* attachment_ = nullptr;
    QComboBox* format_ = nullptr;
    QPushButton* send_ = nullptr;
};

// Whether "Send" may be pressed: every field filled (each trimmed).
bool EmailFieldsComplete(const TMailMessage& fields, const std::string& attachment_name);
