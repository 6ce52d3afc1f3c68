// backtest_pane.cpp — see backtest_pane.h.
#include "live/ui/backtest_pane.h"

#include "chart/ui/chart_box.h"
#include "studies/study.h"

// The box is held through a QPointer, which turns null when the widget is destroyed, so each
// method tests it first.
TChartBoxBacktestPane::TChartBoxBacktestPane(TQvChartBox& box, std::function<void()> repaint)
    : box_(&box), repaint_(std::move(repaint)) {}

TChartBoxBacktestPane::~TChartBoxBacktestPane() = default;

TChart* TChartBoxBacktestPane::Chart() { return box_ ? box_->GetChart() : nullptr; }

TBacktestHitList& TChartBoxBacktestPane::Hits() {
    if (!box_) {
        if (!spare_) spare_ = std::make_unique<TBacktestHitList>();
        // The spare list is made once and reused, so the reference stays good as long as this
        // object lives.
        return *spare_;
    }
    // The pane may hold none, or have dropped the list since ("Clear").
    if (auto* hits = dynamic_cast<TBacktestHitList*>(box_->BacktestHits())) return *hits;
    auto list = std::make_unique<TBacktestHitList>();
    // The reference is taken before the move: ownership passes on, but the list keeps its address.
    TBacktestHitList& kept = *list;
    box_->SetBacktestHits(std::move(list));
    return kept;
}

void TChartBoxBacktestPane::Repaint() {
    // Once the box is gone, the repaint callback is not called either.
    if (!box_) return;
    if (repaint_) repaint_();
    else box_->update();
}
