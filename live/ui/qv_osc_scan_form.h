// qv_osc_scan_form.h — "QV Dual Time Frame Momentum Reversal Scan": lists
// the daily charts of a portfolio whose weekly QV oscillator state and daily
// crossover at the scan date make a reversal. A click on a row's chart name
// asks the main window to show that chart (message 1028). Settings are
// [QVOscScan] of QV.INI, read on show and written on close.
#pragma once
#include "live/scan_qv_osc.h"
#include "live/ui/scan_form_base.h"
#include "tools/string_table.h"

#include <array>
#include <vector>

class QCheckBox;
class TDateField;
class QPushButton;
class QSpinBox;

class TQVOscillatorWeeklytoDailyScanForm : public TScanFormBase {
    Q_OBJECT
public:
    explicit TQVOscillatorWeeklytoDailyScanForm(QWidget* owner = nullptr);
    ~TQVOscillatorWeeklytoDailyScanForm() override;

    TQVOscScanSettings Settings() const;
    const TStringTable& Grid() const { return grid_; }
    // The chart number of a data row (1-based), 0 for none.
    int32_t RowChartNumber(int row) const;
    void Scan();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void RefreshGrid();
    void UpdateButtons() override;
    void CellClicked(int row, int col);
    void Print();
    void Export();
    void Paste();

    std::array<QSpinBox*, 6> weekly_{};
    std::array<QSpinBox*, 6> crossover_{};
    TDateField* date_ = nullptr;
    QCheckBox* assume_weekly_ = nullptr;
    QPushButton *export_ = nullptr, *print_ = nullptr, *paste_ = nullptr;

    TStringTable grid_{1, 4};
    std::vector<int32_t> row_charts_{0};
    bool settings_read_ = false;
};
