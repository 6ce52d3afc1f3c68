// ann_dates_form.h — "Anniversary Statistics Report": when in the calendar
// or the trading day a pane's visible primary pivots fall, counted by month,
// weekday or time-of-day bins (swings/anniversary_stats.h), as a bar graph
// with its average line and a sortable table of the pivots, both printable,
// the table also saved as text. "Closing Bars" is kept in QV.INI [Ann Dates].
#pragma once
#include "swings/anniversary_stats.h"
#include "swings/pivot_info.h"
#include "swings/ui/stats_printing.h"
#include "tools/string_table.h"

#include <QDialog>

#include <memory>
#include <string>

class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPainter;
class QPrinter;
class QRadioButton;
class QSpinBox;
class QTableView;
class TChart;
class TStringTableModel;
class TSwingsManager;

class TfrmAnnDates : public QDialog {
    Q_OBJECT
public:
    TfrmAnnDates(QWidget* owner, TSwingsManager* manager);
    ~TfrmAnnDates() override;

    const TAnnDatesCounter& Counter() const { return counter_; }
    const TPivotInfoList* PivotList() const { return pivot_list_.get(); }
    const TStringTable& Grid() const { return grid_; }
    QChart* Graph() const { return graph_; }
    QChartView* GraphView() const { return graph_view_; }
    QBarSet* Totals() const { return totals_; }
    QBarSet* Highs() const { return highs_; }
    QBarSet* Lows() const { return lows_; }
    QLabel* HintLabel() const { return hint_; }
    bool Descending() const { return descending_; }

    // The press and release of the mouse on bar `index` of the graph.
    void BarPressed(int index);
    void BarReleased();
    // The " Pivot Date" header: ascending and descending in turn.
    void SortByHeader(int column);
    bool PrintGraph();
    bool PrintTable();
    // The table as text (the "&Save as File" button asks for the path).
    void SaveToFile(const std::string& path);

private:
    void BuildControls();
    void ModeClicked(TAnnGrouping mode);
    void ClosingBarsClicked();
    void Recompute();
    void FillTable();
    void ShowGraph();
    void SaveClick();
    std::string FormatCaption() const;
    TStatsHeaderLines HeaderLines() const;
    void PaintGraphPage(QPainter& painter, QPrinter& printer);
    void PaintTablePages(QPainter& painter, QPrinter& printer);

    TSwingsManager* manager_;
    TChart* chart_ = nullptr;
    std::unique_ptr<TPivotInfoList> pivot_list_;
    TAnnDatesCounter counter_;
    bool descending_ = false;
    TStringTable grid_{1, 10, 0};
    TStringTableModel* model_ = nullptr;

    QLabel* pivot_count_ = nullptr;
    QChart* graph_ = nullptr;
    QChartView* graph_view_ = nullptr;
    QBarSet* totals_ = nullptr;
    QBarSet* highs_ = nullptr;
    QBarSet* lows_ = nullptr;
    QLineSeries* average_ = nullptr;
    QLabel* hint_ = nullptr;
    QTableView* table_view_ = nullptr;
    QRadioButton* month_ = nullptr;
    QRadioButton* weekday_ = nullptr;
    QRadioButton* time_of_day_ = nullptr;
    QSpinBox* bin_minutes_ = nullptr;
    QLabel* interval_label_ = nullptr;
    QLabel* minutes_label_ = nullptr;
    QCheckBox* closing_bars_ = nullptr;
};

// Fills PendingForms().AnnDates with the window over a pane's swings.
void InstallAnnDatesForm();
