// trend_study_forms.cpp — see trend_study_forms.h.
#include "studies/ui/trend_study_forms.h"

#include <QButtonGroup>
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

// ---- the dialogs made of a column of fields ----

namespace trend_study_forms {

using TControl = TOptFieldInfo::TControl;
using TWrite = TOptFieldInfo::TWrite;

// This dialog stores its fields' texts as typed.
constexpr TOptFieldInfo kOsdtcFields[] = {
    {TControl::kPicture, "&Length", "inpLength", &osdtc_option::kLength, 2, 999, TWrite::kText},
    {TControl::kPicture, "&Min", "inpMinUpDn", &osdtc_option::kMinUpDn, 1, 99, TWrite::kText},
    {TControl::kNumeric, "&Scaler", "inpScaler", &osdtc_option::kScaler, 0.1, 0.5, TWrite::kText},
};
constexpr TOptFieldInfo kIbnrtcFields[] = {
    {TControl::kPicture, "&Length", "inpDTFLength", &ibnrtc_option::kDTFLength, 2, 999},
    {TControl::kPicture, "&Min", "inpMinUpDn", &ibnrtc_option::kMinUpDn, 1, 99},
    {TControl::kNumeric, "&Scaler", "inpScaler", &ibnrtc_option::kScaler, 0.1, 0.5},
    {TControl::kPicture, "&NR Length: ", "inpNRLength", &ibnrtc_option::kNRLength, 1, 99},
    {TControl::kCheck, "Prev Bar", "cbPrevBar", &ibnrtc_option::kPrevBar},
};
constexpr TOptFieldInfo kBoomFields[] = {
    {TControl::kPicture, "&Length", "inpLength", &boom_option::kLength, 2, 99},
    {TControl::kPicture, "&Ref Line", "inpRef", &boom_option::kRef, 1, 99},
    {TControl::kCheck, "Use trend rule", "chkUseTrendRule", &boom_option::kUseTrendRule},
};
constexpr TOptFieldInfo kHvrtboFields[] = {
    {TControl::kPicture, "&Short", "inpShort", &hvrtbo_option::kShort, 1, 99},
    {TControl::kPicture, "&Long", "inpLong", &hvrtbo_option::kLong, 1, 999},
    {TControl::kPicture, "&Length", "inpLength", &hvrtbo_option::kLength, 2, 99},
    {TControl::kPicture, "&Ref Line", "inpRef", &hvrtbo_option::kRef, 1, 99},
    {TControl::kPercent, "&Ratio", "inpPct", &hvrtbo_option::kPct, 1, 99},
};

}  // namespace trend_study_forms

TfrmOsdtcOptions::TfrmOsdtcOptions(QWidget* owner)
    : TTableOptForm(owner, "Outside Day Trend Continuation", 4100, trend_study_forms::kOsdtcFields) {}

TfrmIBNRTC::TfrmIBNRTC(QWidget* owner)
    : TTableOptForm(owner, "IBNR w/ Trend Continuation", 4220, trend_study_forms::kIbnrtcFields) {}

TfrmBoomersOptions::TfrmBoomersOptions(QWidget* owner)
    : TTableOptForm(owner, "Zovevid Options", 4120, trend_study_forms::kBoomFields) {}

TfrmHVRTBOOptions::TfrmHVRTBOOptions(QWidget* owner)
    : TTableOptForm(owner, "HVR / TBO Options", 4170, trend_study_forms::kHvrtboFields) {}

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
