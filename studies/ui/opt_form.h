// opt_form.h — the base of every study option dialog: "OK", "Cancel" and
// "Help" under a body of entry fields, check boxes and radio groups. Init
// fills the controls from the option store; OK first checks every entry
// field against its range: the first one out of range is reported, gets the
// focus and the dialog stays open with nothing written; else SaveOptions
// writes the controls back and the dialog closes with OK. Cancel writes
// nothing. The dialogs are made by their class name (the study's
// OptionFormClass) from a registry that each study's windows fill.
#pragma once
#include "core/qv_ini_file.h"
#include "studies/study.h"
#include "core/ui/number_field.h"

#include <QDialog>
#include <QBoxLayout>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// An entry field with a range: the one number field. A picture field holds
// a whole number, shown with "%" after it for a percent picture ("99%"), and
// writes its integer value; a numeric field writes its number in the files'
// one number text.
class TOptEntryField : public TNumberField {
    Q_OBJECT
public:
    enum class TFieldType { kPicture, kNumeric };
    TOptEntryField(QWidget* parent, TFieldType type, double minimum, double maximum, bool percent = false);

    TFieldType FieldType() const { return type_; }
    double Minimum() const { return Rule().minimum; }
    double Maximum() const { return Rule().maximum; }
    bool IsPercent() const { return !Suffix().isEmpty(); }
    // The caption the field is reported by (its label's text without "&").
    QString Caption() const { return NumberFieldCaption(this); }
    void SetCaption(const QString& caption) { SetNumberFieldCaption(this, caption); }

    // The number the text reads as (a "%" and blanks left out); false when
    // it is not one of the range.
    bool Value(double& value) const;
    // Whether the text is a number within the range (a whole one for a picture field).
    bool IsValid() const { return IsNumber(); }
    // The text an option store gets from this field.
    std::string OptionText() const;

private:
    TFieldType type_;
};

class TOptForm : public QDialog {
    Q_OBJECT
public:
    TOptForm(QWidget* parent, const QString& caption, int help_context);

    // Fills the controls from the store and keeps it; overrides call this first.
    virtual void Init(TQVIniFile* store);
    // Writes the controls back to the store (between Open and Close).
    virtual void SaveOptions() = 0;

    int HelpContext() const { return help_context_; }
    void SetHelpContext(int context) { help_context_ = context; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* HelpButton() const { return help_; }

    // The OK button's work: stays open on an invalid field, else saves and accepts.
    void cmdOkClick();
    // Opens the help context when it is above 0.
    void cmdHelpClick();
    // The first entry field out of range (none when all are valid).
    TOptEntryField* FirstInvalidField() const;

protected:
    QVBoxLayout* Body() const { return body_; }
    TQVIniFile* Store() const { return store_; }

    // ---- small builders; every control is named for the tests ----
    // A labelled entry field on a row of its own in `into`.
    TOptEntryField* AddPictureField(QBoxLayout* into, const char* caption, const char* name, int minimum, int maximum,
                                    bool percent = false);
    TOptEntryField* AddNumericField(QBoxLayout* into, const char* caption, const char* name, double minimum,
                                    double maximum);
    QCheckBox* AddCheck(QBoxLayout* into, const char* caption, const char* name);
    // A group box captioned `caption` with one radio button per item; the
    // group's buttons are numbered 0.. in order.
    QButtonGroup* AddRadioGroup(QBoxLayout* into, const char* caption, const char* name,
                                std::initializer_list<const char*> items);
    QGroupBox* AddGroup(QBoxLayout* into, const char* caption, const char* name);

private:
    TOptEntryField* AddField(QBoxLayout* into, const char* caption, const char* name, TOptEntryField::TFieldType type,
                             double minimum, double maximum, bool percent);

    int help_context_;
    TQVIniFile* store_ = nullptr;
    QVBoxLayout* body_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
};

// The control's text for the store: a picture field its integer value, a
// numeric field its text, a check box "1" or "0", any other control a single
// blank; written under the option's key only while the store is open.
void WriteOptionControl(TQVIniFile& store, const TOptionDescriptor& option, const QWidget* control);
std::string CheckBoxOptionText(const QCheckBox* box);
// "1" or "0" through WriteOptionText.
void WriteCheckBoxOption(TQVIniFile& store, const TOptionDescriptor& option, const QCheckBox* box);

// The option dialogs by class name.
using TOptFormMaker = std::function<std::unique_ptr<TOptForm>(QWidget* owner)>;
// Registers (or, with an empty maker, removes) the dialog of a class name.
void RegisterOptForm(const std::string& form_class, TOptFormMaker maker);
std::unique_ptr<TOptForm> MakeOptForm(const std::string& form_class, QWidget* owner);
// Installs the runner the option studies show their dialogs with: makes the
// dialog by class, Init with the store, a help context of 0 or more replaces
// the dialog's own, shows it modally; true on OK.
void InstallOptFormRunner();

// Replaces what "Help" does with a context number (tests record it; an empty
// handler brings back the help file).
void SetOptFormHelpHandler(std::function<void(int context)> handler);
