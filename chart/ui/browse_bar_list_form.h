// browse_bar_list_form.h — "Bars": the visible real bars of a chart pane in a
// read-only grid, with the chart's highest high and lowest low, and the
// export of the listed bars as CSV. The main window's "&View Bars" shows it
// modally for the active chart pane.
#pragma once
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class TQvChartBox;

class TBrowseBarListForm : public QDialog {
public:
    TBrowseBarListForm(QWidget* owner, TQvChartBox& pane);

    int FirstBar() const { return first_; }
    int LastBar() const { return last_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FillGrid();
    void ExportClick();

    TQvChartBox& pane_;
    int first_ = 1;
    int last_ = 0;
    QLabel* bar_count_label_ = nullptr;
    QLabel* high_label_ = nullptr;
    QLabel* low_label_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

// The form for the pane, as the main window's pending slot makes it.
std::unique_ptr<QDialog> MakeBrowseBarListForm(QWidget* owner, TQvChartBox& pane);
