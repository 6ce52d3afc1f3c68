// setup_form_support.cpp — see setup_form_support.h.
#include "studies/ui/setup_form_support.h"

#include "studies/ui/expansion_study_forms.h"
#include "studies/ui/trend_study_forms.h"

#include <QCheckBox>
#include <QVBoxLayout>

// Moves options between the store and the controls of a dialog built from a table of fields. The
// constructor makes one control per table row and pairs the two; Init then fills each control from
// its option, and SaveOptions writes it back the way its row asks. The pairs are the only link
// between a control and its option.
void ReadOptionField(const TQVIniFile& store, TOptEntryField* field, const TOptionDescriptor& option) {
    QString text = QString::fromStdString(store.ReadOptionText(option)).trimmed();
    // Removes a percent sign that may be stored before adding one, so "25", "25%" and "25 %" all
    // show as "25%".
    if (field->IsPercent()) text = text.remove('%').trimmed() + "%";
    field->setText(text);
}

void ReadOptionCheck(const TQVIniFile& store, QCheckBox* box, const TOptionDescriptor& option) {
    box->setChecked(store.ReadOptionBool(option));
}

TTableOptForm::TTableOptForm(QWidget* owner, const QString& caption, int help_context,
                             std::span<const TOptFieldInfo> fields)
    : TOptForm(owner, caption, help_context) {
    using TControl = TOptFieldInfo::TControl;
    for (const TOptFieldInfo& f : fields) {
        QWidget* control = nullptr;
        switch (f.control) {
        case TControl::kPicture:
        case TControl::kPercent:
            // Picture fields take whole-number limits, so a fraction in the table's minimum or
            // maximum is cut off here. Numeric fields get the limits unchanged.
            control = AddPictureField(Body(), f.caption, f.name, static_cast<int>(f.minimum),
                                      static_cast<int>(f.maximum), f.control == TControl::kPercent);
            break;
        case TControl::kNumeric: control = AddNumericField(Body(), f.caption, f.name, f.minimum, f.maximum); break;
        case TControl::kCheck: control = AddCheck(Body(), f.caption, f.name); break;
        }
        // Keeps the address of the caller's row, not a copy, so the table behind the span must
        // outlive the dialog.
        controls_.emplace_back(&f, control);
    }
}

void TTableOptForm::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    for (const auto& [info, control] : controls_) {
        // Whatever is not a check box is taken for a TOptEntryField by an unchecked cast. A new
        // kind of control needs its own branch here and in SaveOptions.
        if (auto* box = qobject_cast<QCheckBox*>(control))
            ReadOptionCheck(*store, box, *info->option);
        else
            ReadOptionField(*store, static_cast<TOptEntryField*>(control), *info->option);
    }
}

void TTableOptForm::SaveOptions() {
    TQVIniFile& store = *Store();
    // The check box test comes first, so a row's write mode has no effect on a check box; it only
    // chooses between text and control for entry fields.
    for (const auto& [info, control] : controls_) {
        if (auto* box = qobject_cast<QCheckBox*>(control))
            WriteCheckBoxOption(store, *info->option, box);
        else if (info->write == TOptFieldInfo::TWrite::kText)
            store.WriteOptionText(*info->option, static_cast<TOptEntryField*>(control)->OptionText());
        else
            WriteOptionControl(store, *info->option, control);
    }
}

void RegisterExpansionAndTrendStudyForms() {
    RegisterExpansionStudyForms();
    RegisterTrendStudyForms();
}
