// wave_scan_form.h — "End of Wave Scan": the charts of a portfolio, or of the
// open workspace, whose newest swings complete an Elliott-wave or harmonic
// pattern, with an optional reversal-day pattern at the last bar. A click on
// a result row shows its chart with the row's swings and wave band.
#pragma once
#include "live/scan_wave.h"
#include "live/ui/scan_form_base.h"
#include "tools/string_table.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TChart;

class TWaveScanForm : public TScanFormBase {
    Q_OBJECT
public:
    explicit TWaveScanForm(QWidget* owner = nullptr);
    ~TWaveScanForm() override;

    bool WorkspaceMode() const;
    TWaveScanOptions Options() const;
    const TStringTable& Grid() const { return grid_; }
    void Scan();
    // A click on the cell of a data row (1-based) and a column.
    void ClickCell(int row, int col);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void SetMode(bool workspace);
    void ClearResults();
    void RefreshGrid();
    void UpdateButtons() override;
    void ScanOne(TChart& chart);
    void Print();
    void Export();

    QRadioButton* by_portfolio_ = nullptr;
    QRadioButton* by_workspace_ = nullptr;
    QListWidget* workspace_charts_ = nullptr;
    std::array<QCheckBox*, 4> degrees_{};
    std::array<QCheckBox*, 3> manual_{};
    QCheckBox* price_ = nullptr;
    QCheckBox* time_ = nullptr;
    std::array<QCheckBox*, kWaveCount> patterns_{};
    QListWidget* bar_patterns_ = nullptr;
    QPushButton *export_ = nullptr, *print_ = nullptr;

    std::array<TWaveBandRanges, kWaveCount> ranges_{};
    std::vector<TChart*> open_charts_;
    std::vector<TChart*> row_charts_{nullptr};
    TStringTable grid_{1, kWaveColumns};
};
