// maosc_form.h — "Moving Avg Oscillator": the option panel of the moving-
// average oscillator in a time-study pane. Every change of a control
// rebuilds the oscillator at once, so the pane shows the result while the
// panel is open; OK writes QvDesk.Ini [MAOSC], Cancel closes the pane.
#pragma once
#include "studies/ui/indicator_base_form.h"
#include "studies/ui/maosc_analysis.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

class TfrmTImaosc : public TTimeWindowIndicatorBaseForm {
    Q_OBJECT
public:
    explicit TfrmTImaosc(QWidget* parent = nullptr);

    // The pane's oscillator's settings when it shows one, else the section's.
    void AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box) override;
    void ReadChoicesAndRedraw() override;
    // The three lengths together must stay below the bar count.
    bool Validate() override;
    void SaveSettings() override;

    TMaOscSettings Settings() const;

private:
    void ShowSettings(const TMaOscSettings& s);
    void EnableSignal();

    QSpinBox* fast_ = nullptr;
    QSpinBox* slow_ = nullptr;
    QSpinBox* signal_ = nullptr;
    QComboBox* price_type_ = nullptr;
    QComboBox* ma_type_ = nullptr;
    QCheckBox* draw_signal_ = nullptr;
    QRadioButton* ma_lines_ = nullptr;
    QRadioButton* histogram_ = nullptr;
};

// The panel attached to a chart window's time-study pane (window may be
// none), ready to be shown modally; the tag its registry knows it by.
inline constexpr const char* kMaOscTag = "maosc";
std::unique_ptr<TfrmTImaosc> MakeMaOscPanel(TChartChildWindow* window, TQvTimeStudyBox& box, QWidget* owner);
