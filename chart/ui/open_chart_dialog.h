// open_chart_dialog.h — "Load a Data File": the modal dialog in which the user
// picks a chart of a portfolio, optionally converts daily bars to weekly,
// monthly or quarterly ones, optionally makes a spread, ratio or product of
// two charts with three factors, and optionally picks an indicator template.
// The lists come from the data folder's portfolio and chart tables; the last
// portfolio, chart and template choice are remembered in QV.INI [Open]. The
// dialog also serves the chart model when a chart record has gone missing.
#pragma once
#include "chart/chart_catalog.h"
#include "core/open_chart_dialog.h"

#include <QDialog>

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

// One of the two charts of a spread.
struct TSpreadFile {
    int32_t chart_no = -1;
    std::string name, vendor, dir, file;
};

// What the caller reads after OK.
struct TOpenChartChoice {
    int32_t chart_no = 0;
    char bar_type = 'D';
    std::string name, vendor;
    bool is_spread = false;
    std::array<TSpreadFile, 2> spread;
    char operation = '-';
    std::array<double, 3> factors{1.0, 1.0, 1.0};
    bool use_template = false;
    std::string template_path;
};

class TfrmOpenChart : public QDialog, public TOpenChartDialog {
    Q_OBJECT
public:
    // Reads the tables of `db_folder` (the data folder when empty); a table
    // that cannot be read is logged and its list stays empty.
    explicit TfrmOpenChart(QWidget* owner = nullptr, const std::string& db_folder = {});
    ~TfrmOpenChart() override;

    // ---- TOpenChartDialog ----
    int ShowModal() override;
    int32_t GetChartNo() override { return Choice().chart_no; }

    // Modal without the spread and template panels (the overlays dialog).
    int ShowWithoutSpreadAndTemplate();

    // The results as the controls hold them now.
    TOpenChartChoice Choice() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillPortfolios();
    void PortfolioChanged();
    void ChartChanged();
    void SetOkState();
    void SpreadChecked();
    void SelectSpreadFile(int which);
    void IncrementalSearch(const QString& text);
    void OkClick();
    void FillTemplates();
    const TChartRow* SelectedChart() const;
    int32_t SelectedPortfolio() const;
    void SelectPortfolioNumber(const std::string& number);
    void SelectChartNumber(const std::string& number);

    TChartCatalog catalog_;
    std::vector<TChartRow> shown_charts_;
    std::array<TSpreadFile, 2> spread_;
    bool can_close_ = false;

    QTableWidget* grdPortfolios = nullptr;
    QTableWidget* grdCharts = nullptr;
    QLineEdit* searchEdit = nullptr;
    QLabel* NoChartLabel = nullptr;
    QGroupBox* grpConversions = nullptr;
    QButtonGroup* conversions_ = nullptr;
    QLabel* SelectedPathText = nullptr;
    QWidget* SpreadPanel = nullptr;
    QCheckBox* chkMakeSpread = nullptr;
    QPushButton* cmdSelectDataFile1 = nullptr;
    QPushButton* cmdSelectDataFile2 = nullptr;
    QLabel* SpreadFileOneLabel = nullptr;
    QLabel* SpreadFileTwoLabel = nullptr;
    QRadioButton* SpreadDifferenceRadioButton = nullptr;
    QRadioButton* SpreadQuotientRadioButton = nullptr;
    QRadioButton* SpreadProductRadioButton = nullptr;
    std::array<QDoubleSpinBox*, 3> factor_edits_{};
    QWidget* TemplatePanel = nullptr;
    QCheckBox* useTemplateCheckBox = nullptr;
    QListWidget* templateList = nullptr;
    std::string templates_folder_;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
};

// Installs the dialog as the one the chart model shows when a chart record is missing.
void InstallOpenChartDialogMaker();
