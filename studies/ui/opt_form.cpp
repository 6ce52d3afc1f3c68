// opt_form.cpp — see opt_form.h.
#include "studies/ui/opt_form.h"

#include "common/number_text.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace opt_form {

// Kept in a function-local static, built on the first call, so code running during another file's
// static initialisation can already use it. It starts empty, which cmdHelpClick takes as a sign to
// open the help file.
std::function<void(int)>& HelpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

// Returned by reference because RegisterOptForm changes the map in place and MakeOptForm looks
// names up in it.
std::map<std::string, TOptFormMaker>& Makers() {
    static std::map<std::string, TOptFormMaker> makers;
    return makers;
}

QString NumberText(double value) { return QString::number(value, 'g', 10); }

}  // namespace opt_form

// ---- entry fields ----

TOptEntryField::TOptEntryField(QWidget* parent, TFieldType type, double minimum, double maximum, bool percent)
    : TNumberField(parent, {minimum, maximum, type == TFieldType::kPicture ? 0 : 15, std::nullopt, std::nullopt}),
      type_(type) {
    // The suffix is the only record of the percent choice; IsPercent reads it back instead of a
    // flag.
    if (percent) SetSuffix("%");
}

// Problem parses the text into value and returns the complaint, so an empty complaint means value
// can be used.
bool TOptEntryField::Value(double& value) const { return Problem(value).isEmpty(); }

std::string TOptEntryField::OptionText() const {
    double v = 0;
    if (type_ == TFieldType::kNumeric) return Value(v) ? numtext::Shortest(v) : text().toStdString();
    // Text that gives no valid number is stored as 0 here, while a numeric field above hands on
    // its text as typed. A valid 14 becomes "14".
    return std::to_string(Value(v) ? static_cast<long long>(std::llround(v)) : 0LL);
}

// ---- the dialog ----

TOptForm::TOptForm(QWidget* parent, const QString& caption, int help_context)
    : QDialog(parent), help_context_(help_context) {
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    body_ = new QVBoxLayout;
    // The body goes into the outer layout before the button row, so rows that a derived dialog
    // adds later still appear above the buttons.
    outer->addLayout(body_);
    ok_ = MakeDialogButton(this, "OK", "cmdOk");
    cancel_ = MakeDialogButton(this, "Cancel", "cmdCancel");
    help_ = MakeDialogButton(this, "Help", "cmdHelp");
    connect(ok_, &QPushButton::clicked, this, &TOptForm::cmdOkClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, &TOptForm::cmdHelpClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    outer->addLayout(buttons);
}

// The store is borrowed, not owned, and must outlive the dialog. With a null store OK still checks
// the fields and closes, but saves nothing.
void TOptForm::Init(TQVIniFile* store) { store_ = store; }

// Disabled fields are passed over, so a bad value in one of them is not returned.
TOptEntryField* TOptForm::FirstInvalidField() const {
    // In the order the user meets them: the layout order of the body.
    for (TOptEntryField* f : findChildren<TOptEntryField*>())
        if (f->isEnabled() && !f->IsValid()) return f;
    return nullptr;
}

void TOptForm::cmdOkClick() {
    // Returning before the batch is opened is what leaves the store untouched when a field fails.
    if (!CheckNumberFields(this)) return;
    if (store_) {
        // The inner block destroys the batch before accept runs, so whatever reacts to the dialog
        // closing finds the batch already ended.
        TQVIniBatch batch(*store_);
        SaveOptions();
    }
    accept();
}

void TOptForm::cmdHelpClick() {
    if (help_context_ <= 0) return;
    if (opt_form::HelpHandler())
        opt_form::HelpHandler()(help_context_);
    else
        ShowHelp(help_context_);
}

TOptEntryField* TOptForm::AddField(QBoxLayout* into, const char* caption, const char* name,
                                   TOptEntryField::TFieldType type, double minimum, double maximum, bool percent) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, this);
    // The field's parent is the dialog even when its row goes into a group's layout;
    // FirstInvalidField finds it through the dialog's children either way.
    auto* field = new TOptEntryField(this, type, minimum, maximum, percent);
    field->setObjectName(name);
    // "&Length:" is reported as "Length"; the label itself keeps the "&", which through the buddy
    // link below moves the focus to the field.
    field->SetCaption(QString(caption).remove('&').remove(':').trimmed());
    label->setBuddy(field);
    row->addWidget(label);
    row->addWidget(field);
    into->addLayout(row);
    return field;
}

TOptEntryField* TOptForm::AddPictureField(QBoxLayout* into, const char* caption, const char* name, int minimum,
                                          int maximum, bool percent) {
    return AddField(into, caption, name, TOptEntryField::TFieldType::kPicture, minimum, maximum, percent);
}

TOptEntryField* TOptForm::AddNumericField(QBoxLayout* into, const char* caption, const char* name, double minimum,
                                          double maximum) {
    return AddField(into, caption, name, TOptEntryField::TFieldType::kNumeric, minimum, maximum, false);
}

QCheckBox* TOptForm::AddCheck(QBoxLayout* into, const char* caption, const char* name) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    into->addWidget(box);
    return box;
}

QGroupBox* TOptForm::AddGroup(QBoxLayout* into, const char* caption, const char* name) {
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(name);
    // Constructing the layout with the group as parent installs it, and AddRadioGroup relies on
    // that when it calls box->layout().
    new QVBoxLayout(group);
    into->addWidget(group);
    return group;
}

// No button starts checked, so checkedId gives -1 until the derived dialog's Init checks one.
QButtonGroup* TOptForm::AddRadioGroup(QBoxLayout* into, const char* caption, const char* name,
                                      std::initializer_list<const char*> items) {
    QGroupBox* box = AddGroup(into, caption, name);
    auto* buttons = new QButtonGroup(box);
    buttons->setObjectName(QString(name) + "Buttons");
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(item, box);
        radio->setObjectName(QString(name) + QString::number(id));
        box->layout()->addWidget(radio);
        // The id is raised only after use, so it matches the number in the object name: for the
        // name "Mode" the second button is "Mode1" with id 1.
        buttons->addButton(radio, id++);
    }
    return buttons;
}

// ---- writing controls ----

std::string CheckBoxOptionText(const QCheckBox* box) { return CheckBoxOptionText(box && box->isChecked()); }

void WriteCheckBoxOption(TQVIniFile& store, const TOptionDescriptor& option, const QCheckBox* box) {
    store.WriteOptionText(option, CheckBoxOptionText(box));
}

void WriteOptionControl(TQVIniFile& store, const TOptionDescriptor& option, const QWidget* control) {
    // The blank stays for a null control too, because qobject_cast turns null into null and
    // neither branch is taken.
    std::string text = " ";
    if (const auto* field = qobject_cast<const TOptEntryField*>(control))
        text = field->OptionText();
    else if (const auto* box = qobject_cast<const QCheckBox*>(control))
        text = CheckBoxOptionText(box);
    store.WriteOptionControlText(option, text);
}

// ---- the registry and the runner ----

void RegisterOptForm(const std::string& form_class, TOptFormMaker maker) {
    // Registering a name again replaces its maker. An empty maker is erased rather than stored, so
    // MakeOptForm can call whatever it finds without testing it.
    if (maker)
        opt_form::Makers()[form_class] = std::move(maker);
    else
        opt_form::Makers().erase(form_class);
}

std::unique_ptr<TOptForm> MakeOptForm(const std::string& form_class, QWidget* owner) {
    const auto it = opt_form::Makers().find(form_class);
    // An unknown class name gives null, which the runner reports as false, the same answer as
    // Cancel.
    return it == opt_form::Makers().end() ? nullptr : it->second(owner);
}

void InstallOptFormRunner() {
    SetOptionFormRunner([](TOptionFormClass form, TQVIniFile* store, int help_context, QWidget* owner,
                           const std::string& title) {
        // A null form class is caught here, before it would be converted to the string key. The
        // unique_ptr frees the dialog on return, ahead of its owner.
        std::unique_ptr<TOptForm> dialog = form ? MakeOptForm(form, owner) : nullptr;
        if (!dialog) return false;
        if (dialog->windowTitle().isEmpty()) dialog->setWindowTitle(QString::fromStdString(title));
        dialog->Init(store);
        // A negative context keeps the one the dialog was constructed with, while 0 replaces it
        // and makes the Help button do nothing.
        if (help_context >= 0) dialog->SetHelpContext(help_context);
        return dialog->exec() == QDialog::Accepted;
    });
}

// Takes effect for dialogs already open, since cmdHelpClick asks for the handler at each click.
void SetOptFormHelpHandler(std::function<void(int context)> handler) { opt_form::HelpHandler() = std::move(handler); }
