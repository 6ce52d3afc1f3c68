// set_studies_form.h — "QV Trade Scanner": the portfolio to scan, the scan
// date on a calendar that paints its own day cells, the daily and weekly
// check lists of setup studies or alert formulas, and Scan. While a scan
// runs the window shows which chart is being read; "Cancel" (or closing the
// window) stops it after that chart, and the result window then shows the
// rows found so far.
#pragma once
#include "core/ui/day_calendar.h"
#include "portfolio/scan_lists.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;

// The calendar whose day cells are drawn here: a frame in the button-face
// colour, the shown month's cells raised (the selected one sunken), other
// cells filled, the day number centred in black.
class TScanCalendar : public TDayCalendar {
    Q_OBJECT
public:
    explicit TScanCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

class TfrmSetStudies : public QDialog {
    Q_OBJECT
public:
    // Mode 2 scans for setups, mode 3 for alerts.
    explicit TfrmSetStudies(int mode, QWidget* parent = nullptr);
    ~TfrmSetStudies() override;

    TScanLists& Lists() { return lists_; }
    bool Scanning() const { return scanning_; }
    // The "Scan" action.
    void Scan();
    // Stops a running scan after the chart being read; else closes the window.
    void CancelClicked();
    void SetScanDate(const QDate& date);
    QDate ScanDate() const;
    int HelpContext() const { return mode_ == 3 ? 105 : 4300; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void LoadPortfolios();
    void BuildLists();
    void FillListWidget(QListWidget* widget, TScanCheckList& list);
    void ItemChanged(QListWidget* widget, TScanCheckList& list, int row);
    void CheckActivePage(bool checked);
    void UpdateCaption();
    void UpdateButtons();
    int32_t SelectedPortfolio(std::string& name) const;
    bool Progress(int position, int total, const std::string& name);

    int mode_;
    TScanLists lists_;
    QLabel* mode_label_;
    QComboBox* kind_box_;
    QTableWidget* portfolios_;
    TScanCalendar* calendar_;
    QTabWidget* pages_;
    QListWidget* daily_list_;
    QListWidget* weekly_list_;
    QCheckBox* assume_complete_;
    QPushButton* scan_;
    QPushButton* cancel_;
    QLabel* progress_label_;
    QProgressBar* progress_bar_;
    bool shown_once_ = false;
    bool filling_ = false;
    bool scanning_ = false;
    bool cancel_requested_ = false;
    bool close_after_scan_ = false;
};
