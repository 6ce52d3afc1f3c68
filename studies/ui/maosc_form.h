// maosc_form.h — "Moving Avg Oscillator": the option panel of the moving-
// average oscillator in a time-study pane. Every change of a control
// rebuilds the oscillator at once, so the pane shows the result while the
// panel is open; OK writes QvDesk.Ini [MAOSC], Cancel takes the change back.
#pragma once
#include "studies/momentum_analyses.h"
#include "studies/ui/indicator_panel.h"

class TfrmTImaosc : public TIndicatorPanel<TTiMAOSCAnalysis> {
public:
    explicit TfrmTImaosc(QWidget* parent = nullptr);
    // The three lengths together must stay below the bar count.
    bool ValidateSettings() override;

protected:
    // Its lengths go up to the bar count itself.
    void LimitFields() override;
    void AfterFilling() override { EnableSignal(); }

private:
    // "Signal MA" and the signal length serve the histogram only.
    void EnableSignal();

    QSpinBox* fast_ = nullptr;
    QSpinBox* slow_ = nullptr;
    QSpinBox* signal_ = nullptr;
    QCheckBox* draw_signal_ = nullptr;
    QRadioButton* histogram_ = nullptr;
};
