// trend_study_forms.h — the option dialogs of the trend-filtered studies:
// GP and GP/StochRSI (a choice of trend source, "ADX and DI" or "Dynamic
// Trend Filter", that shows the chosen source's options and hides the
// other's; GP/StochRSI adds its oscillator lines with four preset length
// buttons), OSD/TC, IBNR/TC, BOOM and HVR/TBO.
#pragma once
#include "studies/trend_filtered_studies.h"
#include "studies/ui/setup_form_support.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

class TfrmGPOptions : public TOptForm {
    Q_OBJECT
public:
    explicit TfrmGPOptions(QWidget* owner);
    void Init(TQVIniFile* store) override;
    void SaveOptions() override;

protected:
    TfrmGPOptions(QWidget* owner, const QString& caption, int help_context, const TTrendOptionKeys& keys);

private:
    // Shows the chosen source's group and hides (and leaves unchecked) the other.
    void ShowTrendGroup();

    const TTrendOptionKeys& keys_;
    QRadioButton* rbADX_;
    QRadioButton* rbDTF_;
    QGroupBox* boxADX_;
    QGroupBox* boxDTF_;
    TOptEntryField* inpLength_;
    TOptEntryField* inpRef_;
    TOptEntryField* inpDTFLength_;
    TOptEntryField* inpMinUpDn_;
    TOptEntryField* inpScaler_;
};

class TfrmGPStoRSIOptions : public TfrmGPOptions {
    Q_OBJECT
public:
    explicit TfrmGPStoRSIOptions(QWidget* owner);
    void Init(TQVIniFile* store) override;
    void SaveOptions() override;

private:
    TOptEntryField* inpRSILength_;
    TOptEntryField* inpStochLength_;
    TOptEntryField* inpMA1Length_;
    TOptEntryField* inpMA2Length_;
    TOptEntryField* inpUpperPct_;
    TOptEntryField* inpLowerPct_;
    QButtonGroup* rgStochChoice_;
};

class TfrmOsdtcOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmOsdtcOptions(QWidget* owner);
};

class TfrmIBNRTC : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmIBNRTC(QWidget* owner);
};

class TfrmBoomersOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmBoomersOptions(QWidget* owner);
};

class TfrmHVRTBOOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmHVRTBOOptions(QWidget* owner);
};

// Registers the dialogs by their class names.
void RegisterTrendStudyForms();
