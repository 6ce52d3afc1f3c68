// candle_studies.cpp — see candle_studies.h.
#include "studies/candle_studies.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/text_utils.h"
#include "studies/bar_range.h"

#include <algorithm>
#include <cmath>

namespace candle_studies {

// Three studies that mark bars of a chart: six candle patterns, the high and low of the data, and
// the high and low of the year before a bar. Evaluate judges one bar and returns a result or null,
// while Scan clears the hit list and fills it for a range of bars. For candles, Evaluate takes the
// indicator library's verdict on bars 1 to the bar, whereas Scan repeats the library's arithmetic
// on precomputed shapes, so the two must keep to the same thresholds and the same rounding. The
// other two studies read their prices through MaxPrice and MinPrice over an inclusive run of bars.
constexpr const char* kCandleNames[] = {"Hammer",        "Hanging Man",  "Inverted Hammer",
                                        "Shooting Star", "Evening Star", "Morning Star"};
// The library's thresholds: long shadow, medium shadow, small body (percent).
constexpr int32_t kLongShadow = 200;
constexpr int32_t kMediumShadow = 75;
constexpr int32_t kSmallBody = 1;

// What the library's judgement of a bar rests on apart from the average
// body, computed as it computes it (singles, with products in doubles).
struct TCandleShape {
    // Kept unclassified, because whether a body is long depends on the average at the bar being
    // judged, which differs from bar to bar.
    float body = 0;          // the size of the body
    bool small = false;      // the body is above the small-body part of its bottom
    uint8_t colour = 0;      // 1 falling, 2 rising, 0 neither
    uint8_t upper = 0, lower = 0;   // shadow classes
};

// Grades a shadow against the body: 1 long, 2 medium, 3 short. With x = 2 and y = 0.75, a body of
// 1.0 makes a shadow of 2.5 class 1, one of exactly 2.0 class 2 (the first test is strict) and one
// of 0.5 class 3.
uint8_t ShadowClass(float shadow, float body, float x, float y) {
    if (static_cast<double>(shadow) > static_cast<double>(body) * x) return 1;
    if (static_cast<double>(shadow) >= static_cast<double>(body) * y) return 2;
    return 3;
}

// Reduces a bar to what CandleAt needs and no average can change, so Scan computes it once per
// bar. The casts between single and double decide borderline bars and have to stay as they are.
TCandleShape ShapeOf(const TBar& b) {
    const float x = static_cast<float>(kLongShadow * 0.01), y = static_cast<float>(kMediumShadow * 0.01);
    const float z = static_cast<float>(kSmallBody * 0.01);
    TCandleShape k;
    const float top = std::max(b.Open, b.Close), bottom = std::min(b.Open, b.Close);
    k.body = std::fabs(b.Open - b.Close);
    k.colour = b.Open > b.Close ? 1 : (b.Open < b.Close ? 2 : 0);
    // With a bottom of 100 the limit is about 1: a body of 1.5 sets the flag, one of 0.5 does not.
    k.small = static_cast<double>(k.body) > static_cast<double>(bottom) * z;
    // A bar that closes at its open has no body to measure shadows against, so one percent of its
    // price stands in: at 100 the shadows are compared with a body of about 1.
    const float shadow_body = k.colour == 0 ? static_cast<float>(static_cast<double>(z) * top) : k.body;
    k.upper = ShadowClass(b.High - top, shadow_body, x, y);
    k.lower = ShadowClass(bottom - b.Low, shadow_body, x, y);
    return k;
}

// 1 a long body (above the average), 3 a small one, 0 neither.
uint8_t BodyClass(const TCandleShape& k, float average_body) {
    // The average is tested first, so a body that is both above it and flagged small counts as
    // long. At a bottom of 100 and a body of 1.5, an average of 1 gives 1 and an average of 2
    // gives 3; a body of 0.5 under that average gives 0.
    return k.body > average_body ? 1 : k.small ? 3 : 0;
}

// The pattern `kind` at 0-based index i of the shapes, every body judged
// against `average_body`.
bool CandleAt(int kind, const std::vector<TCandleShape>& shapes, const TChart& chart, std::size_t i,
              float average_body) {
    const TCandleShape& k = shapes[i];
    const uint8_t body = BodyClass(k, average_body);
    switch (kind) {
        // For example open 101.5, close 100, high 101.6, low 96: the body is 1.5, the upper shadow
        // of 0.1 is short and the lower one of 4 exceeds 3, so with an average body of 2 the
        // pattern holds.
        case 0: return k.colour == 1 && body != 1 && k.upper == 3 && k.lower == 1;
        case 1: return k.colour == 2 && body != 1 && k.upper == 3 && k.lower == 1;
        case 2: return k.colour == 2 && body != 1 && k.upper == 1 && k.lower == 3;
        case 3: return k.colour == 2 && body == 3 && k.upper == 1 && k.lower == 3;
        case 4:
        case 5: {
            // Two earlier shapes are needed; the index is unsigned, so without this test i - 2
            // would wrap to a huge value.
            if (i < 2) return false;
            const TCandleShape& mid = shapes[i - 1];
            const TCandleShape& first = shapes[i - 2];
            // Shapes count from 0, chart bars from 1.
            const int bar = static_cast<int>(i) + 1;
            const TBar& b0 = chart.GetBar(bar), &b1 = chart.GetBar(bar - 1), &b2 = chart.GetBar(bar - 2);
            const float first_top = std::max(b2.Open, b2.Close), first_bottom = std::min(b2.Open, b2.Close);
            const float mid_top = std::max(b1.Open, b1.Close), mid_bottom = std::min(b1.Open, b1.Close);
            const double first_middle = (static_cast<double>(b2.Open) + b2.Close) / 2.0;
            const bool mid_small = BodyClass(mid, average_body) == 3;
            const bool first_long = BodyClass(first, average_body) == 1;
            // A long rising bar, a small body wholly above it, then a fall through the first
            // body's middle. With an average body of 2: first bar 100 to 104, second 105 to 106.2,
            // third falling to a close of 101, below the middle of 102.
            if (kind == 4)
                return k.colour == 1 && first.colour == 2 && mid_small && first_long && first_top < mid_bottom &&
                       b0.Close < first_middle;
            // The mirror of the case above, with two further conditions: the last body may not be
            // class 0, and the last bar must open above the middle bar's open.
            return k.colour == 2 && first.colour == 1 && body != 0 && mid_small && first_long &&
                   first_bottom > mid_top && b0.Open > b1.Open && b0.Close > first_middle;
        }
        default: return false;
    }
}

}  // namespace candle_studies

// ---- candles ----

TCandleStudy::TCandleStudy(uint8_t kind)
    : TStudy(kind < 6 ? candle_studies::kCandleNames[kind] : "", "Candle"), kind_(kind) {}

bool TCandleStudy::JudgeBars(const TChart& chart, int32_t count) {
    const auto n = static_cast<std::size_t>(count);
    // Sizes the arrays and also zeroes out_, so no mark of an earlier call survives in it.
    for (auto* v : {&open_, &high_, &low_, &close_, &out_}) v->assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const TBar& b = chart.GetBar(static_cast<int>(i) + 1);
        open_[i] = b.Open;
        high_[i] = b.High;
        low_[i] = b.Low;
        close_[i] = b.Close;
    }
    // The same three threshold constants feed ShapeOf; changing one changes both judgements
    // together.
    return CallIndicatorD(open_.data(), high_.data(), low_.data(), close_.data(), out_.data(), count, 1, kind_,
                          candle_studies::kLongShadow, candle_studies::kMediumShadow, candle_studies::kSmallBody, 1);
}

std::unique_ptr<TStudyResult> TCandleStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    Bullish = false;
    Bearish = false;
    if (bar < 1 || bar > chart.LastBarIndex()) return nullptr;
    if (!JudgeBars(chart, bar)) return nullptr;
    // Zero means no pattern; element bar - 1 belongs to the bar asked about, the last one handed
    // to the library.
    if (out_[static_cast<std::size_t>(bar) - 1] == 0.0f) return nullptr;
    Bullish = true;
    auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
    result->SetPricesWithExtremes(chart, bar, Bullish, Bearish);
    return result;
}

int TCandleStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    hits.Clear();
    Bullish = Bearish = false;
    // Only the upper end is clamped: a first below 1 does no harm, as the loops below start at bar
    // 1.
    last = std::min(last, chart.LastBarIndex());
    if (last < first || last < 1) return 0;
    // One call over the bars: where the library refuses, testing each bar
    // alone finds nothing either.
    if (!JudgeBars(chart, last)) return 0;
    // The marks in out_ are not used here, since they rest on the average body of bars 1 to last
    // and not on that of each bar's own past.
    std::vector<candle_studies::TCandleShape> shapes(static_cast<std::size_t>(last));
    for (int32_t bar = 1; bar <= last; ++bar)
        shapes[static_cast<std::size_t>(bar - 1)] = candle_studies::ShapeOf(chart.GetBar(bar));
    // The sum of the bodies of bars 1 .. bar, added up as the library adds them.
    float bodies = 0.0f;
    for (int32_t bar = 1; bar <= last; ++bar) {
        const auto i = static_cast<std::size_t>(bar - 1);
        // Rounded back to single after each addition; a sum kept in double could move the average
        // enough to flip a close comparison.
        bodies = static_cast<float>(static_cast<double>(bodies) + std::fabs(open_[i] - close_[i]));
        // Bars before the range still had to enter the sum, so the skip comes after the addition.
        if (bar < first) continue;
        // Bodies of 1, 3 and 2 give averages of 1, 2 and 2; the third body equals its average and
        // so is not long.
        const float average_body = static_cast<float>(static_cast<double>(bodies) / static_cast<double>(bar));
        if (candle_studies::CandleAt(kind_, shapes, chart, i, average_body)) AddStudyHit(hits, bar, kHitAboveHigh);
    }
    return hits.Count();
}

// ---- data-file high and low ----

TCHLStudy::TCHLStudy() : TStudy("DHL", "Data File High and Low") {}

void TCHLStudy::ComputeRange(const TChart& chart, int32_t first, int32_t last) {
    // Both ends count: bars 5 to 9 are 5 bars.
    const int32_t n = last - first + 1;
    HighestHigh = MaxPrice(chart, first, n, HighBar);
    LowestLow = MinPrice(chart, first, n, LowBar);
}

std::unique_ptr<TStudyResult> TCHLStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    Bullish = false;
    Bearish = false;
    // The range below starts at bar 1, so a smaller bar would leave it empty.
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
    // The low is added first wherever it lies, so the two hits need not be in bar order.
    AddStudyHit(hits, LowBar, kHitBelowLow);
    AddStudyHit(hits, HighBar, kHitAboveHighKind2);
    return hits.Count();
}

// ---- fifty-two-week high and low ----

TW52Study::TW52Study() : TStudy("W52", "Fifty-two Week High Low") { Listed = false; }

// Works on the whole day and adds the time of day back at the end: 15 March 2021 14:30 becomes 15
// March 2020 14:30.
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
    // Capping at the bar keeps the window at one bar or more. For bar 300 and a start found at 48,
    // n is 253.
    const int32_t i = std::min(chart.FindBarIndex(earlier), bar);
    const int32_t n = bar - i + 1;
    // MaxPrice and MinPrice report the bar of the extreme here; only the prices are wanted.
    int32_t at = 0;
    auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
    result->BuyRefText = CutText(chart.FormatPrice(false, false, MaxPrice(chart, i, n, at)), kResultPriceLength);
    result->SellRefText = CutText(chart.FormatPrice(false, false, MinPrice(chart, i, n, at)), kResultPriceLength);
    return result;
}

int TW52Study::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    hits.Clear();
    Bullish = Bearish = false;
    // Both ends are clamped to the chart, so a range reaching beyond it marks just the bars that
    // exist.
    for (int32_t bar = std::max(first, 1); bar <= std::min(last, chart.LastBarIndex()); ++bar)
        AddStudyHit(hits, bar, kHitAboveHigh);
    return hits.Count();
}
