// range_studies.h — the range-contraction studies: quiet bars before a
// breakout (narrow range, inside bar with narrow range, and the historical
// volatility ratio alone, with an inside or narrow-range bar, or with a wide
// range bar). None of them has a direction: a hit sets neither Bullish nor
// Bearish, so its mark sits above the bar's high.
//
// Unlike the one-bar protocol of the other studies, these give a result
// without setting Bullish or Bearish: a hit here has no direction.
#pragma once
#include "studies/setup_study_support.h"

#include <cstdint>

class TChart;
class TPriceArray;

namespace range_rules {

// An inside bar that is also a narrow-range bar of the window; never bar 1.
bool IsInsideNarrowRange(const TChart& chart, int32_t bar, int32_t length);

// Both short volatilities of the closes at the bar strictly below
// `percent` % of the long one; false unless the long length is below the bar.
bool IsVolatilitySqueeze(const TChart& chart, int32_t bar, int32_t short1, int32_t short2, int32_t long_length,
                         int32_t percent);

// The bar whose prices an HVR/IBNR hit shows: the bar before for an inside
// bar (it contains the bar), else the bar itself; 0 when the bar is no hit.
int32_t VolatilityInsideOrNarrowBar(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                                    int32_t long_length, int32_t percent);

// A wide-range bar of the window under a volatility squeeze.
bool IsVolatilityWideRange(const TChart& chart, int32_t bar, int32_t length, int32_t short_length,
                           int32_t long_length, int32_t percent);

// The same three tests on the closes of bars 1 .. at least `bar`, loaded
// once by a scan: a volatility reads only the closes of its own window.
bool IsVolatilitySqueeze(TPriceArray& closes, int32_t bar, int32_t short1, int32_t short2, int32_t long_length,
                         int32_t percent);
int32_t VolatilityInsideOrNarrowBar(const TChart& chart, TPriceArray& closes, int32_t bar, int32_t length,
                                    int32_t short_length, int32_t long_length, int32_t percent);
bool IsVolatilityWideRange(const TChart& chart, TPriceArray& closes, int32_t bar, int32_t length,
                           int32_t short_length, int32_t long_length, int32_t percent);

}  // namespace range_rules

// ---- option keys (section StudyOptions) ----
inline constexpr TOptionDescriptor kNRLength{kOptionInteger, "NRLength", 4};
inline constexpr TOptionDescriptor kIBNRLength{kOptionInteger, "IBNRLength", 4};
inline constexpr TOptionDescriptor kHVRShort1{kOptionInteger, "HVRShort1", 6};
inline constexpr TOptionDescriptor kHVRShort2{kOptionInteger, "HVRShort2", 10};
inline constexpr TOptionDescriptor kHVRLong{kOptionInteger, "HVRLong", 100};
inline constexpr TOptionDescriptor kHVRPct{kOptionPercent, "HVRPct", 50};
inline constexpr TOptionDescriptor kHVRIBNRLength{kOptionInteger, "HVRIBNRLength", 4};
inline constexpr TOptionDescriptor kHVRIBNRLong{kOptionInteger, "HVRIBNRLong", 100};
inline constexpr TOptionDescriptor kHVRIBNRPct{kOptionPercent, "HVRIBNRPct", 50};
inline constexpr TOptionDescriptor kHVRIBNRShort{kOptionInteger, "HVRIBNRShort", 6};
inline constexpr TOptionDescriptor kHVRWRLength{kOptionInteger, "HVRWRLength", 10};
inline constexpr TOptionDescriptor kHVRWRPct{kOptionPercent, "HVRWRPct", 50};
inline constexpr TOptionDescriptor kHVRWRShort{kOptionInteger, "HVRWRShort", 6};
inline constexpr TOptionDescriptor kHVRWRLong{kOptionInteger, "HVRWRLong", 100};

class TNRStudy : public TIntegerOptionStudy<1> {
public:
    explicit TNRStudy(TQVIniFile* store);
    // Named "NR", a blank and the length.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
    int32_t Length() const { return Option(0); }
};

class TIBNRStudy : public TIntegerOptionStudy<1> {
public:
    explicit TIBNRStudy(TQVIniFile* store);
    // Shows the prices of the bar before, which contains the inside bar.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
};

// Short 1, short 2, long and percent.
class THVRStudy : public TIntegerOptionStudy<4> {
public:
    explicit THVRStudy(TQVIniFile* store);
    // A result with the chart's name and the study's name only.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
    // Loads the closes once for all the bars.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
};

// Length, long, percent and short.
class THVRIBNRStudy : public TIntegerOptionStudy<4> {
public:
    explicit THVRIBNRStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
    // Loads the closes once for all the bars.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
};

// Length, percent, short and long.
class THVRWRStudy : public TIntegerOptionStudy<4> {
public:
    explicit THVRWRStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
    // Loads the closes once for all the bars.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
};
