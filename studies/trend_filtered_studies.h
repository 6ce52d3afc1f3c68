// trend_filtered_studies.h — setups accepted only in the direction of a
// trend state (2 up, 1 none, 0 down): the Gann pullback (GP, and GP
// confirmed by the stochastic RSI), the outside day and the inside
// narrow-range bar with trend continuation (OSD/TC, IBNR/TC), two inside
// bars in an ADX trend (BOOM) and volatility contraction in an ADX trend
// (HVR/TBO).
//
// A one-bar test rebuilds the trend from bar 1, so every scan but IBNR/TC's
// builds one trend array over bars 1 to the scan's last bar and reads it at
// each bar's own index, starting at the later of the first bar and the
// array's first valid index: a scan that starts above bar 1 marks the same
// bars in its range as a scan of the whole chart.
#pragma once
#include "core/qv_ini_file.h"
#include "studies/study.h"

#include <cstdint>
#include <memory>
#include <vector>

class TChart;
class TTrendArray;

namespace trend_study {

// Where a study takes its trend from.
struct TTrendRule {
    int32_t kind = 0;            // 0 ADX and DI, 1 dynamic trend filter, else none
    int32_t adx_length = 14;
    int32_t adx_ref = 30;
    int32_t dtf_length = 21;
    int32_t dtf_minimum = 2;
    float dtf_scaler = 0.2f;

    bool Known() const { return kind == 0 || kind == 1; }
    // The length of the chosen indicator; 0 for an unknown kind.
    int32_t Length() const;
    // States over bars 1 .. count; false for an unknown kind or a failed
    // indicator.
    bool BuildArray(const TChart& chart, TTrendArray& trend, int32_t count) const;
    // The state at one bar, rebuilt from bar 1 (no trend when it fails).
    uint8_t StateAt(const TChart& chart, int32_t bar) const;
};

// Three lower lows (bullish: a pullback in an up trend) or three higher
// highs (bearish) over bars bar - 3 .. bar, one bar of the four tolerated
// when it stays within the bar before it; clears the flag of a side that
// fails and leaves a cleared flag alone.
void PullbackPattern(const TChart& chart, int32_t bar, bool& bullish, bool& bearish);

// High strictly above and low strictly below the bar before's.
bool IsStrictOutsideBar(const TChart& chart, int32_t bar);

// The pullback at one bar, kept only while the trend at bar - 2, bar - 1 and
// bar is up (bullish) or down (bearish); with a trend length of 4 or less,
// or not below the bar index, the pattern alone decides. An unknown trend
// kind clears both.
void GannPullbackAt(const TChart& chart, int32_t bar, const TTrendRule& rule, bool& bullish, bool& bearish);

// The bars of first .. last where the pullback runs with the trend, from one
// trend array over bars 1 .. last.
std::vector<int32_t> GannPullbackBars(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last);

// The stochastic RSI lines GP/StochRSI reads.
struct TStochRsiRule {
    int32_t rsi_length = 8;
    int32_t stoch_length = 5;
    int32_t ma1_length = 3;
    int32_t ma2_length = 2;
    int32_t upper = 80;
    int32_t lower = 20;
    int32_t choice = 0;          // 0 the stochastic RSI, 1 its average, 2 the second average
};

// The chosen line over bars 1 .. count; none when it cannot be computed.
class TStochRsiLine {
public:
    TStochRsiLine(const TChart& chart, const TStochRsiRule& rule, int32_t count);
    bool Valid() const { return valid_; }
    // False for a bar before the line's first valid index.
    bool ValueAt(int32_t bar, float& value) const;
private:
    std::vector<float> values_;
    int32_t first_valid_ = 1;
    bool valid_ = false;
};

// One bar of a scan, its trend state deciding the hit's kind.
struct TTrendBar {
    int32_t bar;
    uint8_t state;
};

// Strict outside bars in a dynamic-filter trend over first .. last.
std::vector<TTrendBar> OutsideDayBars(const TChart& chart, const TTrendRule& rule, int32_t first, int32_t last);
// A bar and the bar before both inside bars, in an ADX trend with the rule
// (else with state "none"), over first .. last from bar 2.
std::vector<TTrendBar> BoomerBars(const TChart& chart, const TTrendRule& rule, bool use_trend_rule, int32_t first,
                                  int32_t last);
// Inside bars that are narrow-range bars of `nr_length`, in a trend of the
// rule, over first .. last from bar 2 and after the rule's length; the
// trend array is built once for all of them.
std::vector<TTrendBar> InsideNarrowRangeBars(const TChart& chart, const TTrendRule& rule, int32_t nr_length,
                                             int32_t first, int32_t last);
// Bars in an ADX trend whose short volatility is below `percent` of the
// long one, over first .. last.
std::vector<TTrendBar> ContractionBars(const TChart& chart, const TTrendRule& rule, int32_t short_length,
                                       int32_t long_length, float percent, int32_t first, int32_t last);

}  // namespace trend_study

// ---- the studies ----

// The trend options of GP and GP/StochRSI, on keys of their own.
struct TTrendOptionKeys {
    TOptionDescriptor trend, adx_length, ref, dtf_length, min_up_dn, scaler;
};
inline constexpr TTrendOptionKeys kGPTrendKeys = {
    {kOptionInteger, "GPTrend", 0},      {kOptionInteger, "GPADXLength", 14}, {kOptionInteger, "GPRef", 30},
    {kOptionInteger, "GPDTFLength", 21}, {kOptionInteger, "GPMinUpDn", 2},    {kOptionTenths, "GPScaler", 2},
};
inline constexpr TTrendOptionKeys kGPStoRSITrendKeys = {
    {kOptionInteger, "GPStoRSITrend", 0},      {kOptionInteger, "GPStoRSIADXLength", 14},
    {kOptionInteger, "GPStoRSIRef", 30},       {kOptionInteger, "GPStoRSIDTFLength", 21},
    {kOptionInteger, "GPStoRSIMinUpDn", 2},    {kOptionTenths, "GPStoRSIScaler", 2},
};

namespace gp_stochrsi_option {
inline constexpr TOptionDescriptor kRSILength{kOptionInteger, "GPStoRSIRSILength", 8};
inline constexpr TOptionDescriptor kStoLength{kOptionInteger, "GPStoRSIStoLength", 5};
inline constexpr TOptionDescriptor kMA1Length{kOptionInteger, "GPStoRSIMA1Length", 3};
inline constexpr TOptionDescriptor kMA2Length{kOptionInteger, "GPStoRSIMA2Length", 2};
inline constexpr TOptionDescriptor kUpperPct{kOptionInteger, "GPStoRSIUpperPct", 80};
inline constexpr TOptionDescriptor kLowerPct{kOptionInteger, "GPStoRSILowerPct", 20};
inline constexpr TOptionDescriptor kChoice{kOptionInteger, "GPStoRSIChoice", 0};
}  // namespace gp_stochrsi_option

namespace osdtc_option {
inline constexpr TOptionDescriptor kLength{kOptionInteger, "OSDTCLength", 21};
inline constexpr TOptionDescriptor kMinUpDn{kOptionInteger, "OSDTCMinUpDn", 2};
inline constexpr TOptionDescriptor kScaler{kOptionTenths, "OSDTCScaler", 2};
}  // namespace osdtc_option

namespace ibnrtc_option {
inline constexpr TOptionDescriptor kDTFLength{kOptionInteger, "IDTCDTFLength", 21};
inline constexpr TOptionDescriptor kMinUpDn{kOptionInteger, "IDTCMinUpDn", 2};
inline constexpr TOptionDescriptor kScaler{kOptionTenths, "IDTCScaler", 2};
inline constexpr TOptionDescriptor kNRLength{kOptionInteger, "IDTCNRLength", 4};
inline constexpr TOptionDescriptor kPrevBar{kOptionBool, "IDTCPrevBar", 1};
}  // namespace ibnrtc_option

namespace boom_option {
inline constexpr TOptionDescriptor kLength{kOptionInteger, "BOOMLength", 14};
inline constexpr TOptionDescriptor kRef{kOptionInteger, "BOOMRef", 30};
inline constexpr TOptionDescriptor kUseTrendRule{kOptionBool, "BOOMUseTrendRule", 1};
}  // namespace boom_option

namespace hvrtbo_option {
inline constexpr TOptionDescriptor kShort{kOptionInteger, "HVRRBOShort", 6};
inline constexpr TOptionDescriptor kLong{kOptionInteger, "HVRTBOLong", 100};
inline constexpr TOptionDescriptor kLength{kOptionInteger, "HVRTBOLength", 14};
inline constexpr TOptionDescriptor kRef{kOptionInteger, "HVRTBORef", 25};
inline constexpr TOptionDescriptor kPct{kOptionPercent, "HVRTBOPct", 40};
}  // namespace hvrtbo_option

// GP: a pullback of three bars against an up or down trend.
class TGPStudy : public TOptionStudy {
public:
    explicit TGPStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;
    const trend_study::TTrendRule& Trend() const { return trend_; }

protected:
    // For a study on other keys, which loads its options itself.
    TGPStudy(TQVIniFile* store, const TStudyDescriptor& descriptor, TOptionFormClass form,
             const TTrendOptionKeys& keys);

private:
    const TTrendOptionKeys& keys_;
    trend_study::TTrendRule trend_;
};

// GP/StochRSI: a GP bar whose stochastic RSI line lies beyond a band; below
// the lower band is bullish, above the upper bearish, whatever the trend.
class TGPStoRSIStudy : public TGPStudy {
public:
    explicit TGPStoRSIStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;
    const trend_study::TStochRsiRule& StochRsi() const { return stoch_; }

private:
    trend_study::TStochRsiRule stoch_;
};

// OSD/TC: a strict outside bar in a dynamic-filter trend.
class TOSDTCStudy : public TOptionStudy {
public:
    explicit TOSDTCStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;

private:
    trend_study::TTrendRule trend_;
};

// IBNR/TC: an inside narrow-range bar in a dynamic-filter trend; scanned bar
// by bar (the trend rebuilt at each).
class TIBNRTCStudy : public TOptionStudy {
public:
    explicit TIBNRTCStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // The marks of Evaluate at every bar (kind 0), from one trend array.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;

private:
    trend_study::TTrendRule trend_;
    int32_t nr_length_ = 4;
    bool prev_bar_ = true;
};

// BOOM: two inside bars in a row, with the trend rule in an ADX trend.
class TBOOMERSStudy : public TOptionStudy {
public:
    explicit TBOOMERSStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;

private:
    trend_study::TTrendRule trend_;
    bool use_trend_rule_ = true;
};

// HVR/TBO: short volatility below a percent of the long one in an ADX trend;
// its results carry a reference price but set neither flag.
class THVRTBOStudy : public TOptionStudy {
public:
    explicit THVRTBOStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;

private:
    trend_study::TTrendRule trend_;
    int32_t short_length_ = 6;
    int32_t long_length_ = 100;
    int32_t percent_ = 40;
};

// The study table's makers.
std::unique_ptr<TStudy> MakeGPStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeGPStoRSIStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeOSDTCStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeIBNRTCStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeBOOMERSStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeHVRTBOStudy(TQVIniFile* store);
