// formula_table.cpp — compiled formulas, their evaluation, the series cache
// and the table operations other than compilation.
#include "studies/formula_table.h"

#include "core/bar_list.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/price_array.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "studies/formula_file_editor.h"
#include "studies/formula_functions.h"

#include <algorithm>
#include <cmath>

namespace formula {

namespace {

// Deeper chains than this are refused rather than risking the call stack.
constexpr int kMaxReferenceDepth = 512;

// The function-local static is built on first use, so a maker can be installed even while other
// files' globals are still being initialized.
TFormulaFileEditorMaker& EditorMaker() {
    static TFormulaFileEditorMaker maker;
    return maker;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Affects tables built afterwards; a table asks for its editor once, in its constructor, and keeps
// the one it got. The old maker is returned so that a caller can put it back.
TFormulaFileEditorMaker SetFormulaFileEditorMaker(TFormulaFileEditorMaker maker) {
    TFormulaFileEditorMaker previous = std::move(EditorMaker());
    EditorMaker() = std::move(maker);
    return previous;
}

// Null when no maker is installed; LoadFormulaFolder tests for that.
std::unique_ptr<TFormulaFileEditor> MakeFormulaFileEditor(TVariables& table) {
    return EditorMaker() ? EditorMaker()(table) : nullptr;
}

// ---- series cache ----

void TSeriesManager::Bind(const TChart* chart) {
    chart_ = chart;
    offset_ = 0;
    unavailable_ = false;
    first_ = 0;
    // Turns the chart's last bar number into a zero-based index: 250 gives 249. Without a chart it
    // is -1, so a scan up to it visits no bar.
    last_ = (chart ? chart->LastBarIndex() : 0) - 1;
    current_ = last_;
    ++generation_;
    ++slots_version_;
    // Scan entries are matched by function, parameters and bar count, not by chart. Left in place,
    // they would be served for another chart with the same number of bars.
    scan_series_.clear();
}

// Gives each slot in use a fresh array sized for the bound chart. Slot indexes stay valid and
// freed slots stay empty, but pointers obtained earlier from Series() dangle.
void TSeriesManager::ResetSeries() {
    ++slots_version_;
    scan_series_.clear();
    for (auto& slot : slots_)
        if (slot) slot = std::make_unique<TPriceArray>(std::max(BarCount(), 0));
}

// The flag is set before the throw because ScanFormula reads it in its catch block: when set, the
// bar is passed over without asking the user.
void TSeriesManager::RaiseOutOfRange(int32_t k) {
    unavailable_ = true;
    throw std::runtime_error("Series Bar Number out of Range: " + std::to_string(k));
}

// Reads the bound chart without a null check, so a chart must be set before prices are evaluated.
double TSeriesManager::PriceAt(int32_t selector) { return FieldOf(chart_->GetBar(BarNumber()), selector); }

double TSeriesManager::FieldOf(const TBar& bar, int32_t selector) {
    switch (selector) {
    case 0: return bar.Open;
    case 1: return bar.High;
    case 2: return bar.Low;
    case 3: return bar.Close;
    case 4: return bar.OpenInterest;
    case 5: return bar.Volume;
    // The cast makes the whole sum run in double. High 12, Low 9 and Close 12 give 10.5 here and
    // 11 for selector 7.
    case 6: return (static_cast<double>(bar.High) + bar.Low) / 2;
    case 7: return (static_cast<double>(bar.High) + bar.Low + bar.Close) / 3;
    case 8: return bar.Date;
    // Keeps the fraction of the day alone: 45000.75 gives 0.75.
    case 9: return bar.Date - std::floor(bar.Date);
    default: return 0;
    }
}

// Takes the first freed slot before growing the list: with slots 0 to 2 and slot 1 freed it
// returns 1, with none freed 3. The slot owns the array.
int32_t TSeriesManager::AllocateSeries() {
    ++slots_version_;
    auto array = std::make_unique<TPriceArray>(std::max(BarCount(), 0));
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = std::move(array);
            return static_cast<int32_t>(i);
        }
    slots_.push_back(std::move(array));
    return static_cast<int32_t>(slots_.size()) - 1;
}

// Empties the slot rather than erasing it, since erasing would renumber the series behind it. An
// index outside the list is ignored, though the version still changes.
void TSeriesManager::FreeSeries(int32_t index) {
    ++slots_version_;
    if (index >= 0 && index < static_cast<int32_t>(slots_.size())) slots_[static_cast<size_t>(index)].reset();
}

// Null for an index outside the list and for a freed slot. The pointer is borrowed and lasts until
// FreeSeries or ResetSeries replaces the array.
TPriceArray* TSeriesManager::Series(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(slots_.size())) return nullptr;
    return slots_[static_cast<size_t>(index)].get();
}

// Switching off also drops what was kept, so series do not outlive the scan they were computed
// for.
void TSeriesManager::SetScanCaching(bool on) {
    scan_caching_ = on;
    if (!on) scan_series_.clear();
}

std::shared_ptr<TScanSeries> TSeriesManager::FindScanSeries(std::type_index function,
                                                            const std::vector<double>& params) const {
    if (!scan_caching_) return nullptr;
    // Parameters are compared exactly, so a NaN among them never matches. The bar count is part of
    // the key because a series computed for fewer bars would be too short.
    for (const TScanEntry& e : scan_series_)
        if (e.function == function && e.count == BarCount() && e.params == params) return e.series;
    return nullptr;
}

void TSeriesManager::KeepScanSeries(std::type_index function, const std::vector<double>& params,
                                    std::shared_ptr<TScanSeries> series) {
    if (!scan_caching_) return;
    // Drops the entry added first, not the one least recently used. A caller still holding the
    // shared pointer keeps its series alive.
    if (scan_series_.size() >= kScanCacheSize) scan_series_.erase(scan_series_.begin());
    scan_series_.push_back({function, params, BarCount(), std::move(series)});
}

// ---- compiled formula ----

TFormula::~TFormula() {
    // Links run both ways and both must be cut. First this formula's tokens leave the dependant
    // lists of the formulas it uses; then the tokens that point here are nulled, so that ArgValue
    // in a remaining user throws instead of reading freed memory.
    UnlinkReferences();
    for (TFormulaVar* link : dependants_) link->referenced = nullptr;
}

// A constant argument returns its stored value; a reference evaluates the formula it names and
// keeps the result in the token. The index is not checked.
double TFormula::ArgValue(int32_t i) {
    TCustomFormulaToken& token = *tokens_[static_cast<size_t>(i)];
    if (token.kind != kTokenFormulaVar) return token.value;
    auto& ref = static_cast<TFormulaVar&>(token);
    if (!ref.referenced) throw std::runtime_error("formula error: Formula Token Error.");
    ref.value = ref.referenced->GetValue();
    return ref.value;
}

// Marks this formula and, through dependants_, the formulas built on it. If b and c use a, and d
// uses both, d is visited twice, which merely sets the same flag again.
void TFormula::Invalidate() {
    // Plain recursion over the users; circular definitions never survive a
    // compilation, so the walk ends.
    struct Walk {
        static void Run(TFormula& f, int depth) {
            f.dirty_ = true;
            if (depth > kMaxReferenceDepth) return;
            for (TFormulaVar* link : f.dependants_)
                if (link->owner) Run(*link->owner, depth + 1);
        }
    };
    Walk::Run(*this, 0);
}

bool TFormula::ReachesOwner(const TFormula* target, int depth) const {
    // A chain too deep to follow counts as circular, so the answer errs towards refusing it.
    if (depth > kMaxReferenceDepth) return true;
    for (const TFormulaVar* link : dependants_) {
        if (!link->owner) continue;
        if (link->owner == target || link->owner->ReachesOwner(target, depth + 1)) return true;
    }
    return false;
}

// Follows users upwards until the formula meets itself: with a = b and b = a, b is a user of a,
// and a is a user of b, so the result is true.
bool TFormula::IsCircular() const { return ReachesOwner(this, 0); }

// A formula that names another twice has two links there, and both go in one call; the call for
// its second token then finds nothing to remove.
void TFormula::RemoveDependantsOwnedBy(const TFormula* owner) {
    dependants_.erase(std::remove_if(dependants_.begin(), dependants_.end(),
                                     [owner](const TFormulaVar* link) { return link->owner == owner; }),
                      dependants_.end());
}

void TFormula::UnlinkReferences() {
    for (const auto& token : tokens_) {
        if (token->kind != kTokenFormulaVar) continue;
        auto& ref = static_cast<TFormulaVar&>(*token);
        if (ref.referenced) ref.referenced->RemoveDependantsOwnedBy(this);
        // Unlinked for good: the formula it named may go before this one.
        ref.referenced = nullptr;
    }
}

void TFormula::ClearTokens() {
    ForgetProgram();
    // Must precede tokens_.clear(): it walks the tokens, and other formulas' dependant lists hold
    // raw pointers to them.
    UnlinkReferences();
    tokens_.clear();
    owned_.clear();
    stack_.clear();
}

std::string TFormula::GetName() const {
    if (index_ < 0 || index_ >= owner_->Count()) return {};
    return owner_->NameAt(index_);
}

// Copies what a call needs from the function's table entry. The name is taken as well because the
// entry's position can change when entries are erased.
void TFormula::BindFunction(const TFormula& entry) {
    native_ = entry.native_;
    object_ = entry.object_;
    param_count_ = entry.param_count_;
    check_count_ = entry.check_count_;
    volatile_ = entry.volatile_;
    function_name_ = entry.GetName();
}

// Keeps index_ equal to the table position after an erase: with position 5 removed, 7 becomes 6
// and 3 stays. Owned formulas are not in the pool walk of EraseEntry, so they are reached from
// here.
void TFormula::ShiftIndexes(int32_t removed_position) {
    if (index_ > removed_position) --index_;
    for (auto& f : owned_) f->ShiftIndexes(removed_position);
}

// ---- table ----

TVariables::TVariables() : constants_(NamedConstants()), functions_(std::make_unique<TFunctions>()) {
    // Has to run before any user formula is added: positions below builtin_count_ are taken to be
    // built-ins, and the clearing and deleting code relies on that.
    RegisterBuiltIns(*this);
    editor_ = MakeFormulaFileEditor(*this);
}

TVariables::~TVariables() {
    // Users before what they use: user formulas from the last, then the rest.
    editor_.reset();
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (entries_[static_cast<size_t>(i)].formula) FreeFormula(entries_[static_cast<size_t>(i)].formula);
    pool_.clear();
    function_objects_.clear();
}

// Throws std::out_of_range for a bad index. The reference is good until the entries change.
const std::string& TVariables::NameAt(int32_t index) const { return entries_.at(static_cast<size_t>(index)).name; }

// Ignores case and returns the first match, so a built-in wins over a later entry of the same
// name; -1 when there is none.
int32_t TVariables::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameText(entries_[i].name, name)) return static_cast<int32_t>(i);
    return -1;
}

TFormula* TVariables::Find(std::string_view name) const {
    const int32_t i = IndexOf(name);
    return i < 0 ? nullptr : entries_[static_cast<size_t>(i)].formula;
}

TFormula* TVariables::AddBuiltIn(const std::string& name, int32_t param_count, void* object,
                                 TNativeFunction function, int32_t check_count) {
    // Count() is read before the entry is added, so it is the position the entry will get.
    auto f = std::make_unique<TFormula>(this, Count());
    f->SetNative(function, object);
    f->SetCounts(param_count, check_count);
    TFormula* raw = AddEntry(name, std::move(f));
    ++builtin_count_;
    return raw;
}

// The pool owns the formula; the entry holds a plain pointer, which is what lets an alias share
// it.
TFormula* TVariables::AddEntry(const std::string& name, std::unique_ptr<TFormula> formula) {
    TFormula* raw = formula.get();
    pool_.push_back(std::move(formula));
    entries_.push_back({name, raw});
    return raw;
}

// The formula keeps its first index, so GetName still returns the original name, not the alias.
void TVariables::AddAlias(const std::string& name, TFormula* formula) { entries_.push_back({name, formula}); }

TFuncClass* TVariables::KeepFunctionObject(std::unique_ptr<TFuncClass> object) {
    function_objects_.push_back(std::move(object));
    return function_objects_.back().get();
}

void TVariables::SetChart(const TChart* chart) {
    if (!series_)
        series_ = std::make_unique<TSeriesManager>(chart);
    else
        series_->Bind(chart);
    // Follows Bind because the arrays are sized from the newly bound chart. Formulas are
    // invalidated last, as their stored results belong to the previous chart.
    series_->ResetSeries();
    InvalidateUserFormulas();
}

void TVariables::SetCurrentBar(int32_t bar_index) {
    if (!series_) return;
    // A bar before the first index leaves the current bar where it was and raises the flag.
    if (bar_index < series_->FirstIndex()) {
        series_->SetUnavailable(true);
        return;
    }
    series_->SetCurrent(bar_index);
    series_->SetUnavailable(false);
}

void TVariables::InvalidateUserFormulas() {
    for (size_t i = static_cast<size_t>(builtin_count_); i < entries_.size(); ++i)
        if (entries_[i].formula) entries_[i].formula->Invalidate();
}

// Clears the pointer in each entry sharing the formula, so an alias cannot free it twice. The
// entries themselves stay, and positions do not move until EraseEntry.
void TVariables::FreeFormula(TFormula* formula) {
    for (TEntry& e : entries_)
        if (e.formula == formula) e.formula = nullptr;
    auto at = std::find_if(pool_.begin(), pool_.end(), [formula](const auto& p) { return p.get() == formula; });
    if (at != pool_.end()) pool_.erase(at);
}

void TVariables::EraseEntry(int32_t position) {
    entries_.erase(entries_.begin() + position);
    for (auto& f : pool_) f->ShiftIndexes(position);
}

void TVariables::ClearUserFormulas() {
    // Runs backwards so that an erase moves no entry still to be visited.
    for (int32_t i = Count() - 1; i >= builtin_count_; --i) {
        if (TFormula* f = entries_[static_cast<size_t>(i)].formula) FreeFormula(f);
        EraseEntry(i);
    }
    for (int32_t i = 0; i < builtin_count_; ++i)
        if (TFormula* f = entries_[static_cast<size_t>(i)].formula) {
            f->ClearTokens();
            f->dependants_.clear();
        }
    // Only user entries reached the "!" function objects; with them gone,
    // their series slots are given back.
    function_objects_.clear();
}

void TVariables::DeleteFormula(TFormula* formula) {
    for (int32_t i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)].formula == formula) return DeleteFormulaAt(i);
    throw std::runtime_error("TVariables.DeleteFormula: index not found for deletion.");
}

void TVariables::DeleteFormulaAt(int32_t index) {
    // Built-in entries are the language itself and are never deleted.
    if (index < builtin_count_ || index >= Count())
        throw std::runtime_error("TVariables.DeleteFormula: index not found for deletion.");
    // One definition can stand under up to three names. Deleting "Foo(" reduces it to "Foo" and
    // then removes "Foo", "Foo(" and "Foo#" where they exist.
    std::string base = entries_[static_cast<size_t>(index)].name;
    if (!base.empty() && (base.back() == '(' || base.back() == '#')) base.pop_back();
    for (const char* suffix : {"", "(", "#"}) {
        const std::string name = base + suffix;
        int32_t pos = IndexOf(name);
        // Skips a name that is absent as well, since -1 is below the count of built-ins.
        if (pos < builtin_count_) continue;
        if (TFormula* f = entries_[static_cast<size_t>(pos)].formula) {
            f->UnlinkReferences();
            ClearScope(name);
            FreeFormula(f);
        }
        // Looked up again because ClearScope may have erased entries in front: with one scoped
        // entry at 40, a formula at 42 is now at 41.
        pos = IndexOf(name);
        if (pos >= builtin_count_) EraseEntry(pos);
    }
}

void TVariables::ClearScope(std::string_view name) {
    // Builds the same start of name that AddScopedFormula gives its definitions.
    const std::string scoped = std::string(1, '\xFF') + std::string(name);
    for (int32_t i = Count() - 1; i >= builtin_count_; --i) {
        if (!StartsWithNoCase(entries_[static_cast<size_t>(i)].name, scoped)) continue;
        if (TFormula* f = entries_[static_cast<size_t>(i)].formula) FreeFormula(f);
        EraseEntry(i);
    }
}

void TVariables::LoadFormulaFolder(const std::string& folder) {
    if (!series_) throw std::runtime_error("Chart Assignment needed first");
    if (!editor_) {
        Log().LogDebug("Formula files are not built yet");
        return;
    }
    editor_->LoadFolder(folder);
}

// Appends to hits and returns whether this scan added one. The look-back is read from the series
// context, so the formula should have been evaluated once beforehand, as TFormulaStudy::Scan does.
bool TVariables::ScanFormula(TFormula& formula, std::vector<TFormulaHit>& hits) {
    if (!series_) return false;
    TSeriesManager& context = *series_;
    const int32_t look_back = context.LookBack();
    if (look_back > context.LastIndex()) {
        context.SetUnavailable(false);
        return false;
    }
    bool added = false;
    // The indicators' "(" forms compute each series once for the scan
    // instead of at every bar; the cache goes when the scan does.
    struct TScanCaching {
        TSeriesManager& context;
        bool was_on;
        // was_on is read before caching is switched on. The destructor restores it on each way
        // out, exceptions included, so nested use does not switch off an outer scan's cache.
        explicit TScanCaching(TSeriesManager& c) : context(c), was_on(c.ScanCaching()) { context.SetScanCaching(true); }
        ~TScanCaching() { context.SetScanCaching(was_on); }
    } caching(context);
    // A message the user answered No to is not asked again in this scan: a
    // window reaching before the first bar fails the same way on every early
    // bar, and one answer covers them all.
    std::vector<std::string> declined;
    // Quits the scan when the user says so after a failing bar.
    // Bars are separate blocks of memory: asking for one a few bars ahead
    // lets its fetch overlap the evaluation of the bars before it.
    const TBarList* bar_list = context.Chart() ? context.Chart()->BarList() : nullptr;
    constexpr int32_t kBarsAhead = 8;
    // Evaluates one bar and returns false when the user chooses to quit; a bar that fails
    // otherwise lets the scan go on.
    auto scan_bar = [&](int32_t i) {
        if (bar_list && i + 1 + kBarsAhead <= bar_list->EntryCount())
            __builtin_prefetch(&bar_list->Entry(i + 1 + kBarsAhead));
        SetCurrentBar(i);
        try {
            // The flag is tested after GetValue because the evaluation itself may raise it. Hits
            // carry one-based bar numbers, hence i + 1.
            if (formula.GetValue() != 0 && !context.Unavailable()) {
                hits.push_back({i + 1, 1});
                added = true;
            }
        } catch (const std::exception& e) {
            if (context.Unavailable()) return true;
            const std::string message = e.what();
            if (std::find(declined.begin(), declined.end(), message) != declined.end()) return true;
            const int answer =
                CurrentPrompt().AskButtons(message + "\r\nDo you want to quit now?", kBtnYes | kBtnNo);
            if (answer == kMrYes) return false;
            declined.push_back(message);
        }
        return true;
    };
    double values[TFormula::kScanBlock];
    bool unavailable[TFormula::kScanBlock];
    for (int32_t i = look_back; i <= context.LastIndex();) {
        // Cuts the block at the last bar: with i at 240 and last index 249, at most 10 bars are
        // taken.
        const int32_t count = std::min(TFormula::kScanBlock, context.LastIndex() - i + 1);
        // When the block cannot be evaluated as a whole, the same bars go one by one through
        // scan_bar, which handles errors and questions. Either branch advances i, as the loop
        // header does not.
        if (formula.EvaluateBlock(i, count, values, unavailable)) {
            for (int32_t j = 0; j < count; ++j)
                if (values[j] != 0 && !unavailable[j]) {
                    hits.push_back({i + j + 1, 1});
                    added = true;
                }
            i += count;
            continue;
        }
        for (const int32_t end = i + count; i < end; ++i)
            if (!scan_bar(i)) {
                // Quitting keeps the hits found so far and lowers the flag, so it does not carry
                // over into later evaluations.
                context.SetUnavailable(false);
                return added;
            }
    }
    context.SetUnavailable(false);
    return added;
}

// ---- definitions ----

TFormula* TVariables::AddFormula(std::string_view definition) {
    prefix_.clear();
    return DefineAfterSplit(definition, "");
}

// Leaves prefix_ as the last AddScopedFormula set it, but does not put it in front of the new
// name.
TFormula* TVariables::AddFormulaKeepPrefix(std::string_view definition) { return DefineAfterSplit(definition, ""); }

TFormula* TVariables::AddScopedFormula(std::string_view definition, std::string_view scope) {
    // A scope of "My Sum(" becomes the byte 0xFF followed by "MySum(", and a definition named x is
    // stored under that text plus "x".
    prefix_ = std::string(1, '\xFF') + RemoveSpaces(scope);
    return DefineAfterSplit(definition, prefix_);
}

TFormula* TVariables::DefineAfterSplit(std::string_view definition, const std::string& prefix_for_name) {
    std::string name;
    std::string expression(definition);
    // Splits at the first separator; later ones stay in the expression. With '=' as separator, "a
    // b = 1" gives the name "ab" and the expression " 1". With no separator, or one in first
    // place, the whole text is an unnamed expression.
    const size_t at = definition.find(separator_);
    if (definition.size() >= 2 && at != std::string_view::npos && at != 0) {
        name = RemoveSpaces(definition.substr(0, at));
        expression = std::string(definition.substr(at + 1));
    }
    // An empty name stays empty even in a scope, so an unnamed formula is not stored under the
    // bare prefix.
    return Define(name.empty() ? name : prefix_for_name + name, expression);
}

}  // namespace formula
