// day_study_forms.h — the option dialog the seven reversal-day studies
// share: which automatic swing degree their pivots come from.
#pragma once
#include "studies/ui/opt_form.h"

class QButtonGroup;

class TfrmDay : public TOptForm {
    Q_OBJECT
public:
    explicit TfrmDay(QWidget* owner);
    // Selects the stored degree (a degree outside 1 to 4 selects the first).
    void Init(TQVIniFile* store) override;
    // Writes the selected item's number (1 to 4) as the degree.
    void SaveOptions() override;

private:
    QButtonGroup* rgSwingDegree;
};

void RegisterDayStudyForms();
