// formula_program.cpp — a compiled formula's postfix token list flattened
// into a list of operations for evaluation. Scans and alerts evaluate a
// formula at every bar of a chart, so this is where a formula's speed is
// decided: one switch per operation over a flat list, values on a small
// stack of plain doubles, the bar fields read straight from the current bar
// (looked up once per evaluation), and each operator fused with its right
// operand when that operand is a literal, a bar field or another formula.
// The results, the exceptions and their order, and the context's offset and
// unavailable flag come out exactly as from the token walk.
#include "core/bar_list.h"
#include "core/chart.h"
#include "studies/formula_functions.h"
#include "studies/formula_table.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace formula {

namespace {

// Where an operation's value comes from: the stack (operators only), a
// literal, a float field of the current bar, a computed field of it (the
// averages, the date, the time) or another formula.
constexpr uint8_t kFromStack = 0, kFromLiteral = 1, kFromFloatField = 2, kFromField = 3, kFromFormula = 4,
                  kSourceCount = 5;

// What an operation does with the value: push it, or apply an operator to
// the value below it (the left operand) and the value (the right operand).
constexpr uint8_t kDoPush = 0, kDoAdd = 1, kDoSubtract = 2, kDoMultiply = 3, kDoDivide = 4, kDoRaise = 5,
                  kDoMod = 6, kDoEqual = 7, kDoNEQ = 8, kDoGT = 9, kDoGTEQ = 10, kDoLT = 11, kDoLTEQ = 12,
                  kDoAnd = 13, kDoOr = 14, kDoXOr = 15, kDoCount = 16;

constexpr uint8_t OpCode(uint8_t what, uint8_t source) { return static_cast<uint8_t>(what * kSourceCount + source); }
static_assert(kDoCount * kSourceCount <= 256);

// Programs deeper than this keep the token walk; a formula needs that many
// pending operands only when nested that deeply in parentheses.
constexpr int kProgramStackDepth = 16;

uint8_t OperatorAction(TOperator::TApply routine) {
    const TOperator::TApply routines[] = {&ApplyAdd,   &ApplySubtract, &ApplyMultiply, &ApplyDivide, &ApplyRaise,
                                          &ApplyMod,   &ApplyEqual,    &ApplyNEQ,      &ApplyGT,     &ApplyGTEQ,
                                          &ApplyLT,    &ApplyLTEQ,     &ApplyAnd,      &ApplyOr,     &ApplyXOr};
    for (uint8_t i = 0; i < std::size(routines); ++i)
        if (routines[i] == routine) return static_cast<uint8_t>(kDoAdd + i);
    return kDoCount;
}

// The float member of a bar for the selectors 0 to 5, or none.
float TBar::*FloatFieldOf(int32_t selector) {
    switch (selector) {
    case 0: return &TBar::Open;
    case 1: return &TBar::High;
    case 2: return &TBar::Low;
    case 3: return &TBar::Close;
    case 4: return &TBar::OpenInterest;
    case 5: return &TBar::Volume;
    default: return nullptr;
    }
}

// The bar a field reads: the context's current bar, looked up once and kept
// while the current bar stays (a function that moves it puts it back). Each
// read still sets the offset and the unavailable flag, and raises for a bar
// outside the chart, as a field read through the built-in does.
class TCurrentBar {
public:
    explicit TCurrentBar(TSeriesManager* context) : context_(context) {}
    const TBar& Get() {
        if (!context_) throw std::runtime_error("Chart Assignment needed first");
        const int32_t k = context_->Current();
        context_->SetOffset(0);
        if (!bar_ || k != index_) {
            const int32_t number = context_->BarNumber();
            const TBarList* list = context_->Chart()->BarList();
            bar_ = list && number <= list->EntryCount() ? &list->Entry(number) : &context_->Chart()->GetBar(number);
            index_ = k;
        }
        return *bar_;
    }

private:
    TSeriesManager* context_;
    const TBar* bar_ = nullptr;
    int32_t index_ = 0;
};

double FormulaValue(const TFormula::TEvalOp& op) {
    TFormula* referenced = op.reference->referenced;
    if (!referenced) throw std::runtime_error("formula error: Formula Token Error.");
    return referenced->GetValue();
}

}  // namespace

void TFormula::Evaluate() {
    stack_.clear();
    if (native_) {
        value_ = native_(object_, *this);
        dirty_ = false;
        return;
    }
    if (tokens_.empty()) return;
    TSeriesManager* context = owner_->Series();
    look_back_ = 1;
    if (context) context->SetLookBack(1);
    if (program_state_ == kProgramUnbuilt) program_state_ = BuildProgram() ? kProgramReady : kProgramTokenWalk;
    if (program_state_ == kProgramReady) {
        value_ = RunProgram(context);
    } else {
        for (const auto& token : tokens_)
            if (token->Execute(stack_)) throw std::runtime_error("formula error: Formula Token Error.");
        if (stack_.size() != 1) throw std::runtime_error("formula error: Stack not empty.");
        value_ = *stack_.back();
        stack_.clear();
    }
    look_back_ = std::max(1, context ? context->LookBack() : 1);
    dirty_ = false;
}

bool TFormula::BuildProgram() {
    program_.clear();
    int depth = 0;
    for (const auto& token : tokens_) {
        TEvalOp op{};
        uint8_t source = kFromStack;
        switch (token->kind) {
        case kTokenLiteral:
            source = kFromLiteral;
            op.literal = token->value;
            break;
        case kTokenFormulaVar: {
            auto& ref = static_cast<TFormulaVar&>(*token);
            source = kFromFormula;
            op.reference = &ref;
            // A bar field without arguments is a call this formula owns, so
            // nothing else can change it; read the bar directly.
            const TFormula* call = ref.referenced;
            const bool owned = call && std::any_of(owned_.begin(), owned_.end(),
                                                   [call](const auto& f) { return f.get() == call; });
            if (owned && call->call_instance_ && call->tokens_.empty() && call->evaluate_ == &DefaultEvaluate) {
                const int32_t selector = BarFieldSelector(call->native_);
                if (selector >= 0) {
                    op.member = FloatFieldOf(selector);
                    source = op.member ? kFromFloatField : kFromField;
                    op.field = static_cast<uint8_t>(selector);
                }
            }
            break;
        }
        case kTokenOperator: {
            const uint8_t action = OperatorAction(static_cast<const TOperator&>(*token).ApplyRoutine());
            if (action == kDoCount || depth < 2) return false;
            --depth;
            // The operation just before is the right operand's push: fuse it.
            if (!program_.empty() && program_.back().code / kSourceCount == kDoPush) {
                TEvalOp& right = program_.back();
                right.code = OpCode(action, static_cast<uint8_t>(right.code % kSourceCount));
            } else {
                op.code = OpCode(action, kFromStack);
                program_.push_back(op);
            }
            continue;
        }
        default:
            return false;  // a structural token: the walk reports it
        }
        if (++depth > kProgramStackDepth) return false;
        op.code = OpCode(kDoPush, source);
        program_.push_back(op);
    }
    return depth == 1;
}

// One case for each operation and source of its value, so each step of a
// program is a single jump.
#define QV_FORMULA_OPERAND_CASES(WHAT, STEP)                                     \
    case OpCode(WHAT, kFromLiteral): {                                           \
        const double right = op.literal;                                         \
        STEP;                                                                    \
        break;                                                                   \
    }                                                                            \
    case OpCode(WHAT, kFromFloatField): {                                        \
        const double right = bar.Get().*op.member;                               \
        STEP;                                                                    \
        break;                                                                   \
    }                                                                            \
    case OpCode(WHAT, kFromField): {                                             \
        const double right = TSeriesManager::FieldOf(bar.Get(), op.field);       \
        STEP;                                                                    \
        break;                                                                   \
    }                                                                            \
    case OpCode(WHAT, kFromFormula): {                                           \
        const double right = FormulaValue(op);                                   \
        STEP;                                                                    \
        break;                                                                   \
    }
#define QV_FORMULA_OPERATOR_CASES(WHAT, APPLY)                                   \
    case OpCode(WHAT, kFromStack): {                                             \
        const double right = stack[--sp];                                        \
        stack[sp - 1] = APPLY(right, stack[sp - 1]);                             \
        break;                                                                   \
    }                                                                            \
    QV_FORMULA_OPERAND_CASES(WHAT, stack[sp - 1] = APPLY(right, stack[sp - 1]))

double TFormula::RunProgram(TSeriesManager* context) {
    double stack[kProgramStackDepth];
    int sp = 0;
    TCurrentBar bar(context);
    for (const TEvalOp& op : program_) {
        switch (op.code) {
            QV_FORMULA_OPERAND_CASES(kDoPush, stack[sp++] = right)
            QV_FORMULA_OPERATOR_CASES(kDoAdd, ApplyAdd)
            QV_FORMULA_OPERATOR_CASES(kDoSubtract, ApplySubtract)
            QV_FORMULA_OPERATOR_CASES(kDoMultiply, ApplyMultiply)
            QV_FORMULA_OPERATOR_CASES(kDoDivide, ApplyDivide)
            QV_FORMULA_OPERATOR_CASES(kDoRaise, ApplyRaise)
            QV_FORMULA_OPERATOR_CASES(kDoMod, ApplyMod)
            QV_FORMULA_OPERATOR_CASES(kDoEqual, ApplyEqual)
            QV_FORMULA_OPERATOR_CASES(kDoNEQ, ApplyNEQ)
            QV_FORMULA_OPERATOR_CASES(kDoGT, ApplyGT)
            QV_FORMULA_OPERATOR_CASES(kDoGTEQ, ApplyGTEQ)
            QV_FORMULA_OPERATOR_CASES(kDoLT, ApplyLT)
            QV_FORMULA_OPERATOR_CASES(kDoLTEQ, ApplyLTEQ)
            QV_FORMULA_OPERATOR_CASES(kDoAnd, ApplyAnd)
            QV_FORMULA_OPERATOR_CASES(kDoOr, ApplyOr)
            QV_FORMULA_OPERATOR_CASES(kDoXOr, ApplyXOr)
        default: break;  // never built
        }
    }
    return stack[0];
}

#undef QV_FORMULA_OPERATOR_CASES
#undef QV_FORMULA_OPERAND_CASES

namespace {

template <double (*Apply)(double, double)>
void ApplyOverBlock(double* left, const double* right, int32_t count) {
    for (int32_t j = 0; j < count; ++j) left[j] = Apply(right[j], left[j]);
}

}  // namespace

bool TFormula::EvaluateBlock(int32_t first, int32_t count, double* values, bool* unavailable) {
    TSeriesManager* context = owner_->Series();
    if (!context || program_state_ != kProgramReady || native_ || evaluate_ != &DefaultEvaluate || count < 1 ||
        count > kScanBlock || first < context->FirstIndex() || first > context->LastIndex() - count + 1)
        return false;
    // Besides bars and literals, only a cached series read through its bound
    // entry can be read a block at a time.
    auto series_object = [](const TEvalOp& op) -> TFuncClass* {
        const TFormula* r = op.reference->referenced;
        if (!r || r->evaluate_ != &DefaultEvaluate || !r->tokens_.empty()) return nullptr;
        return BoundSeriesObject(r->native_, r->object_);
    };
    for (const TEvalOp& op : program_)
        if (op.code % kSourceCount == kFromFormula && !series_object(op)) return false;
    // Bars first + 1 .. first + count, each an entry of the list as every
    // bar number of the context is.
    const TBarList* list = context->Chart() ? context->Chart()->BarList() : nullptr;
    if (!list || first + count > list->EntryCount()) return false;
    const TBar* bars[kScanBlock];
    for (int32_t j = 0; j < count; ++j) bars[j] = &list->Entry(first + 1 + j);

    double stack[kProgramStackDepth][kScanBlock];
    double operand[kScanBlock];
    bool flags[kScanBlock];
    int sp = 0;
    // What the reads leave in the context, as after each bar's evaluation:
    // evaluation starts with the look-back at 1 and a bar's unavailable flag
    // clear, and each read sets them (and the offset) in turn.
    std::fill_n(unavailable, count, false);
    bool offset_set = false;
    int32_t offset = 0, look_back = 1;
    struct TRead {
        TFormula* formula;
        double value;
    };
    TRead reads[kProgramStackDepth * 2];  // the series entries read, with their last value
    int read_count = 0;
    try {
        for (const TEvalOp& op : program_) {
            const uint8_t action = op.code / kSourceCount;
            // A pushed value goes straight onto the stack.
            double* into = action == kDoPush ? stack[sp] : operand;
            const double* right = into;
            switch (op.code % kSourceCount) {
            case kFromStack: right = stack[--sp]; break;
            case kFromLiteral: std::fill_n(into, count, op.literal); break;
            case kFromFloatField:
                for (int32_t j = 0; j < count; ++j) into[j] = bars[j]->*op.member;
                std::fill_n(unavailable, count, false);
                offset_set = true;
                offset = 0;
                break;
            case kFromField:
                for (int32_t j = 0; j < count; ++j) into[j] = TSeriesManager::FieldOf(*bars[j], op.field);
                std::fill_n(unavailable, count, false);
                offset_set = true;
                offset = 0;
                break;
            default: {
                TFormula& r = *op.reference->referenced;
                if (read_count == static_cast<int>(std::size(reads)) ||
                    !series_object(op)->BlockValues(r, first, count, into, flags, offset, look_back))
                    return false;
                std::copy_n(flags, count, unavailable);
                offset_set = true;
                reads[read_count++] = {&r, into[count - 1]};
                break;
            }
            }
            if (action == kDoPush) {
                ++sp;
                continue;
            }
            double* left = stack[sp - 1];
            switch (action) {
            case kDoAdd: ApplyOverBlock<ApplyAdd>(left, right, count); break;
            case kDoSubtract: ApplyOverBlock<ApplySubtract>(left, right, count); break;
            case kDoMultiply: ApplyOverBlock<ApplyMultiply>(left, right, count); break;
            case kDoDivide:
                // A zero divisor raises: bar by bar, where it arises.
                if (std::find(right, right + count, 0.0) != right + count) return false;
                for (int32_t j = 0; j < count; ++j) left[j] /= right[j];
                break;
            case kDoRaise: ApplyOverBlock<ApplyRaise>(left, right, count); break;
            case kDoMod: ApplyOverBlock<ApplyMod>(left, right, count); break;
            case kDoEqual: ApplyOverBlock<ApplyEqual>(left, right, count); break;
            case kDoNEQ: ApplyOverBlock<ApplyNEQ>(left, right, count); break;
            case kDoGT: ApplyOverBlock<ApplyGT>(left, right, count); break;
            case kDoGTEQ: ApplyOverBlock<ApplyGTEQ>(left, right, count); break;
            case kDoLT: ApplyOverBlock<ApplyLT>(left, right, count); break;
            case kDoLTEQ: ApplyOverBlock<ApplyLTEQ>(left, right, count); break;
            case kDoAnd: ApplyOverBlock<ApplyAnd>(left, right, count); break;
            case kDoOr: ApplyOverBlock<ApplyOr>(left, right, count); break;
            default: ApplyOverBlock<ApplyXOr>(left, right, count); break;
            }
        }
    } catch (const std::exception&) {
        return false;  // a bar raises: bar by bar, the failure is met where it arises
    }
    std::copy_n(stack[0], count, values);

    // As after evaluating the block's last bar on its own.
    owner_->SetCurrentBar(first + count - 1);
    if (offset_set) context->SetOffset(offset);
    context->SetUnavailable(unavailable[count - 1]);
    context->SetLookBack(look_back);
    for (int i = 0; i < read_count; ++i) {
        reads[i].formula->value_ = reads[i].value;
        reads[i].formula->dirty_ = false;
    }
    stack_.clear();
    value_ = values[count - 1];
    look_back_ = std::max(1, look_back);
    dirty_ = false;
    return true;
}

}  // namespace formula
