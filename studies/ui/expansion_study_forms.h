// expansion_study_forms.h — the option dialogs of the expansion and
// momentum studies: EB, EP, SLING and 180s, each a column of fields.
#pragma once
#include "studies/expansion_studies.h"
#include "studies/ui/setup_form_support.h"

class TfrmEbOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmEbOptions(QWidget* owner);
};

class TfrmEpOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmEpOptions(QWidget* owner);
};

class TfrmSlingOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmSlingOptions(QWidget* owner);
};

// Its three length fields are stored as typed, the percent as its value.
class TfrmS180sOptions : public TTableOptForm {
    Q_OBJECT
public:
    explicit TfrmS180sOptions(QWidget* owner);
};

// Registers the dialogs by their class names.
void RegisterExpansionStudyForms();
