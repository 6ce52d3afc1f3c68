// chart_colors_form.h — "Chart Colors": the colours with which the chart
// panes paint the background, bars, period markers, swings, colour bars,
// candles and wave bands, kept in QV.INI [Colors] and [WaveBand]. OK writes
// all 25 keys; Cancel writes nothing; "Defaults" only resets the choices.
// The main window's "Colors" item shows it (PendingForms().ChartColors) and
// then has the chart windows read their colours again.
#pragma once
#include <QDialog>

#include <cstdint>
#include <vector>

class TColorCombo;

// One colour of the dialog: its ini place, the default of a missing key and
// what "Defaults" gives (they differ for three wave bands).
struct TChartColorKey {
    const char* control;
    const char* section;
    const char* key;
    int32_t missing_default;
    int32_t reset_default;
};
const std::vector<TChartColorKey>& ChartColorKeys();

class TChartColorsForm : public QDialog {
    Q_OBJECT
public:
    explicit TChartColorsForm(QWidget* parent = nullptr);
    // The combo of a key, by its control name.
    TColorCombo* Combo(const char* control) const;
    void SetDefaults();

protected:
    void done(int result) override;

private:
    std::vector<TColorCombo*> combos_;  // in the order of ChartColorKeys()
};

// Fills PendingForms().ChartColors.
void InstallChartColorsForm();
