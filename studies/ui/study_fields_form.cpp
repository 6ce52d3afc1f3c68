// study_fields_form.cpp — see study_fields_form.h.
#include "studies/ui/study_fields_form.h"

#include <QString>
#include <QVBoxLayout>

// Builds an option dialog from a table row, fills its fields from the store and writes them back.
// The constructor adds the entry fields in table order, so the field at an index always belongs to
// the option at the same index, and Init and SaveOptions rely on that. Without a store both leave
// the options alone.
TStudyFieldsForm::TStudyFieldsForm(QWidget* owner, const TStudyFormInfo& info)
    : TOptForm(owner, info.caption, info.help_context), info_(info) {
    setObjectName(info.form_class);
    for (const TStudyFieldInfo& f : info.fields)
        fields_.push_back(AddPictureField(Body(), f.caption, f.name, f.minimum, f.maximum, f.percent));
}

void TStudyFieldsForm::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TStudyFieldInfo& f = info_.fields[i];
        QString text = QString::fromStdString(store->ReadOptionText(f.option));
        // The sign is only added for display: a stored "25" shows as "25%".
        if (f.percent) text += '%';
        fields_[i]->setText(text);
    }
}

void TStudyFieldsForm::SaveOptions() {
    TQVIniFile* store = Store();
    if (!store) return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TOptionDescriptor& option = info_.fields[i].option;
        // In text mode a numeric field gives its normalised text, and other fields give what was
        // typed without surrounding blanks.
        if (info_.write_text)
            store->WriteOptionText(option, fields_[i]->FieldType() == TOptEntryField::TFieldType::kNumeric
                                               ? fields_[i]->OptionText()  // "0,5" is stored as 0.5
                                               : fields_[i]->text().trimmed().toStdString());
        else
            WriteOptionControl(*store, option, fields_[i]);
    }
}

void RegisterStudyFieldsForms(const std::vector<TStudyFormInfo>& infos) {
    // The factory captures the row by reference and runs whenever a dialog is opened, so the
    // vector passed in must live as long as the registration. The tables passed by the range and
    // reversal-bar forms are statics.
    for (const TStudyFormInfo& info : infos)
        RegisterOptForm(info.form_class,
                        [&info](QWidget* owner) { return std::make_unique<TStudyFieldsForm>(owner, info); });
}
