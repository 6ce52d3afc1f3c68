// candle_studies.h — three studies without options: the candle study (one
// class for six candle patterns, judged by the indicator library), DHL (the
// highest high and lowest low of the chart's data) and W52 (the high and low
// of the year before a bar). None is listed by the trade scanner but the
// candles; W52 gives a result at every bar, so a scan marks every bar.
#pragma once
#include "studies/study.h"

#include <vector>

// 0 Hammer, 1 Hanging Man, 2 Inverted Hammer, 3 Shooting Star, 4 Evening Star, 5 Morning Star.
class TCandleStudy : public TStudy {
public:
    explicit TCandleStudy(uint8_t kind);
    // The pattern at the bar, judged over bars 1..bar; every pattern found is
    // reported as bullish with the bar's high as the buy reference.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // The marks of Evaluate at every bar in one pass: the library judges a
    // bar's body against the average body of all the bars it is given, so
    // the scan keeps that average as a running one of bars 1 .. bar.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    uint8_t CandleKind() const { return kind_; }

private:
    // Bars 1 .. count into the arrays and the library's judgement of each
    // into out_; false when the library refuses.
    bool JudgeBars(const TChart& chart, int32_t count);

    uint8_t kind_;
    std::vector<float> open_, high_, low_, close_, out_;   // reused between bars
};

class TCHLStudy : public TStudy {
public:
    TCHLStudy();
    // The range of bars first..last into the four fields.
    void ComputeRange(const TChart& chart, int32_t first, int32_t last);
    // The range of bars 1..bar: always a result, with the highest high as
    // buy and the lowest low as sell reference and no close texts.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // Two hits: kind 1 at the lowest low's bar, then kind 2 at the highest high's.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;

    float HighestHigh = 0;
    float LowestLow = 0;
    int32_t HighBar = 0;
    int32_t LowBar = 0;
};

class TW52Study : public TStudy {
public:
    TW52Study();
    // The high and low from the bar nearest the same date a year earlier to
    // the bar: always a result, kind 0.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // Every bar of first .. last on the chart, kind 0: Evaluate gives a
    // result at each, and the marks do not depend on the high and low.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    // The same day and month a year before; 29 February goes to 28 February.
    static double YearBefore(double date_time);
};
