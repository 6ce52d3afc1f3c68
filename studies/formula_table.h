// formula_table.h — the formula table: named compiled formulas beside the
// built-in functions, bound to one chart at a time through the table's series
// cache and evaluated at a chosen bar. A formula is a token list in postfix
// order, compiled once with every name resolved to its entry and flattened
// on its first evaluation into a list of operations (formula_program.cpp);
// evaluating a bar runs that list, so no text is looked up and nothing is
// allocated per bar, and a scan runs it over blocks of bars. Formulas know who uses them (their
// dependants), so a change invalidates the users and a circular definition is
// refused. Everything here runs on the main thread.
#pragma once
#include "core/bar.h"
#include "core/price_array.h"
#include "studies/formula_tokens.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class TChart;
class TPriceArray;

namespace formula {

class TVariables;
class TFormulaFileEditor;

// A failed compilation: the message is the expression text being compiled,
// `code` 1 to 8, `remaining` the unconsumed rest without spaces.
class EParseError : public std::runtime_error {
public:
    EParseError(const std::string& expression, int32_t code, std::string remaining)
        : std::runtime_error(expression), code(code), remaining(std::move(remaining)) {}
    int32_t code;
    std::string remaining;
};

// A built-in called with the wrong number of arguments.
class EParamsIncorrect : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a compiler error code ("Undefined" for an unknown code).
std::string ParseErrorText(int32_t code);
// The code's text, CR LF and the expression with ">>" before the unparsed rest.
std::string ParseErrorDisplay(const EParseError& error);

// The result arrays an indicator's "(" form computed at one bar of a scan,
// kept for the scan's later bars: the series depend only on the function,
// its parameters and the bound chart, so every bar would compute them alike.
struct TScanSeries {
    std::unique_ptr<TPriceArray> arrays[3];
};

// The evaluation context of one table (unrelated to the live-data series
// manager): the bound chart, the current bar (0-based) and an offset back
// from it, and the slots of cached series, each as long as the chart's bars.
class TSeriesManager {
public:
    explicit TSeriesManager(const TChart* chart) { Bind(chart); }
    void Bind(const TChart* chart);
    void ResetSeries();
    void SetCurrent(int32_t bar_index) { current_ = bar_index; }
    void SetOffset(int32_t n) {
        unavailable_ = current_ + n < 0;
        offset_ = n;
    }
    // The 1-based bar at current + offset; outside the bars it marks the
    // context unavailable and raises "Series Bar Number out of Range: %d".
    int32_t BarNumber() {
        const int32_t k = current_ + offset_;
        if (k >= first_ && k <= last_) return k + 1;
        RaiseOutOfRange(k);
    }
    // The bar's price for a selector (0..9; others 0) at BarNumber.
    double PriceAt(int32_t selector);
    // A bar's price for a selector (0..9; others 0).
    static double FieldOf(const TBar& bar, int32_t selector);
    int32_t AllocateSeries();
    void FreeSeries(int32_t index);
    // The array in a slot, or nullptr for a free or unknown slot.
    TPriceArray* Series(int32_t index) const;

    const TChart* Chart() const { return chart_; }
    int32_t Current() const { return current_; }
    int32_t Offset() const { return offset_; }
    int32_t FirstIndex() const { return first_; }
    int32_t LastIndex() const { return last_; }
    int32_t BarCount() const { return last_ + 1; }
    bool Unavailable() const { return unavailable_; }
    void SetUnavailable(bool on) { unavailable_ = on; }
    int32_t LookBack() const { return look_back_; }
    void SetLookBack(int32_t n) { look_back_ = n; }
    // Counts chart bindings, so a cached series knows when its arrays were replaced.
    uint32_t Generation() const { return generation_; }
    // Counts every change of the slots' arrays, so a reader knows when to fetch them again.
    uint32_t SlotsVersion() const { return slots_version_; }

    // The scan cache of the "(" forms: on only while a scan runs, emptied
    // when it ends and whenever the chart is bound again or the slots reset.
    // It keeps the latest few series, so arguments that change from bar to
    // bar cost what they always did, without holding a series per bar.
    void SetScanCaching(bool on);
    bool ScanCaching() const { return scan_caching_; }
    std::shared_ptr<TScanSeries> FindScanSeries(std::type_index function, const std::vector<double>& params) const;
    void KeepScanSeries(std::type_index function, const std::vector<double>& params,
                        std::shared_ptr<TScanSeries> series);

private:
    [[noreturn]] void RaiseOutOfRange(int32_t k);

    const TChart* chart_ = nullptr;
    int32_t current_ = 0, offset_ = 0, first_ = 0, last_ = -1, look_back_ = 1;
    bool unavailable_ = false;
    uint32_t generation_ = 0;
    uint32_t slots_version_ = 0;
    std::vector<std::unique_ptr<TPriceArray>> slots_;
    struct TScanEntry {
        std::type_index function;
        std::vector<double> params;
        int32_t count;
        std::shared_ptr<TScanSeries> series;
    };
    static constexpr size_t kScanCacheSize = 16;
    bool scan_caching_ = false;
    std::vector<TScanEntry> scan_series_;  // oldest first
};

// A built-in routine: the table's function holder (or a function object)
// and the formula being evaluated (a call formula or a bound entry).
using TNativeFunction = double (*)(void* object, TFormula& formula);

enum : int32_t { kFormulaNamed = 0, kFormulaCall = 2 };

class TFormula {
public:
    TFormula(TVariables* owner, int32_t index) : owner_(owner), index_(index) { stack_.reserve(16); }
    ~TFormula();
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    void Evaluate();
    // Runs the evaluate operation (never a cached value) and returns the value.
    double GetValue() {
        if (evaluate_ != &DefaultEvaluate)
            evaluate_(*this);
        else if (native_)
            value_ = native_(object_, *this);  // a built-in: straight to its routine
        else
            Evaluate();
        dirty_ = false;
        return value_;
    }
    static void DefaultEvaluate(TFormula& f) { f.Evaluate(); }
    void Invalidate();
    bool IsCircular() const;
    // Removes every link this formula's tokens (and those of the formulas it
    // owns) hold in other formulas' dependants lists.
    void UnlinkReferences();
    // Unlinks and frees the tokens and the formulas this formula owns.
    void ClearTokens();
    std::string GetName() const;
    // The built-in a call was bound to, as the table names it ("Abs("); empty
    // for any other formula.
    const std::string& FunctionName() const { return function_name_; }
    // Copies a built-in entry's routine, counts, volatile flag and name into a call.
    void BindFunction(const TFormula& entry);

    // Arguments of a call: its tokens are references to argument formulas.
    int32_t ArgCount() const { return static_cast<int32_t>(tokens_.size()); }
    double ArgValue(int32_t i);

    double Value() const { return value_; }
    void SetValue(double v) { value_ = v; }
    bool Dirty() const { return dirty_; }
    void SetDirty(bool on) { dirty_ = on; }
    bool Volatile() const { return volatile_; }
    void SetVolatile(bool on) { volatile_ = on; }
    int32_t Index() const { return index_; }
    int32_t Kind() const { return kind_; }
    void SetKind(int32_t k) { kind_ = k; }
    int32_t ParamCount() const { return param_count_; }
    int32_t CheckCount() const { return check_count_; }
    void SetCounts(int32_t params, int32_t checks) {
        param_count_ = params;
        check_count_ = checks;
    }
    int32_t LookBack() const { return look_back_; }
    bool IsCallInstance() const { return call_instance_; }
    TNativeFunction Native() const { return native_; }
    void* FunctionObject() const { return object_; }
    void SetNative(TNativeFunction f, void* object) {
        native_ = f;
        object_ = object;
    }
    TVariables& Owner() const { return *owner_; }
    const std::vector<std::unique_ptr<TCustomFormulaToken>>& Tokens() const { return tokens_; }
    size_t DependantCount() const { return dependants_.size(); }
    using TEvaluateOp = void (*)(TFormula&);
    void SetEvaluateOp(TEvaluateOp op) { evaluate_ = op; }

    // Scans: the values at `count` (1 to kScanBlock) consecutive bars from the
    // 0-based `first`, and whether the context was left unavailable after
    // each, each operation run over the whole block, leaving the formula and
    // the context as evaluating those bars one by one would. False, with
    // nothing changed, when the formula reads more than literals, bar fields
    // and cached series, or a bar of the block would raise or ask: the caller
    // then evaluates the block bar by bar.
    static constexpr int32_t kScanBlock = 64;
    bool EvaluateBlock(int32_t first, int32_t count, double* values, bool* unavailable);

    // One step of the flattened token list (see BuildProgram).
    struct TEvalOp {
        uint8_t code;            // TEvalCode: push, or an operator with its right operand's source
        uint8_t field = 0;       // bar field selector of a field operand
        double literal = 0;      // a literal operand
        float TBar::*member = nullptr;     // a float field operand
        TFormulaVar* reference = nullptr;  // a formula operand, read through its token
    };

private:
    friend class TVariables;
    friend class TCompiler;
    void AddDependant(TFormulaVar* link) { dependants_.push_back(link); }
    void RemoveDependantsOwnedBy(const TFormula* owner);
    void ShiftIndexes(int32_t removed_position);
    bool ReachesOwner(const TFormula* target, int depth) const;
    // The token list as a flat list of operations, built on the first
    // evaluation after the tokens change: literals copied, the bar fields
    // read straight from the bar, each operator's routine chosen once and its
    // right operand fused into it. A list that would fail (a structural
    // token, an operator short of operands, more than one value left) or
    // needs a deeper stack than the one on the call stack keeps the token
    // walk, which raises the failure where it arises.
    bool BuildProgram();
    double RunProgram(TSeriesManager* context);
    void ForgetProgram() {
        program_state_ = kProgramUnbuilt;
        program_.clear();
    }
    enum : uint8_t { kProgramUnbuilt, kProgramReady, kProgramTokenWalk };

    TVariables* owner_;
    int32_t index_;
    std::vector<std::unique_ptr<TCustomFormulaToken>> tokens_;
    // Call and argument formulas compiled into this one.
    std::vector<std::unique_ptr<TFormula>> owned_;
    TValueStack stack_;
    double value_ = 0;
    bool dirty_ = false, volatile_ = false, call_instance_ = false;
    // Tokens of other formulas that reference this one (not owned).
    std::vector<TFormulaVar*> dependants_;
    TNativeFunction native_ = nullptr;
    void* object_ = nullptr;
    int32_t kind_ = kFormulaNamed;
    int32_t param_count_ = 0, check_count_ = 0;
    int32_t look_back_ = 1;
    TEvaluateOp evaluate_ = &DefaultEvaluate;
    std::string function_name_;
    std::vector<TEvalOp> program_;
    uint8_t program_state_ = kProgramUnbuilt;
};

// A hit of a formula scan: the 1-based bar and its kind.
struct TFormulaHit {
    int32_t bar;
    int32_t kind;
};

class TFunctions;
class TFuncClass;

class TVariables {
public:
    TVariables();
    ~TVariables();
    TVariables(const TVariables&) = delete;
    TVariables& operator=(const TVariables&) = delete;

    // "Name = expression"; the name loses its spaces. Clears the name prefix.
    TFormula* AddFormula(std::string_view definition);
    // As AddFormula, keeping the current name prefix for lookups.
    TFormula* AddFormulaKeepPrefix(std::string_view definition);
    // Defines character 255 + scope + name.
    TFormula* AddScopedFormula(std::string_view definition, std::string_view scope);
    TFormula* Define(const std::string& name, const std::string& expression);

    void SetChart(const TChart* chart);
    const TChart* GetChart() const { return series_ ? series_->Chart() : nullptr; }
    void SetCurrentBar(int32_t bar_index);
    void InvalidateUserFormulas();
    void ClearUserFormulas();
    void DeleteFormula(TFormula* formula);
    void DeleteFormulaAt(int32_t index);
    void ClearScope(std::string_view name);
    // Raises "Chart Assignment needed first" when no chart was ever bound.
    void LoadFormulaFolder(const std::string& folder);
    bool ScanFormula(TFormula& formula, std::vector<TFormulaHit>& hits);

    // Appends a built-in entry.
    TFormula* AddBuiltIn(const std::string& name, int32_t param_count, void* object, TNativeFunction function,
                         int32_t check_count);
    // Appends a bound entry under a name; the table owns the formula.
    TFormula* AddEntry(const std::string& name, std::unique_ptr<TFormula> formula);
    // Appends an entry naming a formula another entry owns.
    void AddAlias(const std::string& name, TFormula* formula);
    void RenameEntry(int32_t index, const std::string& name) { entries_[static_cast<size_t>(index)].name = name; }

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    int32_t BuiltInCount() const { return builtin_count_; }
    const std::string& NameAt(int32_t index) const;
    TFormula* FormulaAt(int32_t index) const { return entries_[static_cast<size_t>(index)].formula; }
    // Position of a name without regard to case, -1 when absent.
    int32_t IndexOf(std::string_view name) const;
    TFormula* Find(std::string_view name) const;
    const std::vector<TConValue>& Constants() const { return constants_; }
    const std::string& NamePrefix() const { return prefix_; }
    char Separator() const { return separator_; }
    TSeriesManager* Series() const { return series_.get(); }
    TFunctions& Functions() const { return *functions_; }
    const std::string& CrossoverText() const { return crossover_text_; }
    void SetCrossoverText(std::string text) { crossover_text_ = std::move(text); }

    // The function objects of the "!" forms live as long as the table.
    TFuncClass* KeepFunctionObject(std::unique_ptr<TFuncClass> object);

private:
    friend class TCompiler;
    friend class TFormula;
    struct TEntry {
        std::string name;
        TFormula* formula;
    };
    TFormula* DefineAfterSplit(std::string_view definition, const std::string& prefix_for_name);
    // Frees a formula that entries name: empties every entry naming it first.
    void FreeFormula(TFormula* formula);
    void EraseEntry(int32_t position);

    std::vector<TEntry> entries_;
    std::vector<std::unique_ptr<TFormula>> pool_;  // named, built-in and bound formulas
    int32_t builtin_count_ = 0;
    std::vector<TConValue> constants_;
    std::string prefix_;
    std::unique_ptr<TSeriesManager> series_;
    std::unique_ptr<TFunctions> functions_;
    std::unique_ptr<TFormulaFileEditor> editor_;
    std::vector<std::unique_ptr<TFuncClass>> function_objects_;
    std::string crossover_text_;
    char separator_ = '=';
};

}  // namespace formula
