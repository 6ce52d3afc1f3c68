// capture_email_form.cpp — see capture_email_form.h.
#include "shell/ui/capture_email_form.h"

#include "chart/capture_layout.h"
#include "chart/ui/chart_capture.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Builds, sends and remembers a mail that carries a chart picture. Execute fills the form from the
// stored settings and runs it modally; text edits go through UpdateSend, which enables Send once
// the fields are complete. SendClick then saves the picture to a temporary file, hands a
// TMailMessage to the transport in use and writes the settings back. The SMTP transport learns why
// a send failed by listening to the log, since its sender returns only success or failure.
constexpr const char* kEmailSection = "FTP";
IMailTransport* g_mail_transport = nullptr;

// Keeps the last error line that passes while it lives, and hands every
// line on to the log in use.
class TMailErrorTee final : public TLog {
public:
    TMailErrorTee() : previous_(SetLog(this)) { SetDebugMode(Log().DebugMode()); }
    // SetLog swapped this object in, so nested tees must end in reverse order or a dead one would
    // be put back.
    ~TMailErrorTee() override { SetLog(previous_); }
    void AddLine(int level, std::string_view text, bool show) override {
        if (level == kLogError) last_error = std::string(text);
        if (previous_) previous_->AddLine(level, text, show);
    }
    std::string last_error;

private:
    TLog* previous_;
};

// The recipients field, one address a line, as the settings keep a list.
std::string JoinLines(const QString& text) { return JoinAddressList({text.toStdString()}); }

}  // namespace

bool TSmtpMailTransport::Send(const TMailMessage& m, std::string& reason) {
    // Works on a copy: the message's server replaces the host for this call, and the target's
    // other values stay.
    TSmtpTarget to = target;
    to.host = m.server;
    // Has to be in place before the send, because the log line is the only source of the reason.
    TMailErrorTee tee;
    const bool sent = SendEmailTo(to, m.user, m.password, m.from, m.recipients, m.subject, m.body, m.attachment_file,
                                  nullptr);
    if (!sent) {
        // The sender logs "Error sending email. :" and the reason.
        reason = tee.last_error;
        const std::string prefix = "Error sending email. :";
        // Only a prefix at the very start is cut: "Error sending email. : timed out" becomes
        // "timed out", and any other line is kept whole.
        if (reason.rfind(prefix, 0) == 0) reason = Trim(reason.substr(prefix.size()));
    }
    return sent;
}

IMailTransport& CaptureMailTransport() {
    static TSmtpMailTransport smtp;
    return g_mail_transport ? *g_mail_transport : smtp;
}

// Stores just the pointer, which each CaptureMailTransport call reads again, so a transport must
// be reset here before it is destroyed.
void SetCaptureMailTransport(IMailTransport* transport) { g_mail_transport = transport; }

// Takes the typed attachment name separately, as no file has been saved while the form is being
// filled; attachment_file is not looked at. One blank field is enough for false, so a subject of
// spaces keeps Send off.
bool EmailFieldsComplete(const TMailMessage& f, const std::string& attachment_name) {
    for (const std::string* s : {&f.server, &f.user, &f.password, &f.from, &f.recipients, &f.subject, &f.body,
                                 &attachment_name})
        if (Trim(*s).empty()) return false;
    return true;
}

TSetupEmailForm::TSetupEmailForm(QWidget* owner) : QDialog(owner) {
    setObjectName("SetupEmailForm");
    setWindowTitle("Email");
    auto edit = [this](const char* name, bool password = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (password) e->setEchoMode(QLineEdit::Password);
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateSend(); });
        return e;
    };
    auto memo = [this](const char* name) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(name);
        connect(m, &QPlainTextEdit::textChanged, this, [this] { UpdateSend(); });
        return m;
    };
    sender_ = edit("FromAddressEdit");
    recipients_ = memo("ToAddressEditList");
    recipients_->setMaximumHeight(70);
    subject_ = edit("SubjectEdit");
    message_ = memo("MessageMemo");
    attachment_ = edit("AttachmentNameEdit");
    format_ = new QComboBox(this);
    format_->setObjectName("FormatComboBox");
    // SendClick reads index 1 as GIF and anything else as BMP, so the order of these entries
    // matters.
    format_->addItems({".bmp", ".gif"});
    format_->setCurrentIndex(1);

    server_panel_ = new QWidget(this);
    server_panel_->setObjectName("ServerPanel");
    server_ = edit("SMTPServerEdit");
    user_ = edit("SMTPUserNameEdit");
    password_ = edit("SMTPPasswordEdit", true);
    save_password_ = new QCheckBox("Save password in QV.ini", server_panel_);
    save_password_->setObjectName("SavePasswordCheckBox");
    auto* note = new QLabel("We are unable to support the configuration of your mail server. "
                            "Ask your internet provider or mail administrator for these settings.",
                            server_panel_);
    note->setWordWrap(true);
    auto* server_form = new QFormLayout(server_panel_);
    // These edits were made as children of the dialog; adding them to the panel's layout moves
    // them under the panel, so they hide and show with it.
    server_form->addRow("Outgoing mail server", server_);
    server_form->addRow("User name", user_);
    server_form->addRow("Password", password_);
    server_form->addRow(save_password_);
    server_form->addRow(note);

    configure_ = MakeDialogButton(this, "Configure server", "ConfigureServerButton");
    send_ = MakeDialogButton(this, "Send", "SendButton");
    auto* cancel = MakeDialogButton(this, "Cancel", "CancelButton");

    auto* form = new QFormLayout;
    form->addRow("From", sender_);
    form->addRow("To (one a line)", recipients_);
    form->addRow("Subject", subject_);
    form->addRow("Message", message_);
    auto* attachment_row = new QHBoxLayout;
    attachment_row->addWidget(attachment_, 1);
    attachment_row->addWidget(format_);
    form->addRow("Attachment", attachment_row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(configure_);
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(server_panel_);
    layout->addLayout(buttons);

    connect(configure_, &QPushButton::clicked, this, [this] {
        server_panel_->show();
        configure_->hide();
    });
    connect(send_, &QPushButton::clicked, this, [this] { SendClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    UpdateSend();
}

int TSetupEmailForm::Execute(const QImage& picture, const std::string& attachment_name) {
    picture_ = picture;
    const TEmailSettings settings = TEmailSettings::Read();
    server_->setText(QString::fromStdString(settings.smtp_server));
    user_->setText(QString::fromStdString(settings.user_name));
    password_->setText(QString::fromStdString(settings.password));
    // A stored password is what ticks the box; SendClick stores an empty one when it is unticked,
    // so the choice carries over without a setting of its own.
    save_password_->setChecked(!settings.password.empty());
    sender_->setText(QString::fromStdString(settings.sender));
    const std::string to = ReadIniString(GetMainIniName(), kEmailSection, "ToAddressEditList", "");
    QStringList lines;
    for (const std::string& address : SplitAddressList(to)) lines << QString::fromStdString(address);
    recipients_->setPlainText(lines.join('\n'));
    subject_->setText(QString::fromStdString("Emailing chart \"" + attachment_name + "\" from Ostrand"));
    attachment_->setText(QString::fromStdString(attachment_name));
    QString body = "\nChart created by Quovane.\n";
    body += QString::fromStdString(ReadIniString(GetMainIniName(), "Help", "HomePage", ""));
    message_->setPlainText(body);
    format_->setCurrentIndex(1);
    // The subject and the attachment's name show whole (a very long chart
    // name scrolls in its field past a width no screen would leave room for).
    for (QLineEdit* field : {subject_, attachment_}) {
        // A text 300 pixels wide asks for 316; one of 1000 would ask for 1016 and is held at 900.
        const int text = field->fontMetrics().horizontalAdvance(field->text()) + 16;
        field->setMinimumWidth(std::min(text, 900));
    }
    adjustSize();
    UpdateSend();
    // Cancel ends with 2 and Escape with 0, and both come back as 2; SendClick ends with 1 even
    // when the send failed.
    return exec() == 1 ? 1 : 2;
}

void TSetupEmailForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Decided from the server, user name and password alone; a missing sender does not open the
    // panel.
    const bool incomplete = server_->text().trimmed().isEmpty() || user_->text().trimmed().isEmpty() ||
                            password_->text().trimmed().isEmpty();
    server_panel_->setVisible(incomplete);
    configure_->setVisible(!incomplete);
}

void TSetupEmailForm::UpdateSend() {
    // The constructor makes send_ after the other member widgets, so a null here means the fields
    // read below may not exist yet.
    if (!send_) return;
    TMailMessage f{server_->text().toStdString(), user_->text().toStdString(), password_->text().toStdString(),
                   sender_->text().toStdString(), JoinLines(recipients_->toPlainText()),
                   subject_->text().toStdString(), message_->toPlainText().toStdString(), {}};
    send_->setEnabled(EmailFieldsComplete(f, attachment_->text().toStdString()));
}

void TSetupEmailForm::SendClick() {
    TMailMessage m;
    // Server and sender are trimmed, while the user name and password go as typed, so blanks in
    // them reach the transport.
    m.server = Trim(server_->text().toStdString());
    m.user = user_->text().toStdString();
    m.password = password_->text().toStdString();
    m.from = Trim(sender_->text().toStdString());
    m.recipients = JoinLines(recipients_->toPlainText());
    m.subject = subject_->text().toStdString();
    m.body = message_->toPlainText().toStdString();

    // The attachment goes into the user's own temporary folder, under a name
    // that cannot leave it.
    const bool gif = format_->currentIndex() == 1;
    const std::string folder = UserTempFolder();
    const std::string name = SafeCaptureName(Trim(attachment_->text().toStdString())) + (gif ? ".gif" : ".bmp");
    // Joined without a separator, so the folder must end with one.
    m.attachment_file = folder + name;
    // An empty folder means none could be made. Returning here, as after a failed save below,
    // leaves the form open with its fields and the settings unwritten.
    if (folder.empty()) {
        ShowMessageBox("An error occurred saving: " + m.attachment_file +
                       ": no temporary folder of this user's own could be made.");
        return;
    }
    if (!SaveCaptureFile(picture_, m.attachment_file, gif)) return;

    std::string reason;
    bool sent = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A std::exception counts as a failed send with its text as the reason, so the wait cursor
    // still comes off and the settings are still stored.
    try {
        sent = CaptureMailTransport().Send(m, reason);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    QGuiApplication::restoreOverrideCursor();

    // Read afresh so that settings this form has no field for go into Write with their stored
    // values.
    TEmailSettings settings = TEmailSettings::Read();
    settings.smtp_server = m.server;
    settings.sender = m.from;
    settings.user_name = m.user;
    settings.password = save_password_->isChecked() ? m.password : std::string();
    std::string not_kept;
    settings.Write({}, &not_kept);
    WriteIniString(GetMainIniName(), kEmailSection, "ToAddressEditList", m.recipients);

    if (sent) ShowMessageBox("Your email has been sent.");
    else ShowMessageBox("An error occurred sending your email:  " + reason);
    if (!not_kept.empty()) ShowMessageBox(not_kept);
    done(1);
}
