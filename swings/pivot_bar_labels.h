// pivot_bar_labels.h — the chart's bar labels as the place where the swings
// manager puts its pivot labels: a high pivot gets a label above its bar, a
// low pivot one below, kept in date order by the bar-label set.
#pragma once
#include "swings/swings_manager.h"

class TBarLabelSet;
class TChartView;

class TBarLabelSetSink : public TPivotBarLabelSink {
public:
    TBarLabelSetSink(TChartView& view, TBarLabelSet& labels) : view_(view), labels_(labels) {}
    void AddBarLabel(bool high_kind, double date, float price) override;

private:
    TChartView& view_;
    TBarLabelSet& labels_;
};
