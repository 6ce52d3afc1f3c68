// day_study_forms.cpp — see day_study_forms.h.
#include "studies/ui/day_study_forms.h"

#include "studies/day_studies.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVBoxLayout>

// Offers four swing degrees as radio buttons and keeps the choice in the option store. Button ids
// start at 0 and stored degrees at 1, so loading subtracts one and saving adds it back.
TfrmDay::TfrmDay(QWidget* owner) : TOptForm(owner, QString(), 4221) {
    setObjectName("TfrmDay");
    rgSwingDegree = AddRadioGroup(Body(), "Auto Swing", "rgSwingDegree",
                                  {"Short Term", "Intermediate Term", "Long Term", "Major Term"});
}

void TfrmDay::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    int32_t degree = kDaySwingDegree.Default;
    if (store) {
        TQVIniBatch batch(*store);
        degree = store->ReadOptionInteger(kDaySwingDegree);
    }
    // A stored 3 checks id 2, "Long Term"; a stored 7 finds no button and falls back to id 0.
    QAbstractButton* item = rgSwingDegree->button(degree - 1);
    (item ? item : rgSwingDegree->button(0))->setChecked(true);
}

void TfrmDay::SaveOptions() {
    if (TQVIniFile* store = Store()) store->WriteOptionInteger(kDaySwingDegree, rgSwingDegree->checkedId() + 1);
}

void RegisterDayStudyForms() {
    RegisterOptForm("TfrmDay", [](QWidget* owner) { return std::make_unique<TfrmDay>(owner); });
}
