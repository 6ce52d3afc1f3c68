// trend_study_forms.cpp — see trend_study_forms.h.
#include "studies/ui/trend_study_forms.h"

#include "studies/ui/setup_form_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trend_study_forms {

QBoxLayout* GroupLayout(QGroupBox* group) { return static_cast<QBoxLayout*>(group->layout()); }

}  // namespace trend_study_forms

// ---- GP ----

TfrmGPOptions::TfrmGPOptions(QWidget* owner) : TfrmGPOptions(owner, "GP Options", 4110, kGPTrendKeys) {}

TfrmGPOptions::TfrmGPOptions(QWidget* owner, const QString& caption, int help_context, const TTrendOptionKeys& keys)
    : TOptForm(owner, caption, help_context), keys_(keys) {
    using trend_study_forms::GroupLayout;
    Body()->addWidget(new QLabel("For trend determination, use:", this));
    rbADX_ = new QRadioButton("ADX and DI", this);
    rbADX_->setObjectName("rbADX");
    rbDTF_ = new QRadioButton("Dynamic Trend Filter", this);
    rbDTF_->setObjectName("rbDTF");
    auto* choice = new QButtonGroup(this);
    choice->addButton(rbADX_);
    choice->addButton(rbDTF_);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbADX_);
    radios->addWidget(rbDTF_);
    Body()->addLayout(radios);

    boxADX_ = AddGroup(Body(), "ADX options", "boxADX");
    inpLength_ = AddPictureField(GroupLayout(boxADX_), "&Length", "inpLength", 2, 99);
    inpRef_ = AddPictureField(GroupLayout(boxADX_), "&Ref Line", "inpRef", 1, 99);
    boxDTF_ = AddGroup(Body(), "DTF options", "boxDTF");
    inpDTFLength_ = AddPictureField(GroupLayout(boxDTF_), "&Length", "inpDTFLength", 2, 999);
    inpMinUpDn_ = AddPictureField(GroupLayout(boxDTF_), "&Min", "inpMinUpDn", 1, 99);
    inpScaler_ = AddNumericField(GroupLayout(boxDTF_), "&Scaler", "inpScaler", 0.1, 0.5);

    rbADX_->setChecked(true);
    ShowTrendGroup();
    connect(rbADX_, &QRadioButton::toggled, this, [this] { ShowTrendGroup(); });
}

void TfrmGPOptions::ShowTrendGroup() {
    const bool adx = rbADX_->isChecked();
    boxADX_->setVisible(adx);
    boxDTF_->setVisible(!adx);
    // A hidden group's fields are not checked on OK either.
    boxADX_->setEnabled(adx);
    boxDTF_->setEnabled(!adx);
}

void TfrmGPOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    (store->ReadOptionInteger(keys_.trend) != 0 ? rbDTF_ : rbADX_)->setChecked(true);
    ReadOptionField(*store, inpLength_, keys_.adx_length);
    ReadOptionField(*store, inpRef_, keys_.ref);
    ReadOptionField(*store, inpDTFLength_, keys_.dtf_length);
    ReadOptionField(*store, inpMinUpDn_, keys_.min_up_dn);
    ReadOptionField(*store, inpScaler_, keys_.scaler);
    ShowTrendGroup();
}

void TfrmGPOptions::SaveOptions() {
    TQVIniFile& store = *Store();
    store.WriteOptionInteger(keys_.trend, rbADX_->isChecked() ? 0 : 1);
    WriteOptionControl(store, keys_.adx_length, inpLength_);
    WriteOptionControl(store, keys_.ref, inpRef_);
    WriteOptionControl(store, keys_.dtf_length, inpDTFLength_);
    WriteOptionControl(store, keys_.min_up_dn, inpMinUpDn_);
    WriteOptionControl(store, keys_.scaler, inpScaler_);
}

// ---- GP/StochRSI ----

TfrmGPStoRSIOptions::TfrmGPStoRSIOptions(QWidget* owner)
    : TfrmGPOptions(owner, "Gann Pullback with Stochastic RSI", 4115, kGPStoRSITrendKeys) {
    using trend_study_forms::GroupLayout;
    QGroupBox* box = AddGroup(Body(), "Stochastic RSI options", "boxStochRSI");
    inpRSILength_ = AddPictureField(GroupLayout(box), "&RSI Length:", "inpRSILength", 2, 999);
    inpStochLength_ = AddPictureField(GroupLayout(box), "&Stoch Length:", "inpStochLength", 2, 999);
    inpMA1Length_ = AddPictureField(GroupLayout(box), "&MA 1 Length:", "inpMA1Length", 2, 999);
    inpMA2Length_ = AddPictureField(GroupLayout(box), "&MA 2 Length:", "inpMA2Length", 2, 999);
    inpUpperPct_ = AddPictureField(GroupLayout(box), "&Upper Band:", "inpUpperPct", 1, 99, true);
    inpLowerPct_ = AddPictureField(GroupLayout(box), "&Lower Band:", "inpLowerPct", 1, 99, true);
    struct Preset {
        const char* caption;
        int rsi, stoch, ma1, ma2;
    };
    static const Preset kPresets[] = {
        {"34 21 13  13", 34, 21, 13, 13},
        {"21 13  8  8", 21, 13, 8, 8},
        {"13  8  5  5", 13, 8, 5, 5},
        {"8  5  3  3", 8, 5, 3, 3},
    };
    auto* presets = new QHBoxLayout;
    int n = 0;
    for (const Preset& p : kPresets) {
        auto* button = new QPushButton(p.caption, box);
        button->setObjectName(QString("btnPreset%1").arg(++n));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, p] {
            inpRSILength_->setText(QString::number(p.rsi));
            inpStochLength_->setText(QString::number(p.stoch));
            inpMA1Length_->setText(QString::number(p.ma1));
            inpMA2Length_->setText(QString::number(p.ma2));
        });
        presets->addWidget(button);
    }
    GroupLayout(box)->addLayout(presets);
    rgStochChoice_ = AddRadioGroup(Body(), "Use:", "rgStochChoice",
                                   {"Stochastic RSI", "Mov Avg 1 Stoch RSI", "Mov Avg 2 Stoch RSI"});
    rgStochChoice_->button(0)->setChecked(true);
}

void TfrmGPStoRSIOptions::Init(TQVIniFile* store) {
    TfrmGPOptions::Init(store);
    if (!store) return;
    namespace o = gp_stochrsi_option;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpRSILength_, o::kRSILength);
    ReadOptionField(*store, inpStochLength_, o::kStoLength);
    ReadOptionField(*store, inpMA1Length_, o::kMA1Length);
    ReadOptionField(*store, inpMA2Length_, o::kMA2Length);
    ReadOptionField(*store, inpUpperPct_, o::kUpperPct);
    ReadOptionField(*store, inpLowerPct_, o::kLowerPct);
    const int choice = store->ReadOptionInteger(o::kChoice);
    if (QAbstractButton* b = rgStochChoice_->button(choice)) b->setChecked(true);
}

void TfrmGPStoRSIOptions::SaveOptions() {
    TfrmGPOptions::SaveOptions();
    namespace o = gp_stochrsi_option;
    TQVIniFile& store = *Store();
    WriteOptionControl(store, o::kRSILength, inpRSILength_);
    WriteOptionControl(store, o::kStoLength, inpStochLength_);
    WriteOptionControl(store, o::kMA1Length, inpMA1Length_);
    WriteOptionControl(store, o::kMA2Length, inpMA2Length_);
    WriteOptionControl(store, o::kUpperPct, inpUpperPct_);
    WriteOptionControl(store, o::kLowerPct, inpLowerPct_);
    store.WriteOptionInteger(o::kChoice, std::max(rgStochChoice_->checkedId(), 0));
}

// ---- OSD/TC ----

TfrmOsdtcOptions::TfrmOsdtcOptions(QWidget* owner) : TOptForm(owner, "Outside Day Trend Continuation", 4100) {
    inpLength_ = AddPictureField(Body(), "&Length", "inpLength", 2, 999);
    inpMinUpDn_ = AddPictureField(Body(), "&Min", "inpMinUpDn", 1, 99);
    inpScaler_ = AddNumericField(Body(), "&Scaler", "inpScaler", 0.1, 0.5);
}

void TfrmOsdtcOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpLength_, osdtc_option::kLength);
    ReadOptionField(*store, inpMinUpDn_, osdtc_option::kMinUpDn);
    ReadOptionField(*store, inpScaler_, osdtc_option::kScaler);
}

void TfrmOsdtcOptions::SaveOptions() {
    // This dialog stores its fields' texts as typed.
    TQVIniFile& store = *Store();
    store.WriteOptionText(osdtc_option::kLength, inpLength_->text().toStdString());
    store.WriteOptionText(osdtc_option::kMinUpDn, inpMinUpDn_->text().toStdString());
    store.WriteOptionText(osdtc_option::kScaler, inpScaler_->text().toStdString());
}

// ---- IBNR/TC ----

TfrmIBNRTC::TfrmIBNRTC(QWidget* owner) : TOptForm(owner, "IBNR w/ Trend Continuation", 4220) {
    inpDTFLength_ = AddPictureField(Body(), "&Length", "inpDTFLength", 2, 999);
    inpMinUpDn_ = AddPictureField(Body(), "&Min", "inpMinUpDn", 1, 99);
    inpScaler_ = AddNumericField(Body(), "&Scaler", "inpScaler", 0.1, 0.5);
    inpNRLength_ = AddPictureField(Body(), "&NR Length: ", "inpNRLength", 1, 99);
    cbPrevBar_ = AddCheck(Body(), "Prev Bar", "cbPrevBar");
}

void TfrmIBNRTC::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    namespace o = ibnrtc_option;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpDTFLength_, o::kDTFLength);
    ReadOptionField(*store, inpMinUpDn_, o::kMinUpDn);
    ReadOptionField(*store, inpScaler_, o::kScaler);
    ReadOptionField(*store, inpNRLength_, o::kNRLength);
    ReadOptionCheck(*store, cbPrevBar_, o::kPrevBar);
}

void TfrmIBNRTC::SaveOptions() {
    namespace o = ibnrtc_option;
    TQVIniFile& store = *Store();
    WriteOptionControl(store, o::kDTFLength, inpDTFLength_);
    WriteOptionControl(store, o::kMinUpDn, inpMinUpDn_);
    WriteOptionControl(store, o::kScaler, inpScaler_);
    WriteOptionControl(store, o::kNRLength, inpNRLength_);
    WriteCheckBoxOption(store, o::kPrevBar, cbPrevBar_);
}

// ---- BOOM ----

TfrmBoomersOptions::TfrmBoomersOptions(QWidget* owner) : TOptForm(owner, "Zovevid Options", 4120) {
    inpLength_ = AddPictureField(Body(), "&Length", "inpLength", 2, 99);
    inpRef_ = AddPictureField(Body(), "&Ref Line", "inpRef", 1, 99);
    chkUseTrendRule_ = AddCheck(Body(), "Use trend rule", "chkUseTrendRule");
}

void TfrmBoomersOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpLength_, boom_option::kLength);
    ReadOptionField(*store, inpRef_, boom_option::kRef);
    ReadOptionCheck(*store, chkUseTrendRule_, boom_option::kUseTrendRule);
}

void TfrmBoomersOptions::SaveOptions() {
    TQVIniFile& store = *Store();
    WriteOptionControl(store, boom_option::kLength, inpLength_);
    WriteOptionControl(store, boom_option::kRef, inpRef_);
    WriteCheckBoxOption(store, boom_option::kUseTrendRule, chkUseTrendRule_);
}

// ---- HVR/TBO ----

TfrmHVRTBOOptions::TfrmHVRTBOOptions(QWidget* owner) : TOptForm(owner, "HVR / TBO Options", 4170) {
    inpShort_ = AddPictureField(Body(), "&Short", "inpShort", 1, 99);
    inpLong_ = AddPictureField(Body(), "&Long", "inpLong", 1, 999);
    inpLength_ = AddPictureField(Body(), "&Length", "inpLength", 2, 99);
    inpRef_ = AddPictureField(Body(), "&Ref Line", "inpRef", 1, 99);
    inpPct_ = AddPictureField(Body(), "&Ratio", "inpPct", 1, 99, true);
}

void TfrmHVRTBOOptions::Init(TQVIniFile* store) {
    TOptForm::Init(store);
    if (!store) return;
    namespace o = hvrtbo_option;
    TQVIniBatch batch(*store);
    ReadOptionField(*store, inpShort_, o::kShort);
    ReadOptionField(*store, inpLong_, o::kLong);
    ReadOptionField(*store, inpLength_, o::kLength);
    ReadOptionField(*store, inpRef_, o::kRef);
    ReadOptionField(*store, inpPct_, o::kPct);
}

void TfrmHVRTBOOptions::SaveOptions() {
    namespace o = hvrtbo_option;
    TQVIniFile& store = *Store();
    WriteOptionControl(store, o::kShort, inpShort_);
    WriteOptionControl(store, o::kLong, inpLong_);
    WriteOptionControl(store, o::kLength, inpLength_);
    WriteOptionControl(store, o::kRef, inpRef_);
    WriteOptionControl(store, o::kPct, inpPct_);
}

void RegisterTrendStudyForms() {
    RegisterOptForm("TfrmGPOptions", [](QWidget* owner) { return std::make_unique<TfrmGPOptions>(owner); });
    RegisterOptForm("TfrmGPStoRSIOptions",
                    [](QWidget* owner) { return std::make_unique<TfrmGPStoRSIOptions>(owner); });
    RegisterOptForm("TfrmOsdtcOptions", [](QWidget* owner) { return std::make_unique<TfrmOsdtcOptions>(owner); });
    RegisterOptForm("TfrmIBNRTC", [](QWidget* owner) { return std::make_unique<TfrmIBNRTC>(owner); });
    RegisterOptForm("TfrmBoomersOptions",
                    [](QWidget* owner) { return std::make_unique<TfrmBoomersOptions>(owner); });
    RegisterOptForm("TfrmHVRTBOOptions", [](QWidget* owner) { return std::make_unique<TfrmHVRTBOOptions>(owner); });
}
