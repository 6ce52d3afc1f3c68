// expansion_studies.h — trend-continuation setups of expansion and momentum:
// EB (the widest bar of a window making a new high or low), EP (the widest
// bar of a window straddling its simple average, or following a bar that
// did, and closing beyond it), SLING (a bar trading back through the bar
// before, which made a new extreme) and 180s (a close at the opposite end of
// the range from the bar before's, with two simple averages).
// Each test sets the flags of the sides it finds and answers whether it
// found one; every comparison is made on singles.
#pragma once
#include "core/qv_ini_file.h"
#include "studies/study.h"

#include <cstdint>
#include <memory>

class TChart;
class TCloseAverage;

namespace expansion_study {

// No earlier bar of the `range` - 1 before is wider, and no bar of the
// `length` - 1 before reaches the bar's high (bullish) or low (bearish).
bool ExpansionBreakout(const TChart& chart, int32_t bar, int32_t length, int32_t range, bool& bullish,
                       bool& bearish);

// At least as wide as the `range` - 1 bars before; the bar (or else the bar
// before) straddles the `length`-bar simple average of the closes, and the
// close lies above it (bullish) or below it (bearish).
bool ExpansionPivot(const TChart& chart, int32_t bar, int32_t length, int32_t range, bool& bullish, bool& bearish);
// The same with the average of a scan (over bars 1 .. at least `bar`, with
// `length` as its period).
bool ExpansionPivot(const TChart& chart, int32_t bar, int32_t length, int32_t range, const TCloseAverage& average,
                    bool& bullish, bool& bearish);

// The bar before made the lowest low of `length` bars and the bar's high
// is above its high (bearish), or the highest high and the bar's low is
// below its low (bullish).
bool Slingshot(const TChart& chart, int32_t bar, int32_t length, bool& bullish, bool& bearish);

struct TSnapBackRule {
    int32_t short_length = 10;
    int32_t long_length = 50;
    int32_t percent = 25;        // the end zone of the range
    int32_t extreme_length = 60; // look-back of the new-high/new-low filter
    bool use_filter = false;
};

// The bar closes in the top zone of its range after a bar that closed in
// its bottom zone, above both averages (bullish), or the mirror (bearish);
// the averages are taken at most once for the two sides.
bool SnapBack180(const TChart& chart, int32_t bar, const TSnapBackRule& rule, bool& bullish, bool& bearish);
// The same with the two averages of a scan (the rule's short and long
// lengths over bars 1 .. at least `bar`).
bool SnapBack180(const TChart& chart, int32_t bar, const TSnapBackRule& rule, const TCloseAverage& short_average,
                 const TCloseAverage& long_average, bool& bullish, bool& bearish);

// The period of the simple averages of EP and 180s, the library's selector.
inline constexpr uint8_t kSimpleAverage = 13;

}  // namespace expansion_study

// ---- the studies ----

namespace eb_option {
inline constexpr TOptionDescriptor kLength{kOptionInteger, "EBLength", 43};
inline constexpr TOptionDescriptor kRange{kOptionInteger, "EBRange", 10};
}  // namespace eb_option

namespace ep_option {
inline constexpr TOptionDescriptor kLength{kOptionInteger, "EPLength", 50};
inline constexpr TOptionDescriptor kRange{kOptionInteger, "EPRange", 10};
}  // namespace ep_option

namespace sling_option {
inline constexpr TOptionDescriptor kLength{kOptionInteger, "SLINGLength", 43};
}  // namespace sling_option

// The keys begin with a digit, as stored.
namespace s180_option {
inline constexpr TOptionDescriptor kShort{kOptionInteger, "180sShort", 10};
inline constexpr TOptionDescriptor kLong{kOptionInteger, "180sLong", 50};
inline constexpr TOptionDescriptor kPct{kOptionPercent, "180sPct", 25};
inline constexpr TOptionDescriptor kLength{kOptionInteger, "180sLength", 60};
inline constexpr TOptionDescriptor kFilter{kOptionBool, "180sFilter", 0};
}  // namespace s180_option

// EB: hit below the low for a bearish breakout, above the high for a bullish one.
class TEBStudy : public TOptionStudy {
public:
    explicit TEBStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    void LoadOptions() override;

private:
    int32_t length_ = 43;
    int32_t range_ = 10;
};

class TEPStudy : public TOptionStudy {
public:
    explicit TEPStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // Computes the averages once for all the bars.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;

private:
    int32_t length_ = 50;
    int32_t range_ = 10;
};

// SLING: the result shows the prices of the bar before, whose extreme it is.
class TSlingStudy : public TOptionStudy {
public:
    explicit TSlingStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    void LoadOptions() override;

private:
    int32_t length_ = 43;
};

class T180sStudy : public TOptionStudy {
public:
    explicit T180sStudy(TQVIniFile* store);
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // Computes the averages once for all the bars.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;
    void LoadOptions() override;
    const expansion_study::TSnapBackRule& Rule() const { return rule_; }

private:
    expansion_study::TSnapBackRule rule_;
};

// The study table's makers.
std::unique_ptr<TStudy> MakeEBStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeEPStudy(TQVIniFile* store);
std::unique_ptr<TStudy> MakeSlingStudy(TQVIniFile* store);
std::unique_ptr<TStudy> Make180sStudy(TQVIniFile* store);
