// regression_set.h — the regression channel that keeps itself up to date: a
// least-squares line from a start date to the view's last visible date with
// its standard-deviation bands, fitted again whenever the chart's bars
// change. Its options are not stored with it: a set read from a file takes
// the regression options of the settings.
#pragma once
#include "chart/line_set.h"
#include "core/tool_options.h"

class TTrend;

class TRegressionLineSet : public TLineSet {
public:
    // Fits the channel from `start_date` (Build).
    TRegressionLineSet(TChartView& view, const TRegressionOptions& options, double start_date);
    // Empty, with the options of the settings, for reading.
    explicit TRegressionLineSet(TChartView& view);
    static constexpr const char* kElementName = "regressionSet";
    const char* ElementName() const override { return kElementName; }

    // The channel lines around the trend, with this set's options and deviation.
    void AddChannelLines(const TTrend& trend);
    // Fitted again from the first line's date to the view's last visible
    // date; an empty set has no start and stays as it is.
    void Recalculate() override;

    float Slope = 0;
    float Intercept = 0;
    float StandardDeviation = 0;
    TRegressionOptions Options;

private:
    // The fit from `start_date` to the last visible date into the (empty) set;
    // the set stays empty when the fit fails.
    void Build(double start_date);
};

// The fitted price at `bar` of a least-squares fit whose first bar is
// `first_bar`. The indicator library numbers the fitted bars from 1, so its
// intercept is the price one bar before the first: the first bar's price is
// intercept + slope.
inline float RegressionPriceAt(float slope, float intercept, int first_bar, int bar) {
    return intercept + slope * static_cast<float>(bar - first_bar + 1);
}

// With ShowSDBands: a copy of the trend shifted up by UpperSDs deviations and
// one shifted down by LowerSDs, each with the extension and the options'
// colour, drawn in XOR and added to the set, upper first.
void AddRegressionChannel(const TTrend& trend, TLineSet& set, const TRegressionOptions& options,
                          uint8_t extension, float deviation);
