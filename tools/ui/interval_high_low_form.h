// interval_high_low_form.h — "Interval High Low": for the visible bars of a
// daily chart, the open (or first close), high, low and close of every week
// or month, with their dates, rebuilt whenever the interval or "Use Closes"
// changes, and saved as comma-separated values. The main window's action
// (daily charts only) opens it for the active chart pane.
#pragma once
#include "tools/interval_high_low.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTableWidget;
class TQvChartBox;

class TIntervalHighLowForm : public QDialog {
    Q_OBJECT
public:
    TIntervalHighLowForm(TQvChartBox& box, QWidget* parent = nullptr);

    // The table as shown, header first.
    std::vector<std::vector<std::string>> Cells() const;
    // Writes the table to `path` whole or not at all; false (with a message) on failure.
    bool SaveTo(const QString& path);

private:
    void Rebuild();
    void SaveClick();

    TQvChartBox& box_;
    QComboBox* interval_ = nullptr;
    QCheckBox* use_closes_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

// Fills PendingForms().IntervalHighLow.
void InstallIntervalHighLowForm();
