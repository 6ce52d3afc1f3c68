// new_swings_form.h — "Manual Swings": the primary or reference swings of a
// chart pane built live while the user changes the minimum bars, the
// minimum swing percent and the use of closes, and saved as a named swing
// file. Each degree keeps its last values, so switching between "Primary"
// and "Reference" puts them back; a build only replaces a set when the
// parameters would change it (the manager decides), so edits survive small
// percent changes.
#pragma once
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TManualSwings;
class TQvChartBox;

class TNewSwingsForm : public QDialog {
    Q_OBJECT
public:
    // The pane's swings manager must be manual (the caller makes it so).
    TNewSwingsForm(QWidget* owner, TQvChartBox& box);
    ~TNewSwingsForm() override;

    // Builds the selected degree from the controls (skipped while busy).
    void ReadChoicesAndBuild();

    QSpinBox* MinBarsEdit = nullptr;
    QDoubleSpinBox* PrimaryMinPercentEdit = nullptr;
    QCheckBox* chkUseCloses = nullptr;
    QRadioButton* PrimaryRadioButton = nullptr;
    QRadioButton* ReferenceRadioButton = nullptr;
    QPushButton* cmdFewerBars = nullptr;
    QPushButton* cmdMoreBars = nullptr;
    QPushButton* cmdToggleBars = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TDegreeValues {
        int32_t min_bars = 1;
        double percent = 1.0;
        bool use_closes = false;
    };
    TManualSwings* Manager() const;
    bool PrimarySelected() const;
    TDegreeValues& Selected() { return PrimarySelected() ? primary_ : reference_; }
    void PutValues(const TDegreeValues& values);
    void DegreeChosen();
    void SaveClick();

    TQvChartBox& box_;
    TDegreeValues primary_;
    TDegreeValues reference_;
    bool busy_ = false;
};
