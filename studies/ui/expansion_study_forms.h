// expansion_study_forms.h — the option dialogs of the expansion and
// momentum studies: EB, EP, SLING and 180s.
#pragma once
#include "studies/expansion_studies.h"
#include "studies/ui/opt_form.h"

class QCheckBox;

// EB and EP: a look-back length and a range window, each dialog on its keys.
class TfrmLengthRangeOptions : public TOptForm {
    Q_OBJECT
public:
    TfrmLengthRangeOptions(QWidget* owner, const QString& caption, int help_context, const TOptionDescriptor& length,
                           const TOptionDescriptor& range);
    void Init(TQVIniFile* store) override;
    void SaveOptions() override;

private:
    const TOptionDescriptor& length_key_;
    const TOptionDescriptor& range_key_;
    TOptEntryField* inpLength_;
    TOptEntryField* inpRange_;
};

class TfrmEbOptions : public TfrmLengthRangeOptions {
    Q_OBJECT
public:
    explicit TfrmEbOptions(QWidget* owner);
};

class TfrmEpOptions : public TfrmLengthRangeOptions {
    Q_OBJECT
public:
    explicit TfrmEpOptions(QWidget* owner);
};

class TfrmSlingOptions : public TOptForm {
    Q_OBJECT
public:
    explicit TfrmSlingOptions(QWidget* owner);
    void Init(TQVIniFile* store) override;
    void SaveOptions() override;

private:
    TOptEntryField* inpLength_;
};

class TfrmS180sOptions : public TOptForm {
    Q_OBJECT
public:
    explicit TfrmS180sOptions(QWidget* owner);
    void Init(TQVIniFile* store) override;
    void SaveOptions() override;

private:
    TOptEntryField* inpShort_;
    TOptEntryField* inpLong_;
    TOptEntryField* inpPct_;
    TOptEntryField* inpLength_;
    QCheckBox* chkUseFilter_;
};

// Registers the dialogs by their class names.
void RegisterExpansionStudyForms();
