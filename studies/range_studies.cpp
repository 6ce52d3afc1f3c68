// range_studies.cpp — see range_studies.h.
#include "studies/range_studies.h"

#include "core/chart.h"
#include "core/indicator_calls.h"
#include "core/price_array.h"
#include "studies/bar_range.h"
#include "studies/setup_study_support.h"

#include <algorithm>
#include <string>

namespace range_rules {

// Decides whether a bar is a range or volatility setup and turns hits into study results or scan
// marks. Each study's Evaluate prepares the options, passes them to one test and returns null when
// the bar is no hit. The volatility studies' Scan runs the same tests over many bars, on closes
// loaded once instead of afresh for each bar. Bar 1 is refused before the inside-bar test, which
// needs a preceding bar.
bool IsInsideNarrowRange(const TChart& chart, int32_t bar, int32_t length) {
    return bar >= 2 && IsInsideBar(chart, bar) && IsNarrowRange(chart, bar, length);
}

namespace {

// The closes of bars 1 .. bar, as a test of one bar reads them.
struct TClosesTo {
    // Sized to the tested bar, so no later close is in the series, and loaded from bar 1 so that
    // an index in it is a bar number.
    TClosesTo(const TChart& chart, int32_t bar) : closes(bar) { closes.LoadFromChart(chart, 1, kFieldClose); }
    TPriceArray closes;
};

// The volatility test comes in as a callable, so it runs only for bars that pass a range test, and
// both public overloads share this logic whatever their source of closes. Inside bar 50 gives 49,
// even when it is narrow too; a bar 50 that is only narrow gives 50. As bar is at least 2, a hit
// never gives 0.
template <typename Below>
int32_t InsideOrNarrowBar(const TChart& chart, int32_t bar, int32_t length, Below volatility_below) {
    if (bar < 2) return 0;
    const bool inside = IsInsideBar(chart, bar);
    if (!inside && !IsNarrowRange(chart, bar, length)) return 0;
    if (!volatility_below()) return 0;
    return inside ? bar - 1 : bar;
}

}  // namespace

bool IsVolatilitySqueeze(const TChart& chart, int32_t bar, int32_t short1, int32_t short2, int32_t long_length,
                         int32_t percent) {
    // Checked before the closes are loaded, so a bar too early for the long window costs no
    // loading. The overload checks again because scans call it directly.
    if (!(long_length < bar)) return false;
    TClosesTo to(chart, bar);
    return IsVolatilitySqueeze(to.closes, bar, short1, short2, long_length, percent);
}

bool IsVolatilitySqueeze(TPriceArray& closes, int32_t bar, int32_t short1, int32_t short2, int32_t long_length,
                         int32_t percent) {
    if (!(long_length < bar)) return false;
    // With percent 50 and a long volatility of 0.30 the threshold is about 0.15: short
    // volatilities of 0.12 and 0.14 pass, 0.12 and 0.16 do not.
    const float threshold =
        HistoricalVolatility(closes, bar, long_length) * static_cast<float>(percent) * 0.01f;
    // Written as "not below" so that a volatility that is not a number also fails the test. The
    // second length is not computed once the first has failed.
    for (const int32_t length : {short1, short2})
        if (!(HistoricalVolatility(closes, bar, length) < threshold)) return false;
    return true;
}

int32_t VolatilityInsideOrNarrowBar(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                                    int32_t long_length, int32_t percent) {
    return InsideOrNarrowBar(chart, bar, length, [&] {
        return IsHVRBelow(chart, bar, short_length, long_length, static_cast<float>(percent));
    });
}

int32_t VolatilityInsideOrNarrowBar(const TChart& chart, TPriceArray& closes, int32_t bar, int32_t length,
                                    int32_t short_length, int32_t long_length, int32_t percent) {
    return InsideOrNarrowBar(chart, bar, length, [&] {
        return IsHVRBelow(closes, bar, short_length, long_length, static_cast<float>(percent));
    });
}

// The range test goes first, so the volatility ratio is worked out only for wide-range bars.
bool IsVolatilityWideRange(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                           int32_t long_length, int32_t percent) {
    return IsWideRange(chart, bar, length) &&
           IsHVRBelow(chart, bar, short_length, long_length, static_cast<float>(percent));
}

bool IsVolatilityWideRange(const TChart& chart, TPriceArray& closes, int32_t bar, int32_t length,
                           int32_t short_length, int32_t long_length, int32_t percent) {
    return IsWideRange(chart, bar, length) &&
           IsHVRBelow(closes, bar, short_length, long_length, static_cast<float>(percent));
}

}  // namespace range_rules

namespace range_studies {

// A result with both reference prices of `price_bar`.
std::unique_ptr<TStudyResult> BothWays(const TStudy& study, const TChart& chart, int32_t price_bar) {
    return setup_study::SetupResult(study, chart, price_bar, true, true);
}

// The scan of a volatility study: the closes of bars 1 .. last loaded once,
// and a mark of kind 0 (no direction) at every bar of first .. last that
// `hit(closes, bar)` accepts, as testing each bar alone marks.
template <typename Hit>
int ScanWithCloses(const TChart& chart, int32_t first, int32_t last, THits& hits, Hit hit) {
    // Cleared before the range check, so an empty range leaves no marks from an earlier scan.
    hits.Clear();
    if (last < first || last < 1) return 0;
    // Loaded from bar 1 even when first is later, because the volatility at first looks back over
    // earlier bars. A scan of bars 500 to 600 loads 600 closes.
    TPriceArray closes(last);
    closes.LoadFromChart(chart, 1, kFieldClose);
    for (int32_t bar = std::max(first, 1); bar <= last; ++bar)
        if (hit(closes, bar)) AddStudyHit(hits, bar, kHitAboveHigh);
    return hits.Count();
}

}  // namespace range_studies

TNRStudy::TNRStudy(TQVIniFile* store) : TIntegerOptionStudy(store, 3, "TfrmNROptions", {kNRLength}) {}

std::unique_ptr<TStudyResult> TNRStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!IsNarrowRange(chart, bar, Length())) return nullptr;
    auto result = range_studies::BothWays(*this, chart, bar);
    // The length goes into the result's name, not the study's, so results found with lengths 4 and
    // 7 can be told apart.
    result->SetName(Name() + " " + std::to_string(Length()));
    return result;
}

TIBNRStudy::TIBNRStudy(TQVIniFile* store) : TIntegerOptionStudy(store, 2, "TfrmIBNROptions", {kIBNRLength}) {}

std::unique_ptr<TStudyResult> TIBNRStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!range_rules::IsInsideNarrowRange(chart, bar, Option(0))) return nullptr;
    // The rule has already refused bars below 2, so bar - 1 is at least 1.
    return range_studies::BothWays(*this, chart, bar - 1);
}

THVRStudy::THVRStudy(TQVIniFile* store)
    : TIntegerOptionStudy(store, 18, "TfrmHvrOptions", {kHVRShort1, kHVRShort2, kHVRLong, kHVRPct}) {}

std::unique_ptr<TStudyResult> THVRStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // With the default options 6, 10, 100 and 50, bar 101 is the first that can hit, and both
    // short volatilities must be under half of the long one.
    if (!range_rules::IsVolatilitySqueeze(chart, bar, Option(0), Option(1), Option(2), Option(3))) return nullptr;
    // Built directly rather than through BothWays, so no reference prices are set for this hit.
    return std::make_unique<TStudyResult>(chart.GetName(), Name());
}

// The order of this list fixes the Option indices: 0 length, 1 long, 2 percent, 3 short.
// Reordering it means changing the calls in both Evaluate and Scan.
THVRIBNRStudy::THVRIBNRStudy(TQVIniFile* store)
    : TIntegerOptionStudy(store, 1, "TfrmHVRIBNROptions", {kHVRIBNRLength, kHVRIBNRLong, kHVRIBNRPct, kHVRIBNRShort}) {
}

std::unique_ptr<TStudyResult> THVRIBNRStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // The rule takes short, long, percent after the length, hence the indices 3, 1, 2.
    const int32_t price_bar =
        range_rules::VolatilityInsideOrNarrowBar(chart, bar, Option(0), Option(3), Option(1), Option(2));
    if (price_bar == 0) return nullptr;
    return range_studies::BothWays(*this, chart, price_bar);
}

THVRWRStudy::THVRWRStudy(TQVIniFile* store)
    : TIntegerOptionStudy(store, 4, "TfrmHVRWROptions", {kHVRWRLength, kHVRWRPct, kHVRWRShort, kHVRWRLong}) {}

std::unique_ptr<TStudyResult> THVRWRStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // Percent is stored second but passed last: the defaults reach the rule as length 10, short 6,
    // long 100, percent 50.
    if (!range_rules::IsVolatilityWideRange(chart, bar, Option(0), Option(2), Option(3), Option(1))) return nullptr;
    return range_studies::BothWays(*this, chart, bar);
}

// Options are prepared once, before the scan, and the test then reads them for each bar.
int THVRStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    return range_studies::ScanWithCloses(chart, first, last, hits, [&](TPriceArray& closes, int32_t bar) {
        return range_rules::IsVolatilitySqueeze(closes, bar, Option(0), Option(1), Option(2), Option(3));
    });
}

int THVRIBNRStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    return range_studies::ScanWithCloses(chart, first, last, hits, [&](TPriceArray& closes, int32_t bar) {
        // Only hit or no hit matters here. The mark goes on the tested bar, while Evaluate shows
        // the prices of the bar before when the hit is an inside bar.
        return range_rules::VolatilityInsideOrNarrowBar(chart, closes, bar, Option(0), Option(3), Option(1),
                                                        Option(2)) != 0;
    });
}

int THVRWRStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    return range_studies::ScanWithCloses(chart, first, last, hits, [&](TPriceArray& closes, int32_t bar) {
        // The option order must match the one in Evaluate, or a scan would mark bars that Evaluate
        // rejects.
        return range_rules::IsVolatilityWideRange(chart, closes, bar, Option(0), Option(2), Option(3), Option(1));
    });
}
