// formula_tokens.cpp — operator semantics, the keyword table and the named
// constants of the formula language.
#include "studies/formula_tokens.h"

#include "studies/formula_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace formula {

// Carries out the parts of the formula language that are not inline: fetching a referenced
// formula's value, raising to a power, Mod, and turning words into tokens. Operator routines take
// the right operand first, as it comes off the stack, and raise EFormulaMath for operands they
// refuse. The keyword table is sorted once on first use, then searched by the same case-blind
// order for each token made, so building and lookup must share one comparison.
bool TFormulaVar::Execute(TValueStack& stack) {
    if (!referenced) return true;
    // The result is copied into this token's own slot because the stack holds addresses; the slot
    // stays valid until the token runs again.
    value = referenced->GetValue();
    stack.push_back(&value);
    return false;
}

namespace {

constexpr const char* kDivideByZeroText = "Floating point division by zero";
constexpr const char* kModByZeroText = "Division by zero";
constexpr const char* kInvalidOpText = "Invalid floating point operation";

// Truncation toward zero that refuses what a 64-bit integer cannot hold.
int64_t TruncTo64(double x) {
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused too.
    // The limit sits just under 2^63, about 9.223e18, keeping the cast defined.
    if (!(std::fabs(x) < 9.2e18)) throw EFormulaMath(kInvalidOpText);
    return static_cast<int64_t>(x);
}

}  // namespace

void RaiseDivideByZero() { throw EFormulaMath(kDivideByZeroText); }
void RaiseModByZero() { throw EFormulaMath(kModByZeroText); }

double ApplyRaise(double r, double l) {
    // Comes first, so 0^0 gives 1.
    if (r == 0) return 1;
    // Whole exponents go to pow, which accepts a negative base: (-2)^3 is -8. The logarithm route
    // below could not do that.
    if (std::trunc(r) == r) {
        if (l == 0 && r < 0) throw EFormulaMath(kDivideByZeroText);
        return std::pow(l, r);
    }
    if (l < 0) throw EFormulaMath(kInvalidOpText);
    // The logarithm of 0 is not finite, so a zero base is settled before it is taken.
    if (l == 0) {
        if (r < 0) throw EFormulaMath(kDivideByZeroText);
        return 0;
    }
    return std::exp(r * std::log(l));
}
double ApplyMod(double r, double l) {
    const int64_t right = TruncTo64(r);
    const int64_t left = TruncTo64(l);
    if (right == 0) RaiseModByZero();
    if (right == -1) return 0;  // INT64_MIN % -1 would trap
    return static_cast<double>(left % right);
}
namespace {

template <class T>
std::unique_ptr<TCustomFormulaToken> MakeTokenOf(double value) {
    return std::make_unique<T>(value);
}

// Case-insensitive byte order, the order of the keyword table.
int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // toupper is undefined for negative values, which a signed char above 127 would give; the
        // internal words start with character 255.
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // On a shared prefix the shorter word sorts first, so "<" precedes "<=".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

TKeyWords::TKeyWords() {
    const TWord registered[] = {
        {"+", MakeTokenOf<TAdd>},          {"-", MakeTokenOf<TSubtract>},   {"*", MakeTokenOf<TMultiply>},
        {"/", MakeTokenOf<TDivide>},       {"^", MakeTokenOf<TRaise>},      {"Mod", MakeTokenOf<TMod>},
        {"(", MakeTokenOf<TLeftParen>},    {")", MakeTokenOf<TRightParen>}, {"=", MakeTokenOf<TEqual>},
        {"EQ", MakeTokenOf<TEqual>},       {"AND", MakeTokenOf<TAnd>},      {"OR", MakeTokenOf<TOr>},
        {"XOR", MakeTokenOf<TXOr>},        {"GT", MakeTokenOf<TGT>},        {">", MakeTokenOf<TGT>},
        {"LT", MakeTokenOf<TLT>},          {"<", MakeTokenOf<TLT>},         {"LTEQ", MakeTokenOf<TLTEQ>},
        {"<=", MakeTokenOf<TLTEQ>},        {"GTEQ", MakeTokenOf<TGTEQ>},    {">=", MakeTokenOf<TGTEQ>},
        {"NEQ", MakeTokenOf<TNEQ>},        {"<>", MakeTokenOf<TNEQ>},       {"~", MakeTokenOf<TNullToken>},
        {",", MakeTokenOf<TEndParam>},     {kFormulaVarWord, MakeTokenOf<TFormulaVar>},
        {kLiteralWord, MakeTokenOf<TLiteral>}, {kConstantWord, MakeTokenOf<TConstant>},
    };
    for (const TWord& w : registered) {
        // Inserting at the lower bound keeps the words sorted at each step, so a duplicate can
        // only be at this position.
        auto at = std::lower_bound(words_.begin(), words_.end(), w.word,
                                   [](const TWord& a, const std::string& b) { return CompareNoCase(a.word, b) < 0; });
        if (at != words_.end() && CompareNoCase(at->word, w.word) == 0)
            throw std::logic_error("Duplicate keyword " + w.word);
        words_.insert(at, w);
        order_.push_back(w.word);
    }
}

const TKeyWords& TKeyWords::Instance() {
    static const TKeyWords words;
    return words;
}

std::unique_ptr<TCustomFormulaToken> TKeyWords::CreateToken(std::string_view word, double value) const {
    auto at = std::lower_bound(words_.begin(), words_.end(), word,
                               [](const TWord& a, std::string_view b) { return CompareNoCase(a.word, b) < 0; });
    if (at == words_.end() || CompareNoCase(at->word, word) != 0) return nullptr;
    // Operator tokens ignore the value; literals, constants and references start with it in their
    // slot.
    return at->maker(value);
}

// Values repeat across names (Open, Today and Simple are all 0), so a value alone does not
// identify its constant.
const std::vector<TConValue>& NamedConstants() {
    static const std::vector<TConValue> constants = {
        {"Open", 0},   {"High", 1},        {"Low", 2},      {"Close", 3},     {"Volume", 5},    {"OpenInterest", 4},
        {"O", 0},      {"H", 1},           {"L", 2},        {"C", 3},         {"V", 5},         {"OPI", 4},
        {"HL", 6},     {"HLC", 7},         {"HLAvg", 6},    {"HLCAvg", 7},    {"Date", 8},      {"Time", 9},
        {"Today", 0},  {"Yesterday", -1},  {"Tomorrow", 1}, {"Simple", 0},    {"Exponential", 1}, {"SI", 0},
        {"EX", 1},     {"Either", 0},      {"Up", 1},       {"Dn", 2},        {"Signed", 3},    {"Raw", 0},
        {"Avg1", 1},   {"Avg2", 2},
    };
    return constants;
}

}  // namespace formula
