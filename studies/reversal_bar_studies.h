// reversal_bar_studies.h — the reversal-bar studies: a bar that makes a new
// extreme and then turns (wide range reversal, a gap that reverses, open
// and close at the far end of a new extreme, a new extreme failing against
// an older one, and a bar opening at one end and closing at the other).
// Each finds a bullish or a bearish bar, never both: the bearish test runs
// only when the bullish one fails. All arithmetic is in singles.
#pragma once
#include "studies/setup_study_support.h"

#include <cstdint>

class TChart;

namespace reversal_rules {

enum class TTurn : uint8_t { kNone, kBullish, kBearish };

// A new low (high) of `length` bars, ties allowed, with a range strictly
// wider than each of the length - 1 bars before and a close within
// `percent` % of the range from the far end.
TTurn WideRangeReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent);
// A gap open beyond the bar before that closes back into the top (bottom)
// `percent` % of the range, the bar alone holding the extreme of the window.
TTurn GapReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent);
// Open and close both in the top (bottom) `percent` % of a bar that makes a
// strict new low (high) of `length` bars.
TTurn FarEndReversal(const TChart& chart, int32_t bar, int32_t length, int32_t percent);

// A new low (high) of `length` bars closing at or beyond the earlier
// extreme, which lies at least `min_bars` bars back.
struct TFailedExtreme {
    TTurn turn = TTurn::kNone;
    int32_t earlier_bar = 0;
    float earlier_price = 0;
};
TFailedExtreme FailedExtreme(const TChart& chart, int32_t bar, int32_t length, int32_t min_bars);

// Opens in the top zone and closes in the bottom zone (bullish), or the
// other way round (bearish); with a length of 2 or more the bar must also
// be a wide-range bar.
TTurn OpenCloseReversal(const TChart& chart, int32_t bar, int32_t length, int32_t top_percent,
                        int32_t bottom_percent);

}  // namespace reversal_rules

// ---- option keys (section StudyOptions) ----
inline constexpr TOptionDescriptor kWRRLength{kOptionInteger, "WRRLength", 10};
inline constexpr TOptionDescriptor kWRRPct{kOptionPercent, "WRRPct", 25};
inline constexpr TOptionDescriptor kGILength{kOptionInteger, "GILength", 43};
inline constexpr TOptionDescriptor kGIPct{kOptionPercent, "GIPct", 50};
inline constexpr TOptionDescriptor kLIZLength{kOptionInteger, "LIZLength", 10};
inline constexpr TOptionDescriptor kLIZPct{kOptionInteger, "LIZPct", 25};
inline constexpr TOptionDescriptor kSOUPLength{kOptionInteger, "SOUPLength", 20};
inline constexpr TOptionDescriptor kSOUPMinBars{kOptionInteger, "SOUPMinBars", 3};
inline constexpr TOptionDescriptor kIR8020Length{kOptionInteger, "IR8020Length", 10};
inline constexpr TOptionDescriptor kIR8020TopPct{kOptionPercent, "IR8020TopPct", 80};
inline constexpr TOptionDescriptor kIR8020BottomPct{kOptionPercent, "IR8020BottomPct", 20};

// Each sets Bullish or Bearish for its result. Options: length and percent
// (SOUP: length and least bars; 80/20s: length, top and bottom percent).
class TWRRStudy : public TIntegerOptionStudy<2> {
public:
    explicit TWRRStudy(TQVIniFile* store);
    // Named "WRR-NL" when bullish, "WRR-NH" when bearish.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
};

class TGIStudy : public TIntegerOptionStudy<2> {
public:
    explicit TGIStudy(TQVIniFile* store);
    // Hit kind 2 when bullish, 1 when bearish.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
};

class TLIZStudy : public TIntegerOptionStudy<2> {
public:
    explicit TLIZStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
};

class TSOUPStudy : public TIntegerOptionStudy<2> {
public:
    explicit TSOUPStudy(TQVIniFile* store);
    // No close or net change; the earlier extreme is the reference price and
    // the result's second hit (a blue caret), the bar itself below its low
    // (bullish) or above its high (bearish).
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
};

class TIR8020Study : public TIntegerOptionStudy<3> {
public:
    explicit TIR8020Study(TQVIniFile* store);
    // No close or net change; the low (bullish) or the high (bearish) as reference.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
};
