// formula_compiler.h — the parts of the compiler that the table and the
// tests reach directly: the longest-name lookup that decides which entry or
// keyword a text names, the date and time literals and the compilation of
// one expression into a formula. Definitions go through TVariables::Define.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formula {

class TVariables;
class TFormula;

// The position in `list` of the name `text` begins with, matched without
// regard to case the way the language reads names: the first entry that
// agrees with the text over the shorter length, then ever longer entries as
// long as one begins with the longer start of the text; -1 when none.
int32_t LongestNameMatch(const std::vector<std::string_view>& list, std::string_view text);

// The date or time literal at the start of `text` (spaces already removed):
// its value and length, or nothing when the text does not start with one.
// A date is written with slashes, year first (2027/03/14, the form the
// program writes) or in the order of the user's short date format, or with
// dots, day first (14.03.2027) or year first (2027.03.14), or as a day, a
// month's name and the year (3Mar2027). Throws
// EConvertError for a date of that form that is no day.
struct TDateTimeLiteral {
    double value;
    size_t length;
};
std::optional<TDateTimeLiteral> MatchDateTimeLiteral(std::string_view text);

// Compiles `expression` into `target` (which must be empty), showing an
// EParseError through the prompt before raising it again.
void CompileFormula(TVariables& table, const std::string& expression, TFormula& target);

}  // namespace formula
