// backtest_pane.h — a chart pane as the dual-time-frame backtest sees it:
// its chart, the backtest hit list it draws (made on first use and set on
// the pane), and a repaint.
#pragma once
#include "live/alerts.h"

#include <QPointer>

#include <functional>
#include <memory>

class TQvChartBox;

class TChartBoxBacktestPane final : public IBacktestPane {
public:
    TChartBoxBacktestPane(TQvChartBox& box, std::function<void()> repaint);
    ~TChartBoxBacktestPane() override;
    TChart* Chart() override;
    TBacktestHitList& Hits() override;
    void Repaint() override;

private:
    QPointer<TQvChartBox> box_;
    std::function<void()> repaint_;
    // Scores of a pane that went away meanwhile land here.
    std::unique_ptr<TBacktestHitList> spare_;
};
