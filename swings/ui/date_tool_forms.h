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

// A window that fills its grid from two clicked bars, with a prompt, "Clear"
// and "Close": the click step runs 1, 2, then 3, when further clicks do
// nothing until "Clear" starts over.
class TTwoClickWindow : public TMeasuringWindow {
    Q_OBJECT
public:
    // Cells cleared, waiting for the first click.
    virtual void Reset() = 0;
    QTableWidget* Grid() const { return grid_; }
    QLabel* Prompt() const { return prompt_; }

protected:
    TTwoClickWindow(uint8_t mouse_mode, const QString& caption, int rows, int columns, QWidget* parent);

    QTableWidget* grid_;
    QLabel* prompt_;
    int step_ = 1;
};

class TTimeBetweenDatesForm : public TTwoClickWindow {
    Q_OBJECT
public:
    explicit TTimeBetweenDatesForm(QWidget* parent = nullptr);
    void Reset() override;
    void ClickBar(int bar) override;

protected:
    void Prepare(TQvChartBox& box) override;

private:
    bool calendar_days_ = false;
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

class TCompareTwoSwingsForm : public TTwoClickWindow {
    Q_OBJECT
public:
    explicit TCompareTwoSwingsForm(QWidget* parent = nullptr);
    void Reset() override;
    void ClickBar(int bar) override;

protected:
    void Prepare(TQvChartBox& box) override;

private:
    void FillRow(int row, const TSwingMeasure& swing);

    bool calendar_days_ = false;
    TSwingMeasure first_;
};
