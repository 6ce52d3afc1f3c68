// cpp_grid_form.h — "Custom Price Projection": the detail table of a chart
// window's custom price projection (one row per price level the Fib price
// tools reported, sorted by price) with its bins shown by the price
// histogram in the window's CPP column. A click in that column highlights
// the bin under it here (the rows inside turn yellow and come into sight);
// the highlighted rows can be removed or kept alone, the table printed, and
// the projection saved under a name and loaded back.
//
// Each chart window makes its own on first use (owned by the window).
#pragma once
#include "tools/cpp_projection.h"
#include "tools/projection_grid.h"
#include "tools/string_table.h"
#include "tools/ui/table_printer.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QPushButton;
class QTableView;
class TChartChildWindow;
class TPriceHistogram;
class TRollBar;
class TCppRowsModel;

class TCPPGridForm : public QWidget, public IProjectionGrid {
    Q_OBJECT
public:
    explicit TCPPGridForm(TChartChildWindow& window);
    ~TCPPGridForm() override;

    // ---- what the price tools call in report mode ----
    void AddProjectionRow(const TProjectionRow& row) override;
    void SortByPrice() override;
    // The bins rebuilt (nothing at a bin size of 0); with bins and no
    // analysis in the window's CPP column a price histogram goes there; the
    // column repaints.
    void BuildBins() override;
    // The reported levels join the chart pane's custom price line set.
    void AddToReportSet(std::unique_ptr<TLineSet> set) override;

    void SetBinSize(double size);
    double BinSize() const { return projection_->BinSize(); }
    // Not changed, no rows, no bins, no name; the caption follows.
    void Clear();
    bool Changed() const { return projection_->Changed(); }
    // Shows the window, highlights the bin holding the price (or none),
    // scrolls to it and updates the row buttons.
    void HighlightBinAt(double price);
    void ScrollToHighlight();
    // Asks for a name and saves; false when the name was not given or the save failed.
    bool SaveWithName();
    // The saved projection's rows, bin size and name; the column's histogram takes the number.
    void LoadHistogram(int number);
    void UpdateCaption();

    const TCppProjection& Projection() const { return *projection_; }
    // The price histogram in the window's CPP column, when it shows one.
    TPriceHistogram* Histogram() const;
    TChartChildWindow& ChartWindow() const { return window_; }

    // The table as shown and printed (title row, 13 columns, the last hidden),
    // made when asked: the window shows the projection's rows themselves.
    TStringTable Table() const;
    QTableView* View() const { return view_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* KeepButton() const { return keep_; }
    QPushButton* PrintButton() const { return print_; }
    QCheckBox* BordersBox() const { return borders_; }
    TRollBar* RollBar() const { return roll_bar_; }
    // What "Print Table..." hands the table printer.
    TTablePrintOptions PrintOptions() const;
    // The top grid row shown (1 = the first data row).
    int TopRow() const;

    // How long loading a saved projection runs before it shows its
    // progress window (half a second; tests set 0).
    static void SetProgressDelayMs(int ms);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshTable();
    // Column 0 keeps its 9 X and takes whatever width the other columns leave.
    void WidenPriceColumn();
    void UpdateRowButtons();
    void EnsureHistogram();
    void RepaintColumn();
    void RemoveRows(bool keep);
    void PrintTable();
    void HeaderClicked(int section);

    TChartChildWindow& window_;
    std::shared_ptr<TCppProjection> projection_;
    TCppRowsModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    TRollBar* roll_bar_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* keep_ = nullptr;
    QPushButton* print_ = nullptr;
    QCheckBox* borders_ = nullptr;
};

// The grid window of the active chart window; none without one.
TCPPGridForm* ActiveCppGridForm();
// The chart windows' grid windows made on first use, the bin highlight, the
// "cpp" element read back, the grid loader, "Show CPP Detail..." and the
// report manager's loading of a saved price projection; once, at start-up.
void InstallCppGridForm();
