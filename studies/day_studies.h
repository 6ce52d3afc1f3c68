// day_studies.h — the reversal-day studies: one-, two- and three-bar
// reversal patterns that count only at the turns of the chart's automatic
// swings of one degree. The pivots come from TChart::GetSwingAround, so a
// chart without swings has no day hits.
#pragma once
#include "studies/study.h"

#include <cstdint>
#include <memory>

class TChart;

namespace day_rules {

// The kinds in the order of their help contexts (4221 + kind).
enum TDayKind : uint8_t { kRD, kKRD, kOSRD, kOSKRD, kSBRD, kSD, kRCD, kDayKindCount };

// The share of a bar's range that makes its top and bottom parts (SD, SBRD).
constexpr float kDayFraction = 0.33333334f;

bool IsBullishDay(uint8_t kind, const TChart& chart, int32_t bar);
bool IsBearishDay(uint8_t kind, const TChart& chart, int32_t bar);

// First testable bar and how near the bar the swing's extreme must lie.
int32_t DayFirstBar(uint8_t kind);
int32_t DayWindow(uint8_t kind);

// Where a bar lies in the swings of a degree: the pivot dated before it
// and the turn code (2 a rising swing, 0 a falling one; RCD the reverse).
struct TDaySwing {
    int32_t pivot = -1;
    int32_t next = -1;
    uint8_t turn = 1;
};
// False when the bar lies outside the degree's swings.
bool DaySwingContext(uint8_t kind, const TChart& chart, int32_t degree, int32_t bar, TDaySwing& swing);

// Keeps bullish only in a falling swing whose lowest low since the pivot
// lies within the window before the bar, bearish likewise; true when one
// remains.
bool DayExtremeTest(const TChart& chart, int32_t bar, const TDaySwing& swing, int32_t window, bool& bullish,
                    bool& bearish);

// The one-bar test of a kind without a store: pattern, swing context and the
// extreme (or, for RCD, confirmation) test. `bullish` tells the hit's side.
bool IsDayAt(uint8_t kind, const TChart& chart, int32_t degree, int32_t bar, bool& bullish, bool& bearish);

}  // namespace day_rules

// ---- the studies ----

// The one option of every day study, section StudyOptions.
inline constexpr TOptionDescriptor kDaySwingDegree{kOptionInteger, "DaySwingDegree", 1};

// A day study of one kind. Made with a store it reads the swing degree
// there (on every one-bar test, so a degree changed in the store counts at
// once) and edits it in the "TfrmDay" dialog with the help context
// 4221 + kind; made for a swing degree it has no store (one day study run
// inside another, and the formula language's day functions).
class TDayStudy : public TOptionStudy {
public:
    TDayStudy(uint8_t kind, TQVIniFile* store);
    TDayStudy(uint8_t kind, int32_t swing_degree);

    void LoadOptions() override;
    // The close is the reference price of either side.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t = 0, int32_t = 0) override;
    // Hits below the low of a bullish day, above the high of a bearish one.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;

    const uint8_t DayKind;
    int32_t SwingDegree = kDaySwingDegree.Default;
    const int32_t FirstBar;
    const int32_t Window;
};

// The day study of a kind for a swing degree, without a store.
std::unique_ptr<TDayStudy> CreateDayStudy(uint8_t kind, int32_t swing_degree);

template <uint8_t Kind>
class TDayStudyOf : public TDayStudy {
public:
    explicit TDayStudyOf(TQVIniFile* store) : TDayStudy(Kind, store) {}
    explicit TDayStudyOf(int32_t swing_degree) : TDayStudy(Kind, swing_degree) {}
};
using TRDStudy = TDayStudyOf<day_rules::kRD>;
using TKRDStudy = TDayStudyOf<day_rules::kKRD>;
using TOSRDStudy = TDayStudyOf<day_rules::kOSRD>;
using TOSKRDStudy = TDayStudyOf<day_rules::kOSKRD>;
using TSBRDStudy = TDayStudyOf<day_rules::kSBRD>;
using TSDStudy = TDayStudyOf<day_rules::kSD>;
using TRCDStudy = TDayStudyOf<day_rules::kRCD>;

// Installs the day studies behind the formula language's day functions.
void InstallFormulaDayStudies();
