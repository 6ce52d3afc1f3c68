// set_bar_prices_form.h — "Set What-If Bar Prices": the open, high, low and
// close of a chart's provisional last bar in four price controls, in the
// steps of the chart's price format. Every change of one control writes all
// four prices into the bar and has the chart recompute at once; the price
// changed stays and the others give way, so the bar written is always whole
// (its low the lowest price, its high the highest). "Remove Bar" asks for
// the bar to go.
#pragma once
#include "core/bar.h"
#include "core/price_format.h"

#include <QDialog>

#include <functional>

class TChartChildWindow;
class TPriceEdit;
class QLabel;

class TSetBarPricesForm : public QDialog {
    Q_OBJECT
public:
    // `apply` gets the bar with its new prices at every change.
    TSetBarPricesForm(QWidget* parent, const TBar& bar, const TPriceFormat& format,
                      std::function<void(const TBar&)> apply);

    // True once "Remove Bar" closed the dialog.
    bool RemoveBar() const { return remove_bar_; }
    const TBar& Bar() const { return bar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Writes the four controls into the bar, `kept` (a price selector 0 to 3,
    // or any other for none) staying as set and the others giving way, and
    // shows what the bar became.
    void Apply(TBarPriceField kept);
    void ShowBar();

    TBar bar_;
    TPriceFormat format_;
    float base_[4] = {};                     // open, high, low, close before the control in hand
    TBarPriceField base_field_ = kFieldRange; // that control (none yet)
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
