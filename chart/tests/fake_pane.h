// fake_pane.h — a chart pane without windows for the model tests: it owns a
// chart, a display state and a view, answers the scale from the view and
// records beeps, invalidations and the transient figures drawn on it.
#pragma once
#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "chart/xor_figures.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/qv_state.h"

#include <memory>
#include <string>
#include <vector>

class TFakePane : public TGraphScale, public TChartViewHost, public TXorFigures {
public:
    TFakePane(int width, int height) { SetControlSize(width, height); state.Reset(false); }

    // TGraphScale
    float GetTopPrice() const override { return view.TopPrice; }
    float GetPriceSpan() const override { return view.PriceSpan; }
    float GetLogTop() const override { return view.LogTop; }
    float GetLogSpan() const override { return view.LogSpan; }
    float GetXOrigin() const override { return view.XOrigin; }
    float GetXSpan() const override { return view.XSpan; }
    TChart* GetChart() const override { return chart.get(); }
    bool IsLogScale() const override { return log_scale; }

    // TChartViewHost
    TQvState& GetState() override { return state; }
    TGraphScale& Scale() override { return *this; }
    void GetPriceRange(int first, int last, float& low, float& high) override {
        TakePriceRange(*chart, first, last, frozen, frozen_low, frozen_high, frozen_taken, low, high);
    }
    int HotBarNumber() const override { return hot_bar; }
    int MarkerBarNumber() const override { return marker_bar; }
    void Invalidate() override { ++invalidations; }
    void Beep() override { ++beeps; }
    TXorFigures& XorFigures() override { return *this; }
    TChartBoxSwings* PaneSwings() override { return swings; }

    // TXorFigures
    void XorLine(int x1, int y1, int x2, int y2, int32_t, bool) override {
        figures.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
                          "," + std::to_string(y2));
    }
    void XorRect(int x1, int y1, int x2, int y2, int32_t, bool) override {
        figures.push_back("rect " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
                          "," + std::to_string(y2));
    }

    std::unique_ptr<TChart> chart;
    TQvState state;
    TChartView view{*this};
    bool log_scale = false;
    bool frozen = false;
    float frozen_low = -1, frozen_high = -1;
    bool frozen_taken = false;
    int hot_bar = 0, marker_bar = 0;
    TChartBoxSwings* swings = nullptr;  // not owned
    int invalidations = 0, beeps = 0;
    std::vector<std::string> figures;
};

// `count` bars from a start date on, skipping Saturdays and Sundays for daily
// bars (`step_days` 1), or every `step_days` days; high = low + 2 around a
// rising close.
inline std::vector<TBar> MakeBars(int count, double start, double step_days = 1, float base = 100) {
    std::vector<TBar> bars;
    double d = start;
    for (int i = 0; i < count; ++i) {
        if (step_days == 1)
            while (civil::DayOfWeek(d) == 1 || civil::DayOfWeek(d) == 7) d += 1;
        TBar b;
        b.Date = d;
        b.Close = base + i;
        b.Open = b.Close - 0.5f;
        b.High = b.Close + 1;
        b.Low = b.Close - 1;
        bars.push_back(b);
        d += step_days;
    }
    return bars;
}

// Intraday bars of `minutes` each from 9:00 to 16:00 on weekdays.
inline std::vector<TBar> MakeIntradayBars(int days, int minutes, double start) {
    std::vector<TBar> bars;
    double d = start;
    float p = 50;
    for (int k = 0; k < days; ++k, d += 1) {
        while (civil::DayOfWeek(d) == 1 || civil::DayOfWeek(d) == 7) d += 1;
        for (int m = 9 * 60; m < 16 * 60; m += minutes) {
            TBar b;
            b.Date = d + m / 1440.0;
            p += 0.25f;
            b.Close = p;
            b.Open = p - 0.1f;
            b.High = p + 0.5f;
            b.Low = p - 0.5f;
            bars.push_back(b);
        }
    }
    return bars;
}
