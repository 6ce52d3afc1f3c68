// alert_test_charts.h — daily charts the alert tests build in memory: one
// from given closes (each bar half a point either side of its close), and
// the closes of two cycles inside each other, a slow swing of 150 bars that
// sets a weekly oscillator state and a fast one of 24 bars that crosses the
// daily lines, so dual-time-frame reversals of both kinds occur. And the
// pane a dual-time-frame backtest scores, counting its repaints.
#pragma once
#include "core/chart.h"
#include "live/alerts.h"
#include "studies/study.h"

#include <cmath>
#include <memory>
#include <vector>

inline std::unique_ptr<TChart> AlertTestChart(const std::vector<float>& closes, char interval = 'D') {
    std::vector<TBar> bars;
    double day = 45000;
    for (float c : closes) {
        TBar b;
        b.Date = day++;
        b.Open = c;
        b.High = c + 0.5f;
        b.Low = c - 0.5f;
        b.Close = c;
        bars.push_back(b);
    }
    return TChart::CreateFromBars(interval, 2, bars);
}

inline std::vector<float> AlertWaveCloses(int count) {
    std::vector<float> closes;
    for (int i = 0; i < count; ++i)
        closes.push_back(100.f + 20.f * static_cast<float>(std::sin(i * 2 * M_PI / 150)) +
                         6.f * static_cast<float>(std::sin(i * 2 * M_PI / 24)));
    return closes;
}

class AlertTestPane : public IBacktestPane {
public:
    explicit AlertTestPane(TChart* chart) : chart_(chart) {}
    TChart* Chart() override { return chart_; }
    TBacktestHitList& Hits() override { return hits; }
    void Repaint() override { ++repaints; }
    TBacktestHitList hits;
    int repaints = 0;

private:
    TChart* chart_;
};
