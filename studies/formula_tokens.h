// formula_tokens.h — the vocabulary of the formula language: the token
// classes a compiled formula is made of, the keyword table that maps operator
// words and symbols to them, and the named constants. Every value is a
// double; a comparison gives 1 or 0 and a value is true when it is not 0.
// Tokens own one value slot each and evaluation stacks hold pointers to those
// slots, so running a compiled formula copies no token and allocates nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formula {

class TFormula;

// The evaluation stack: references to value slots, never copies.
using TValueStack = std::vector<double*>;

// Kind codes of the token classes.
enum : uint8_t {
    kTokenOperator = 0,
    kTokenLiteral = 1,
    kTokenFormulaVar = 2,
    kTokenLeftParen = 3,
    kTokenRightParen = 4,
    kTokenNull = 5,
    kTokenEndParam = 6,
};

// Raised where plain arithmetic would give an infinity or a NaN: a division
// or Mod by zero, a negative base with a fractional exponent.
class EFormulaMath : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

class TCustomFormulaToken {
public:
    explicit TCustomFormulaToken(double value = 0) : value(value) {}
    virtual ~TCustomFormulaToken() = default;
    TCustomFormulaToken(const TCustomFormulaToken&) = delete;
    TCustomFormulaToken& operator=(const TCustomFormulaToken&) = delete;

    // True reports an error (a structural token, or an operator short of
    // operands); false is success.
    virtual bool Execute(TValueStack& stack) = 0;

    double value;
    uint8_t kind = kTokenLiteral;
    int32_t precedence = 0;
    int32_t operand_count = 0;
};

class TLiteral : public TCustomFormulaToken {
public:
    explicit TLiteral(double v = 0) : TCustomFormulaToken(v) { kind = kTokenLiteral; }
    bool Execute(TValueStack& stack) override {
        stack.push_back(&value);
        return false;
    }
};

class TConstant final : public TLiteral {
public:
    using TLiteral::TLiteral;
};

// A reference to another formula. `referenced` is cleared when that formula
// is freed while this token still names it; executing it then fails.
class TFormulaVar final : public TCustomFormulaToken {
public:
    explicit TFormulaVar(double v = 0) : TCustomFormulaToken(v) { kind = kTokenFormulaVar; }
    bool Execute(TValueStack& stack) override;

    TFormula* referenced = nullptr;
    TFormula* owner = nullptr;
};

class TOperator : public TCustomFormulaToken {
public:
    explicit TOperator(int32_t prec) {
        kind = kTokenOperator;
        precedence = prec;
        operand_count = 2;
    }
    bool Execute(TValueStack& stack) override {
        if (stack.size() < 2) return true;
        const double right = *stack.back();
        stack.pop_back();
        const double left = *stack.back();
        value = Apply(right, left);
        stack.back() = &value;
        return false;
    }
    virtual double Apply(double right, double left) const = 0;
    // The plain routine behind Apply, so evaluation can run it without a
    // virtual call.
    using TApply = double (*)(double right, double left);
    virtual TApply ApplyRoutine() const = 0;
};

// A structural token: none survives compilation, so executing one means the
// token list is corrupt.
template <uint8_t Kind>
class TStructuralToken final : public TCustomFormulaToken {
public:
    explicit TStructuralToken(double v = 0) : TCustomFormulaToken(v) { kind = Kind; }
    bool Execute(TValueStack&) override { return true; }
};
using TLeftParen = TStructuralToken<kTokenLeftParen>;
using TRightParen = TStructuralToken<kTokenRightParen>;
using TNullToken = TStructuralToken<kTokenNull>;
using TEndParam = TStructuralToken<kTokenEndParam>;

// The operators' results; inline so each operator class compiles to one
// direct computation.
[[noreturn]] void RaiseDivideByZero();
[[noreturn]] void RaiseModByZero();
inline double ApplyAdd(double r, double l) { return l + r; }
inline double ApplySubtract(double r, double l) { return l - r; }
inline double ApplyMultiply(double r, double l) { return l * r; }
inline double ApplyDivide(double r, double l) {
    if (r == 0) RaiseDivideByZero();
    return l / r;
}
double ApplyRaise(double right, double left);
double ApplyMod(double right, double left);
inline double ApplyEqual(double r, double l) { return l == r ? 1 : 0; }
inline double ApplyNEQ(double r, double l) { return l != r ? 1 : 0; }
inline double ApplyGT(double r, double l) { return l > r ? 1 : 0; }
inline double ApplyGTEQ(double r, double l) { return l >= r ? 1 : 0; }
inline double ApplyLT(double r, double l) { return l < r ? 1 : 0; }
inline double ApplyLTEQ(double r, double l) { return l <= r ? 1 : 0; }
inline double ApplyAnd(double r, double l) { return (l != 0 && r != 0) ? 1 : 0; }
inline double ApplyOr(double r, double l) { return (l != 0 || r != 0) ? 1 : 0; }
inline double ApplyXOr(double r, double l) { return ((l != 0) != (r != 0)) ? 1 : 0; }

template <int32_t Precedence, double (*F)(double, double)>
class TOperatorOf final : public TOperator {
public:
    explicit TOperatorOf(double = 0) : TOperator(Precedence) {}
    double Apply(double right, double left) const override { return F(right, left); }
    TApply ApplyRoutine() const override { return F; }
    bool Execute(TValueStack& stack) override {
        if (stack.size() < 2) return true;
        const double right = *stack.back();
        stack.pop_back();
        value = F(right, *stack.back());
        stack.back() = &value;
        return false;
    }
};
using TAdd = TOperatorOf<1, ApplyAdd>;
using TSubtract = TOperatorOf<1, ApplySubtract>;
using TMultiply = TOperatorOf<2, ApplyMultiply>;
using TDivide = TOperatorOf<2, ApplyDivide>;
using TRaise = TOperatorOf<2, ApplyRaise>;
using TMod = TOperatorOf<2, ApplyMod>;
using TEqual = TOperatorOf<1, ApplyEqual>;
using TNEQ = TOperatorOf<1, ApplyNEQ>;
using TGT = TOperatorOf<1, ApplyGT>;
using TGTEQ = TOperatorOf<1, ApplyGTEQ>;
using TLT = TOperatorOf<1, ApplyLT>;
using TLTEQ = TOperatorOf<1, ApplyLTEQ>;
using TAnd = TOperatorOf<1, ApplyAnd>;
using TOr = TOperatorOf<1, ApplyOr>;
using TXOr = TOperatorOf<1, ApplyXOr>;

using TTokenMaker = std::unique_ptr<TCustomFormulaToken> (*)(double value);

// The internal words through which the compiler makes references, literals
// and constants; no formula text is expected to hold character 255.
inline const std::string kFormulaVarWord = std::string(1, '\xFF') + "F";
inline const std::string kLiteralWord = std::string(1, '\xFF') + "L";
inline const std::string kConstantWord = std::string(1, '\xFF') + "C";

// The 28 keywords, sorted without regard to case; built once, shared.
class TKeyWords {
public:
    struct TWord {
        std::string word;
        TTokenMaker maker;
    };
    static const TKeyWords& Instance();
    // The exact word in any case, or no token.
    std::unique_ptr<TCustomFormulaToken> CreateToken(std::string_view word, double value) const;
    const std::vector<TWord>& Words() const { return words_; }
    // The words in registration order (for tests and the table's reader).
    const std::vector<std::string>& RegistrationOrder() const { return order_; }

private:
    TKeyWords();
    std::vector<TWord> words_;
    std::vector<std::string> order_;
};

struct TConValue {
    std::string name;
    double value;
};
// The 32 named constants in their order.
const std::vector<TConValue>& NamedConstants();

}  // namespace formula
