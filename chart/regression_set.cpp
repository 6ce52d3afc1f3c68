// regression_set.cpp — see regression_set.h.
#include "chart/regression_set.h"

#include "chart/chart_view.h"
#include "chart/trend.h"
#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/log.h"

#include <algorithm>
#include <exception>
#include <string>

// Fits a regression from a start date to the last visible bar and keeps the result as a set of
// lines: an optional middle line and an optional band on either side. Construction and
// recalculation both go through the same build step, which leaves the set without lines when there
// is no chart or the fit fails. The start date is not kept on its own but read back from the first
// line, so it has to be fetched before the lines are cleared.
TRegressionLineSet::TRegressionLineSet(TChartView& view, const TRegressionOptions& options, double start_date)
    : TLineSet(view), Options(TRegressionOptions::CreateCopy(options)) {
    Build(start_date);
}

// The options are not stored with the set, so one read from a file takes
// those of the settings (TRegressionOptions loads them).
TRegressionLineSet::TRegressionLineSet(TChartView& view) : TLineSet(view) {}

void TRegressionLineSet::Build(double start_date) {
    const TChart* chart = Chart();
    if (!chart) return;
    const double end_date = View().GetLastVisibleDate();
    const int i1 = DateToBar(start_date), i2 = DateToBar(end_date);
    float slope = 0, intercept = 0, deviation = 0;
    try {
        // The fit writes to locals, so a failure leaves the stored slope, intercept and deviation
        // as they were.
        if (!CallRegression(*chart, i1, i2, Options.PriceType, slope, intercept, deviation)) return;
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Regression set not fitted: ") + e.what());
        return;
    }
    Slope = slope;
    Intercept = intercept;
    StandardDeviation = deviation;
    auto trend = std::make_unique<TTrend>(View(), TChartPoint{start_date, 0, 0, 0});
    trend->Point2 = TChartPoint{end_date, 0, 0, 0};
    // Prices are reckoned from the earlier of the two bars, so a start date after the last visible
    // date still has a proper origin.
    const int first_bar = std::min(i1, i2);
    trend->Point1.Price = RegressionPriceAt(slope, intercept, first_bar, i1);
    trend->Point2.Price = RegressionPriceAt(slope, intercept, first_bar, i2);
    trend->Extension = 1;
    trend->Color = 0x808000;
    // The bands are made from the trend, so this must come before the trend is moved into the set.
    AddChannelLines(*trend);
    if (Options.ShowTrendLine) Add(std::move(trend));
}

void TRegressionLineSet::AddChannelLines(const TTrend& trend) {
    AddRegressionChannel(trend, *this, Options, 1, StandardDeviation);
}

void TRegressionLineSet::Recalculate() {
    // A set without lines has no start date to build from and is left alone.
    if (items_.empty()) return;
    const double start = items_.front()->Point1.Date;
    Clear();
    Build(start);
}

void AddRegressionChannel(const TTrend& trend, TLineSet& set, const TRegressionOptions& options,
                          uint8_t extension, float deviation) {
    if (!options.ShowSDBands) return;
    const auto line = [&](float shift) {
        TChartPoint p = trend.Point1;
        p.Price += shift;
        std::unique_ptr<TTrend> l = TTrend::CreateLike(trend, p);
        l->Extension = extension;
        l->Color = options.LineColor;
        l->XorDraw();
        return l;
    };
    // The shift is in price: with a deviation of 2, UpperSDs 1.5 lifts the line by 3 and LowerSDs
    // 2 lowers it by 4.
    std::unique_ptr<TTrend> upper = line(options.UpperSDs * deviation);
    std::unique_ptr<TTrend> lower = line(-options.LowerSDs * deviation);
    set.Add(std::move(upper));
    set.Add(std::move(lower));
}
