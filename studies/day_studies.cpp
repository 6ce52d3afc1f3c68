// day_studies.cpp — see day_studies.h.
#include "studies/day_studies.h"

#include <algorithm>

#include "core/chart.h"
#include "studies/bar_range.h"
#include "studies/formula_day_study.h"
#include "studies/setup_study_support.h"

namespace day_rules {

namespace {

// The top and bottom parts of a bar's range (R x (1 - fraction) and
// R x fraction above the low), computed in singles.
bool InTopPart(const TBar& b, float price) {
    return price - b.Low >= (b.High - b.Low) * (1.0f - kDayFraction);
}
bool InBottomPart(const TBar& b, float price) { return price - b.Low <= (b.High - b.Low) * kDayFraction; }
// Opens low in its range and closes high. The comparisons include the limits, so a bar whose four
// prices are equal has this shape and the bearish one too.
bool HasBullishShape(const TBar& b) { return InBottomPart(b, b.Open) && InTopPart(b, b.Close); }
bool HasBearishShape(const TBar& b) { return InTopPart(b, b.Open) && InBottomPart(b, b.Close); }

}  // namespace

// Tests prices alone; the swings are checked later by IsDayAt. The bar before is read for each
// kind, so the bar must not be below DayFirstBar(kind).
bool IsBullishDay(uint8_t kind, const TChart& chart, int32_t bar) {
    const TBar& c = chart.GetBar(bar);
    const TBar& p1 = chart.GetBar(bar - 1);
    // The base of four kinds: a lower low, yet a close above both the open and the previous close.
    // After a bar of open 102, high 103, low 100, close 101, a bar of 100.5, 104, 99, 103.5
    // passes; it is also an OSRD as 104 exceeds 103, but no KRD as it opens below 102.
    const bool rd = c.Low < p1.Low && c.Close > c.Open && c.Close > p1.Close;
    switch (kind) {
        case kRD: return rd;
        case kKRD: return rd && c.Open > p1.Open;
        case kOSRD: return rd && c.High > p1.High;
        case kOSKRD: return rd && c.High > p1.High && c.Open > p1.Open;
        case kSD: return c.Open < p1.Close && c.Low < p1.Low && HasBullishShape(c);
        // The reversal is spread over two bars: the previous one makes the new low and closes
        // weak, the current one closes strong.
        case kSBRD: {
            const TBar& p2 = chart.GetBar(bar - 2);
            return p1.Low < p2.Low && HasBearishShape(p1) && HasBullishShape(c);
        }
        // Asks for no new low, because this kind follows a turn already made.
        case kRCD: return c.Close > c.Open && c.Close > p1.Close;
        default: return false;
    }
}

// Mirrors IsBullishDay with each comparison turned round; a change to a rule in one belongs in the
// other.
bool IsBearishDay(uint8_t kind, const TChart& chart, int32_t bar) {
    const TBar& c = chart.GetBar(bar);
    const TBar& p1 = chart.GetBar(bar - 1);
    const bool rd = c.High > p1.High && c.Close < c.Open && c.Close < p1.Close;
    switch (kind) {
        case kRD: return rd;
        case kKRD: return rd && c.Open < p1.Open;
        case kOSRD: return rd && c.Low < p1.Low;
        case kOSKRD: return rd && c.Low < p1.Low && c.Open < p1.Open;
        case kSD: return c.Open > p1.Close && c.High > p1.High && HasBearishShape(c);
        case kSBRD: {
            const TBar& p2 = chart.GetBar(bar - 2);
            return p1.High > p2.High && HasBullishShape(p1) && HasBearishShape(c);
        }
        case kRCD: return c.Close < c.Open && c.Close < p1.Close;
        default: return false;
    }
}

// The earliest bar with enough bars before it: SBRD looks two back, the others one.
int32_t DayFirstBar(uint8_t kind) { return kind == kSBRD ? 3 : 2; }

// For RCD the number of bars after the pivot that may confirm it; for the others how many bars,
// ending at the bar, may hold the swing's extreme. SBRD has 2 since either bar of its pair may.
int32_t DayWindow(uint8_t kind) { return kind == kSBRD ? 2 : kind == kRCD ? 4 : 1; }

bool DaySwingContext(uint8_t kind, const TChart& chart, int32_t degree, int32_t bar, TDaySwing& swing) {
    // Reset first, so a failure does not leave the values of an earlier call.
    swing = TDaySwing{};
    if (!chart.HasSwings()) return false;
    const bool low = chart.GetSwingAround(degree, bar, swing.next, swing.pivot);
    // The swings answer the degree's first pivot for a bar before it; such a
    // bar lies in no swing of the degree and must not count.
    if (swing.pivot < 1 || swing.pivot > bar) return false;
    // RCD looks back at the pivot and can do without a following one; the other kinds need it.
    if (kind != kRCD && swing.next < 1) return false;
    // Turn 0 goes with bullish days, 2 with bearish ones. RCD confirms the pivot itself, so a low
    // gives 0; the other kinds look for the opposite turn, so after a low they get 2.
    swing.turn = (kind == kRCD) != low ? 2 : 0;
    return true;
}

// Keeps a direction only if it suits the turn and the extreme since the pivot falls within the
// window. With the pivot at 40 and the bar at 50, 11 bars are searched; a window of 1 wants the
// extreme at 50, a window of 2 at 49 or 50.
bool DayExtremeTest(const TChart& chart, int32_t bar, const TDaySwing& swing, int32_t window, bool& bullish,
                    bool& bearish) {
    const int32_t n = bar - swing.pivot + 1;
    int32_t at = 0;
    if (bullish) {
        MinPrice(chart, swing.pivot, n, at);
        bullish = swing.turn == 0 && at >= bar - window + 1;
    }
    if (bearish) {
        MaxPrice(chart, swing.pivot, n, at);
        bearish = swing.turn == 2 && at >= bar - window + 1;
    }
    return bullish || bearish;
}

namespace {

// RCD: confirms a turn that no other day study marked at its pivot, within
// the window after the pivot.
bool ConfirmationTest(const TChart& chart, int32_t degree, int32_t bar, const TDaySwing& swing, bool& bullish,
                      bool& bearish) {
    bullish = bullish && swing.turn == 0;
    bearish = bearish && swing.turn == 2;
    if (!bullish && !bearish) return false;
    // RCD is left out of this list, which also keeps the call back into IsDayAt from recursing
    // further, as the other kinds go to DayExtremeTest.
    for (const uint8_t other : {kRD, kKRD, kOSRD, kOSKRD, kSBRD, kSD}) {
        bool up = false, down = false;
        if (IsDayAt(other, chart, degree, swing.pivot, up, down)) return false;
    }
    // The pivot bar does not confirm itself: a pivot at 40 is confirmed by bars 41 to 44.
    return swing.pivot < bar && bar <= swing.pivot + DayWindow(kRCD);
}

}  // namespace

// Tests the bar's prices first and consults the swings only for bars that pass. The two flags are
// true only together with a true return.
bool IsDayAt(uint8_t kind, const TChart& chart, int32_t degree, int32_t bar, bool& bullish, bool& bearish) {
    bullish = bearish = false;
    // Must precede the price rules, which read one or two bars back.
    if (bar < DayFirstBar(kind)) return false;
    bullish = IsBullishDay(kind, chart, bar);
    bearish = IsBearishDay(kind, chart, bar);
    if (!bullish && !bearish) return false;
    TDaySwing swing;
    bool ok = DaySwingContext(kind, chart, degree, bar, swing);
    if (ok)
        ok = kind == kRCD ? ConfirmationTest(chart, degree, bar, swing, bullish, bearish)
                          : DayExtremeTest(chart, bar, swing, DayWindow(kind), bullish, bearish);
    if (!ok) bullish = bearish = false;
    return ok;
}

}  // namespace day_rules

namespace day_studies {

// The tags of the kinds' rows in the study table.
constexpr int kDayTags[day_rules::kDayKindCount] = {38, 27, 29, 30, 33, 34, 32};

TStudyDescriptor DescriptorOf(uint8_t kind) {
    // A kind beyond the table takes tag 0, which avoids reading past the array.
    return setup_study_support::DescriptorOf(kind < day_rules::kDayKindCount ? kDayTags[kind] : 0);
}

// The formula language names the kinds in its own order.
uint8_t KindOf(formula::TDayStudyKind kind) {
    switch (kind) {
        case formula::TDayStudyKind::RD: return day_rules::kRD;
        case formula::TDayStudyKind::KRD: return day_rules::kKRD;
        case formula::TDayStudyKind::OSRD: return day_rules::kOSRD;
        case formula::TDayStudyKind::OSKRD: return day_rules::kOSKRD;
        case formula::TDayStudyKind::SD: return day_rules::kSD;
        case formula::TDayStudyKind::SBRD: return day_rules::kSBRD;
        case formula::TDayStudyKind::RCD: return day_rules::kRCD;
    }
    return day_rules::kRD;
}

// Adapts a day study to the formula language's interface: a result of Evaluate becomes true, null
// becomes false. It owns the study, which must not be null, as HasResultAt uses it unchecked.
class TFormulaDayStudy : public formula::IFormulaDayStudy {
public:
    explicit TFormulaDayStudy(std::unique_ptr<TDayStudy> study) : study_(std::move(study)) {}
    bool HasResultAt(const TChart& chart, int32_t bar) override { return study_->Evaluate(chart, bar) != nullptr; }

private:
    std::unique_ptr<TDayStudy> study_;
};

}  // namespace day_studies

TDayStudy::TDayStudy(uint8_t kind, TQVIniFile* store)
    : TOptionStudy(store, 4221 + kind, day_studies::DescriptorOf(kind), "TfrmDay"),
      DayKind(kind),
      FirstBar(day_rules::DayFirstBar(kind)),
      Window(day_rules::DayWindow(kind)) {
    // The rules count swings, and DaySwingContext turns down each bar of a chart that has none.
    NeedsSwings = true;
    LoadOptions();
}

// The other constructor runs completely first, including LoadOptions, so the degree given here has
// the last word.
TDayStudy::TDayStudy(uint8_t kind, int32_t swing_degree) : TDayStudy(kind, static_cast<TQVIniFile*>(nullptr)) {
    SwingDegree = swing_degree;
}

void TDayStudy::LoadOptions() {
    setup_study_support::LoadFrom(IniFile(),
                                  [&](TQVIniFile& s) { SwingDegree = s.ReadOptionInteger(kDaySwingDegree); });
}

std::unique_ptr<TStudyResult> TDayStudy::Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) {
    OptionsChanged = true;
    PrepareEvaluation();
    // The study's own flags are passed by reference: without a result both end up false, otherwise
    // they steer the prices set below.
    if (!day_rules::IsDayAt(DayKind, chart, SwingDegree, bar, Bullish, Bearish)) return nullptr;
    auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
    result->SetPricesWithClose(chart, bar, Bullish, Bearish);
    return result;
}

int TDayStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    PrepareEvaluation();
    hits.Clear();
    // Starting at FirstBar skips bars that lack the earlier ones their rule compares with.
    for (int32_t bar = std::max(FirstBar, first); bar <= last; ++bar)
        if (day_rules::IsDayAt(DayKind, chart, SwingDegree, bar, Bullish, Bearish))
            AddStudyHit(hits, bar, Bullish ? kHitBelowLow : kHitAboveHighKind2);
    return hits.Count();
}

std::unique_ptr<TDayStudy> CreateDayStudy(uint8_t kind, int32_t swing_degree) {
    // Keeps unknown kinds from becoming a study that finds nothing; the caller has to test for
    // null.
    if (kind >= day_rules::kDayKindCount) return nullptr;
    return std::make_unique<TDayStudy>(kind, swing_degree);
}

void InstallFormulaDayStudies() {
    formula::SetFormulaDayStudyMaker([](formula::TDayStudyKind kind, int32_t degree) {
        // KindOf yields only kinds below the count, so CreateDayStudy does not return null here
        // and the adapter gets a study to own.
        return std::unique_ptr<formula::IFormulaDayStudy>(
            std::make_unique<day_studies::TFormulaDayStudy>(CreateDayStudy(day_studies::KindOf(kind), degree)));
    });
}
