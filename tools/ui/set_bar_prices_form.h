// set_bar_prices_form.h — "Set What-If Bar Prices": the open, high, low and
// close of a chart's provisional last bar in four price controls. Every
// change of one control writes all four prices into the bar and has the
// chart recompute at once; "Remove Bar" asks for the bar to go.
#pragma once
#include "core/bar.h"

#include <QDialog>

#include <functional>

class TChartChildWindow;
class TPriceEdit;
class QLabel;

class TSetBarPricesForm : public QDialog {
    Q_OBJECT
public:
    // `apply` gets the bar with its new prices at every change.
    TSetBarPricesForm(QWidget* parent, const TBar& bar, int denominator, std::function<void(const TBar&)> apply);

    // True once "Remove Bar" closed the dialog.
    bool RemoveBar() const { return remove_bar_; }
    const TBar& Bar() const { return bar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Apply();

    TBar bar_;
    int denominator_;
    std::function<void(const TBar&)> apply_;
    TPriceEdit* edits_[4] = {};
    QLabel* denominator_label_ = nullptr;
    bool filling_ = false;
    bool remove_bar_ = false;
};

// The chart window's what-if bar: a provisional copy of the last bar is
// appended and shown, the dialog edits its prices, and the bar goes again
// when the user chose "Remove Bar".
void ShowWhatIfDialog(TChartChildWindow& window);
