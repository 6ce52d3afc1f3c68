// expansion_studies.cpp — the expansion and momentum setups.
#include "studies/expansion_studies.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/price_array.h"
#include "studies/bar_range.h"
#include "studies/setup_study_support.h"

#include <algorithm>

namespace expansion_study {

// Finds four continuation setups on single bars and packs them as study results. The tests clear
// two side flags, set those that hold and return whether one does. The studies load their periods
// from the option store, pass their own Bullish and Bearish members as those flags, and build the
// result from them, so a test has to run before its result or hit mark is made. The pivot and
// snap-back tests each share one template between two forms: one computes averages for a single
// bar, the other reads averages a scan has built once for its whole stretch.
bool ExpansionBreakout(const TChart& chart, int32_t bar, int32_t length, int32_t range, bool& bullish,
                       bool& bearish) {
    bullish = bearish = false;
    // Bars count from 1. At bar == length the earliest bar looked at is 1, so a smaller bar would
    // need prices from before the chart.
    if (bar < length) return false;
    const float r = chart.GetRange(bar);
    // Written as a negation so that a range that is not a number is refused along with a zero one.
    if (!(r > 0.0f)) return false;
    const float high = chart.GetHigh(bar), low = chart.GetLow(bar);
    bullish = bearish = true;
    // At bar 100 with length 43 and range 10, j runs from 99 down to 58, which is 42 bars, and the
    // range is compared for 99 down to 91. The loop stops early once both sides are lost. A range
    // longer than the length looks no further back than the length.
    for (int32_t j = bar - 1; j > bar - length && (bullish || bearish); --j) {
        // One wider bar ends both sides at once; a bar of equal range does not.
        if (j > bar - range && chart.GetRange(j) > r) {
            bullish = bearish = false;
            break;
        }
        // An equal high or low already counts as reached, so the new extreme has to be strictly
        // beyond. Both flags survive when the bar passes the window's extremes on both sides.
        if (chart.GetHigh(j) >= high) bullish = false;
        if (chart.GetLow(j) <= low) bearish = false;
    }
    return bullish || bearish;
}

namespace {

// The pivot test with `average_at(bar, value)` giving the average.
template <typename AverageAt>
bool PivotWith(const TChart& chart, int32_t bar, int32_t length, int32_t range, AverageAt average_at, bool& bullish,
               bool& bearish) {
    // The flags are cleared before the first return, so a refused bar leaves no side from an
    // earlier call. The average is asked for after the range test, because it may cost a full
    // computation.
    bullish = bearish = false;
    if (bar < range) return false;
    int32_t widest = 0;
    // At bar 100 with range 10 this takes the widest of the 9 bars from 91 to 99. A tie passes.
    // The position handed back in widest is not needed.
    if (chart.GetRange(bar) < MaxRange(chart, bar - range + 1, range - 1, widest)) return false;
    // The average's first valid index is its period, which must come
    // before the bar so that the bar before has one too.
    if (length < 1 || length >= bar) return false;
    float a = 0, a1 = 0;
    if (!average_at(bar, a, a1)) return false;
    // Strict on both ends: an average lying exactly on the low or the high is not straddled.
    const bool straddles = chart.GetLow(bar) < a && a < chart.GetHigh(bar);
    const bool before_straddles = chart.GetLow(bar - 1) < a1 && a1 < chart.GetHigh(bar - 1);
    if (!straddles && !before_straddles) return false;
    const float close = chart.GetClose(bar);
    // The close is measured against this bar's average, also when just the bar before straddled
    // its own. A close equal to the average sets neither side, and the bar is no hit.
    bullish = close > a;
    bearish = close < a;
    return bullish || bearish;
}

}  // namespace

bool ExpansionPivot(const TChart& chart, int32_t bar, int32_t length, int32_t range, bool& bullish, bool& bearish) {
    const auto average_at = [&](int32_t at, float& a, float& a1) {
        // The arrays reach just to the tested bar, so the work grows with the bar number. That
        // suits a single test; a scan goes through the other overload.
        TPriceArray closes(at), average(at);
        closes.LoadFromChart(chart, 1, kFieldClose);
        if (!CallIndicatorA(closes.ValuePtr(1), average.ValuePtr(1), at, kSimpleAverage, length, 0, 0, 1))
            return false;
        a = average.GetValue(at);
        // The value one bar back is valid because PivotWith has already made sure that length is
        // below the bar.
        a1 = average.GetValue(at - 1);
        return true;
    };
    return PivotWith(chart, bar, length, range, average_at, bullish, bearish);
}

// The average has to have been built with the same length: here length serves for the bounds check
// alone, and a mismatch would not be noticed.
bool ExpansionPivot(const TChart& chart, int32_t bar, int32_t length, int32_t range, const TCloseAverage& average,
                    bool& bullish, bool& bearish) {
    const auto average_at = [&](int32_t at, float& a, float& a1) {
        return average.At(at, a) && average.At(at - 1, a1);
    };
    return PivotWith(chart, bar, length, range, average_at, bullish, bearish);
}

bool Slingshot(const TChart& chart, int32_t bar, int32_t length, bool& bullish, bool& bearish) {
    bullish = bearish = false;
    // The bar before must have length bars counting itself, so with 43 the first testable bar is
    // 44.
    if (!(length < bar)) return false;
    const int32_t before = bar - 1;
    int32_t index = 0;
    // The price comparison stands first, so the search over the window runs just for bars that
    // broke the bar before. Both sides can be set, when the bar before is both the highest and the
    // lowest of its window and this bar exceeds it both ways.
    bearish = chart.GetHigh(bar) > chart.GetHigh(before) && IsLowestLow(chart, before, length, index);
    bullish = chart.GetLow(bar) < chart.GetLow(before) && IsHighestHigh(chart, before, length, index);
    return bullish || bearish;
}

namespace {

// The 180 test with `averages(short_value, long_value)` giving the two
// averages at the bar; they are asked for at most once.
template <typename Averages>
bool SnapBackWith(const TChart& chart, int32_t bar, const TSnapBackRule& rule, Averages averages_at, bool& bullish,
                  bool& bearish) {
    bullish = bearish = false;
    if (bar <= 1) return false;
    const float r0 = chart.GetRange(bar);
    // A bar without range has no end zones; its close would count as both top and bottom.
    if (!(r0 > 0.0f)) return false;
    // 25 percent gives p = 0.25 and q = 0.75. A bar from 100 to 104 closing at 103.2 has c0 = 3.2,
    // at least 3, so it is in the top zone; a bar before from 98 to 102 closing at 98.8 has c1 =
    // 0.8, at most 1, so it is in the bottom zone.
    const float p = static_cast<float>(rule.percent) * 0.01f;
    const float q = 1.0f - p;
    const int32_t before = bar - 1;
    const float r1 = chart.GetRange(before);
    const float close = chart.GetClose(bar);
    const float c0 = close - chart.GetLow(bar);
    const float c1 = chart.GetClose(before) - chart.GetLow(before);
    int32_t index = 0;
    float short_average = 0, long_average = 0;
    bool computed = false;
    // Delays the averages until a side has passed its zone and filter tests, and keeps them once
    // they have been obtained.
    const auto averages = [&] {
        if (!computed) computed = averages_at(short_average, long_average);
        return computed;
    };
    if (c0 >= r0 * q && c1 <= p * r1 && (!rule.use_filter || IsHighestHigh(chart, bar, rule.extreme_length, index)))
        bullish = averages() && close > long_average && close > short_average;
    // Tried when the bullish side failed, so at most one side is set. From 50 percent on the two
    // zones meet or overlap, and the bullish side then has precedence.
    if (!bullish && c0 <= r0 * p && c1 >= r1 * q &&
        (!rule.use_filter || IsLowestLow(chart, bar, rule.extreme_length, index)))
        bearish = averages() && close < long_average && close < short_average;
    return bullish || bearish;
}

}  // namespace

bool SnapBack180(const TChart& chart, int32_t bar, const TSnapBackRule& rule, bool& bullish, bool& bearish) {
    return SnapBackWith(
        chart, bar, rule,
        [&](float& short_value, float& long_value) {
            return MovingAveragesAt(chart, bar, kSimpleAverage, rule.short_length, rule.long_length, short_value,
                                    long_value);
        },
        bullish, bearish);
}

// The rule's short and long lengths are not read in this form. The averages passed in must have
// been built with them, in that order.
bool SnapBack180(const TChart& chart, int32_t bar, const TSnapBackRule& rule, const TCloseAverage& short_average,
                 const TCloseAverage& long_average, bool& bullish, bool& bearish) {
    return SnapBackWith(
        chart, bar, rule,
        [&](float& short_value, float& long_value) {
            return MovingAveragesAt(chart, bar, short_average, long_average, short_value, long_value);
        },
        bullish, bearish);
}

}  // namespace expansion_study

// ---- the studies ----

namespace {

// A result of a setup found at `price_bar` whose scan mark shows the
// direction: above the high when bullish, below the low when bearish only.
std::unique_ptr<TStudyResult> ExpansionResult(const TStudy& study, const TChart& chart, int32_t price_bar) {
    // Reads the side flags off the study, so the caller's test must have set them just before. The
    // price bar may differ from the tested bar, as it does for the slingshot.
    auto result = setup_study::SetupResult(study, chart, price_bar, study.Bullish, study.Bearish);
    result->HitKind = study.BullishHitKind();
    return result;
}

}  // namespace

TEBStudy::TEBStudy(TQVIniFile* store) : TOptionStudy(store, {"EB", "Expansion Breakouts [tm]"}, "TfrmEbOptions") {
    // Loads at once, so a new study is ready to evaluate. A virtual call inside a constructor
    // reaches this class's own version, which is the one wanted.
    LoadOptions();
}

void TEBStudy::LoadOptions() {
    setup_study::TOptionReads read(IniFile());
    length_ = read.Integer(eb_option::kLength);
    range_ = read.Integer(eb_option::kRange);
}

std::unique_ptr<TStudyResult> TEBStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // The study's own flags are the output of the test. A bar without the setup gives a null
    // result.
    if (!expansion_study::ExpansionBreakout(chart, bar, length_, range_, Bullish, Bearish)) return nullptr;
    return ExpansionResult(*this, chart, bar);
}

TEPStudy::TEPStudy(TQVIniFile* store) : TOptionStudy(store, {"EP", "Expansion Pivots [tm]"}, "TfrmEpOptions") {
    LoadOptions();
}

void TEPStudy::LoadOptions() {
    setup_study::TOptionReads read(IniFile());
    length_ = read.Integer(ep_option::kLength);
    range_ = read.Integer(ep_option::kRange);
}

std::unique_ptr<TStudyResult> TEPStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!expansion_study::ExpansionPivot(chart, bar, length_, range_, Bullish, Bearish)) return nullptr;
    // Unlike the other three studies, this one leaves the hit kind as SetupResult gives it.
    return setup_study::SetupResult(*this, chart, bar, Bullish, Bearish);
}

TSlingStudy::TSlingStudy(TQVIniFile* store) : TOptionStudy(store, {"SLING", "Slingshots"}, "TfrmSlingOptions") {
    LoadOptions();
}

void TSlingStudy::LoadOptions() {
    setup_study::TOptionReads read(IniFile());
    length_ = read.Integer(sling_option::kLength);
}

std::unique_ptr<TStudyResult> TSlingStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!expansion_study::Slingshot(chart, bar, length_, Bullish, Bearish)) return nullptr;
    // The test looks at bar, but the result carries the prices of the bar before, whose extreme
    // the setup is about.
    return ExpansionResult(*this, chart, bar - 1);
}

T180sStudy::T180sStudy(TQVIniFile* store)
    : TOptionStudy(store, {"180s", " [tm] - Trend Snap Back Reversal"}, "TfrmS180sOptions") {
    LoadOptions();
}

void T180sStudy::LoadOptions() {
    namespace o = s180_option;
    setup_study::TOptionReads read(IniFile());
    rule_.short_length = read.Integer(o::kShort);
    rule_.long_length = read.Integer(o::kLong);
    rule_.percent = read.Integer(o::kPct);
    rule_.extreme_length = read.Integer(o::kLength);
    rule_.use_filter = read.Bool(o::kFilter);
}

std::unique_ptr<TStudyResult> T180sStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!expansion_study::SnapBack180(chart, bar, rule_, Bullish, Bearish)) return nullptr;
    // The single-bar form of the test is used here, so the averages are worked out anew on each
    // call.
    return ExpansionResult(*this, chart, bar);
}

int TEPStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    // The hits are cleared before the range is checked, so an empty or reversed stretch leaves no
    // hits of an earlier scan behind.
    hits.Clear();
    if (last < first || last < 1) return 0;
    // Built over bars 1 to last, not from first, because the average at the first bar scanned
    // needs the closes before it.
    const TCloseAverage average(chart, last, expansion_study::kSimpleAverage, length_);
    for (int32_t bar = std::max(first, 1); bar <= last; ++bar)
        if (expansion_study::ExpansionPivot(chart, bar, length_, range_, average, Bullish, Bearish))
            AddStudyHit(hits, bar, kHitAboveHigh);
    return hits.Count();
}

int T180sStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    if (last < first || last < 1) return 0;
    // Both averages take their lengths from the same rule that is passed to the test below, which
    // is what the scan form relies on.
    const TCloseAverage short_average(chart, last, expansion_study::kSimpleAverage, rule_.short_length);
    const TCloseAverage long_average(chart, last, expansion_study::kSimpleAverage, rule_.long_length);
    for (int32_t bar = std::max(first, 1); bar <= last; ++bar)
        if (expansion_study::SnapBack180(chart, bar, rule_, short_average, long_average, Bullish, Bearish))
            AddStudyHit(hits, bar, BullishHitKind());
    return hits.Count();
}

// The four makers share one signature and return the base type, so a table can hold them side by
// side. The store is handed on as it comes.
std::unique_ptr<TStudy> MakeEBStudy(TQVIniFile* store) { return std::make_unique<TEBStudy>(store); }
std::unique_ptr<TStudy> MakeEPStudy(TQVIniFile* store) { return std::make_unique<TEPStudy>(store); }
std::unique_ptr<TStudy> MakeSlingStudy(TQVIniFile* store) { return std::make_unique<TSlingStudy>(store); }
std::unique_ptr<TStudy> Make180sStudy(TQVIniFile* store) { return std::make_unique<T180sStudy>(store); }
