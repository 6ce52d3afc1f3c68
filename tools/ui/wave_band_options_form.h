// wave_band_options_form.h — "Wave Band Options": which price ranges
// (minimum, typical, maximum) of a chart pane's wave bands are shown. Each
// box shows its range's flag; OK writes every box back into the bands,
// Cancel changes nothing. The main window opens it by a right click on any
// wave-band button, for the active chart pane, and repaints the pane on OK.
#pragma once
#include <QDialog>

class QCheckBox;
class TChartBoxWaveBands;

class TWaveBandOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaveBandOptionsForm(QWidget* parent = nullptr);
    // Shows the flags of `bands` (none: the boxes as they are, changing
    // nothing) modally; the modal result.
    int Execute(TChartBoxWaveBands* bands);
    // The box of a band kind (0 "W2 or B" .. 6 "Butterfly") and range, or none.
    QCheckBox* Box(int kind, int range) const;

protected:
    void done(int result) override;

private:
    TChartBoxWaveBands* bands_ = nullptr;
    QCheckBox* boxes_[7][3] = {};
};

// The right mouse button on the wave-band buttons.
void InstallWaveBandOptions();
