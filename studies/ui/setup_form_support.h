// setup_form_support.h — what the option dialogs of the setup studies share:
// filling a control from the store (an entry field gets the option's text,
// a percent field shown with its "%", a check box the option's flag), and
// a dialog made from a table of fields, one row per option, for the studies
// whose dialog is a plain column of fields and check boxes.
#pragma once
#include "core/qv_ini_file.h"
#include "studies/ui/opt_form.h"

#include <span>
#include <utility>
#include <vector>

class QCheckBox;

void ReadOptionField(const TQVIniFile& store, TOptEntryField* field, const TOptionDescriptor& option);
void ReadOptionCheck(const TQVIniFile& store, QCheckBox* box, const TOptionDescriptor& option);

// One control of a table-made dialog and how OK writes it.
struct TOptFieldInfo {
    enum class TControl { kPicture, kPercent, kNumeric, kCheck };
    enum class TWrite { kControl, kText };   // WriteOptionControl, or the field's text through WriteOptionText
    TControl control;
    const char* caption;
    const char* name;
    const TOptionDescriptor* option;
    double minimum = 0;
    double maximum = 0;
    TWrite write = TWrite::kControl;
};

class TTableOptForm : public TOptForm {
    Q_OBJECT
public:
    TTableOptForm(QWidget* owner, const QString& caption, int help_context, std::span<const TOptFieldInfo> fields);
    void Init(TQVIniFile* store) override;
    // Check boxes go through WriteCheckBoxOption.
    void SaveOptions() override;

private:
    std::vector<std::pair<const TOptFieldInfo*, QWidget*>> controls_;
};

// Registers the option dialogs of the expansion and trend-filtered studies.
void RegisterExpansionAndTrendStudyForms();
