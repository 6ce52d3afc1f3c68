// tamtick_form.h — "Tamtick Setup": how the ticks of a tick chart are grouped
// into bars (bars per day or minutes per bar) and what happens to a short
// last bar, kept in QvDesk.Ini [Tamtick]. The chart window asks it when it
// opens a tick chart; OK writes the five keys and answers what the chart
// pane uses, Cancel writes nothing and opens no tick chart.
#pragma once
#include "chart/ui/tick_setup_prompt.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class TfrmTamtick : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTamtick(QWidget* parent = nullptr);
    // What the chart pane takes from the controls (not the ini): the size of
    // the chosen mode and the merge percent, 99 in bars-per-day mode.
    TTickSetupAnswer Answer() const;

protected:
    void done(int result) override;

private:
    void ModeChanged();

    QRadioButton* bars_per_day_ = nullptr;
    QRadioButton* minutes_per_bar_ = nullptr;
    QSpinBox* bars_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QCheckBox* merge_ = nullptr;
    QSpinBox* percent_ = nullptr;
    QLabel* percent_before_ = nullptr;
    QLabel* percent_after_ = nullptr;
};

// Fills TickSetupPrompt().
void InstallTamtickForm();
