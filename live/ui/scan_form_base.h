// scan_form_base.h — what the three scan windows are made of alike: the
// roll-up caption bar, the portfolio and chart lists filled from the data
// folder's tables, the result view, Scan and Stop with the progress text
// beside them, and the scan loop that shows which chart is being read,
// skips a chart that fails and honours Stop after each chart.
#pragma once
#include "live/scan_tables.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class TQVRollBar;

class TScanFormBase : public QDialog {
    Q_OBJECT
public:
    bool Scanning() const { return scanning_; }

protected:
    TScanFormBase(QWidget* owner, const char* object_name, const char* caption);

    // The lists under "Portfolios" and `charts_label`, named for the tests.
    QVBoxLayout* AddListColumn(const char* portfolios_name, const char* charts_label, const char* charts_name);
    QTableWidget* AddResultsView(const char* name);
    // Scan, Stop and the progress text, then `right` at the row's end.
    QHBoxLayout* AddButtonRow(const char* stop_name, const std::vector<QPushButton*>& right);
    // The tables' portfolios into the list; false when they do not load.
    bool LoadPortfolioList();
    // The charts of the chosen portfolio of one type letter (0: any) into the chart list.
    void LoadChartList(char type);
    std::string PortfolioName() const;
    // Runs `one` for each of `total` charts named by `name`: the progress
    // shows which, a failure skips that chart, and Stop ends the loop after
    // the chart being read. False when stopped.
    bool ScanEach(int total, const std::function<std::string(int)>& name, const std::function<void(int)>& one);
    // The portfolio's chart list, loading each chart in `interval` (its own
    // type letter when 0); a chart that cannot be opened is logged and skipped.
    bool ScanPortfolioCharts(char interval, const std::function<void(const TChartRow&, TChart&)>& one);
    // The buttons' enabled states of the window.
    virtual void UpdateButtons() = 0;

    TQVRollBar* roll_bar_ = nullptr;
    QVBoxLayout* top_ = nullptr;
    QListWidget* portfolios_ = nullptr;
    QListWidget* charts_ = nullptr;
    QTableWidget* view_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::vector<TChartRow> chart_rows_;
    bool tables_loaded_ = false;
    bool scanning_ = false;
    bool stop_flag_ = false;
};
