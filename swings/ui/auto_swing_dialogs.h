// auto_swing_dialogs.h — the two dialogs of automatic swings. "Setup Auto
// Swings" shows the degrees of a pane's automatic swings in a grid: the
// user picks the primary, the reference and the degrees shown, and edits
// each degree's minimum bars and ATR factor and the common ATR length; every
// change acts at once on the pane's manager and repaints the chart (there is
// no OK and no undo). "Swing updates" asks the minimum bars and percent with
// which converted automatic swings go on growing as manual swings.
#pragma once
#include "core/ui/number_field.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QSpinBox>

class QGroupBox;
class QPushButton;
class QTableWidget;
class QToolButton;
class TQvChartBox;
class TSwingsManager;

// A spin box for minimum bars, from 1; its value changes when editing ends.
class TMinBarsSpinBox : public TIntSpinBox {
    Q_OBJECT
public:
    explicit TMinBarsSpinBox(QWidget* parent = nullptr);
};

// A spin box for factors and percents; its value changes when editing ends.
class TAnySepSpinBox : public TRealSpinBox {
    Q_OBJECT
public:
    explicit TAnySepSpinBox(QWidget* parent = nullptr);
};

class TAutoSwingsSetupForm : public QDialog {
    Q_OBJECT
public:
    // Works on the pane's automatic swings manager as it is now.
    TAutoSwingsSetupForm(QWidget* owner, TQvChartBox& box);

    enum TColumn { kTitleColumn, kPriColumn, kRefColumn, kViewColumn, kMinBarsColumn, kFactorColumn };
    // Whether a mark stands in the cell (its item's check data).
    bool HasMark(int row, int column) const;
    // A click on a cell of the grid, as the user makes it.
    void ClickCell(int row, int column);
    // Degrees to rows again: marks, titles and values.
    void FillGrid();

    QTableWidget* Grid() const { return grid_; }
    QSpinBox* LengthEdit() const { return length_; }
    TMinBarsSpinBox* MinBarsEditor(int row) const;
    TAnySepSpinBox* FactorEditor(int row) const;

private:
    TSwingsManager* Manager() const;
    void Repaint();
    void LengthChanged(int value);
    void FillLength();
    // The first field (the length, then the grid's) whose text it refuses.
    QAbstractSpinBox* RefusedField() const;

    QPointer<TQvChartBox> box_;
    QTableWidget* grid_;
    QSpinBox* length_;
    int length_max_ = 2;
};

class TConvertToManualSwingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TConvertToManualSwingsForm(QWidget* owner = nullptr);

    void SetPrimaryMinBars(int n) { primary_bars_->setValue(n); }
    void SetPrimaryMinPercent(double x) { primary_pct_->setValue(x); }
    void SetReferenceMinBars(int n) { reference_bars_->setValue(n); }
    void SetReferenceMinPercent(double x) { reference_pct_->setValue(x); }
    // Hiding the reference panel shrinks the dialog by its height.
    void SetReferenceVisible(bool show);
    int GetPrimaryMinBars() const { return primary_bars_->value(); }
    double GetPrimaryMinPercent() const { return primary_pct_->value(); }
    int GetReferenceMinBars() const { return reference_bars_->value(); }
    double GetReferenceMinPercent() const { return reference_pct_->value(); }

private:
    TMinBarsSpinBox* primary_bars_;
    TAnySepSpinBox* primary_pct_;
    QGroupBox* reference_panel_;
    TMinBarsSpinBox* reference_bars_;
    TAnySepSpinBox* reference_pct_;
};

// Fills the "Setup Auto Swings" slot of the pending forms and the "Swing
// updates" question the conversion of automatic swings asks.
void InstallAutoSwingDialogs();
