// date_tool_forms.h — the measuring windows of the chart: "Time Between
// Dates" counts bars, calendar days, weeks and months between two clicked
// bars; "Future and Past Dates" gives the dates a number of time units
// before and after a clicked bar; "Compare Two Swings" puts two clicked
// primary swings side by side with the ratios of the second to the first.
// Each takes its clicks in its own mouse mode (see measuring_window.h).
#pragma once
#include "swings/swing_measures.h"
#include "swings/ui/measuring_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TTimeBetweenDatesForm : public TMeasuringWindow {
    Q_OBJECT
public:
    explicit TTimeBetweenDatesForm(QWidget* parent = nullptr);
    // Cells cleared, waiting for the first bar.
    void Reset();
    void ClickBar(int bar) override;

    QTableWidget* Grid() const { return grid_; }
    QLabel* Prompt() const { return prompt_; }

protected:
    void Prepare(TQvChartBox& box) override;

private:
    QTableWidget* grid_;
    QLabel* prompt_;
    QPushButton* close_;
    QPushButton* clear_;
    bool calendar_days_ = false;
    int step_ = 1;
    int first_ = 0;
};

class TfrmFuturePastDates : public TMeasuringWindow {
    Q_OBJECT
public:
    explicit TfrmFuturePastDates(QWidget* parent = nullptr);
    void ClickBar(int bar) override { SetBar(bar); }
    void SetBar(int bar);
    void Recompute();

    QLineEdit* ReferenceDate() const { return reference_; }
    QSpinBox* TimeUnits() const { return units_; }
    QLabel* TimeUnitsLabel() const { return units_label_; }
    QLineEdit* DateBefore() const { return before_; }
    QLineEdit* DateAfter() const { return after_; }

protected:
    void Prepare(TQvChartBox& box) override;

private:
    QLineEdit* reference_;
    QSpinBox* units_;
    QLabel* units_label_;
    QLineEdit* before_;
    QLineEdit* after_;
    int bar_ = 0;
};

class TCompareTwoSwingsForm : public TMeasuringWindow {
    Q_OBJECT
public:
    explicit TCompareTwoSwingsForm(QWidget* parent = nullptr);
    void Reset();
    void ClickBar(int bar) override;

    QTableWidget* Grid() const { return grid_; }
    QLabel* Prompt() const { return prompt_; }

protected:
    void Prepare(TQvChartBox& box) override;

private:
    void FillRow(int row, const TSwingMeasure& swing);

    QTableWidget* grid_;
    QLabel* prompt_;
    bool calendar_days_ = false;
    int step_ = 1;
    TSwingMeasure first_;
};
