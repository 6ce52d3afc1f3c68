// setup_form_support.cpp — see setup_form_support.h.
#include "studies/ui/setup_form_support.h"

#include "studies/ui/expansion_study_forms.h"
#include "studies/ui/opt_form.h"
#include "studies/ui/trend_study_forms.h"

#include <QCheckBox>

void ReadOptionField(const TQVIniFile& store, TOptEntryField* field, const TOptionDescriptor& option) {
    QString text = QString::fromStdString(store.ReadOptionText(option)).trimmed();
    if (field->IsPercent()) text = text.remove('%').trimmed() + "%";
    field->setText(text);
}

void ReadOptionCheck(const TQVIniFile& store, QCheckBox* box, const TOptionDescriptor& option) {
    box->setChecked(store.ReadOptionBool(option));
}

void RegisterExpansionAndTrendStudyForms() {
    RegisterExpansionStudyForms();
    RegisterTrendStudyForms();
}
