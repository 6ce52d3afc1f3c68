// study.h — the shape every trade-setup study shares. A study tests one bar
// of a chart (Evaluate, giving a TStudyResult or nothing) or scans a range of
// bars into a THits list whose marks the chart pane draws; an option study
// keeps its options in an option store (QvDesk.Ini [StudyOptions]) and
// re-reads them after its option dialog was confirmed. The same unit holds
// the back-test hits the chart pane scores a signal's targets with.
// Bars are 1-based as everywhere; prices are singles and compared as singles.
#pragma once
#include "chart/backtest_hits.h"
#include "chart/study_hits.h"
#include "core/qv_ini_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;   // the owner of an option dialog, passed through untouched
class TBarList;
class TChart;

// A study's abbreviation (at most 24 characters) and description (at most 50).
struct TStudyDescriptor {
    std::string_view Name;
    std::string_view Description;
};

inline constexpr std::size_t kStudyNameLength = 24;
inline constexpr std::size_t kStudyDescriptionLength = 50;
inline constexpr std::size_t kResultTextLength = 60;
inline constexpr std::size_t kResultPriceLength = 20;

// The first `length` characters of a text.
std::string CutText(std::string_view text, std::size_t length);

// How the chart pane marks a hit.
enum : uint8_t {
    kHitAboveHigh = 0,        // fuchsia above the high (no kind set)
    kHitBelowLow = 1,         // fuchsia below the low (bullish reversal, bearish breakout)
    kHitAboveHighKind2 = 2,   // fuchsia above the high (bearish reversal, bullish breakout)
    kHitCaretBelowLow = 3,    // blue caret below the low (second mark of a bullish setup)
    kHitCaretAboveHigh = 4,   // blue caret above the high (second mark of a bearish setup)
};

struct THit {
    int32_t Bar = 0;
    uint8_t Kind = 0;
};

// The hits of one scan, in the order added; what the chart pane draws.
class THits : public TStudyHits {
public:
    void Clear();
    void Add(int32_t bar, uint8_t kind);
    int Count() const { return static_cast<int>(items_.size()); }
    const THit& Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    // The first hit listed for the bar and its kind.
    bool FindBar(int bar, int& kind) const override;

private:
    std::vector<THit> items_;
    // (bar, position) of every hit in order, built on the first FindBar after a change.
    mutable std::vector<std::pair<int32_t, int32_t>> by_bar_;
    mutable bool indexed_ = false;
};

void AddStudyHit(THits& hits, int32_t bar, uint8_t kind);
// The kind of a trend state: 0 (down) gives 1, 1 (none) 0, 2 (up) 2.
void AddTrendHit(THits& hits, int32_t bar, int trend_state);

// What a one-bar test found; owned by whoever called Evaluate.
class TStudyResult {
public:
    // The text is cut to 60 characters and the name to 24.
    TStudyResult(std::string_view text, std::string_view name);

    std::string Text;                 // the chart's name
    std::string Name;                 // the study's name or a more exact label
    std::string CloseText;            // at most 20 characters
    std::string NetChangeText;
    std::string BuyRefText = " ";     // buy reference of a bullish setup
    std::string SellRefText = " ";    // sell reference of a bearish setup
    std::unique_ptr<THit> Hit;        // an optional second hit at another bar
    uint8_t HitKind = 0;              // the kind a scan gives the tested bar

    void SetName(std::string_view name) { Name = CutText(name, kStudyNameLength); }
    // Close and net change of the bar.
    void SetPrices(const TChart& chart, int32_t bar);
    // SetPrices; bullish: buy reference = the bar's high; bearish: sell reference = its low.
    void SetPricesWithExtremes(const TChart& chart, int32_t bar, bool bullish, bool bearish);
    // SetPrices; bullish: buy reference = the close; bearish: sell reference = the close.
    void SetPricesWithClose(const TChart& chart, int32_t bar, bool bullish, bool bearish);
};

// The option dialog of a study, by its class name ("TfrmNROptions"); the
// windows install the runner that makes and shows it.
using TOptionFormClass = const char*;
// Shows the dialog of `form` modally with the store (Init, then OK writes
// the store); a help context of 0 or more replaces the dialog's own; a
// dialog without a caption of its own shows `title` (the study's list text,
// so a dialog that several studies share says whose options it holds). True
// when the user confirmed it. Without a runner or a dialog of that class: false.
using TOptionFormRunner = std::function<bool(TOptionFormClass form, TQVIniFile* store, int help_context,
                                             QWidget* owner, const std::string& title)>;
// Installs the runner and returns the previous one.
TOptionFormRunner SetOptionFormRunner(TOptionFormRunner runner);

class TStudy {
public:
    // The name is cut to 24 characters and the description to 50.
    TStudy(std::string_view name, std::string_view description);
    explicit TStudy(const TStudyDescriptor& descriptor);
    virtual ~TStudy();
    TStudy(const TStudy&) = delete;
    TStudy& operator=(const TStudy&) = delete;

    // The study's option dialog; false in the base.
    virtual bool EditOptions(QWidget* owner);
    // The bar with that 1-based index: a result, or none. Callers pass 0 for
    // both reserved integers and no study reads them.
    virtual std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                                   int32_t reserved2 = 0) = 0;
    // EditOptions when the study has an option dialog, else false.
    virtual bool EditOptionsIfAny(QWidget* owner);
    // Clears the hits and adds those of bars first..last: for each result a
    // THit of its second Hit (when it carries one), then one of the tested
    // bar with the result's HitKind. Returns the number of hits; 0 when the
    // last bar is below the first.
    virtual int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits);

    // 2 when Bullish is set, else 1.
    uint8_t BullishHitKind() const { return Bullish ? 2 : 1; }
    // Name, " - " and description (the name with the separator cut to 27
    // characters, the whole to 127): the trade scanner's check list.
    std::string ListText() const;
    const std::string& Name() const { return name_; }
    const std::string& Description() const { return description_; }
    TStudyDescriptor Descriptor() const { return {name_, description_}; }

    TOptionFormClass OptionFormClass = nullptr;   // none for a study without options
    uint8_t Category = 0;                         // the trade scanner's group
    bool Listed = true;                           // the trade scanner lists it
    bool Bullish = false;                         // the outcome of the last one-bar test
    bool Bearish = false;
    int32_t HelpContext = 0;   // 0 or more replaces the dialog's help context; -1 keeps it
    bool NeedsSwings = false;  // the rule reads the chart's swings

private:
    std::string name_;
    std::string description_;
};

// A study with options in a store (not owned) and an option dialog.
class TOptionStudy : public TStudy {
public:
    // HelpContext -1 (the dialog keeps its own), then SetIniFile.
    TOptionStudy(TQVIniFile* store, const TStudyDescriptor& descriptor, TOptionFormClass form);
    // The same, then HelpContext = help_context.
    TOptionStudy(TQVIniFile* store, int32_t help_context, const TStudyDescriptor& descriptor, TOptionFormClass form);

    // Keeps the store, clears OptionsChanged and runs PrepareEvaluation.
    void SetIniFile(TQVIniFile* store);
    TQVIniFile* IniFile() const { return ini_file_; }
    // Clears Bullish and Bearish; after a confirmed dialog reloads the
    // options. Every Evaluate and Scan of an option study begins with it.
    void PrepareEvaluation();
    bool EditOptions(QWidget* owner) override;
    // Reads the study's options from the store into its fields; every
    // concrete option study calls it at the end of its constructor.
    virtual void LoadOptions() = 0;

    bool OptionsChanged = false;   // the dialog was closed with OK

private:
    TQVIniFile* ini_file_ = nullptr;
};

// One signal's target test: from the hit bar's close, the percent move in
// the signal's direction within a number of bars.
class TBacktestHit {
public:
    TBacktestHit(int32_t bar, uint8_t direction) : Bar(bar), Direction(direction) {}
    // Target from the hit bar's close; Reached when a bar of the next `bars`
    // reaches it (never cleared again); Complete when all those bars exist.
    void Evaluate(const TBarList& bars, int32_t bar_count, double percent);

    int32_t Bar = 0;
    uint8_t Direction = 1;   // 1 long, 2 short
    float Target = 0;
    bool Reached = false;
    bool Complete = false;
};

// The back-test hits the chart pane draws and the alerts score.
class TBacktestHitList : public TBacktestHits {
public:
    // Direction 1 when bullish, else 2.
    void AddHit(int32_t bar, bool bullish);
    // None for an index outside the list (0-based).
    TBacktestHit* GetHit(int index);
    const TBacktestHit* GetHit(int index) const;
    int HitCount() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    // Zeroes the counts, evaluates every hit with Bars and Percent and counts
    // the complete and the reached ones.
    void Evaluate(const TBarList& bars);

    // TBacktestHits: what the chart pane draws.
    int Count() const override { return HitCount(); }
    bool GetHit(int i, TBacktestHitView& hit) const override;
    int HoldingBars() const override { return Bars; }

    double Percent = 1.0;
    int32_t Bars = 5;
    int32_t CompleteCount = 0;
    int32_t ReachedCount = 0;

private:
    std::vector<std::unique_ptr<TBacktestHit>> items_;
};
