// study_fields_form.h — an option dialog made of entry fields only, one per
// study option, described by a table: the dialogs of the range-contraction
// and reversal-bar studies. Init shows each option's stored text (a percent
// field with "%" after it); OK writes every field back either through the
// option's text (percent signs and blanks dropped for a percent option) or
// through the field as a control (its whole value).
#pragma once
#include "studies/ui/opt_form.h"

#include <string>
#include <vector>

struct TStudyFieldInfo {
    const char* name;      // the control's name ("inpLength")
    const char* caption;   // its label ("&Length: ")
    TOptionDescriptor option;
    int minimum;
    int maximum;
    bool percent;          // a "99%" picture
};

struct TStudyFormInfo {
    const char* form_class;   // "TfrmNROptions"
    const char* caption;
    int help_context;
    bool write_text;          // WriteOptionText, else WriteOptionControl
    std::vector<TStudyFieldInfo> fields;
};

class TStudyFieldsForm : public TOptForm {
    Q_OBJECT
public:
    TStudyFieldsForm(QWidget* owner, const TStudyFormInfo& info);
    void Init(TQVIniFile* store) override;
    void SaveOptions() override;

private:
    const TStudyFormInfo& info_;
    std::vector<TOptEntryField*> fields_;
};

// Registers a dialog for each info under its class name (the infos must
// outlive the registrations).
void RegisterStudyFieldsForms(const std::vector<TStudyFormInfo>& infos);
