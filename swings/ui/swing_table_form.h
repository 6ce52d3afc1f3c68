// swing_table_form.h — "Swings: Table  Graphs  Statistics": the primary
// swings of a chart pane's visible range as a sortable table, a histogram
// of one measure (or each swing's percent in date order) and the
// distribution statistics of advances and declines, with the text save and
// the three printouts. The window shows what swings/swing_table.h computes.
#pragma once
#include "swings/swing_table.h"
#include "swings/ui/stats_printing.h"
#include "tools/string_table.h"

#include <QDialog>

#include <memory>
#include <string>

class QBarSet;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QPainter;
class QPrinter;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TChart;
class TQvChartBox;
class TStringTableModel;
class TSwingsManager;

class TfrmSwingTable : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 10017;

    // Over the pane's swings manager (none: no pivots).
    TfrmSwingTable(QWidget* owner, TSwingsManager* manager);
    ~TfrmSwingTable() override;

    const TPivotInfoList* PivotList() const { return pivot_list_.get(); }
    int SortColumn() const { return sort_column_; }
    bool HasReference() const { return has_reference_; }
    const TStringTable& Grid() const { return grid_; }
    QTabWidget* Notebook() const { return notebook_; }
    QChart* Graph() const { return graph_; }
    QChartView* GraphView() const { return graph_view_; }
    QBarSet* Series() const { return series_; }
    QTableView* TableView() const { return table_view_; }

    // Sorts the table by a header click on a grid column.
    void SortByHeader(int column);
    // The click on bar k (0-based) of the graph.
    void GraphBarClicked(int k);
    // The three printouts on the statistics printer; false when nothing was printed.
    bool PrintTable();
    bool PrintGraph();
    bool PrintStats();
    // "&Ascii Save" to a path (the button asks for it).
    void SaveAscii(const std::string& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildTablePage();
    QWidget* BuildGraphPage();
    QWidget* BuildStatsPage();
    void SetUpGrid();
    void BuildPivotList();
    void FillTable();
    void FitNarrowColumns();
    void ShowPage(int index);
    void ShowGraph();
    void ShowStatistics();
    void PageChanging(int index);
    void SwingsChoiceClicked();
    void AsciiSaveClick();
    // The bins' ranges under their bars, upright when they do not fit side by side.
    void FitBinLabels();
    void PlaceMarks();
    std::string FormatPrice(float value) const;
    std::string SwingsUsedText(int counted, bool with_kind) const;
    // The printouts' header lines: the swings, chart and graph page's labels.
    TStatsHeaderLines GraphHeaderLines() const;
    void PaintGraphPage(QPainter& painter, QPrinter& printer);
    void PaintStatsPage(QPainter& painter, QPrinter& printer);

    TSwingsManager* manager_;
    TChart* chart_ = nullptr;
    std::unique_ptr<TPivotInfoList> pivot_list_;
    std::unique_ptr<TSwingHistogram> histogram_;
    int sort_column_ = kSwColDate;
    int grid_sort_column_ = kSwColDate;
    bool has_reference_ = false;
    int current_page_ = 0;
    TStringTable grid_{1, kSwColCount, 0};
    TStringTableModel* model_ = nullptr;

    QTabWidget* notebook_ = nullptr;
    QTableView* table_view_ = nullptr;
    QChart* graph_ = nullptr;
    QChartView* graph_view_ = nullptr;
    QBarSet* series_ = nullptr;
    std::vector<QGraphicsSimpleTextItem*> marks_;
    QSpinBox* bin_count_ = nullptr;
    QLabel* bin_count_label_ = nullptr;
    QRadioButton* advances_ = nullptr;
    QRadioButton* declines_ = nullptr;
    QLabel* graph_swing_file_ = nullptr;
    QLabel* graph_chart_name_ = nullptr;
    QLabel* graph_date_range_ = nullptr;
    QLabel* graph_swings_used_ = nullptr;
    QLabel* graph_sorted_by_ = nullptr;
    QSpinBox* lower_pct_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* bull_ = nullptr;
    QRadioButton* bear_ = nullptr;
    TSwingStatBlock stat_blocks_[2];
};

// Fills PendingForms().SwingTable with the window over a pane's swings.
void InstallSwingTableForm();
