// study.cpp — see study.h.
#include "studies/study.h"

#include "core/bar_list.h"
#include "core/chart.h"

#include <algorithm>

std::string CutText(std::string_view text, std::size_t length) {
    // Returns an owned copy, so the viewed text need not outlive the call; a shorter text comes
    // back whole.
    return std::string(text.substr(0, std::min(length, text.size())));
}

// ---- hits ----

void THits::Clear() {
    items_.clear();
    // The index holds positions in the list, so every change to the list must mark it stale.
    indexed_ = false;
}

void THits::Add(int32_t bar, uint8_t kind) {
    items_.push_back({bar, kind});
    indexed_ = false;
}

bool THits::FindBar(int bar, int& kind) const {
    // The pane asks once per painted bar; an index sorted by bar (the list
    // order kept among a bar's hits) keeps that cheap when a study marks
    // every bar of a long chart.
    if (!indexed_) {
        by_bar_.resize(items_.size());
        // Pairs sort by bar, then by position: hits at bars 7, 5, 7 become (5,1), (7,0), (7,2).
        for (std::size_t i = 0; i < items_.size(); ++i) by_bar_[i] = {items_[i].Bar, static_cast<int32_t>(i)};
        std::sort(by_bar_.begin(), by_bar_.end());
        indexed_ = true;
    }
    // Position -1 sorts before every real one, so the search lands on the bar's first listed hit,
    // (7,0) in a list with hits at bars 7, 5, 7.
    const auto it = std::lower_bound(by_bar_.begin(), by_bar_.end(), std::pair<int32_t, int32_t>{bar, -1});
    if (it == by_bar_.end() || it->first != bar) return false;
    kind = items_[static_cast<std::size_t>(it->second)].Kind;
    return true;
}

void AddStudyHit(THits& hits, int32_t bar, uint8_t kind) { hits.Add(bar, kind); }

void AddTrendHit(THits& hits, int32_t bar, int trend_state) {
    // Any state other than 0 and 2 takes the last branch.
    const uint8_t kind = trend_state == 0 ? kHitBelowLow : trend_state == 2 ? kHitAboveHighKind2 : kHitAboveHigh;
    AddStudyHit(hits, bar, kind);
}

// ---- results ----

TStudyResult::TStudyResult(std::string_view text, std::string_view name)
    : Text(CutText(text, kResultTextLength)), Name(CutText(name, kStudyNameLength)) {}

void TStudyResult::SetPrices(const TChart& chart, int32_t bar) {
    CloseText = CutText(chart.FormatPrice(false, false, chart.GetClose(bar)), kResultPriceLength);
    NetChangeText = CutText(chart.FormatNetChange(bar), kResultPriceLength);
}

void TStudyResult::SetPricesWithExtremes(const TChart& chart, int32_t bar, bool bullish, bool bearish) {
    SetPrices(chart, bar);
    // The side whose flag is false keeps the text it had, a single blank in a new result.
    if (bullish) BuyRefText = CutText(chart.FormatPrice(false, false, chart.GetHigh(bar)), kResultPriceLength);
    if (bearish) SellRefText = CutText(chart.FormatPrice(false, false, chart.GetLow(bar)), kResultPriceLength);
}

void TStudyResult::SetPricesWithClose(const TChart& chart, int32_t bar, bool bullish, bool bearish) {
    SetPrices(chart, bar);
    // Copies the text SetPrices has just written, so that call must stay first.
    if (bullish) BuyRefText = CloseText;
    if (bearish) SellRefText = CloseText;
}

// ---- studies ----

namespace {
TOptionFormRunner& FormRunner() {
    // Made on first use, so a runner can be installed even while other static objects are being
    // initialized.
    static TOptionFormRunner runner;
    return runner;
}
}  // namespace

TOptionFormRunner SetOptionFormRunner(TOptionFormRunner runner) {
    // The old runner is moved out before the slot is overwritten, which lets a caller put it back
    // later.
    TOptionFormRunner previous = std::move(FormRunner());
    FormRunner() = std::move(runner);
    return previous;
}

TStudy::TStudy(std::string_view name, std::string_view description)
    : name_(CutText(name, kStudyNameLength)), description_(CutText(description, kStudyDescriptionLength)) {}

TStudy::TStudy(const TStudyDescriptor& descriptor) : TStudy(descriptor.Name, descriptor.Description) {}

TStudy::~TStudy() = default;

bool TStudy::EditOptions(QWidget*) { return false; }

bool TStudy::EditOptionsIfAny(QWidget* owner) { return OptionFormClass ? EditOptions(owner) : false; }

int TStudy::Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) {
    // Cleared before the range check, so an empty range also leaves an empty list.
    hits.Clear();
    if (last < first) return 0;
    for (int32_t bar = first; bar <= last; ++bar) {
        const std::unique_ptr<TStudyResult> result = Evaluate(chart, bar, 0, 0);
        if (!result) continue;
        // The second hit goes in first, and FindBar gives the first one listed, so the order
        // decides which kind shows when both fall on one bar.
        if (result->Hit) AddStudyHit(hits, result->Hit->Bar, result->Hit->Kind);
        AddStudyHit(hits, bar, result->HitKind);
    }
    return hits.Count();
}

// A name of 24 characters plus the separator makes 27, and 50 of description makes 77, so neither
// cut shortens the text.
std::string TStudy::ListText() const { return CutText(CutText(name_ + " - ", 27) + description_, 127); }

TOptionStudy::TOptionStudy(TQVIniFile* store, const TStudyDescriptor& descriptor, TOptionFormClass form)
    : TStudy(descriptor) {
    OptionFormClass = form;
    HelpContext = -1;
    SetIniFile(store);
}

TOptionStudy::TOptionStudy(TQVIniFile* store, int32_t help_context, const TStudyDescriptor& descriptor,
                           TOptionFormClass form)
    : TOptionStudy(store, descriptor, form) {
    // Runs after the delegated constructor and replaces the -1 set there.
    HelpContext = help_context;
}

void TOptionStudy::SetIniFile(TQVIniFile* store) {
    ini_file_ = store;
    // Must be false before PrepareEvaluation: this also runs from the constructor, when the
    // derived class and its LoadOptions do not exist yet.
    OptionsChanged = false;
    PrepareEvaluation();
}

void TOptionStudy::PrepareEvaluation() {
    // Cleared on each test, so a bar without a result does not keep the outcome of the one before.
    Bullish = false;
    Bearish = false;
    if (OptionsChanged) {
        LoadOptions();
        OptionsChanged = false;
    }
}

bool TOptionStudy::EditOptions(QWidget* owner) {
    const TOptionFormRunner& run = FormRunner();
    // An empty runner must not be called, as std::function would throw. The options are not
    // reloaded here; the flag leaves that to the next PrepareEvaluation.
    OptionsChanged = run && OptionFormClass && run(OptionFormClass, ini_file_, HelpContext, owner, ListText());
    return OptionsChanged;
}

// ---- back-test hits ----

void TBacktestHit::Evaluate(const TBarList& bars, int32_t bar_count, double percent) {
    const float close = bars.GetBar(Bar).Close;
    const double move = Direction == 1 ? 1 + percent / 100 : 1 - percent / 100;
    // Computed in double, then stored as a single to compare with the bars' prices. A close of 50
    // and 2 percent give 51 for a long and 49 for a short.
    Target = static_cast<float>(close * move);
    const int32_t last = bars.RealCount();
    for (int32_t i = 1; i <= bar_count; ++i) {
        // With the hit at bar 98, five bars to test and 100 the last, bars 99 and 100 are still
        // tested before this stops. A hit can therefore be reached without being complete.
        if (Bar + i > last) {
            Complete = false;
            return;
        }
        const TBar& b = bars.GetBar(Bar + i);
        // No early exit on success, since the loop must also find out whether all the bars exist.
        if (Direction == 1 ? b.High >= Target : b.Low <= Target) Reached = true;
    }
    Complete = true;
}

void TBacktestHitList::AddHit(int32_t bar, bool bullish) {
    // Each hit has its own allocation, so a pointer from GetHit survives later additions, until
    // Clear.
    items_.push_back(std::make_unique<TBacktestHit>(bar, bullish ? 1 : 2));
}

TBacktestHit* TBacktestHitList::GetHit(int index) {
    return index < 0 || index >= HitCount() ? nullptr : items_[static_cast<std::size_t>(index)].get();
}

const TBacktestHit* TBacktestHitList::GetHit(int index) const {
    // Casting const away is sound here because the other overload only looks the hit up.
    return const_cast<TBacktestHitList*>(this)->GetHit(index);
}

void TBacktestHitList::Evaluate(const TBarList& bars) {
    CompleteCount = 0;
    ReachedCount = 0;
    for (const auto& hit : items_) {
        hit->Evaluate(bars, Bars, Percent);
        if (hit->Complete) ++CompleteCount;
        // Counted independently of completeness, so the reached count can exceed the complete one.
        if (hit->Reached) ++ReachedCount;
    }
}

bool TBacktestHitList::GetHit(int i, TBacktestHitView& view) const {
    const TBacktestHit* hit = GetHit(i);
    // The view is left untouched when the index is outside the list.
    if (!hit) return false;
    view = {hit->Bar, hit->Direction, hit->Target, hit->Reached, hit->Complete};
    return true;
}
