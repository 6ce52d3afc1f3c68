// configuration_form.cpp — see configuration_form.h.
#include "live/ui/configuration_form.h"

#include "core/ui/number_field.h"

#include "core/global_options.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "platform/private_profile.h"
#include "core/log.h"
#include "core/prompt.h"
#include "live/alert_email.h"
#include "shell/base/pending_forms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace configuration_form {

QLabel* WrappedLabel(const char* text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

QLineEdit* NamedEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    return e;
}

// A whole number above 0 the user typed.
TNumberField* CountEdit(const char* name, const char* caption) {
    auto* e = new TNumberField(nullptr, {1, 2147483647.0, 0, std::nullopt, std::nullopt});
    e->setObjectName(name);
    SetNumberFieldCaption(e, caption);
    return e;
}

// Text of nothing but spaces becomes an empty string.
std::string Trimmed(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace configuration_form

namespace cf = configuration_form;

// Both pages share one modified flag. User edits raise it through SetModified, which also sets the
// buttons; LoadPages and a successful SaveClick lower it. While it is up, PageChanged, reject and
// closeEvent hold the user on the page, and so saving the current page alone is enough.
TConfigurationForm::TConfigurationForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigurationForm");
    setWindowTitle("QV Configuration");
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget;
    pages_->setObjectName("PageControl");
    layout->addWidget(pages_);

    // ---- "email" ----
    auto* email = new QWidget;
    email->setObjectName("EmailPage");
    auto* email_layout = new QVBoxLayout(email);
    email_layout->addWidget(cf::WrappedLabel(
        "Ostrand cannot support configuring your email server. \rThese settings are typically the same as for your "
        "email client (such as Outlook)."));
    auto* server_box = new QGroupBox("Outgoing Email Server");
    auto* server_grid = new QGridLayout(server_box);
    server_ = cf::NamedEdit("ServerEdit");
    sender_ = cf::NamedEdit("SenderEdit");
    user_ = cf::NamedEdit("UserEdit");
    password_ = cf::NamedEdit("PasswordEdit");
    // Only the display is masked; text() still returns what was typed, which is what SaveClick
    // stores.
    password_->setEchoMode(QLineEdit::Password);
    save_password_ = new QCheckBox("Save password in QV.ini");
    save_password_->setObjectName("SavePasswordCheckBox");
    server_grid->addWidget(new QLabel("Server Name"), 0, 0);
    server_grid->addWidget(server_, 0, 1);
    server_grid->addWidget(new QLabel("Sender Emaill Address"), 1, 0);
    server_grid->addWidget(sender_, 1, 1);
    server_grid->addWidget(new QLabel("User Name"), 2, 0);
    server_grid->addWidget(user_, 2, 1);
    server_grid->addWidget(new QLabel("Password"), 3, 0);
    server_grid->addWidget(password_, 3, 1);
    server_grid->addWidget(save_password_, 4, 1);
    email_layout->addWidget(server_box);
    auto* alert_box = new QGroupBox("Alert Notification");
    auto* alert_grid = new QGridLayout(alert_box);
    recipient_ = cf::NamedEdit("RecipientEdit");
    alert_grid->addWidget(new QLabel("EMail Address"), 0, 0);
    alert_grid->addWidget(recipient_, 0, 1);
    alert_grid->addWidget(cf::WrappedLabel("To send Alert Notification as text messages to your cell phone, see you "
                                           "cellular provider for the appropriate email address."),
                          1, 0, 1, 2);
    email_layout->addWidget(alert_box);
    email_layout->addStretch();
    pages_->addTab(email, "email");

    // ---- "Live Data" ----
    auto* live = new QWidget;
    live->setObjectName("LiveDataPage");
    auto* live_layout = new QVBoxLayout(live);
    live_layout->addWidget(new QLabel("eSignal data only"));
    live_layout->addWidget(cf::WrappedLabel(
        "When you load a workspace, QV will request bars starting at the date saved in the workspace. As a result, "
        "when you continue to  use a workspace over time the number of bars will grow. "));
    live_layout->addWidget(cf::WrappedLabel(
        "Requesting more bars than you need for analysis can slow down performance and is against eSignal policy. "
        "You can limit the number of bars loaded by checking the option below."));
    limit_bars_ = new QCheckBox("Limit bars when loading workspaces");
    limit_bars_->setObjectName("LimitBarsCheckBox");
    live_layout->addWidget(limit_bars_);
    auto* limits = new QGridLayout;
    max_bars_ = cf::CountEdit("MaxBarsEdit", "Bars");
    max_days_ = cf::CountEdit("MaxDaysEdit", "Days");
    limits->addWidget(new QLabel("Bars"), 0, 0);
    limits->addWidget(max_bars_, 0, 1);
    limits->addWidget(new QLabel("(if original request was \"by bars\")"), 0, 2);
    limits->addWidget(new QLabel("Days"), 1, 0);
    limits->addWidget(max_days_, 1, 1);
    limits->addWidget(new QLabel("(if original request was \"by days\")"), 1, 2);
    live_layout->addLayout(limits);
    live_layout->addWidget(cf::WrappedLabel("This restriction does not apply to the initial request when loading a new "
                                            "chart."));
    live_layout->addStretch();
    pages_->addTab(live, "Live Data");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_ = new QPushButton("Save");
    save_->setObjectName("SaveButton");
    cancel_ = new QPushButton("Cancel");
    cancel_->setObjectName("CancelButton");
    close_ = new QPushButton("Close");
    close_->setObjectName("CloseButton");
    for (QPushButton* b : {save_, cancel_, close_}) {
        // Push buttons in a QDialog are auto-default, so Enter in an edit field could press one of
        // them. Turned off, Enter in a field does not save or close by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The element type is spelled out because the list mixes QLineEdit and TNumberField pointers,
    // from which it cannot be deduced. textEdited reports typing only, not setText, so filling the
    // fields by code does not count as a change.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{server_, sender_, user_, password_, recipient_, max_bars_, max_days_})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    // clicked, unlike toggled, is not sent by setChecked, so only the user's own clicks mark a
    // change.
    for (QCheckBox* c : {save_password_, limit_bars_})
        connect(c, &QCheckBox::clicked, this, [this] { SetModified(true); });
    // toggled also reports changes made by code, so the two fields follow the box whoever switches
    // it.
    connect(limit_bars_, &QCheckBox::toggled, this, [this](bool on) {
        max_bars_->setEnabled(on);
        max_days_->setEnabled(on);
    });
    // A stale number in a greyed field is refused with the way to reach it.
    SetNumberFieldEnabledBy(max_bars_, limit_bars_);
    SetNumberFieldEnabledBy(max_days_, limit_bars_);
    connect(save_, &QPushButton::clicked, this, [this] { SaveClick(); });
    // Cancel does not close the dialog: it loads the settings again over the edits, which clears
    // the flag and makes Close available.
    connect(cancel_, &QPushButton::clicked, this, [this] { LoadPages(); });
    connect(close_, &QPushButton::clicked, this, [this] {
        if (!modified_) accept();
    });
    // Connected after the tabs are added, because adding the first one already changes the current
    // page. The remembered page starts as the email page, which is the first tab.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    resize(480, 420);
    LoadPages();
}

void TConfigurationForm::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for example when a minimized window
    // is restored. Loading then would wipe unsaved edits, so only a show by the program reloads.
    if (!event->spontaneous()) LoadPages();
    QDialog::showEvent(event);
}

void TConfigurationForm::LoadPages() {
    // While this is set SetModified does nothing, so no signal sent during the fill can touch the
    // flag or the buttons.
    loading_ = true;
    const TGlobalOptions& options = GlobalOptions();
    limit_bars_->setChecked(options.LimitLiveBarsOnLoad);
    max_bars_->setText(QString::number(options.MaxBars));
    max_days_->setText(QString::number(options.MaxDays));
    // Set directly as well, since toggled stays silent when the box keeps its state. On the first
    // load an unticked box remains unticked while the new fields are still enabled.
    max_bars_->setEnabled(options.LimitLiveBarsOnLoad);
    max_days_->setEnabled(options.LimitLiveBarsOnLoad);
    const TEmailSettings mail = TEmailSettings::Read();
    server_->setText(QString::fromStdString(mail.smtp_server));
    sender_->setText(QString::fromStdString(mail.sender));
    user_->setText(QString::fromStdString(mail.user_name));
    password_->setText(QString::fromStdString(mail.password));
    recipient_->setText(QString::fromStdString(JoinAddressList({mail.alert_recipients})));
    // The box has no stored setting of its own: it is ticked exactly when a password was read.
    // Ticking it and saving an empty password therefore shows it unticked after the next load.
    save_password_->setChecked(!mail.password.empty());
    // Has to be lowered before the next call, which would otherwise return early and leave the old
    // flag and button states.
    loading_ = false;
    SetModified(false);
}

// Passing the same value again still matters, because the buttons are worked out anew. Each
// keystroke comes through here, so Save goes grey as soon as a count on the live data page is
// emptied.
void TConfigurationForm::SetModified(bool value) {
    if (loading_) return;
    modified_ = value;
    UpdateButtons();
}

// With changes pending, Save and Cancel are available and Close is not; without them it is the
// reverse. The live data page also needs text in both counts before Save is offered. Here the text
// need only be non-empty; whether it is a proper number is checked when Save is clicked.
void TConfigurationForm::UpdateButtons() {
    bool can_save = modified_;
    if (pages_->currentIndex() == kLiveDataPage)
        can_save = can_save && !max_bars_->text().trimmed().isEmpty() && !max_days_->text().trimmed().isEmpty();
    save_->setEnabled(can_save);
    cancel_->setEnabled(modified_);
    close_->setEnabled(!modified_);
}

void TConfigurationForm::SaveClick() {
    if (!save_->isEnabled()) return;
    bool written = true;
    std::string not_written;
    if (pages_->currentIndex() == kLiveDataPage) {
        // Both counts are kept whether or not the check box enables them: a
        // count that is none is refused by name, enabled or not, rather than
        // leaving Save dead without a word or storing some other number.
        if (!CheckNumberFields(this)) return;
        // A reference to the program's own options, so the new limits count in memory from here
        // on, and the writes below take their values from it.
        TGlobalOptions& options = GlobalOptions();
        options.LimitLiveBarsOnLoad = limit_bars_->isChecked();
        options.MaxBars = max_bars_->IntNumber();
        options.MaxDays = max_days_->IntNumber();
        // Must exist before the writes, as it is asked afterwards what went wrong with them.
        const platform::TProfileWriteFailures failures;
        written = WriteMainIniBool("Livedata", "LimitLiveBarsOnLoad", options.LimitLiveBarsOnLoad);
        // The chain stops at the first failure: if MaxBars is refused, MaxDays is not tried.
        // Values written before that stay in the file.
        written = written && WriteMainIniInteger("Livedata", "MaxBars", options.MaxBars);
        written = written && WriteMainIniInteger("Livedata", "MaxDays", options.MaxDays);
        // When no failure was recorded although a write returned false, the message falls back on
        // the main settings path and a general reason.
        if (!written)
            not_written = "The live data settings could not be written to \"" +
                          (failures.Any() ? failures.File() : GetMainIniPath()) + "\": " +
                          (failures.Any() ? failures.Reason() : std::string("the settings file refused them")) + ".";
    } else {
        TEmailSettings mail;
        mail.smtp_server = cf::Trimmed(server_);
        mail.sender = cf::Trimmed(sender_);
        // One list of addresses, as the alert e-mail reads it back.
        mail.alert_recipients = JoinAddressList({recipient_->text().toStdString()});
        mail.user_name = cf::Trimmed(user_);
        // Kept only while the user asks for it; unticked, the stored one goes.
        mail.password = save_password_->isChecked() ? cf::Trimmed(password_) : std::string();
        // On failure the reason comes back in not_written, which is shown below just as for the
        // live data page.
        written = mail.Write({}, &not_written);
    }
    // Changes that did not reach the file stay changes: Save stays offered,
    // and the user hears why each time.
    if (written) SetModified(false);
    else ShowMessageBox(not_written);
}

// The signal arrives when the tab has already changed, so a refusal means switching back to the
// remembered page.
void TConfigurationForm::PageChanged(int index) {
    if (modified_) {
        // Without the blocker the switch back would call this method again while changes are still
        // pending, and the message would appear twice.
        const QSignalBlocker block(pages_);
        pages_->setCurrentIndex(page_);
        CurrentPrompt().ShowMessage("Save or cancel changes before changing pages.", "");
        return;
    }
    page_ = index;
    // The flag is already down here; the call is for the buttons, whose rule depends on the page
    // now in front.
    SetModified(false);
}

// The Close button goes through accept() and makes its own check, so it does not pass here.
void TConfigurationForm::reject() {
    // Escape and the title bar close only what holds no unsaved change.
    if (!modified_) QDialog::reject();
}

void TConfigurationForm::closeEvent(QCloseEvent* event) {
    if (modified_) {
        // An ignored close event leaves the window open with its edits untouched.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ShowConfigurationDialog(QWidget* owner) {
    TConfigurationForm form(owner);
    // exec() returns only once the dialog is closed, so the form can live on the stack.
    form.exec();
}

// Stores a maker, not a dialog: each call builds a fresh form, and the caller owns it through the
// returned pointer.
void InstallConfigurationForm() {
    PendingForms().Configuration.Fill(
        [](QWidget* owner) -> std::unique_ptr<QDialog> { return std::make_unique<TConfigurationForm>(owner); });
}
