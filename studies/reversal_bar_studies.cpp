// reversal_bar_studies.cpp — see reversal_bar_studies.h.
#include "studies/reversal_bar_studies.h"

#include "core/chart.h"
#include "studies/bar_range.h"
#include "studies/setup_study_support.h"

namespace reversal_rules {

namespace {

// Every one of the length - 1 bars before passes `holds`.
template <typename Holds>
bool AllBefore(int32_t bar, int32_t length, Holds holds) {
    // The window counts the tested bar itself, so bar 50 with a length of 10 checks bars 49 down
    // to 41. A length of 1 or less checks nothing and gives true.
    for (int32_t j = bar - 1; j > bar - length; --j)
        if (!holds(j)) return false;
    return true;
}

}  // namespace

TTurn WideRangeReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent) {
    // Stricter than the window needs: with a length of 10, bar 10 is refused and bar 11 is the
    // first one tested, its oldest compared bar being 2.
    if (!(length < bar)) return TTurn::kNone;
    const float h = chart.GetHigh(bar), l = chart.GetLow(bar), c = chart.GetClose(bar);
    const float r = chart.GetRange(bar);
    const float p = static_cast<float>(percent);
    // Strict, so one earlier bar with an equal range rules the turn out, while the low and high
    // tests below accept ties.
    const auto widest = [&](int32_t j) { return r > chart.GetRange(j); };
    // Both sides are scaled by 100 instead of dividing by the range. With a low of 100, a high of
    // 110 and 25 percent, the close must be at most 2.5 below the high, so 107.5 or more. The
    // cheap close test comes first and spares most bars the walk through the window.
    if ((h - c) * 100.0f <= p * r &&
        AllBefore(bar, length, [&](int32_t j) { return chart.GetLow(j) >= l && widest(j); }))
        return TTurn::kBullish;
    // Reached only when the bullish test failed, so a bar that takes out both extremes and
    // satisfies both close tests counts as bullish.
    if ((c - l) * 100.0f <= p * r &&
        AllBefore(bar, length, [&](int32_t j) { return chart.GetHigh(j) <= h && widest(j); }))
        return TTurn::kBearish;
    return TTurn::kNone;
}

TTurn GapReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent) {
    if (!(length < bar)) return TTurn::kNone;
    const float o = chart.GetOpen(bar), l = chart.GetLow(bar), c = chart.GetClose(bar);
    const float r = chart.GetRange(bar);
    const float p = static_cast<float>(percent);
    // The window handed to the extreme search includes the tested bar: bar 50 with a length of 43
    // covers bars 8 to 50.
    const int32_t first = bar - length + 1;
    int32_t at = 0;
    // The open must lie strictly below the low of the bar before; an open equal to that low is no
    // gap. The close may equal the open.
    if (chart.GetLow(bar - 1) > o && o <= c && IsInTopPercent(p, l, r, c)) {
        MinPrice(chart, first, length, at);
        // The search reports through `at` which bar holds the extreme, and the turn stands only if
        // that is the tested bar.
        if (at == bar) return TTurn::kBullish;
    }
    if (o > chart.GetHigh(bar - 1) && c <= o && IsInBottomPercent(p, l, r, c)) {
        MaxPrice(chart, first, length, at);
        if (at == bar) return TTurn::kBearish;
    }
    return TTurn::kNone;
}

TTurn FarEndReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent) {
    // Unlike the two rules above, this one accepts a bar equal to the length, as the window then
    // starts at bar 1.
    if (bar < length) return TTurn::kNone;
    const float o = chart.GetOpen(bar), l = chart.GetLow(bar), c = chart.GetClose(bar);
    const float r = chart.GetRange(bar);
    // With a range of zero both zone limits would fall on the low, and a bar of a single price
    // would lie in both zones at once.
    if (!(r > 0.0f)) return TTurn::kNone;
    const float f = static_cast<float>(percent) * 0.01f;
    // With a low of 100, a range of 10 and 25 percent, the top zone starts at 107.5 and the bottom
    // zone ends at 102.5.
    const float top = l + (1.0f - f) * r, bottom = l + f * r;
    // Required by the two calls below as an argument; its value is not used for the outcome.
    int32_t failed = 0;
    if (o >= top && c >= top && IsLowestLow(chart, bar, length, failed)) return TTurn::kBullish;
    if (o <= bottom && c <= bottom && IsHighestHigh(chart, bar, length, failed)) return TTurn::kBearish;
    return TTurn::kNone;
}

// Works in two steps per direction: first the bar must hold the extreme of its window, ties
// allowed, then `earlier` finds the extreme it is measured against and the close and the distance
// decide.
TFailedExtreme FailedExtreme(const TChart& chart, int32_t bar, int32_t length, int32_t min_bars) {
    TFailedExtreme out;
    // A length below the bar keeps bar - length, the oldest bar `earlier` reads, at 1 or more.
    if (!(chart.GetRange(bar) > 0.0f) || length >= bar) return out;
    const float c = chart.GetClose(bar);
    // The earlier extreme starts at the bar before; the oldest of equal
    // extremes among the older bars wins, since only a strictly further one
    // replaces it.
    const auto earlier = [&](float (TChart::*price)(int) const, bool lower) {
        int32_t at = bar - 1;
        float value = (chart.*price)(at);
        // Reaches one bar further back than AllBefore: for bar 50 and a length of 20 this covers
        // bars 30 to 49, AllBefore only 31 to 49.
        for (int32_t j = bar - length; j <= bar - 2; ++j) {
            const float v = (chart.*price)(j);
            // An older bar that merely equals the bar before does not replace it. If bars 40 and
            // 49 share the low and bar 50 is tested, bar 49 stays, and its distance of 1 fails a
            // minimum of 3.
            if (lower ? v < value : v > value) {
                value = v;
                at = j;
            }
        }
        out.earlier_bar = at;
        out.earlier_price = value;
    };
    const float l = chart.GetLow(bar), h = chart.GetHigh(bar);
    if (AllBefore(bar, length, [&](int32_t j) { return chart.GetLow(j) >= l; })) {
        earlier(&TChart::GetLow, true);
        // The distance is inclusive: with a minimum of 3, bar 50 accepts an earlier extreme at bar
        // 47 but not at bar 48.
        if (c <= out.earlier_price && bar - out.earlier_bar >= min_bars) {
            out.turn = TTurn::kBullish;
            return out;
        }
    }
    if (AllBefore(bar, length, [&](int32_t j) { return chart.GetHigh(j) <= h; })) {
        earlier(&TChart::GetHigh, false);
        if (c >= out.earlier_price && bar - out.earlier_bar >= min_bars) {
            out.turn = TTurn::kBearish;
            return out;
        }
    }
    // A fresh value, because a failed attempt above may have left an earlier bar and price in
    // `out`.
    return TFailedExtreme{};
}

TTurn OpenCloseReversal(const TChart& chart, int32_t bar, int32_t length, int32_t top_percent,
                        int32_t bottom_percent) {
    const float o = chart.GetOpen(bar), l = chart.GetLow(bar), c = chart.GetClose(bar);
    const float r = chart.GetRange(bar);
    // With a low of 100, a range of 10 and zones of 80 and 20, the limits are 108 and 102: an open
    // at 109 with a close at 101 is bullish, the reverse bearish.
    const float top = static_cast<float>(top_percent) * 0.01f * r + l;
    const float bottom = l + r * static_cast<float>(bottom_percent) * 0.01f;
    TTurn turn = TTurn::kNone;
    if (o >= top && c <= bottom)
        turn = TTurn::kBullish;
    else if (c >= top && o <= bottom)
        turn = TTurn::kBearish;
    // Tested last, so only a bar that already has a turn pays for the window; a length below 2
    // switches the test off.
    if (turn != TTurn::kNone && length >= 2 && !IsWideRange(chart, bar, length)) return TTurn::kNone;
    return turn;
}

}  // namespace reversal_rules

namespace reversal_bar_studies {

using reversal_rules::TTurn;

// Sets the study's flags from the turn; true when there is one.
bool TakeTurn(TStudy& study, TTurn turn) {
    // Both flags come from one value, so they cannot both be set, and a turn of none clears both.
    study.Bullish = turn == TTurn::kBullish;
    study.Bearish = turn == TTurn::kBearish;
    return turn != TTurn::kNone;
}

// A result with the prices of the bar and its high or low as reference.
std::unique_ptr<TStudyResult> WithExtremes(const TStudy& study, const TChart& chart, int32_t bar) {
    // Reads the study's flags, so TakeTurn must have run first.
    return setup_study::SetupResult(study, chart, bar, study.Bullish, study.Bearish);
}

// A result without close or net change.
std::unique_ptr<TStudyResult> Bare(const TStudy& study, const TChart& chart) {
    return std::make_unique<TStudyResult>(chart.GetName(), study.Name());
}

std::string PriceText(const TChart& chart, float price) {
    return CutText(chart.FormatPrice(false, false, price), kResultPriceLength);
}

}  // namespace reversal_bar_studies

// The order of the descriptors fixes the option indices: Option(0) is the length and Option(1) the
// percent.
TWRRStudy::TWRRStudy(TQVIniFile* store) : TIntegerOptionStudy(store, 5, "TfrmWRROptions", {kWRRLength, kWRRPct}) {}

std::unique_ptr<TStudyResult> TWRRStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    // Must come before the options are read, since it reloads them after a confirmed dialog.
    PrepareEvaluation();
    if (!reversal_bar_studies::TakeTurn(*this, reversal_rules::WideRangeReversal(chart, bar, Option(0), Option(1))))
        return nullptr;
    auto result = reversal_bar_studies::WithExtremes(*this, chart, bar);
    result->SetName(Bullish ? "WRR-NL" : "WRR-NH");
    return result;
}

TGIStudy::TGIStudy(TQVIniFile* store) : TIntegerOptionStudy(store, 7, "TfrmGiOptions", {kGILength, kGIPct}) {}

std::unique_ptr<TStudyResult> TGIStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!reversal_bar_studies::TakeTurn(*this, reversal_rules::GapReversal(chart, bar, Option(0), Option(1))))
        return nullptr;
    auto result = reversal_bar_studies::WithExtremes(*this, chart, bar);
    result->HitKind = Bullish ? kHitAboveHighKind2 : kHitBelowLow;
    return result;
}

TLIZStudy::TLIZStudy(TQVIniFile* store)
    : TIntegerOptionStudy(store, 8, "TfrmLizardsOptions", {kLIZLength, kLIZPct}) {}

std::unique_ptr<TStudyResult> TLIZStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    if (!reversal_bar_studies::TakeTurn(*this, reversal_rules::FarEndReversal(chart, bar, Option(0), Option(1))))
        return nullptr;
    return reversal_bar_studies::WithExtremes(*this, chart, bar);
}

TSOUPStudy::TSOUPStudy(TQVIniFile* store)
    : TIntegerOptionStudy(store, 9, "TfrmSOUPOptions", {kSOUPLength, kSOUPMinBars}) {}

std::unique_ptr<TStudyResult> TSOUPStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    const reversal_rules::TFailedExtreme found = reversal_rules::FailedExtreme(chart, bar, Option(0), Option(1));
    if (!reversal_bar_studies::TakeTurn(*this, found.turn)) return nullptr;
    auto result = reversal_bar_studies::Bare(*this, chart);
    const std::string reference = reversal_bar_studies::PriceText(chart, found.earlier_price);
    (Bullish ? result->BuyRefText : result->SellRefText) = reference;
    // The earlier bar can lie before the first bar of a scan, so a scan may list a hit outside the
    // range it was given.
    result->Hit = std::make_unique<THit>(THit{found.earlier_bar, Bullish ? kHitCaretBelowLow : kHitCaretAboveHigh});
    result->HitKind = Bullish ? kHitBelowLow : kHitAboveHighKind2;
    return result;
}

TIR8020Study::TIR8020Study(TQVIniFile* store)
    : TIntegerOptionStudy(store, 26, "TfrmIR8020", {kIR8020Length, kIR8020TopPct, kIR8020BottomPct}) {}

std::unique_ptr<TStudyResult> TIR8020Study::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    PrepareEvaluation();
    // The indices follow the constructor's list: length, top percent, bottom percent.
    const reversal_rules::TTurn turn = reversal_rules::OpenCloseReversal(chart, bar, Option(0), Option(1), Option(2));
    if (!reversal_bar_studies::TakeTurn(*this, turn)) return nullptr;
    auto result = reversal_bar_studies::Bare(*this, chart);
    if (Bullish)
        result->BuyRefText = reversal_bar_studies::PriceText(chart, chart.GetLow(bar));
    else
        result->SellRefText = reversal_bar_studies::PriceText(chart, chart.GetHigh(bar));
    return result;
}
