// candle_studies.cpp — see candle_studies.h.
#include "studies/candle_studies.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/text_utils.h"
#include "studies/bar_range.h"

#include <cmath>

namespace candle_studies {

constexpr const char* kCandleNames[] = {"Hammer",        "Hanging Man",  "Inverted Hammer",
                                        "Shooting Star", "Evening Star", "Morning Star"};
// The library's thresholds: long shadow, medium shadow, small body (percent).
constexpr int32_t kLongShadow = 200;
constexpr int32_t kMediumShadow = 75;
constexpr int32_t kSmallBody = 1;

}  // namespace candle_studies

// ---- candles ----

TCandleStudy::TCandleStudy(uint8_t kind)
    : TStudy(kind < 6 ? candle_studies::kCandleNames[kind] : "", "Candle"), kind_(kind) {}

std::unique_ptr<TStudyResult> TCandleStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    Bullish = false;
    Bearish = false;
    if (bar < 1 || bar > chart.LastBarIndex()) return nullptr;
    const auto n = static_cast<std::size_t>(bar);
    for (auto* v : {&open_, &high_, &low_, &close_, &out_}) v->assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const TBar& b = chart.GetBar(static_cast<int>(i) + 1);
        open_[i] = b.Open;
        high_[i] = b.High;
        low_[i] = b.Low;
        close_[i] = b.Close;
    }
    if (!CallIndicatorD(open_.data(), high_.data(), low_.data(), close_.data(), out_.data(), bar, 1, kind_,
                        candle_studies::kLongShadow, candle_studies::kMediumShadow, candle_studies::kSmallBody, 1))
        return nullptr;
    if (out_[n - 1] == 0.0f) return nullptr;
    Bullish = true;
    auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
    result->SetPricesWithExtremes(chart, bar, Bullish, Bearish);
    return result;
}

// ---- data-file high and low ----

TCHLStudy::TCHLStudy() : TStudy("DHL", "Data File High and Low") {}

void TCHLStudy::ComputeRange(const TChart& chart, int32_t first, int32_t last) {
    const int32_t n = last - first + 1;
    HighestHigh = MaxPrice(chart, first, n, HighBar);
    LowestLow = MinPrice(chart, first, n, LowBar);
}

std::unique_ptr<TStudyResult> TCHLStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    Bullish = false;
    Bearish = false;
    if (bar < 1) return nullptr;
    ComputeRange(chart, 1, bar);
    auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
    result->BuyRefText = CutText(chart.FormatPrice(false, false, HighestHigh), kResultPriceLength);
    result->SellRefText = CutText(chart.FormatPrice(false, false, LowestLow), kResultPriceLength);
    return result;
}

int TCHLStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    hits.Clear();
    if (last < first || first < 1) return 0;
    ComputeRange(chart, first, last);
    AddStudyHit(hits, LowBar, kHitBelowLow);
    AddStudyHit(hits, HighBar, kHitAboveHighKind2);
    return hits.Count();
}

// ---- fifty-two-week high and low ----

TW52Study::TW52Study() : TStudy("W52", "Fifty-two Week High Low") { Listed = false; }

double TW52Study::YearBefore(double date_time) {
    const double day = std::floor(date_time);
    const int year = YearOfDate(day), month = MonthOfDate(day);
    int d = DayOfDate(day);
    // A year before a leap day has no 29 February: its last day of February stands in.
    if (month == 2 && d == 29) d = 28;
    return EncodeDate(year - 1, month, d) + (date_time - day);
}

std::unique_ptr<TStudyResult> TW52Study::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    Bullish = false;
    Bearish = false;
    if (bar < 1 || bar > chart.LastBarIndex()) return nullptr;
    double earlier = 0;
    try {
        earlier = YearBefore(chart.GetBar(bar).Date);
    } catch (...) {
        // A date outside the calendar's years: the window starts at the first bar.
        earlier = chart.GetBar(1).Date;
    }
    const int32_t i = std::min(chart.FindBarIndex(earlier), bar);
    const int32_t n = bar - i + 1;
    int32_t at = 0;
    auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
    result->BuyRefText = CutText(chart.FormatPrice(false, false, MaxPrice(chart, i, n, at)), kResultPriceLength);
    result->SellRefText = CutText(chart.FormatPrice(false, false, MinPrice(chart, i, n, at)), kResultPriceLength);
    return result;
}
