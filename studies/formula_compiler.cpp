// formula_compiler.cpp — text to postfix token lists: names, keywords, date,
// time and number literals, calls of built-ins with their argument formulas,
// the conversion to postfix order and the error display.
#include "studies/formula_compiler.h"
#include "common/civil_date.h"

#include "core/date_locale.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "studies/formula_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace formula {

std::string ParseErrorText(int32_t code) {
    switch (code) {
    case 1: return "An operator was expected.  See if a keyword or operator or ',' is missing";
    case 2: return "The next word or symbol was not recognized as an operator, keyword or variable";
    case 3: return "Parentheses don't match.  Try adding or removing a parenthesis.";
    case 4: return "A circular reference was found.  That is a variable defined by itself.";
    case 5: return "RPN Conversion failure.  This is a system error.  Please notify cusomer service.";
    case 6: return "Formula Execution failure.  This is a system error.  Please notify cusomer service.";
    case 7: return "Too many or too few parameters for function. Be sure to separate parameters with a ','";
    case 8: return "A formula can't begin with an operator.";
    case 9: return "A number has more than one decimal point.  Write a date as 2027/03/14.";
    case 10: return "A ',' separates the parameters of a function and stands only inside its parentheses.  "
                    "The decimal point of a number is '.', as in 1.5.";
    default: return "Undefined";
    }
}

std::string ParseErrorDisplay(const EParseError& error) {
    const std::string expression = error.what();
    size_t at = expression.size();
    size_t passed = 0;
    while (at > 0 && passed < error.remaining.size()) {
        --at;
        if (expression[at] != ' ') ++passed;
    }
    return ParseErrorText(error.code) + "\r\n" + expression.substr(0, at) + ">>" + expression.substr(at, 999);
}

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && SameText(a, b); }

bool BeginsNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

int32_t ExactMatch(const std::vector<std::string_view>& list, std::string_view text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (EqualNoCase(list[i], text)) return static_cast<int32_t>(i);
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t LongestNameMatch(const std::vector<std::string_view>& list, std::string_view text) {
    int32_t found = -1;
    for (size_t i = 0; i < list.size() && found < 0; ++i)
        if (!list[i].empty() && CompareTextPrefix(list[i], text) == 0) found = static_cast<int32_t>(i);
    if (found < 0) return -1;
    const size_t first_length = list[static_cast<size_t>(found)].size();
    if (first_length >= text.size()) return ExactMatch(list, text);
    int32_t recorded = found;
    for (size_t k = first_length + 1; k <= text.size(); ++k) {
        const std::string_view start = text.substr(0, k);
        int32_t next = -1;
        for (size_t i = 0; i < list.size() && next < 0; ++i)
            if (list[i].size() >= k && BeginsNoCase(list[i], start)) next = static_cast<int32_t>(i);
        if (next < 0) return recorded;
        if (list[static_cast<size_t>(next)].size() == k) recorded = next;
        if (k == text.size()) return ExactMatch(list, text);
    }
    return recorded;
}

namespace {

// The numbers of a literal's run between its separators (at most three, of
// at most eight digits each, as the literal rules allow).
struct TRunParts {
    int value[3] = {0, 0, 0};
    size_t digits[3] = {0, 0, 0};
};

TRunParts SplitRun(std::string_view run, char separator) {
    TRunParts parts;
    int part = 0;
    for (char c : run) {
        if (c == separator) {
            part = std::min(part + 1, 2);
            continue;
        }
        parts.value[part] = parts.value[part] * 10 + (c - '0');
        ++parts.digits[part];
    }
    return parts;
}

// The day of a date literal's three numbers read as day, month and year in
// the order `order` gives (0 day, 1 month, 2 year); nothing when that is no day.
std::optional<double> DayInOrder(const TRunParts& split, const int order[3]) {
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const int value = split.value[i];
        if (order[i] == 0) day = value;
        if (order[i] == 1) month = value;
        if (order[i] == 2) year = split.digits[i] <= 2 ? civil::YearOfTwoDigits(value) : value;
    }
    try {
        return EncodeDate(year, month, day);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// A date written with slashes. Year first (2027/03/14) is the form the
// program writes, read so under every locale. Any other is a date the user
// typed, read in the order the user types dates in numbers, as a date field
// reads them (NumericShortDateFormat: 10/02/2027 is 10 February where the
// day comes first, 2 October where the month does),
// whatever the number of the year's digits; where that order gives no day,
// the month-first and then the day-first order.
double ConvertDate(std::string_view run) {
    const TRunParts split = SplitRun(run, '/');
    static const int kYearFirst[3] = {2, 1, 0}, kMonthFirst[3] = {1, 0, 2}, kDayFirst[3] = {0, 1, 2};
    std::optional<double> day;
    if (split.digits[0] > 2) {
        day = DayInOrder(split, kYearFirst);
    } else {
        // The order the user types dates in numbers, as a date field reads them.
        const int* order = SlashDateDayFirst() ? kDayFirst : kMonthFirst;
        for (const int* o : {order, kMonthFirst, kDayFirst})
            if (!day) day = DayInOrder(split, o);
    }
    if (!day) throw EConvertError("'" + std::string(run) + "' is not a valid date");
    return *day;
}

// A date written with dots, as the day-first locales write it: day.month.year
// with a four-digit year, or year.month.day. Nothing when the run is not of
// that form.
std::optional<double> ConvertDottedDate(std::string_view run) {
    const TRunParts split = SplitRun(run, '.');
    const size_t* digits = split.digits;
    static const int kYearFirst[3] = {2, 1, 0}, kDayFirst[3] = {0, 1, 2};
    const bool day_first = digits[0] >= 1 && digits[0] <= 2 && digits[1] >= 1 && digits[1] <= 2 && digits[2] == 4;
    const bool year_first = digits[0] == 4 && digits[1] >= 1 && digits[1] <= 2 && digits[2] >= 1 && digits[2] <= 2;
    if (!day_first && !year_first) return std::nullopt;
    const std::optional<double> day = DayInOrder(split, day_first ? kDayFirst : kYearFirst);
    if (!day) throw EConvertError("'" + std::string(run) + "' is not a valid date");
    return day;
}

double ConvertTime(std::string_view run, std::string_view am_pm) {
    const TRunParts split = SplitRun(run, ':');
    const int* parts = split.value;
    int hour = parts[0];
    const std::string text = std::string(run) + std::string(am_pm);
    if (!am_pm.empty()) {
        if (hour < 1 || hour > 12) throw EConvertError("'" + text + "' is not a valid time");
        const bool pm = am_pm[0] == 'P' || am_pm[0] == 'p';
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || parts[1] > 59 || parts[2] > 59) throw EConvertError("'" + text + "' is not a valid time");
    return EncodeTime(hour, parts[1], parts[2]);
}

}  // namespace

std::optional<TDateTimeLiteral> MatchDateTimeLiteral(std::string_view text) {
    // A day, a month's name and a four-digit year (3Mar2027): the short date
    // of a locale that names its months, its blanks removed with the others.
    size_t lead = 0;
    while (lead < text.size() && IsDigit(text[lead])) ++lead;
    if (lead >= 1 && lead <= 2 && lead < text.size() &&
        (std::isalpha(static_cast<unsigned char>(text[lead])) || static_cast<unsigned char>(text[lead]) >= 0x80)) {
        try {
            size_t end = 0;
            const double date = ParseShortDatePrefix(text, "dmmmyyyy", end);
            size_t year_digits = 0;
            while (year_digits < end && IsDigit(text[end - 1 - year_digits])) ++year_digits;
            if (year_digits == 4 && (end >= text.size() || !IsDigit(text[end]))) return TDateTimeLiteral{date, end};
        } catch (const EConvertError&) {
        }
    }

    // Digits and exactly two dots: a date as the day-first locales write it.
    size_t dotted = 0, dots = 0;
    while (dotted < text.size() && (IsDigit(text[dotted]) || text[dotted] == '.')) dots += text[dotted++] == '.';
    if (dots == 2 && dotted <= 10 && IsDigit(text[0]))
        if (const auto date = ConvertDottedDate(text.substr(0, dotted))) return TDateTimeLiteral{*date, dotted};

    size_t length = 0, colons = 0, slashes = 0, trailing = 0;
    while (length < text.size() && (IsDigit(text[length]) || text[length] == '/' || text[length] == ':')) {
        const char c = text[length++];
        if (c == '/') ++slashes;
        if (c == ':') ++colons;
        trailing = IsDigit(c) ? trailing + 1 : 0;
    }
    if (length == 0 || length > 10 || (slashes > 0) == (colons > 0)) return std::nullopt;
    if (slashes > 0 && (length < 5 || slashes != 2 || (trailing != 2 && trailing != 4))) return std::nullopt;
    if (colons > 0 && (length < 4 || length > 8 || colons > 2 || trailing != 2)) return std::nullopt;
    const std::string_view run = text.substr(0, length);
    if (slashes > 0) return TDateTimeLiteral{ConvertDate(run), length};
    std::string_view am_pm;
    if (text.size() >= length + 2 && std::strchr("AaPp", text[length]) && std::strchr("Mm", text[length + 1]))
        am_pm = text.substr(length, 2);
    return TDateTimeLiteral{ConvertTime(run, am_pm), length + am_pm.size()};
}

// Calls nested deeper than this are refused, so no text can exhaust the
// call stack of the compiler or of the evaluation.
constexpr int kMaxCallNesting = 64;

class TCompiler {
public:
    TCompiler(TVariables& table, const std::string& expression, TFormula& target, int nesting = 0)
        : table_(table), expression_(expression), text_(RemoveChar(expression, ' ')), target_(target),
          nesting_(nesting) {}

    void Run() {
        try {
            Compile();
        } catch (const EParseError& error) {
            CurrentPrompt().ShowMessage(ParseErrorDisplay(error), "");
            throw;
        }
    }

private:
    [[noreturn]] void Fail(int32_t code) { throw EParseError(expression_, code, text_.substr(pos_)); }
    std::string_view Rest() const { return std::string_view(text_).substr(pos_); }

    void Compile() {
        // Tokens change from here on; the flat list is built again from them.
        target_.ForgetProgram();
        if (nesting_ > kMaxCallNesting) Fail(5);
        entry_count_ = table_.Count();
        names_.reserve(static_cast<size_t>(entry_count_) + table_.Constants().size());
        for (int32_t i = 0; i < entry_count_; ++i) names_.push_back(table_.NameAt(i));
        for (const TConValue& c : table_.Constants()) names_.push_back(c.name);

        while (pos_ < text_.size()) {
            if (operator_expected_) {
                if (!MatchKeyword()) Fail(1);
                continue;
            }
            if (MatchName() || MatchDateTime() || MatchNumber()) {
                operator_expected_ = true;
                continue;
            }
            if (!MatchKeyword()) Fail(2);
            if (target_.tokens_.size() == 1 && target_.tokens_[0]->kind == kTokenOperator) Fail(8);
        }
        if (depth_ != 0) Fail(3);
        if (target_.IsCircular()) Fail(4);
        if (!ConvertToPostfix(target_.tokens_)) Fail(5);
        target_.SetDirty(true);
        target_.SetEvaluateOp(&TFormula::DefaultEvaluate);
    }

    bool MatchKeyword() {
        const TKeyWords& keywords = TKeyWords::Instance();
        std::vector<std::string_view> words;
        words.reserve(keywords.Words().size());
        for (const auto& w : keywords.Words()) words.push_back(w.word);
        const int32_t at = LongestNameMatch(words, Rest());
        // The internal words are the compiler's own; a text cannot name them.
        if (at < 0 || words[static_cast<size_t>(at)][0] == '\xFF') return false;
        const TKeyWords::TWord& word = keywords.Words()[static_cast<size_t>(at)];
        auto token = word.maker(0);
        // A call's argument text is cut at every ",", so one met here stands
        // outside any call: most often a decimal comma (1,5).
        if (token->kind == kTokenEndParam) Fail(10);
        if (token->kind == kTokenLeftParen) {
            ++depth_;
            operator_expected_ = false;
        } else if (token->kind == kTokenRightParen) {
            --depth_;
            operator_expected_ = true;
        } else {
            operator_expected_ = false;
        }
        target_.tokens_.push_back(std::move(token));
        pos_ += word.word.size();
        return true;
    }

    bool MatchName() {
        const std::string& prefix = table_.NamePrefix();
        int32_t at = -1;
        if (!prefix.empty()) at = LongestNameMatch(names_, prefix + std::string(Rest()));
        if (at < 0) at = LongestNameMatch(names_, Rest());
        if (at < 0) return false;
        const std::string_view name = names_[static_cast<size_t>(at)];
        size_t consumed = name.size();
        if (!name.empty() && name[0] == '\xFF') consumed = consumed > prefix.size() ? consumed - prefix.size() : 0;
        if (consumed == 0 || consumed > Rest().size()) return false;

        if (at >= entry_count_) {
            const double value = table_.Constants()[static_cast<size_t>(at - entry_count_)].value;
            target_.tokens_.push_back(std::make_unique<TConstant>(value));
            pos_ += consumed;
            return true;
        }
        TFormula* entry = table_.FormulaAt(at);
        if (!entry) return false;
        const bool is_call = name.back() == '(' || (at < table_.BuiltInCount() && entry->Native());
        if (!is_call) {
            AppendReference(target_, *entry);
            pos_ += consumed;
            return true;
        }
        // A call: a formula of its own, owned by the one being defined.
        target_.owned_.push_back(std::make_unique<TFormula>(&table_, target_.Index()));
        TFormula& call = *target_.owned_.back();
        call.BindFunction(*entry);
        call.call_instance_ = true;
        call.SetKind(kFormulaCall);
        AppendReference(target_, call);
        pos_ += consumed;
        if (name.back() == '(') CompileArguments(call);
        const int32_t args = call.ArgCount(), check = call.CheckCount();
        if (args < check || (check > 0 && check < args)) Fail(7);
        return true;
    }

    static void AppendReference(TFormula& owner, TFormula& referenced) {
        auto token = std::make_unique<TFormulaVar>();
        token->referenced = &referenced;
        token->owner = &owner;
        referenced.AddDependant(token.get());
        owner.tokens_.push_back(std::move(token));
    }

    void CompileArguments(TFormula& call) {
        size_t end = pos_;
        int nesting = 1;
        for (; end < text_.size(); ++end) {
            if (text_[end] == '(') ++nesting;
            if (text_[end] == ')' && --nesting == 0) break;
        }
        const std::string arguments = text_.substr(pos_, end - pos_);
        pos_ = end < text_.size() ? end + 1 : text_.size();
        for (const std::string& one_argument : SplitArguments(arguments)) {
            if (one_argument.empty()) continue;
            call.owned_.push_back(std::make_unique<TFormula>(&table_, target_.Index()));
            TFormula& argument = *call.owned_.back();
            TCompiler(table_, one_argument, argument, nesting_ + 1).Run();
            AppendReference(call, argument);
        }
    }

    // Every "," cuts, inside nested parentheses too.
    static std::vector<std::string> SplitArguments(const std::string& text) {
        std::vector<std::string> arguments_found(1);
        for (char c : text) {
            if (c == ',')
                arguments_found.emplace_back();
            else
                arguments_found.back() += c;
        }
        return arguments_found;
    }

    bool MatchDateTime() {
        const auto literal = MatchDateTimeLiteral(Rest());
        if (!literal) return false;
        target_.tokens_.push_back(std::make_unique<TLiteral>(literal->value));
        pos_ += literal->length;
        return true;
    }

    bool MatchNumber() {
        const std::string_view rest = Rest();
        size_t n = 0;
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-') && rest.size() > 1 &&
            (IsDigit(rest[1]) || rest[1] == '.'))
            n = 1;
        size_t dots = 0;
        for (; n < rest.size() && (IsDigit(rest[n]) || rest[n] == '.'); ++n) dots += rest[n] == '.';
        if (n == 0) return false;
        // A date written with dots was read before; any other second point
        // would be dropped without a word and give another number.
        if (dots > 1) Fail(9);
        target_.tokens_.push_back(std::make_unique<TLiteral>(ParseNumberText(rest.substr(0, n))));
        pos_ += n;
        return true;
    }

    // Rearranges operands, operators, parentheses and null tokens into
    // postfix order in place; false when the list is not a well-formed
    // expression (a stray ",", an unmatched ")", an operator short of an
    // operand).
    static bool ConvertToPostfix(std::vector<std::unique_ptr<TCustomFormulaToken>>& tokens) {
        std::vector<std::unique_ptr<TCustomFormulaToken>> input = std::move(tokens);
        tokens.clear();
        std::vector<std::unique_ptr<TCustomFormulaToken>> pending;  // operators and "("
        size_t i = 0;
        // A failed conversion keeps every token (in no useful order): what was
        // compiled stays with the formula, and none is left empty.
        auto fail = [&]() {
            for (auto& t : pending) tokens.push_back(std::move(t));
            for (; i < input.size(); ++i)
                if (input[i]) tokens.push_back(std::move(input[i]));
            return false;
        };
        bool expect_operand = true;
        bool operator_waiting = false;  // an operator still lacks its right operand
        for (; i < input.size(); ++i) {
            TCustomFormulaToken& token = *input[i];
            switch (token.kind) {
            case kTokenLiteral:
            case kTokenFormulaVar:
                if (!expect_operand) return fail();
                tokens.push_back(std::move(input[i]));
                expect_operand = false;
                operator_waiting = false;
                break;
            case kTokenOperator:
                if (expect_operand) return fail();
                while (!pending.empty() && pending.back()->kind == kTokenOperator &&
                       pending.back()->precedence >= token.precedence) {
                    tokens.push_back(std::move(pending.back()));
                    pending.pop_back();
                }
                pending.push_back(std::move(input[i]));
                expect_operand = true;
                operator_waiting = true;
                break;
            case kTokenLeftParen:
                if (!expect_operand) return fail();
                pending.push_back(std::move(input[i]));
                break;
            case kTokenRightParen:
                if (expect_operand) {
                    // Only an empty pair "()" may close while an operand is due.
                    if (operator_waiting || pending.empty() || pending.back()->kind != kTokenLeftParen)
                        return fail();
                    pending.pop_back();
                    break;
                }
                while (!pending.empty() && pending.back()->kind == kTokenOperator) {
                    tokens.push_back(std::move(pending.back()));
                    pending.pop_back();
                }
                if (pending.empty()) return fail();
                pending.pop_back();
                break;
            case kTokenNull:
                break;
            default:
                return fail();
            }
        }
        if (operator_waiting) return fail();
        while (!pending.empty()) {
            if (pending.back()->kind != kTokenOperator) return fail();
            tokens.push_back(std::move(pending.back()));
            pending.pop_back();
        }
        // The postfix list must leave exactly one value (or none when empty).
        int depth = 0;
        for (const auto& t : tokens) {
            depth += t->kind == kTokenOperator ? -1 : 1;
            if (depth < 1) return false;
        }
        return tokens.empty() || depth == 1;
    }

    TVariables& table_;
    const std::string& expression_;
    std::string text_;
    TFormula& target_;
    int nesting_;
    size_t pos_ = 0;
    bool operator_expected_ = false;
    int depth_ = 0;
    int32_t entry_count_ = 0;
    std::vector<std::string_view> names_;
};

void CompileFormula(TVariables& table, const std::string& expression, TFormula& target) {
    TCompiler(table, expression, target).Run();
}

TFormula* TVariables::Define(const std::string& name, const std::string& expression) {
    if (Trim(expression).empty() || name.empty()) {
        const std::string what = separator_ == ':' ? "a colon (:)" : "an equal sign";
        throw std::runtime_error("This formula lacks " + what +
                                 (expression.empty() ? " or a definition" : " or a name"));
    }
    TFormula* formula = nullptr;
    const int32_t at = IndexOf(name);
    if (at >= 0 && entries_[static_cast<size_t>(at)].formula) {
        formula = entries_[static_cast<size_t>(at)].formula;
        formula->ClearTokens();
    } else if (at >= 0) {
        auto fresh = std::make_unique<TFormula>(this, at);
        formula = fresh.get();
        pool_.push_back(std::move(fresh));
        entries_[static_cast<size_t>(at)].formula = formula;
    } else {
        formula = AddEntry(name, std::make_unique<TFormula>(this, Count()));
    }
    try {
        CompileFormula(*this, expression, *formula);
    } catch (...) {
        // What was compiled so far stays, unless it names the formula itself:
        // a circular list must never be evaluated.
        if (formula->IsCircular()) formula->ClearTokens();
        throw;
    }
    return formula;
}

}  // namespace formula
