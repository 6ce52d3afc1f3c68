// price_edit.h — the price entry control: a price in a chart's own steps as
// a whole part and a fraction, each in a borderless field with its own pair
// of spin buttons, on a white lowered panel 22 pixels high. The arithmetic is
// TPriceEntry's; this shows it and takes the user's typing and spinning.
// While one price control is being set, setting any other is ignored, so an
// owner answering a change cannot start a second round of changes.
#pragma once
#include "tools/price_entry.h"

#include "core/price_format.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

class TPriceEdit : public QFrame {
    Q_OBJECT
public:
    explicit TPriceEdit(QWidget* parent = nullptr);

    int wholeValue() const { return entry_.Whole(); }
    void SetWholeValue(int whole);
    int MaxWhole() const { return entry_.MaxWhole(); }
    void SetMaxWhole(int max_whole);
    int FractionValue() const { return entry_.Fraction(); }
    void SetFractionValue(int fraction);
    bool SpinWithCarry() const { return entry_.SpinWithCarry(); }
    void SetSpinWithCarry(bool on) { entry_.SetSpinWithCarry(on); }
    int Denominator() const { return entry_.Denominator(); }
    void SetDenominator(int denominator);
    // The steps of a chart's price format (its smallest change, in whole
    // counts of its unit and a fraction of them); without a fraction the
    // fraction field, its spin and the separator are not shown.
    void SetPriceFormat(const TPriceFormat& format);
    double Unit() const { return entry_.Unit(); }
    double Value() const { return entry_.Value(); }
    void SetValue(double value);

    QLineEdit* WholeField() const { return whole_; }
    QLineEdit* FractionField() const { return fraction_; }
    QLabel* SeparatorLabel() const { return separator_; }

    // Wide enough for a price of seven whole digits and the fraction's digits.
    QSize sizeHint() const override;

signals:
    // The value changed by a setting, typing or a spin.
    void OnChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs one change of the entry unless another price control's is under
    // way; shows the result and tells OnChange when the value moved.
    template <class F>
    void Change(F&& change);
    void Show();
    void ShowSteps();
    void LayOut();
    void WholeEdited(const QString& text);
    void TakeFractionText();

    TPriceEntry entry_;
    QLineEdit* whole_ = nullptr;
    QLineEdit* fraction_ = nullptr;
    QLabel* separator_ = nullptr;
    QWidget* whole_spin_ = nullptr;
    QWidget* fraction_spin_ = nullptr;
};
