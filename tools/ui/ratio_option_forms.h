// ratio_option_forms.h — the ratio and count dialogs of the price and time
// projection tools: the retracement, alternate and expansion price ratios,
// the two-date time ratios with their internal ratios, the price and time
// counts in three modes, and the fast Fibonacci time projections.
#pragma once
#include "core/counts_list.h"
#include "core/ratio_list.h"
#include "tools/ui/tool_option_form.h"

#include <array>

class QLabel;
class TQVRatiosWithInternal;

// What the three price ratio dialogs share; `auto_mode` (the main window's
// "Auto" check box) picks the AUTO section of the retracement and alternate
// ratios.
class TPriceRatioForm : public TToolOptionForm {
    Q_OBJECT
public:
    const std::string& Section() const { return section_; }
    TQVRatiosWithSetsSetup* Panel() const { return panel_; }
    bool AutoMode = false;

    // The section's options and rows into the controls.
    void LoadControls();

protected:
    TPriceRatioForm(const char* caption, int help, const char* extension, const char* section,
                    const char* auto_section, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void SaveControls() override;

private:
    const char* section_name_;
    const char* auto_section_;  // none for the expansion ratios
    std::string section_;
    TRatioList list_;
    TQVRatiosWithSetsSetup* panel_;
    QRadioButton *range_, *percent_, *hilo_, *closes_;
    QCheckBox *labels_, *show_all_, *reference_;
};

// "Alternate Price Projection Ratios - APP".
class TfrmPriceRatioApp : public TPriceRatioForm {
    Q_OBJECT
public:
    explicit TfrmPriceRatioApp(QWidget* parent = nullptr);
};

// "Price Retracement Ratios - RET".
class TfrmPriceRatioRet : public TPriceRatioForm {
    Q_OBJECT
public:
    explicit TfrmPriceRatioRet(QWidget* parent = nullptr);
};

// "Price Expansion Ratios - EXP": always [FibPriceExpRatios], loaded when made.
class TfrmPriceRatioExp : public TPriceRatioForm {
    Q_OBJECT
public:
    explicit TfrmPriceRatioExp(QWidget* parent = nullptr);
};

// "Time Projection Ratios Using 2 Dates" [Time2Ratios]. It closes only
// through OK (when its internal ratios are valid) or Cancel.
class TfrmTratio2dates : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmTratio2dates(QWidget* parent = nullptr);

    TQVRatiosWithInternal* Panel() const { return panel_; }
    // With internal ratios in use, no checked internal row may exceed 1.
    bool ValidateInternalRatios();

public slots:
    void reject() override;

protected:
    bool Validate() override { return ValidateInternalRatios(); }
    void SaveControls() override;
    void closeEvent(QCloseEvent* e) override;

private:
    TRatioList list_;
    TQVRatiosWithInternal* panel_;
    QCheckBox *long_, *labels_;
    TWin95ColorButton* color_;
};

// "Price and Time Counts": price counts, calendar-day or bar counts, chosen
// by one of the Setup functions before it is shown.
class TfrmPriceTimeCounts : public TToolOptionForm {
    Q_OBJECT
public:
    enum class TMode { kPrice, kCalendarDays, kTradingDays };

    explicit TfrmPriceTimeCounts(QWidget* parent = nullptr);
    void SetupPriceCounts() { Setup(TMode::kPrice); }
    void SetupCDTimeCounts() { Setup(TMode::kCalendarDays); }
    void SetupTDTimeCounts() { Setup(TMode::kTradingDays); }
    TQVRatiosWithSetsSetup* Panel() const { return panel_; }

protected:
    void SaveControls() override;

private:
    void Setup(TMode mode);

    TMode mode_ = TMode::kPrice;
    TCountsList list_;
    TQVRatiosWithSetsSetup* panel_;
    QCheckBox *repeat_, *labels_, *long_, *zero_;
    QGroupBox* units_;
    QRadioButton *tick_, *whole_;
    TWin95ColorButton* color_;
};

// "Fast FibT Projections": the three automatic Fibonacci time sets, saved and
// loaded together as one named set of three files (.fft, .ffr, .ffa).
class TFastFibTProjectionsForm : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TFastFibTProjectionsForm(QWidget* parent = nullptr);

    TQVRatiosSetup* Panel(int i) const { return panels_[static_cast<size_t>(i)]; }
    QLabel* SetNameText() const { return name_; }
    void SaveSetTo(const std::string& path);
    void LoadSetFrom(const std::string& path);

protected:
    void showEvent(QShowEvent* e) override;
    void SaveControls() override;

private:
    void LoadControls();

    std::array<TQVRatiosSetup*, 3> panels_{};
    QCheckBox* labels_;
    TWin95ColorButton* color_;
    QLabel* name_;
};
