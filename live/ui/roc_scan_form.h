// roc_scan_form.h — "Roc And QV Oscillator Scan": scans the daily charts of
// a portfolio at a date for their rates of change over up to four look-backs
// and their QV oscillator states on daily, weekly and monthly bars, against
// an optional standard chart. A modeless dialog the main window keeps; its
// settings are [ROCScan] of QV.INI, read on show and written on close.
#pragma once
#include "live/scan_roc.h"
#include "live/ui/scan_form_base.h"
#include "tools/string_table.h"

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TRocAndQVOscScanForm : public TScanFormBase {
    Q_OBJECT
public:
    explicit TRocAndQVOscScanForm(QWidget* owner = nullptr);
    ~TRocAndQVOscScanForm() override;

    // The dialog's settings as its controls show them.
    TRocScanSettings Settings() const;
    const TStringTable& Grid() const { return grid_; }
    // Runs the scan (the Scan button).
    void Scan();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TOscRow {
        QCheckBox* wanted = nullptr;
        std::array<QSpinBox*, 6> fields{};  // RSI, Stoch, MA1, MA2, upper, lower
    };
    void BuildControls();
    void ApplySettings(const TRocScanSettings& s);
    void PortfolioChosen();
    void WriteHeaders();
    void RefreshGrid();
    void UpdateButtons() override;
    int32_t CellColor(int col, int row) const;
    void Print();
    void Export(bool html);
    void Paste();

    std::array<QCheckBox*, 4> show_{};
    std::array<QSpinBox*, 4> counts_{};
    std::array<QComboBox*, 4> units_{};
    std::array<TOscRow, 3> osc_{};
    QCheckBox* assume_weekly_ = nullptr;
    QCheckBox* assume_monthly_ = nullptr;
    TDateField* date_ = nullptr;
    QLineEdit* standard_name_ = nullptr;
    QPushButton *select_standard_ = nullptr, *clear_standard_ = nullptr, *print_ = nullptr, *export_csv_ = nullptr,
                *export_html_ = nullptr, *paste_ = nullptr;

    TStringTable grid_{1, kRocColumns};
    int32_t standard_no_ = 0;
    bool settings_read_ = false;
    bool exported_enabled_ = false;
};
