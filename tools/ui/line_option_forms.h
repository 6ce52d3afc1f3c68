// line_option_forms.h — the option dialogs of the line, angle and time tools:
// each loads its tool's settings from QvDesk.Ini when it is made, shows them,
// and on OK writes every key of the section (those no control shows as they
// were read), then its ratio panel's rows.
#pragma once
#include "core/ratio_list.h"
#include "core/tool_options.h"
#include "tools/ui/tool_option_form.h"
#include "core/ui/number_field.h"

#include <array>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

// "Type of Trend Line" [TrendOptions].
class TfrmTrendLineType : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmTrendLineType(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TTrendOptions options_;
    std::array<QRadioButton*, 4> kinds_{};
    TWin95ColorButton* color_;
};

// "Parallel line color" [ParallelOptions].
class TfrmPLMethod : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmPLMethod(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TParallelOptions options_;
    TWin95ColorButton* color_;
};

// "Regression Line Options" [RegressionOptions].
class TrlOptions : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TrlOptions(QWidget* parent = nullptr);

    // The price-type list's position of a stored bar price selector, and back.
    static int PriceTypeIndex(int price_type);
    static int PriceTypeOfIndex(int index);

protected:
    void SaveControls() override;

private:
    TRegressionOptions options_;
    QCheckBox *bands_, *trend_;
    QDoubleSpinBox *upper_, *lower_;
    QComboBox* price_type_;
    TWin95ColorButton* color_;
};

// What the Babson and Andrews dialogs share: line counts, "Extend lines
// left", the colour and a sets panel of 10 rows in two columns.
class TPitchforkOptionsForm : public TToolOptionForm {
    Q_OBJECT
protected:
    using TToolOptionForm::TToolOptionForm;
    // Builds the shared controls from the loaded options.
    void BuildCommon(const TRatioList& options, const char* section, const char* extension, TIntRange lines,
                     int upper, int lower);
    // The shared controls back into the options.
    void StoreCommon(TRatioList& options) const;

    QSpinBox* upper_ = nullptr;
    QSpinBox* lower_ = nullptr;
    QCheckBox* extend_ = nullptr;
    TWin95ColorButton* color_ = nullptr;
    TQVRatiosWithSetsSetup* panel_ = nullptr;
};

// "Babson Line Options" [BabsonOptions].
class TfrmBabsonOptions : public TPitchforkOptionsForm {
    Q_OBJECT
public:
    explicit TfrmBabsonOptions(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TBabsonOptions options_;
};

// "Andrews Line Options" [AndrewsOptions].
class TfrmAndrewsOptions : public TPitchforkOptionsForm {
    Q_OBJECT
public:
    explicit TfrmAndrewsOptions(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TAndrewsOptions options_;
    QCheckBox* schiff_;
};

// "Cycle Accordion" [CycleAccordion].
class TCycleAccordionForm : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TCycleAccordionForm(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TCycleAccordionOptions options_;
    QSpinBox* count_;
    QCheckBox *long_, *labels_;
    TWin95ColorButton* color_;
};

// "Time Projection Ratios Using 3 Dates" [Time3Ratios].
class TfrmTratio3dates : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmTratio3dates(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TRatioList list_;
    TQVRatiosWithSetsSetup* panel_;
    QCheckBox *long_, *labels_;
    TWin95ColorButton* color_;
};

// "% of Price" [PricePctRatios]: no CurrentSet is kept.
class TfrmPctPrice : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmPctPrice(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TRatioList list_;
    TQVRatiosWithSetsSetup* panel_;
    TWin95ColorButton* color_;
};

// "Gann Angles Options" [GannOptions].
class TfrmGannAngles : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmGannAngles(QWidget* parent = nullptr);

protected:
    bool Validate() override;
    void SaveControls() override;

private:
    void UpdateEnabling();

    TRatioList list_;
    int32_t line_color_;  // no control shows it
    QGroupBox* direction_;
    QRadioButton *up_, *down_, *use_tics_, *draw_;
    TNumberField* tics_;
    QCheckBox* extend_;
    TQVRatiosWithSetsSetup* panel_;
};

// "Range  Angle Options" [RetAngleRatios].
class TfrmRaoptions : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmRaoptions(QWidget* parent = nullptr);

protected:
    void SaveControls() override;

private:
    TRatioList list_;
    TQVRatiosWithSetsSetup* panel_;
    QCheckBox *auto_, *closes_, *snap_;
};
