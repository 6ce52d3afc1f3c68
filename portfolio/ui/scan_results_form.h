// scan_results_form.h — the trade scanner's result window: the rows of a
// scan in a grid that sorts itself on a click on a column heading, the
// period label, printing with or without cell borders under the window's
// caption, and the export to a CSV file.
#pragma once
#include "portfolio/scanner.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTableWidget;

class TfrmScanResults : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScanResults(QWidget* parent = nullptr);

    TScanResultGrid& Results() { return results_; }
    // The columns of the scan: count, headings, widths and alignments.
    void SetColumns(const std::vector<TScanColumn>& columns);
    void SetPeriodText(const QString& text);
    // Shows the grid's rows; the last column takes the rest of the width.
    void ShowRows();
    // Sorts by a column, ascending on the first click, then the other way.
    void SortByColumn(int column);
    bool Print();
    // The save dialog in the export folder, then the CSV file; empty when
    // cancelled. Throws with the message when the file cannot be written.
    std::string Export();

private:
    TScanResultGrid results_;
    QLabel* period_;
    QTableWidget* grid_;
    QCheckBox* borders_;
    int sorted_column_ = -1;
    bool ascending_ = true;
};
