// fake_swings.h — a swings manager for the chart pane's tests: primary
// pivots at given bars of the pane's chart, alternating high and low.
#pragma once
#include "chart/chart_box_swings.h"
#include "core/chart.h"
#include "core/pivot.h"

#include <cmath>
#include <optional>
#include <vector>

// Lets a test decide where the pivots lie: the bar numbers given at construction become pivots
// once AttachChart supplies a chart, the first one a high, and the lookups then answer from that
// list by date. The bars must belong to the chart and ascend, since the searches rely on list
// order. Recompute requests are merely counted and leave the pivots where they are.
class TFakeSwings : public TChartBoxSwings {
public:
    explicit TFakeSwings(std::vector<int> bars) : bars_(std::move(bars)) {}

    void AttachChart(TChart* chart) override {
        chart_ = chart;
        // Clearing first keeps a second attach from doubling the pivots; a null chart then leaves
        // the list empty.
        pivots_.clear();
        if (!chart) return;
        bool high = true;
        for (int b : bars_) {
            pivots_.push_back(high ? TPivot::CreateHigh(chart->GetBar(b), false)
                                   : TPivot::CreateLow(chart->GetBar(b), false));
            high = !high;
        }
    }
    bool HasPrimarySwings() const override { return !pivots_.empty(); }
    bool HasReferenceSwings() const override { return false; }
    void RecomputeAndClip(double, double) override { ++recomputes; }
    // Answered as the real manager answers: copies the caller keeps.
    std::optional<TPivot> GetFirstPrimaryPivot() override {
        return pivots_.empty() ? std::nullopt : std::optional<TPivot>(pivots_.front());
    }
    std::optional<TPivot> GetLastPrimaryPivot() override {
        return pivots_.empty() ? std::nullopt : std::optional<TPivot>(pivots_.back());
    }
    std::optional<TPivot> GetPrimaryPivotBefore(double date) override {
        std::optional<TPivot> found;
        // The loop runs on so that the last match wins, the nearest earlier pivot when dates
        // ascend; one exactly on `date` does not count.
        for (const TPivot& p : pivots_)
            if (p.GetDate() < date) found = p;
        return found;
    }
    std::optional<TPivot> GetPrimaryPivotAfter(double date) override {
        for (const TPivot& p : pivots_)
            if (p.GetDate() > date) return p;
        return std::nullopt;
    }
    std::optional<TPivot> GetPrimaryPivotNearBar(int bar) override {
        if (!chart_ || pivots_.empty()) return std::nullopt;
        const double d = chart_->GetBar(bar).Date;
        const TPivot* best = &pivots_.front();
        // The strict comparison keeps the earlier pivot on a tie: with evenly dated bars and
        // pivots at 2 and 6, bar 4 yields 2.
        for (const TPivot& p : pivots_)
            if (std::fabs(p.GetDate() - d) < std::fabs(best->GetDate() - d)) best = &p;
        return *best;
    }
    bool GetSwingAtBar(int, int, int&, int& pivot_bar) override {
        pivot_bar = -1;
        return false;
    }

    int recomputes = 0;

private:
    std::vector<int> bars_;
    std::vector<TPivot> pivots_;
    TChart* chart_ = nullptr;
};
