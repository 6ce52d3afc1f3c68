// expansion_study_forms.cpp — see expansion_study_forms.h.
#include "studies/ui/expansion_study_forms.h"

#include "studies/ui/setup_form_support.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfrmLengthRangeOptions::TfrmLengthRangeOptions(QWidget* owner, const QString& caption, int help_context,
                                               const TOptionDescriptor& length, const TOptionDescriptor& range)
    : TOptForm(owner, caption, help_context), length_key_(length), range_key_(range) {
    inpLength_ = AddPictureField(Body(), "&Length", "inpLength", 5, 99);
    inpRange_ = AddPictureField(Body(), "&Range", "inpRange", 3, 99);
}

void TfrmLengthRangeOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpLength_, length_key_);
    ReadOptionField(*store, inpRange_, range_key_);
}

void TfrmLengthRangeOptions::SaveOptions() {
    WriteOptionControl(*Store(), length_key_, inpLength_);
    WriteOptionControl(*Store(), range_key_, inpRange_);
}

TfrmEbOptions::TfrmEbOptions(QWidget* owner)
    : TfrmLengthRangeOptions(owner, "Expansion  Breakout Options", 4140, eb_option::kLength, eb_option::kRange) {}

TfrmEpOptions::TfrmEpOptions(QWidget* owner)
    : TfrmLengthRangeOptions(owner, "Expansion Pivots Options", 4150, ep_option::kLength, ep_option::kRange) {}

TfrmSlingOptions::TfrmSlingOptions(QWidget* owner) : TOptForm(owner, "Slingshot Options", 4130) {
    inpLength_ = AddPictureField(Body(), "&Length:", "inpLength", 2, 99);
}

void TfrmSlingOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpLength_, sling_option::kLength);
}

void TfrmSlingOptions::SaveOptions() { WriteOptionControl(*Store(), sling_option::kLength, inpLength_); }

TfrmS180sOptions::TfrmS180sOptions(QWidget* owner) : TOptForm(owner, "180's", 4090) {
    inpShort_ = AddPictureField(Body(), "&Short MA", "inpShort", 1, 99);
    inpLong_ = AddPictureField(Body(), "&Long MA", "inpLong", 1, 99);
    inpPct_ = AddPictureField(Body(), "&Top/Bot", "inpPct", 1, 50, true);
    inpLength_ = AddPictureField(Body(), "&NH/NL", "inpLength", 1, 999);
    chkUseFilter_ = AddCheck(Body(), "Use new high/low filter", "chkUseFilter");
}

void TfrmS180sOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    namespace o = s180_option;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpShort_, o::kShort);
    ReadOptionField(*store, inpLong_, o::kLong);
    ReadOptionField(*store, inpPct_, o::kPct);
    ReadOptionField(*store, inpLength_, o::kLength);
    ReadOptionCheck(*store, chkUseFilter_, o::kFilter);
}

void TfrmS180sOptions::SaveOptions() {
    // The number fields go as typed, the percent field as its value.
    namespace o = s180_option;
    TQVIniFile& store = *Store();
    store.WriteOptionText(o::kShort, inpShort_->text().toStdString());
    store.WriteOptionText(o::kLong, inpLong_->text().toStdString());
    WriteOptionControl(store, o::kPct, inpPct_);
    store.WriteOptionText(o::kLength, inpLength_->text().toStdString());
    WriteCheckBoxOption(store, o::kFilter, chkUseFilter_);
}

void RegisterExpansionStudyForms() {
    RegisterOptForm("TfrmEbOptions", [](QWidget* owner) { return std::make_unique<TfrmEbOptions>(owner); });
    RegisterOptForm("TfrmEpOptions", [](QWidget* owner) { return std::make_unique<TfrmEpOptions>(owner); });
    RegisterOptForm("TfrmSlingOptions", [](QWidget* owner) { return std::make_unique<TfrmSlingOptions>(owner); });
    RegisterOptForm("TfrmS180sOptions", [](QWidget* owner) { return std::make_unique<TfrmS180sOptions>(owner); });
}
